#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

// A token for the last element of a portal object's path (a request or a
// session), never the same twice in a run: a portal's desktop side may
// still hold the object of an earlier one after the portal itself restarted.
QString NewHandleToken();

// One call to the desktop portal whose answer comes later, as the Response
// signal of a request object: the path of that object is known before the
// call from the handle token this program gives, so that no answer is
// missed.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    // The portal's answer: 0 granted, 1 refused by the user, 2 otherwise
    // ended; Arrived is false when no answer came.
    struct Answer {
        bool Arrived = false;
        uint Response = 2;
        QVariantMap Results;
    };

    // Calls the method of org.freedesktop.portal.RemoteDesktop with the
    // arguments, the last being the options, which gain the handle token;
    // waits for the answer while the event loop runs, at most limitMs.
    static Answer Call(const QString& method, QVariantList arguments, int limitMs);

signals:
    void Answered();

private slots:
    void Respond(uint response, const QVariantMap& results);

private:
    Answer Received;
};
