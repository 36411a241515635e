/*
 * Brings two different endings of a portal session, its own Closed signal and the portal's name
 * leaving the bus, to one slot that calls the stored function. Nothing is unsubscribed after the
 * first, so that function can run again if the portal leaves the bus later.
 */
#include "fillform/portal_session_end.h"

#include "fillform/portal_names.h"

#include <QDBusConnection>

PortalSessionEnd::PortalSessionEnd(const QString& session, std::function<void()> ended)
    : Ended(std::move(ended)), PortalGone(kPortalService, QDBusConnection::sessionBus(),
                                          QDBusServiceWatcher::WatchForUnregistration) {
    QDBusConnection::sessionBus().connect(kPortalService, session, kPortalSession,
                                          QStringLiteral("Closed"), this, SLOT(Closed()));
    connect(&PortalGone, &QDBusServiceWatcher::serviceUnregistered, this,
            &PortalSessionEnd::Closed);
}

void PortalSessionEnd::Closed() {
    Ended();
}
