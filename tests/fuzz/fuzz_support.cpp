/*
 * Stops a fuzz run at the first broken invariant and supplies what the harnesses need around their
 * inputs: a Qt application, a folder, a picture and counts over log lines and templates. The
 * application and the folder are made at the first call and shared by every later input of the
 * process. The counting functions keep no state between calls.
 */
#include "tests/fuzz/fuzz_support.h"

#include "settings/template_items.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

void FuzzCheck(bool holds, const char* invariant) {
    if (!holds) {
        std::fprintf(stderr, "invariant broken: %s\n", invariant);
        std::abort();
    }
}

// Never destroyed: Qt's own objects are gone by the time static objects are.
void UseOffscreenApplication() {
    // QApplication keeps references to argc and argv, so they must live as long as it does and
    // cannot be plain locals.
    static int argc = 1;
    static char name[] = "koraven-fuzz";
    static char* argv[] = {name, nullptr};
    static const QApplication* application = [] {
        // Must come before the constructor, which chooses the platform from this variable.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    static_cast<void>(application);
}

namespace {

struct PrivateFolder {
    PrivateFolder() {
        // In memory where there is such a folder: the settings are brought to
        // the disk at every write.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? "/dev/shm"
                                               : std::filesystem::temp_directory_path();
        // mkdtemp writes the chosen name over the six X's in place, so it needs a writable string,
        // and Path is taken only afterwards.
        std::string pattern = base / "koraven-fuzz-XXXXXX";
        FuzzCheck(mkdtemp(pattern.data()) != nullptr, "a private folder can be made");
        Path = pattern;
    }
    ~PrivateFolder() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    std::filesystem::path Path;
};

} // namespace

const std::filesystem::path& FuzzFolder() {
    static const PrivateFolder folder;
    return folder.Path;
}

QImage SamplePhoto() {
    QImage photo(12, 16, QImage::Format_RGB888);
    photo.fill(Qt::darkCyan);
    return photo;
}

std::size_t CountColumns(std::string_view line, char separator) {
    // One more than the separators, so an empty line counts as one column.
    std::size_t columns = 1;
    bool quoted = false;
    for (const char c : line) {
        // A doubled quote inside a quoted field flips the state twice and leaves it as it was.
        // With a comma as separator, a,"b,c",d gives 3.
        if (c == '"') {
            quoted = !quoted;
        } else if (c == separator && !quoted) {
            ++columns;
        }
    }
    return columns;
}

std::size_t FieldKeyCount(std::string_view templateText) {
    const std::vector<std::string> items = splitTemplate(templateText);
    return static_cast<std::size_t>(std::count_if(items.begin(), items.end(), [](const auto& item) {
        return RecogniseTemplateItem(item) == TemplateItemKind::FieldKey;
    }));
}
