#include "fillform/portal_session_end.h"

#include "fillform/portal_names.h"

#include <QDBusConnection>

PortalSessionEnd::PortalSessionEnd(const QString& session, std::function<void()> ended)
    : Ended(std::move(ended)) {
    QDBusConnection::sessionBus().connect(kPortalService, session, kPortalSession,
                                          QStringLiteral("Closed"), this, SLOT(Closed()));
}

void PortalSessionEnd::Closed() {
    Ended();
}
