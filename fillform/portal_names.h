/*
 * Keeps one shared spelling of the D-Bus service, object path and interface names by which portal
 * calls are addressed and portal signals are matched.
 */
#pragma once

#include <QString>

// The desktop portal's bus names (org.freedesktop.portal.*).
inline const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
inline const QString kPortalRequest = QStringLiteral("org.freedesktop.portal.Request");
inline const QString kPortalSession = QStringLiteral("org.freedesktop.portal.Session");
