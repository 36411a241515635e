#pragma once

// The messages between the tests' winscard.dll (a Windows program's side) and
// the Linux helper that makes the calls into pcsc-lite. Both sides compile
// this file: it knows nothing of either system. A message is a 32-bit length
// and that many bytes; numbers are little-endian; a byte string is its 32-bit
// length and its bytes. Every value on the wire is a Windows value (32-bit
// DWORDs, Windows' protocol and state numbers, UTF-8 texts): the helper
// translates to and from pcsc-lite's.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wire {

using Bytes = std::vector<std::uint8_t>;

// A message larger than this is refused by either side.
constexpr std::uint32_t kMaxMessage = 1u << 20;
// The most reader states of one status change (pcsc-lite watches 16 at most).
constexpr std::uint32_t kMaxReaderStates = 64;

enum class Op : std::uint32_t {
    // Sent once on a connection kept open for the life of the calling process;
    // the helper releases the contexts the process made when it closes.
    Anchor = 1,
    EstablishContext,
    ReleaseContext,
    IsValidContext,
    ListReaders,
    ListReaderGroups,
    GetStatusChange,
    Cancel,
    Connect,
    Reconnect,
    Disconnect,
    BeginTransaction,
    EndTransaction,
    Status,
    Transmit,
    Control,
    GetAttrib,
    SetAttrib,
};

class Writer {
public:
    Writer& U32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            Data.push_back(static_cast<std::uint8_t>(value >> shift));
        }
        return *this;
    }
    Writer& U64(std::uint64_t value) {
        U32(static_cast<std::uint32_t>(value));
        return U32(static_cast<std::uint32_t>(value >> 32));
    }
    Writer& Blob(const void* data, std::size_t length) {
        U32(static_cast<std::uint32_t>(length));
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        Data.insert(Data.end(), bytes, bytes + length);
        return *this;
    }
    Writer& Blob(const Bytes& bytes) { return Blob(bytes.data(), bytes.size()); }
    Writer& Text(const std::string& text) { return Blob(text.data(), text.size()); }

    // The message with its length in front, ready to send.
    Bytes Framed() const {
        Writer framed;
        framed.Blob(Data);
        return framed.Data;
    }

    Bytes Data;
};

// Reads what a Writer wrote; a read past the end yields zeros and leaves
// Good() false, so that a message cut short is refused as a whole.
class Reader {
public:
    explicit Reader(const Bytes& data) : Data(data) {}

    std::uint32_t U32() {
        if (!Has(4)) {
            return 0;
        }
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            value |= static_cast<std::uint32_t>(Data[Position++]) << shift;
        }
        return value;
    }
    std::uint64_t U64() {
        const std::uint64_t low = U32();
        return low | static_cast<std::uint64_t>(U32()) << 32;
    }
    Bytes Blob() {
        const std::uint32_t length = U32();
        if (!Has(length)) {
            return {};
        }
        Bytes bytes(Data.begin() + static_cast<std::ptrdiff_t>(Position),
                    Data.begin() + static_cast<std::ptrdiff_t>(Position + length));
        Position += length;
        return bytes;
    }
    std::string Text() {
        const Bytes bytes = Blob();
        return std::string(bytes.begin(), bytes.end());
    }
    bool Good() const { return Ok; }

private:
    bool Has(std::size_t count) {
        if (!Ok || Data.size() - Position < count) {
            Ok = false;
            return false;
        }
        return true;
    }

    const Bytes& Data;
    std::size_t Position = 0;
    bool Ok = true;
};

// The names of a PC/SC multi-string (names each ended by NUL, then a final
// NUL); tolerant of a missing final NUL.
inline std::vector<std::string> SplitNames(const std::string& multi) {
    std::vector<std::string> names;
    std::string name;
    for (char c : multi) {
        if (c != '\0') {
            name += c;
        } else if (!name.empty()) {
            names.push_back(name);
            name.clear();
        }
    }
    if (!name.empty()) {
        names.push_back(name);
    }
    return names;
}

} // namespace wire
