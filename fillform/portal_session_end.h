#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Watches a desktop portal session for its end (the Closed signal that the
// portal sends when the desktop or the user ends it), and then calls the
// function given.
class PortalSessionEnd : public QObject {
    Q_OBJECT
public:
    PortalSessionEnd(const QString& session, std::function<void()> ended);

private slots:
    void Closed();

private:
    std::function<void()> Ended;
};
