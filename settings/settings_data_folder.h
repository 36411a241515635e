#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The data folder that the main window shows for the stored PATH text: the
// text itself when it names an existing folder, else the Documents folder
// (created when missing); in both cases without one trailing separator. The
// root folder keeps its separator, so that it never turns into the empty,
// relative path.
std::string ResolveDataFolder(std::string_view pathText,
                              const std::filesystem::path& documentsFolder);
