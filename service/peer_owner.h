#pragma once

#include <QHostAddress>

// Whether the program at `peer` (connected to us at `local`) runs as the
// same user as this program; false when its owner cannot be found. Loopback
// does not separate the users of one machine (a terminal server, a guest
// account): the service serves only the user it runs for.
bool PeerIsThisUser(const QHostAddress& peer, quint16 peerPort, const QHostAddress& local,
                    quint16 localPort);
