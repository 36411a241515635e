/*
 * Turns Qt addresses and ports into the platform layer's endpoints, so that it can be asked
 * whether the peer's end of a connection runs as this user.
 */
#include "service/peer_owner.h"

#include "platform/loopback_owner.h"

#include <cstring>

namespace {

platform::TcpEndpoint EndpointOf(const QHostAddress& address, quint16 port) {
    platform::TcpEndpoint end;
    end.Port = port;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 host = address.toIPv4Address();
        end.Address = {static_cast<quint8>(host >> 24), static_cast<quint8>(host >> 16),
                       static_cast<quint8>(host >> 8), static_cast<quint8>(host)};
    } else {
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(end.Address.data(), bytes.c, end.Address.size());
        end.IsIPv6 = true;
    }
    return end;
}

} // namespace

bool PeerIsThisUser(const QHostAddress& peer, quint16 peerPort, const QHostAddress& local,
                    quint16 localPort) {
    return platform::PeerRunsAsThisUser(EndpointOf(peer, peerPort), EndpointOf(local, localPort));
}
