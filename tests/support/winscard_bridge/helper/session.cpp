#include "tests/support/winscard_bridge/helper/session.h"

#include "tests/support/winscard_bridge/helper/calls.h"
#include "tests/support/winscard_bridge/wire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <optional>

namespace {

bool ReadAll(int socket, void* data, std::size_t length) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (length > 0) {
        const ssize_t got = recv(socket, bytes, length, 0);
        if (got <= 0) {
            return false;
        }
        bytes += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteAll(int socket, const wire::Bytes& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t put = send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (put <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(put);
    }
    return true;
}

std::optional<wire::Bytes> ReadMessage(int socket) {
    std::uint8_t header[4];
    if (!ReadAll(socket, header, sizeof header)) {
        return std::nullopt;
    }
    const std::uint32_t length = wire::Reader(wire::Bytes(header, header + 4)).U32();
    if (length > wire::kMaxMessage) {
        return std::nullopt;
    }
    wire::Bytes message(length);
    if (!ReadAll(socket, message.data(), length)) {
        return std::nullopt;
    }
    return message;
}

// The anchor sends nothing more: its end is the end of its process.
void HoldAnchor(int socket, Contexts& contexts, std::uint64_t process) {
    std::uint8_t ignored[64];
    while (recv(socket, ignored, sizeof ignored, 0) > 0) {
    }
    for (SCARDCONTEXT context : contexts.TakeAll(process)) {
        SCardCancel(context);
        SCardReleaseContext(context);
    }
}

} // namespace

void Serve(int socket, Contexts& contexts) {
    while (const std::optional<wire::Bytes> message = ReadMessage(socket)) {
        wire::Reader in(*message);
        const auto op = static_cast<wire::Op>(in.U32());
        if (op == wire::Op::Anchor) {
            const std::uint64_t process = in.U64();
            if (in.Good()) {
                HoldAnchor(socket, contexts, process);
            }
            break;
        }
        wire::Writer out;
        if (!in.Good() || !Answer(contexts, op, in, out) || !WriteAll(socket, out.Framed())) {
            break;
        }
    }
    close(socket);
}
