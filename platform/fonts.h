#pragma once

#include <string>
#include <vector>

namespace platform {

// The families of the installed fonts that have Thai letters, sorted: what
// fontconfig lists for `fc-list :lang=th family`, or on Windows the families
// with the Thai character set. Empty when there is none: every Thai text of
// the windows then shows as empty boxes.
std::vector<std::string> ThaiFontFamilies();

} // namespace platform
