// A Fill Form template text as the settings file may hold it: its items, the
// designer's load and save, the log line it lays out and its playback into
// the recording key sender.

#include "fillform/macro_dialog.h"
#include "fillform/template_player.h"
#include "output/log_line.h"
#include "settings/settings.h"
#include "settings/settings_ini_file.h"
#include "settings/settings_keys.h"
#include "settings/template_items.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/recording_playback.h"
#include "tests/support/sample_card.h"

#include <algorithm>

namespace {

// Sends one template text through item splitting, the designer, the log line and the playback, and
// checks a rule for each. Splitting has to be stable: normalising an item again changes nothing,
// and joining the items and splitting them again gives the same list. The designer lives on from
// one input to the next, so its file is written afresh each time before it is shown. The log line
// and the playback take their values from the sample card.
void CheckItems(std::string_view text) {
    const std::vector<std::string> items = splitTemplate(text);
    for (const std::string& item : items) {
        FuzzCheck(NormaliseTemplateItem(item) == item, "an item is already normalised");
    }
    FuzzCheck(splitTemplate(JoinTemplate(items)) == items,
              "the stored form of the items gives the same items");
}

// The designer opens the template from the settings file, saves it and
// opens it again.
void CheckDesigner(std::string_view text) {
    const std::filesystem::path file = FuzzFolder() / "koraven.INI";
    // The file has the same name for every input, so what an earlier one left is removed first.
    std::filesystem::remove(file);
    // The result is true when writing failed, hence the negation.
    FuzzCheck(!WriteIniFile(
                  file, {{std::string(kTemplateSection), TemplateKeyName(1), std::string(text)}}),
              "the template is stored");
    // Built at the first input and kept for the life of the process. The application has to exist
    // before any widget, so it is set up first.
    static TfrmMacro* designer = [&file] {
        UseOffscreenApplication();
        // Any message the designer would show counts as a failure, with its text as the reason.
        return new TfrmMacro(file, [](QWidget*, const QString& message) {
            FuzzCheck(false, message.toUtf8().constData());
        });
    }();
    // Matches the number in TemplateKeyName(1), under which the text was stored above.
    designer->SetTag(1);
    designer->FormShow();
    const QStringList loaded = designer->TemplateItems();
    designer->BtnSaveClick();
    // Showing the form again loads the template from the file, so the comparison covers what the
    // save wrote.
    designer->FormShow();
    FuzzCheck(designer->TemplateItems() == loaded,
              "a template saved by the designer loads back to the same items");
}

void CheckLogLine(std::string_view text) {
    LogLineSettings settings;
    for (int splitter = 0; splitter <= 3; ++splitter) {
        settings.Separator = FieldSeparatorFor(splitter);
        const std::string line = buildTemplateLogLine(text, SampleCard(), settings);
        // A text without any field key must therefore give a single column, a line with no
        // separator in it.
        FuzzCheck(CountColumns(line, settings.Separator.front()) == FieldKeyCount(text) + 1,
                  "a template log line has a column for each key and ends with a separator");
    }
}

void CheckPlayback(std::string_view text) {
    PlaybackRecord keys;
    RecordingKeySender sender(keys);
    RecordingClipboard clipboard(keys);
    TemplatePlayer player(sender, clipboard, [](int) {});
    // Has to succeed for any text, even one in which no item is known.
    FuzzCheck(
        player.playTemplate(text, SampleCard(), OutputStyles{}, PlaybackPhoto{true, SamplePhoto()}),
        "a template plays");
    const auto count = [&keys](std::string_view line) {
        return std::count(keys.begin(), keys.end(), std::string(line));
    };
    // A template's own key items never press Ctrl or V, so each of these lines belongs to a paste
    // and the counts must agree.
    FuzzCheck(count("down V") == count("up V") && count("down V") == count("down Ctrl"),
              "every paste is one Ctrl+V");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = InputText(data, size);
    CheckItems(text);
    CheckDesigner(text);
    CheckLogLine(text);
    CheckPlayback(text);
    return 0;
}
