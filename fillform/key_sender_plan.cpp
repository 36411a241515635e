#include "fillform/key_sender_plan.h"

#include "fillform/portal_key_sender.h"
#include "fillform/wayland_connection.h"

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

constexpr KeySenderKind kKinds[] = {KeySenderKind::X11, KeySenderKind::Wlroots,
                                    KeySenderKind::Portal};

std::optional<KeySenderKind> ForcedKind(std::string_view setting) {
    for (const KeySenderKind kind : kKinds) {
        if (setting == KeySenderName(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

} // namespace

std::string KeySenderName(KeySenderKind kind) {
    switch (kind) {
    case KeySenderKind::Wlroots:
        return "wlroots";
    case KeySenderKind::Portal:
        return "portal";
    case KeySenderKind::X11:
        break;
    }
    return "x11";
}

KeySenderPlan PlanKeySender(std::string_view setting, const SessionFacts& facts) {
    if (const std::optional<KeySenderKind> forced = ForcedKind(setting)) {
        return {*forced, "as the setting KEYSENDER=" + std::string(setting) + " asks"};
    }
    const std::string unknown =
        setting.empty() || setting == "auto"
            ? std::string()
            : "the setting KEYSENDER=" + std::string(setting) + " is unknown, so: ";
    if (!facts.Wayland) {
        return {KeySenderKind::X11, unknown + "not a Wayland session"};
    }
    if (facts.WlrootsProtocols) {
        return {KeySenderKind::Wlroots,
                unknown + "the Wayland compositor offers a virtual keyboard and clipboard "
                          "control (wlroots)"};
    }
    if (facts.PortalKeyboard) {
        return {KeySenderKind::Portal,
                unknown + "the desktop portal offers a keyboard (RemoteDesktop), after the "
                          "user's consent"};
    }
    return {KeySenderKind::X11, unknown + "neither the Wayland compositor nor the desktop portal "
                                          "offers a keyboard: keys go through "
                                          "XWayland and reach X11 programs only"};
}

SessionFacts ProbeSession() {
    SessionFacts facts;
    facts.Wayland = IsSet("WAYLAND_DISPLAY");
    if (facts.Wayland) {
        if (const std::shared_ptr<WaylandConnection> connection = WaylandConnection::Open()) {
            facts.WlrootsProtocols = connection->KeyboardManager() != nullptr &&
                                     connection->ClipboardManager() != nullptr;
        }
        facts.PortalKeyboard = !facts.WlrootsProtocols && PortalOffersKeyboard();
    }
    return facts;
}
