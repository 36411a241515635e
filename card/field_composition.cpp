#include "card/field_composition.h"

#include "card/card_record.h"
#include "card/text_tools.h"

namespace {

void AppendWithBlank(std::string& text, const std::string& part) {
    text += part;
    text += ' ';
}

void AppendWithBlankIfPresent(std::string& text, const std::string& part) {
    if (!part.empty()) {
        AppendWithBlank(text, part);
    }
}

} // namespace

// Blanks left at the ends by empty outer parts (a refused answer, a name cut
// short) are dropped, so the full name is never a run of blanks.
std::string ComposeFullName(const std::string& title, const std::string& first,
                            const std::string& middle, const std::string& last) {
    std::string full;
    AppendWithBlank(full, title);
    AppendWithBlank(full, first);
    AppendWithBlankIfPresent(full, middle);
    full += last;
    return TrimText(full);
}

// Like the full name, without blanks at its ends.
std::string ComposeAddress(const ThaiNationalID& record) {
    std::string address;
    AppendWithBlank(address, record.ADDRNO);
    AppendWithBlankIfPresent(address, record.ADDRMU);
    AppendWithBlankIfPresent(address, record.ADDRTR);
    AppendWithBlankIfPresent(address, record.ADDRRD);
    AppendWithBlank(address, record.ADDRTB);
    AppendWithBlank(address, record.ADDRAP);
    address += record.ADDRCW;
    return TrimText(address);
}
