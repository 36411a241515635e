#pragma once

#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

#include <functional>

// Watches a desktop portal session for its end, and then calls the function
// given: the Closed signal that the portal sends when the desktop or the
// user ends the session, or the portal leaving the bus (it crashed or was
// stopped), which takes every session of it along without a word.
class PortalSessionEnd : public QObject {
    Q_OBJECT
public:
    PortalSessionEnd(const QString& session, std::function<void()> ended);

private slots:
    void Closed();

private:
    std::function<void()> Ended;
    QDBusServiceWatcher PortalGone;
};
