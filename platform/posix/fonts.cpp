/*
 * Asks fontconfig for the families of fonts that cover Thai and copies their names into a sorted
 * list. Each fontconfig object has an owner that frees it on every way out.
 */
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <set>

namespace platform {

namespace {

// The freeing function is part of the type, so no pointer to it has to be stored or passed.
template <auto Destroy> struct FcDeleter {
    template <class T> void operator()(T* object) const { Destroy(object); }
};
template <class T, auto Destroy> using FcOwned = std::unique_ptr<T, FcDeleter<Destroy>>;

} // namespace

std::vector<std::string> ThaiFontFamilies() {
    const FcOwned<FcConfig, FcConfigDestroy> config(FcInitLoadConfigAndFonts());
    if (!config) {
        return {};
    }
    const FcOwned<FcPattern, FcPatternDestroy> thai(
        FcNameParse(reinterpret_cast<const FcChar8*>(":lang=th")));
    const FcOwned<FcObjectSet, FcObjectSetDestroy> family(FcObjectSetBuild(FC_FAMILY, nullptr));
    const FcOwned<FcFontSet, FcFontSetDestroy> fonts(
        FcFontList(config.get(), thai.get(), family.get()));
    std::set<std::string> families;
    // A null font set ends the loop at once and gives an empty list.
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch) {
            // The name belongs to the pattern, so it is copied before the font set is freed; the
            // set also drops repeated families.
            families.insert(reinterpret_cast<const char*>(name));
        }
    }
    return {families.begin(), families.end()};
}

} // namespace platform
