/*
 * Turns the stored text of a template into items and back. Splitting also normalises each item,
 * which RecogniseTemplateItem relies on, as it compares letter case exactly.
 */
#include "settings/template_items.h"

#include <algorithm>

#include "card/field_text.h"
#include "card/text_tools.h"

namespace {

template <std::size_t N>
bool IsOneOf(std::string_view item, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), item) != names.end();
}

} // namespace

std::string NormaliseTemplateItem(std::string_view piece) {
    std::string item = TrimText(piece);
    for (char& c : item) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return item;
}

TemplateItemKind RecogniseTemplateItem(std::string_view item) {
    if (item.empty()) {
        return TemplateItemKind::Empty;
    }
    if (IsOneOf(item, kFieldKeys)) {
        return TemplateItemKind::FieldKey;
    }
    if (IsOneOf(item, kKeyTokens)) {
        return TemplateItemKind::KeyToken;
    }
    return TemplateItemKind::Unknown;
}

std::vector<std::string> splitTemplate(std::string_view storedTemplate) {
    std::vector<std::string> items = SplitText(';', storedTemplate);
    // JoinTemplate ends every item with ";", so the piece after the last one must go for a stored
    // list to come back with the same length: "CID;[TAB];" gives the two items CID and [TAB].
    if (storedTemplate.ends_with(';')) {
        items.pop_back();
    }
    for (std::string& item : items) {
        item = NormaliseTemplateItem(item);
    }
    return items;
}

std::string JoinTemplate(const std::vector<std::string>& items) {
    std::string stored;
    for (const std::string& item : items) {
        stored += item;
        stored += ';';
    }
    return stored;
}
