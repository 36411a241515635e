#include "card/hex_text.h"

#include "pcsc/hex.h"

namespace {

char PairToByte(char high, char low) {
    const std::uint8_t h = HexDigitValue(high);
    const std::uint8_t l = HexDigitValue(low);
    if (h > 15 || l > 15) {
        return 0;
    }
    return static_cast<char>((h << 4) | l);
}

} // namespace

std::string HexTextToRaw(std::string_view text) {
    std::string raw;
    raw.reserve(text.size() / 3 + 1);
    // A lone digit at the very end has no partner and is not read.
    for (std::size_t pos = 0; pos + 1 < text.size(); pos += 3) {
        raw += PairToByte(text[pos], text[pos + 1]);
    }
    return raw;
}
