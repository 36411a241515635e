/*
 * Turns a portal method that answers later by signal into one blocking call. Call makes a fresh
 * token, works out the request object's path from it, subscribes there, sends the method and then
 * runs a local event loop until Respond stores the answer or time runs out. The subscription has
 * to come before the call, or a quick answer would be lost.
 */
#include "fillform/portal_request.h"

#include "fillform/portal_names.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QEventLoop>
#include <QTimer>

QString NewHandleToken() {
    static int made = 0;
    return QStringLiteral("koraven%1").arg(++made);
}

namespace {

// The portal names request objects after the caller's unique bus name.
QString RequestPath(const QDBusConnection& bus, const QString& token) {
    // The unique name ":1.42" loses its colon and has its dots replaced, giving "1_42" as the path
    // element before the token.
    QString sender = bus.baseService().mid(1);
    sender.replace('.', '_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

} // namespace

PortalRequest::Answer PortalRequest::Call(const QString& method, QVariantList arguments,
                                          int limitMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString token = NewHandleToken();
    const QString path = RequestPath(bus, token);
    PortalRequest request;
    QEventLoop loop;
    bus.connect(kPortalService, path, kPortalRequest, QStringLiteral("Response"), &request,
                SLOT(Respond(uint, QVariantMap)));
    // The last argument must be the options map: it is taken off, given the token and put back in
    // the same place.
    QVariantMap options = arguments.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kRemoteDesktop, method);
    call.setArguments(arguments);
    const QDBusMessage reply = bus.call(call, QDBus::Block, limitMs);
    // An error reply means no Response will follow, so the wait is skipped and the default answer,
    // not arrived, is returned.
    if (reply.type() == QDBusMessage::ReplyMessage) {
        QObject::connect(&request, &PortalRequest::Answered, &loop, &QEventLoop::quit);
        // The reply and the later answer each get the full limitMs, since a user may still have a
        // dialog to decide on.
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        if (!request.Received.Arrived) {
            loop.exec();
        }
    }
    bus.disconnect(kPortalService, path, kPortalRequest, QStringLiteral("Response"), &request,
                   SLOT(Respond(uint, QVariantMap)));
    return request.Received;
}

void PortalRequest::Respond(uint response, const QVariantMap& results) {
    Received = {true, response, results};
    emit Answered();
}
