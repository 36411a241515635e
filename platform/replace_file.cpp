/*
 * Writes a new version of a file beside the old one and renames it over, and clears away what
 * interrupted writers left. ReplaceFileWhole makes the temporary file, marks it held, settles its
 * permissions, writes and syncs it, and only then moves it; the first failing step skips the rest.
 * The cleanup finds leftovers by their names, so the name built in CreateTemporaryFor and the
 * parsing in RemoveLeftoverTemporaries must change together.
 */
#include "platform/replace_file.h"

#include "platform/files.h"
#include "platform/replace_file_steps.h"
#include "platform/system_error.h"
#include "platform/utf8_path.h"

#include <filesystem>
#include <random>

namespace platform {

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";

std::string UniquePart() {
    constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string part(6, ' ');
    for (char& letter : part) {
        letter = kLetters[pick(random)];
    }
    return part;
}

// A new file beside the file under a name no other writer has,
// "<file>.<unique part>.tmp"; its name in `name`.
File CreateTemporaryFor(const std::string& file, std::string& name, std::error_code& error) {
    constexpr int kTries = 100;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        name = file + "." + UniquePart() + std::string(kTemporarySuffix);
        File temporary = File::CreateNew(name, error);
        // Only a taken name is worth another try: success and every other error go straight to the
        // caller. After the last try `error` still says that the name is taken, so the empty File
        // comes with a failure.
        if (!IsAlreadyExists(error)) {
            return temporary;
        }
    }
    return File();
}

std::error_code WriteTemporary(File& temporary, const std::string& name, const std::string& file,
                               std::string_view bytes) {
    // Done before the first byte is written, so the content never lies under permissions other
    // than those the file will keep.
    std::error_code error = KeepPermissionsOf(file, name);
    if (!error) {
        error = temporary.Write(bytes);
    }
    if (!error) {
        error = temporary.Sync();
    }
    return error;
}

} // namespace

std::error_code ReplaceFileWhole(const std::string& file, std::string_view bytes) {
    std::string name;
    std::error_code error;
    File temporary = CreateTemporaryFor(file, name, error);
    if (error) {
        return error;
    }
    HoldWhileWritten(temporary);
    error = WriteTemporary(temporary, name, file, bytes);
    if (!error) {
        error = MoveOver(name, file);
    }
    if (error) {
        // The caller gets the error that stopped the replacement, not one from this removal.
        std::error_code ignored;
        std::filesystem::remove(PathOfUtf8(name), ignored);
        return error;
    }
    return temporary.Close();
}

void RemoveLeftoverTemporaries(const std::string& folder,
                               const std::function<bool(std::string_view)>& isOurs) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(PathOfUtf8(folder), error)) {
        const std::string name = Utf8Path(entry.path().filename());
        if (!name.ends_with(kTemporarySuffix)) {
            continue;
        }
        // "<file>.<unique part>.tmp"
        const std::string_view stem =
            std::string_view(name).substr(0, name.size() - kTemporarySuffix.size());
        // "a.json.x1Y2z3.tmp" has the stem "a.json.x1Y2z3", and isOurs is asked about "a.json".
        // "a.tmp" has no dot left in its stem and is passed over.
        const std::size_t dot = stem.rfind('.');
        if (dot == std::string_view::npos || !isOurs(stem.substr(0, dot)) ||
            !entry.is_regular_file(error)) {
            continue;
        }
        RemoveUnlessHeld(Utf8Path(entry.path()));
    }
}

} // namespace platform
