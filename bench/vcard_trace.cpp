/*
 * Reads a trace file into lines and derives figures from them. ReadTrace fills the byte vectors of
 * the "apdu" lines through FromHex; IsPhotoPiece and WireSeconds then work on those vectors alone,
 * without going back to the file.
 */
#include "bench/vcard_trace.h"

#include <chrono>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::uint8_t> FromHex(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    if (text == "-") {
        return bytes;
    }
    // Two digits make a byte and an odd last digit is dropped: "90001" gives 0x90 and 0x00.
    // std::stoi throws on a pair that does not start as a hex number.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The photo lies between the issue data and the address.
constexpr std::size_t kFirstPhotoByte = 0x017B;
constexpr std::size_t kAddress = 0x1579;

} // namespace

std::vector<TraceLine> ReadTrace(const std::string& file) {
    std::vector<TraceLine> lines;
    std::ifstream in(file);
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream fields(text);
        TraceLine line;
        fields >> line.at >> line.event;
        if (line.event == "apdu") {
            std::string command;
            std::string answer;
            fields >> line.answeredAt >> command >> answer;
            line.command = FromHex(command);
            line.answer = FromHex(answer);
        }
        lines.push_back(line);
    }
    return lines;
}

bool IsPhotoPiece(const TraceLine& line) {
    const auto& c = line.command;
    if (line.event != "apdu" || c.size() < 4 || c[0] != 0x80 || c[1] != 0xB0) {
        return false;
    }
    // The offset stands high byte first in the third and fourth command bytes: 0x01 0x7B gives
    // 0x017B, the first offset accepted, and 0x15 0x79 gives 0x1579, the first one past the photo.
    const std::size_t offset = (static_cast<std::size_t>(c[2]) << 8) | c[3];
    return offset >= kFirstPhotoByte && offset < kAddress;
}

double WireSeconds(const std::vector<TraceLine>& exchanges, int baud) {
    std::size_t bytes = 0;
    for (const auto& line : exchanges) {
        bytes += line.command.size() + line.answer.size();
    }
    // The conversion to double comes first, so no fraction is lost: 100 bytes at 9600 baud give
    // 0.125 s.
    return static_cast<double>(bytes) * 12 / baud;
}

long long MonotonicMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
