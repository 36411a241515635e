#include "settings/service_settings.h"

#include "settings/settings_ini_file.h"

namespace {

constexpr std::string_view kServiceSection = "SERVICE";

} // namespace

Loaded<ServiceSettings> ReadServiceSettings(const std::filesystem::path& file) {
    const Loaded<IniValues> ini = readIniFile(file);
    ServiceSettings settings;
    settings.ENABLED = ini.value.readBool(kServiceSection, "ENABLED", false);
    const int port = ini.value.readInt(kServiceSection, "PORT", kDefaultServicePort);
    settings.PORT = port > 1024 && port <= 65535 ? port : kDefaultServicePort;
    settings.ORIGINS = ini.value.readText(kServiceSection, "ORIGINS");
    settings.TOKEN = ini.value.readText(kServiceSection, "TOKEN");
    settings.PHOTO = ini.value.readBool(kServiceSection, "PHOTO", true);
    return {settings, ini.error};
}
