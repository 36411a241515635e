#include "tests/support/winscard_bridge/dll/text.h"

#include <windows.h>

namespace text {
namespace {

std::wstring Wide(UINT codePage, const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(UINT codePage, const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

} // namespace

std::string ToUtf8(const wchar_t* text) {
    return text == nullptr ? std::string() : Narrow(CP_UTF8, text);
}

std::string ToUtf8(const char* ansi) {
    return ansi == nullptr ? std::string() : Narrow(CP_UTF8, Wide(CP_ACP, ansi));
}

template <> std::wstring FromUtf8<wchar_t>(const std::string& utf8) {
    return Wide(CP_UTF8, utf8);
}

template <> std::string FromUtf8<char>(const std::string& utf8) {
    return Narrow(CP_ACP, Wide(CP_UTF8, utf8));
}

} // namespace text
