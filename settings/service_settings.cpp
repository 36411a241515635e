/*
 * Loads section SERVICE into a ServiceSettings and saves the program's token back to the same
 * section through the shared INI reader and writer.
 */
#include "settings/service_settings.h"

#include "settings/settings_ini_file.h"

namespace {

constexpr std::string_view kServiceSection = "SERVICE";

} // namespace

Loaded<ServiceSettings> ReadServiceSettings(const std::filesystem::path& file) {
    const Loaded<IniValues> ini = ReadIniFile(file);
    ServiceSettings settings;
    settings.ENABLED = ini.Value.ReadBool(kServiceSection, "ENABLED", false);
    const int port = ini.Value.ReadInt(kServiceSection, "PORT", kDefaultServicePort);
    // A port of 1024 or 70000 gives kDefaultServicePort, while 1025 and 65535 are kept.
    settings.PORT = port > 1024 && port <= 65535 ? port : kDefaultServicePort;
    settings.ORIGINS = ini.Value.ReadText(kServiceSection, "ORIGINS");
    settings.TOKEN = ini.Value.ReadText(kServiceSection, "TOKEN");
    settings.PROGRAMTOKEN = ini.Value.ReadText(kServiceSection, "PROGRAMTOKEN");
    settings.PHOTO = ini.Value.ReadBool(kServiceSection, "PHOTO", true);
    return {settings, ini.Error};
}

FileOutcome WriteProgramToken(const std::filesystem::path& file, const std::string& token) {
    if (FileOutcome failed =
            WriteIniFile(file, {{std::string(kServiceSection), "PROGRAMTOKEN", token}})) {
        return failed;
    }
    // The mode is set after the write, because the write creates the file when there is none. A
    // failure here is reported although the token is already stored.
    std::error_code error;
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace, error);
    if (error) {
        return DescribeFileError("protect the settings file", file, error);
    }
    return std::nullopt;
}
