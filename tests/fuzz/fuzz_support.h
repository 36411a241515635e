#pragma once

// What the fuzz harnesses share: the offscreen application, a private folder
// for the files a harness writes, and the check that stops a run with a
// message when an invariant does not hold.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The bytes of one fuzz input as a text.
inline std::string_view InputText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Ends the run as a crash of the input when `holds` is false.
void FuzzCheck(bool holds, const char* invariant);

// One QApplication on the offscreen platform, made at the first call.
void UseOffscreenApplication();

// A folder of this process alone, removed when the process ends.
const std::filesystem::path& FuzzFolder();

// A small photo of one colour.
QImage SamplePhoto();

// The fields of a log line divided by `separator`, a separator between
// double quotes counting as text.
std::size_t CountColumns(std::string_view line, char separator);

// How many items of a template are field keys: the columns of its log line
// before the final separator.
std::size_t FieldKeyCount(std::string_view templateText);
