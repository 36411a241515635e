#include "fillform/key_sender_choice.h"

#include "fillform/data_control_clipboard.h"
#include "fillform/key_sender_plan.h"
#include "fillform/portal_key_sender.h"
#include "fillform/wayland_connection.h"
#include "fillform/wlroots_key_sender.h"
#include "fillform/x11_key_sender.h"

#include <cstdlib>

namespace {

KeySenderChoice CreateWlroots() {
    const std::shared_ptr<WaylandConnection> connection = WaylandConnection::Open();
    if (!connection) {
        return NoKeySender(
            QStringLiteral("Fill Form cannot connect to the Wayland compositor \"%1\".")
                .arg(QString::fromLocal8Bit(std::getenv("WAYLAND_DISPLAY"))));
    }
    std::unique_ptr<DataControlClipboard> clipboard = DataControlClipboard::Create(connection);
    if (!clipboard) {
        return NoKeySender(QStringLiteral("The Wayland compositor offers no clipboard control "
                                          "(zwlr_data_control_manager_v1)."));
    }
    KeySenderChoice choice = CreateWlrootsKeySender(connection);
    // The clipboard goes along only with a working sender. Otherwise it is destroyed on return,
    // and the choice keeps the reason why there is no sender.
    if (choice.Sender) {
        choice.Clipboard = std::move(clipboard);
    }
    return choice;
}

bool ReportX11Keys(std::ostream& out) {
    const KeySenderChoice choice = CreateDisplayKeySender();
    if (choice.Sender == nullptr) {
        out << "Key synthesis for Fill Form: not available. " << choice.Reason.toStdString()
            << "\n";
        return false;
    }
    out << "Key synthesis for Fill Form: available (XTest on display \"" << std::getenv("DISPLAY")
        << "\").\n";
    return true;
}

} // namespace

KeySenderChoice ChooseKeySender(std::string_view setting,
                                const std::function<void()>& beforeConsent) {
    // The session is probed even when the setting forces a kind.
    switch (PlanKeySender(setting, ProbeSession()).Kind) {
    case KeySenderKind::Wlroots:
        return CreateWlroots();
    case KeySenderKind::Portal:
        return CreatePortalKeySender(beforeConsent);
    case KeySenderKind::X11:
        break;
    }
    return CreateKeySender();
}

bool ReportKeySynthesis(std::string_view setting, std::ostream& out) {
    const SessionFacts facts = ProbeSession();
    const KeySenderPlan plan = PlanKeySender(setting, facts);
    out << "Fill Form key sender: " << KeySenderName(plan.Kind) << " (" << plan.Why << ").\n";
    switch (plan.Kind) {
    case KeySenderKind::X11:
        return ReportX11Keys(out);
    case KeySenderKind::Wlroots:
        if (facts.WlrootsProtocols) {
            out << "Key synthesis for Fill Form: available (virtual keyboard and "
                   "clipboard "
                   "control on Wayland display \""
                << std::getenv("WAYLAND_DISPLAY") << "\").\n";
            return true;
        }
        out << "Key synthesis for Fill Form: not available. The Wayland "
               "compositor offers "
               "no virtual keyboard with clipboard control.\n";
        return false;
    case KeySenderKind::Portal:
        if (facts.PortalKeyboard) {
            out << "Key synthesis for Fill Form: available once the user allows it "
                   "(the desktop "
                   "portal's RemoteDesktop keyboard; the desktop asks when Fill Form "
                   "mode is "
                   "entered).\n";
            return true;
        }
        out << "Key synthesis for Fill Form: not available. The desktop portal "
               "offers no "
               "keyboard (org.freedesktop.portal.RemoteDesktop).\n";
        return false;
    }
    return false;
}
