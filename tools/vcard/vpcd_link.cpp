/*
 * Opens a TCP stream to a host and moves length-prefixed messages over it, blocking until each one
 * is whole. Connect, Receive and Send share one descriptor, which is -1 whenever no link is open.
 * A receive or send that fails returns without closing, so the descriptor stays set until Close,
 * the next Connect or the destructor.
 */
#include "tools/vcard/vpcd_link.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

VpcdLink::~VpcdLink() {
    Close();
}

bool VpcdLink::Connect(const std::string& host, int port) {
    Close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return false;
    }
    // Tries the resolved addresses in turn until one connects. A socket that fails to connect is
    // closed and set back to -1, which keeps the loop going and makes the result false when no
    // address answers.
    for (addrinfo* a = found; a != nullptr && Socket < 0; a = a->ai_next) {
        Socket = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (Socket >= 0 && connect(Socket, a->ai_addr, a->ai_addrlen) != 0) {
            close(Socket);
            Socket = -1;
        }
    }
    freeaddrinfo(found);
    return Socket >= 0;
}

void VpcdLink::Close() {
    if (Socket >= 0) {
        close(Socket);
        Socket = -1;
    }
}

bool VpcdLink::ReadExactly(std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // The driver writes a message's length and its bytes separately; an
        // acknowledgement held back for the length would hold the bytes back
        // too (some 40 ms), so acknowledge at once. Linux clears the flag
        // again on its own, hence before every receive.
        const int on = 1;
        setsockopt(Socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
        const ssize_t n = recv(Socket, data + done, size - done, 0);
        // Zero means the peer closed the stream and a negative value is an error; either way the
        // bytes already gathered do not reach Receive's caller.
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<Bytes> VpcdLink::Receive() {
    std::uint8_t header[2];
    if (!ReadExactly(header, sizeof header)) {
        return std::nullopt;
    }
    // Header bytes 0x01 0x04 announce 260 bytes. For 0x00 0x00 the second read succeeds at once
    // and an empty message is returned.
    Bytes message((static_cast<std::size_t>(header[0]) << 8) | header[1]);
    if (!ReadExactly(message.data(), message.size())) {
        return std::nullopt;
    }
    return message;
}

bool VpcdLink::Send(const Bytes& message) {
    Bytes frame{static_cast<std::uint8_t>(message.size() >> 8),
                static_cast<std::uint8_t>(message.size() & 0xFF)};
    frame.insert(frame.end(), message.begin(), message.end());
    std::size_t done = 0;
    while (done < frame.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // would by default end the process. A call may take only part of the frame, so the loop
        // resumes at done.
        const ssize_t n = send(Socket, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}
