#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The six key tokens of a Fill Form template.
inline constexpr std::array<std::string_view, 6> kKeyTokens = {
    "[TAB]", "[CRLF]", "[UP]", "[DOWN]", "[LEFT]", "[RIGHT]",
};

enum class TemplateItemKind {
    FieldKey, // one of the 38 keys of kFieldKeys
    KeyToken, // one of kKeyTokens
    Empty,    // from two ";" in a row
    Unknown,  // anything else: skipped without a message
};

// A piece of a stored template as an item: blanks removed at both ends and
// ASCII letters in upper case.
std::string NormaliseTemplateItem(std::string_view piece);

// What an item (already normalised) stands for.
TemplateItemKind RecogniseTemplateItem(std::string_view item);

// The items of a stored template, in order. Every ";" ends an item; the empty
// piece after a final ";" is not an item, other empty pieces are. A value
// without a final ";" keeps its last item.
std::vector<std::string> splitTemplate(std::string_view storedTemplate);

// The stored form of the items: each followed by ";"; the empty text for no
// items.
std::string JoinTemplate(const std::vector<std::string>& items);
