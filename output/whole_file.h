#pragma once

#include <QString>

#include <optional>
#include <string_view>

// Writes a file in one piece: it appears under its name only once every byte
// is on the disk, and an older file of that name stays until then. The file
// system's reason in words when it could not be written; nothing otherwise.
std::optional<QString> WriteWholeFile(const QString& path, std::string_view bytes);
