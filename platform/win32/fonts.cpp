/*
 * Lists the font families that offer Thai characters. GDI calls AddFamily for each match, and the
 * set it fills drops repeats and sorts the names.
 */
#include "platform/fonts.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <set>

namespace platform {

namespace {

int CALLBACK AddFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM families) {
    // "@" marks the same family set upright for vertical text.
    if (font->lfFaceName[0] != L'@') {
        reinterpret_cast<std::set<std::string>*>(families)->insert(Utf8(font->lfFaceName));
    }
    // Zero would end the enumeration here.
    return 1;
}

} // namespace

std::vector<std::string> ThaiFontFamilies() {
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return {};
    }
    LOGFONTW thai{};
    // The face name stays empty, which asks for every family with this character set.
    thai.lfCharSet = THAI_CHARSET;
    std::set<std::string> families;
    EnumFontFamiliesExW(screen, &thai, AddFamily, reinterpret_cast<LPARAM>(&families), 0);
    ReleaseDC(nullptr, screen);
    return {families.begin(), families.end()};
}

} // namespace platform
