/*
 * Finds out whether the program at the other end of a local TCP connection runs under this
 * process's user. Both ends are written the way the kernel's TCP tables write them, and the uid is
 * taken from the row that matches. An unreadable table or a missing row counts as another user.
 */
#include "service/peer_owner.h"

#include <QFile>

#include <unistd.h>

#include <array>
#include <cstring>

namespace {

QByteArray Word(const quint8* networkOrder) {
    quint32 word = 0;
    std::memcpy(&word, networkOrder, sizeof word);
    return QByteArray::number(word, 16).rightJustified(8, '0').toUpper();
}

} // namespace

QByteArray ProcNetEndpoint(const QHostAddress& address, quint16 port) {
    QByteArray text;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 host = address.toIPv4Address();
        const std::array<quint8, 4> bytes{
            static_cast<quint8>(host >> 24), static_cast<quint8>(host >> 16),
            static_cast<quint8>(host >> 8), static_cast<quint8>(host)};
        text = Word(bytes.data());
    } else {
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        for (int word = 0; word < 4; ++word) {
            text += Word(&bytes.c[word * 4]);
        }
    }
    // The port is printed by its plain value, so 8080 becomes 1F90.
    return text + ':' + QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
}

std::optional<unsigned> OwnerInProcNetTable(const QByteArray& table, const QByteArray& socketEnd,
                                            const QByteArray& otherEnd) {
    // "sl local_address rem_address st tx:rx tr:when retrnsmt uid ..."
    constexpr int localColumn = 1;
    constexpr int remoteColumn = 2;
    constexpr int uidColumn = 7;
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> columns = line.simplified().split(' ');
        // The length is tested before the columns are read, which skips the empty last line.
        if (columns.size() > uidColumn && columns[localColumn] == socketEnd &&
            columns[remoteColumn] == otherEnd) {
            bool number = false;
            const unsigned uid = columns[uidColumn].toUInt(&number);
            if (number) {
                return uid;
            }
        }
    }
    return std::nullopt;
}

bool PeerIsThisUser(const QHostAddress& peer, quint16 peerPort, const QHostAddress& local,
                    quint16 localPort) {
    QFile table(peer.protocol() == QAbstractSocket::IPv4Protocol
                    ? QStringLiteral("/proc/net/tcp")
                    : QStringLiteral("/proc/net/tcp6"));
    if (!table.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The peer goes first: the row wanted belongs to its socket, where its address is the local
    // one. Swapped, the row found would be this program's own.
    const std::optional<unsigned> owner = OwnerInProcNetTable(
        table.readAll(), ProcNetEndpoint(peer, peerPort), ProcNetEndpoint(local, localPort));
    return owner && *owner == ::getuid();
}
