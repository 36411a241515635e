// A settings file as anyone may have edited it: every key read by its rule,
// the keys the program writes saved back, and the file read again. What was
// read reads the same after the save, the keys the program never writes
// included.

#include "settings/service_settings.h"
#include "settings/settings.h"
#include "settings/template_items.h"
#include "settings/template_store.h"
#include "settings/whole_file.h"
#include "tests/fuzz/fuzz_support.h"

#include <array>
#include <tuple>
#include <vector>

namespace {

const std::string kDocuments = "/home/user/Documents";
constexpr int kTemplates = 3;

// Everything the program reads from the file, each key by the rule of its
// reader. AUTORUN is stored as 0 or 1, so it counts as its writer keeps it.
struct SettingsRead {
    MainSettings Main;
    OptionsSettings Options;
    ConfigSettings Config;
    ServiceSettings Service;
    std::array<std::vector<std::string>, kTemplates + 1> Templates;

    auto Compared() const {
        const MainSettings& m = Main;
        const OptionsSettings& o = Options;
        const ServiceSettings& s = Service;
        return std::tuple(m.AUTORUN != 0, m.AUTOSAVE, m.PICTURE, m.YEARSOLD, m.CUST, m.CUSTTXT,
                          m.PATH, m.REMARK, m.QUICKREAD, m.READER, o.TEMPLATE, o.AUTOFILL,
                          o.CIDSTYLE, o.DATESTYLE, o.YEARSTYLE, o.LOGSTYLE, o.SPLITTER, o.SEXFORM,
                          o.DATATYPE, Config.Options.TEMPLATE, Config.TemplateHasText, s.ENABLED,
                          s.PORT, s.ORIGINS, s.TOKEN, s.PHOTO, Templates);
    }
};

SettingsRead ReadSettings(const std::filesystem::path& file) {
    SettingsRead read;
    read.Main = ReadMainSettings(file, kDocuments).Value;
    read.Options = ReadOptionsSettings(file).Value;
    read.Config = ReadConfigSettings(file).Value;
    read.Service = ReadServiceSettings(file).Value;
    for (int number = 0; number <= kTemplates; ++number) {
        read.Templates[static_cast<std::size_t>(number)] =
            splitTemplate(LoadFillFormTemplate(file, number).Value);
        FuzzCheck(isOKTemplate(file, number) == !LoadFillFormTemplate(file, number).Value.empty(),
                  "a template with text is a template");
    }
    return read;
}

void SaveSettings(const std::filesystem::path& file, const SettingsRead& read) {
    FuzzCheck(!WriteMainSettings(file, read.Main), "the main settings are saved");
    FuzzCheck(!WriteOptionsSettings(file, read.Options,
                                    ReadOptions{read.Main.QUICKREAD, read.Main.READER}),
              "the options are saved, the read options with them");
    for (int number = 1; number <= kTemplates; ++number) {
        FuzzCheck(!saveTemplate(file, number, read.Templates[static_cast<std::size_t>(number)]),
                  "a template is saved");
    }
}

// Other values for every key the program writes.
SettingsRead Changed(SettingsRead read) {
    MainSettings& m = read.Main;
    m.AUTORUN = m.AUTORUN == 0 ? 1 : 0;
    m.AUTOSAVE = !m.AUTOSAVE;
    m.PICTURE = !m.PICTURE;
    m.YEARSOLD = !m.YEARSOLD;
    m.QUICKREAD = !m.QUICKREAD;
    for (std::size_t i = 0; i < m.CUST.size(); ++i) {
        m.CUST[i] = !m.CUST[i];
        m.CUSTTXT[i] += "x";
    }
    m.PATH += "/p";
    m.REMARK += "r";
    m.READER += "d";
    OptionsSettings& o = read.Options;
    for (int* number : {&o.TEMPLATE, &o.CIDSTYLE, &o.DATESTYLE, &o.LOGSTYLE, &o.SPLITTER,
                        &o.SEXFORM, &o.DATATYPE}) {
        *number = *number == 7 ? 8 : 7;
    }
    o.AUTOFILL = !o.AUTOFILL;
    o.YEARSTYLE = !o.YEARSTYLE;
    for (std::size_t number = 1; number <= kTemplates; ++number) {
        read.Templates[number].push_back("CID");
    }
    return read;
}

// What a save wrote reads back, the keys it did not write unchanged.
void CheckWritten(const SettingsRead& written, const SettingsRead& read) {
    SettingsRead expected = written;
    expected.Config = read.Config;
    FuzzCheck(expected.Compared() == read.Compared(), "the settings saved are read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = FuzzFolder() / "koraven.INI";
    FuzzCheck(!WriteWholeFile(file, InputText(data, size)), "the settings file is written");
    const SettingsRead before = ReadSettings(file);
    SaveSettings(file, before);
    const SettingsRead after = ReadSettings(file);
    FuzzCheck(before.Compared() == after.Compared(),
              "the settings read after a save are those read before it");
    const SettingsRead changed = Changed(after);
    SaveSettings(file, changed);
    CheckWritten(changed, ReadSettings(file));
    return 0;
}
