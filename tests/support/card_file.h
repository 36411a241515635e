#pragma once

#include <string>

// The file of a sample card of tools/cards ("somchai" for somchai.card), or
// the given path when it names a folder.
std::string CardFile(const std::string& cardName);
