#pragma once

#include "reading/read_host.h"

#include <filesystem>
#include <functional>

// The host of a program without a window (the read from the command line,
// the service without a window): the choices come from the settings file at
// the start of each read, and nothing is typed.
class SettingsReadHost : public ReadHost {
public:
    // Changes the settings file's choices for this program.
    using Adjustment = std::function<void(ReadChoices&)>;

    explicit SettingsReadHost(std::filesystem::path settingsFile, Adjustment adjust = {});
    // Every card inserted is read, whatever the run mode of the settings.
    bool ReadEveryCard = false;

    ReadChoices Choices() override;
    bool ReadsOnInsertion() override;
    void Type(const CardReadPtr&, const ReadChoices&) override {}

private:
    std::filesystem::path SettingsFile;
    Adjustment Adjust;
};
