#include "fillform/portal_key_sender.h"

#include "fillform/evdev_keys.h"
#include "fillform/event_loop_wait.h"
#include "fillform/portal_names.h"
#include "fillform/portal_request.h"
#include "fillform/portal_session_end.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

constexpr uint kKeyboard = 1;
constexpr uint kForThisRun = 1; // persist_mode: while the application runs
// The portal may first have to be started by the bus.
constexpr int kPortalLimitMs = 25000;
// The user answers the dialog; past this the attempt counts as refused.
constexpr int kConsentLimitMs = 10 * 60 * 1000;

QVariant PortalProperty(const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get.setArguments({kRemoteDesktop, name});
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(get, QDBus::Block, kPortalLimitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// A permission the portal gave in this run, to be restored without asking.
QString& RestoreToken() {
    static QString token;
    return token;
}

class PortalKeySender : public KeySender {
public:
    explicit PortalKeySender(QString session)
        : Session(std::move(session)), End(Session, [this] { Closed(); }) {}
    // Sent without waiting for the answer: a portal that is slow, or gone
    // and being started again by the bus, must not hold the window. An ended
    // session needs no closing; the portal also closes a program's sessions
    // when it leaves the bus.
    ~PortalKeySender() override {
        if (!Lost) {
            QDBusConnection::sessionBus().send(QDBusMessage::createMethodCall(
                kPortalService, Session, kPortalSession, QStringLiteral("Close")));
        }
    }

    void KeyDown(VirtualKey key) override { Notify(EvdevCode(key), 1); }
    void KeyUp(VirtualKey key) override { Notify(EvdevCode(key), 0); }
    void WhenLost(std::function<void(const QString&)> tell) override { Tell = std::move(tell); }

    // Shift down and up, then a pause: the desktop may drop the first key of
    // a keyboard that has just appeared.
    void Settle() {
        Notify(kEvdevLeftShift, 1);
        Notify(kEvdevLeftShift, 0);
        WaitServingEvents(kNewKeyboardSettleMs);
    }

private:
    void Closed() {
        if (Lost) {
            return; // the session's end and the portal's, told once
        }
        Lost = true;
        if (Tell) {
            Tell(QStringLiteral("The desktop ended Fill Form's permission to press keys in "
                                "other programs."));
        }
    }

    // Waits for the portal's reply, so that keys and clipboard changes stay
    // in their order. Keys of an ended session are not sent.
    void Notify(std::uint32_t code, uint state) {
        if (Lost) {
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            kPortalService, kPortalPath, kRemoteDesktop, QStringLiteral("NotifyKeyboardKeycode"));
        call.setArguments({QVariant::fromValue(QDBusObjectPath(Session)), QVariantMap(),
                           static_cast<int>(code), state});
        QDBusConnection::sessionBus().call(call, QDBus::Block, kPortalLimitMs);
    }

    QString Session;
    PortalSessionEnd End;
    bool Lost = false;
    std::function<void(const QString&)> Tell;
};

QString Refusal(const PortalRequest::Answer& answer) {
    if (!answer.Arrived) {
        return QStringLiteral("The desktop portal did not answer Fill Form's request to press "
                              "keys in other programs.");
    }
    return QStringLiteral("The desktop did not allow Fill Form to press keys in other programs.");
}

QVariantMap DeviceOptions() {
    QVariantMap options = {{QStringLiteral("types"), kKeyboard}};
    if (PortalProperty(QStringLiteral("version")).toUInt() >= 2) {
        options.insert(QStringLiteral("persist_mode"), kForThisRun);
        if (!RestoreToken().isEmpty()) {
            options.insert(QStringLiteral("restore_token"), RestoreToken());
        }
    }
    return options;
}

} // namespace

bool PortalOffersKeyboard() {
    return (PortalProperty(QStringLiteral("AvailableDeviceTypes")).toUInt() & kKeyboard) != 0;
}

KeySenderChoice CreatePortalKeySender(const std::function<void()>& beforeConsent) {
    const PortalRequest::Answer created = PortalRequest::Call(
        QStringLiteral("CreateSession"),
        {QVariantMap{{QStringLiteral("session_handle_token"), NewHandleToken()}}}, kPortalLimitMs);
    const QString session = created.Results.value(QStringLiteral("session_handle")).toString();
    if (created.Response != 0 || session.isEmpty()) {
        return NoKeySender(Refusal(created));
    }
    // From here the session is the sender's, which closes it when it goes.
    auto sender = std::make_unique<PortalKeySender>(session);
    const QVariant handle = QVariant::fromValue(QDBusObjectPath(session));
    const PortalRequest::Answer devices = PortalRequest::Call(
        QStringLiteral("SelectDevices"), {handle, DeviceOptions()}, kPortalLimitMs);
    if (devices.Response != 0) {
        return NoKeySender(Refusal(devices));
    }
    beforeConsent();
    const PortalRequest::Answer started = PortalRequest::Call(
        QStringLiteral("Start"), {handle, QString(), QVariantMap()}, kConsentLimitMs);
    if (started.Response != 0 ||
        (started.Results.value(QStringLiteral("devices")).toUInt() & kKeyboard) == 0) {
        return NoKeySender(Refusal(started));
    }
    RestoreToken() = started.Results.value(QStringLiteral("restore_token")).toString();
    sender->Settle();
    return KeysWithSystemClipboard(std::move(sender));
}
