#pragma once

#include <string>
#include <vector>

// Texts between the Windows caller and the wire: pcsc-lite's names are UTF-8;
// the W functions take and give UTF-16, the A functions the ANSI code page,
// where a letter the page lacks becomes "?" as Windows makes it.
namespace text {

std::string ToUtf8(const wchar_t* text);
std::string ToUtf8(const char* ansi);

template <typename Char> std::basic_string<Char> FromUtf8(const std::string& utf8);
template <> std::wstring FromUtf8<wchar_t>(const std::string& utf8);
template <> std::string FromUtf8<char>(const std::string& utf8);

// Names as a Windows multi-string: each ended by NUL, then a final NUL.
template <typename Char>
std::basic_string<Char> MultiString(const std::vector<std::string>& names) {
    std::basic_string<Char> multi;
    for (const std::string& name : names) {
        multi += FromUtf8<Char>(name);
        multi += Char(0);
    }
    multi += Char(0);
    return multi;
}

} // namespace text
