#pragma once

#include <string>
#include <vector>

// The families of the installed fonts that have Thai letters, as fontconfig
// finds them (what `fc-list :lang=th family` lists), sorted. Empty when
// there is none: every Thai text of the windows then shows as empty boxes.
std::vector<std::string> ThaiFontFamilies();
