#pragma once

#include <string>
#include <string_view>

// The sections of the settings file.
inline constexpr std::string_view kMainSection = "MAIN";
inline constexpr std::string_view kConfigSection = "CONFIG";
inline constexpr std::string_view kTemplateSection = "TEMPLATE";

// The key of Fill Form template n in section TEMPLATE: "TEMPLATE1" to
// "TEMPLATE3" ("TEMPLATE0", which nothing writes, for no selection).
inline std::string TemplateKeyName(int number) {
    return "TEMPLATE" + std::to_string(number);
}
