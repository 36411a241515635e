#pragma once

#include <QByteArray>
#include <QHostAddress>

#include <optional>

// Who owns the other end of a connection on this computer. Loopback does not
// separate the users of one machine (a terminal server, a guest account):
// the service serves only the user it runs for. On Linux the kernel lists
// every TCP socket with its owner in /proc/net/tcp and /proc/net/tcp6.

// An endpoint as those tables write it: the address as the kernel holds it
// (network byte order read as 32-bit words), a colon, the port, all in
// upper-case hex ("0100007F:1F90" for 127.0.0.1:8080 on a little-endian
// machine).
QByteArray ProcNetEndpoint(const QHostAddress& address, quint16 port);

// The owner (uid) of the socket whose local end is `socketEnd` and remote
// end `otherEnd`, in the text of such a table; nothing when it is not listed.
std::optional<unsigned> OwnerInProcNetTable(const QByteArray& table, const QByteArray& socketEnd,
                                            const QByteArray& otherEnd);

// Whether the program at `peer` (connected to us at `local`) runs as the
// same user as this program; false when its owner cannot be found.
bool PeerIsThisUser(const QHostAddress& peer, quint16 peerPort, const QHostAddress& local,
                    quint16 localPort);
