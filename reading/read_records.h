#pragma once

#include "card/card_read.h"
#include "settings/settings_file_error.h"

#include <string_view>

// What a read leaves in the data folder: its record in the log file and the
// copy of its photo beside it, both in the one log folder of the data folder.
// Each says how it failed in the same words the user is shown.

// Appends the read's log line (a header first in a new file of the default
// layout, logStyle 0).
FileOutcome AppendLogRecord(std::string_view dataFolder, const CardRead& read, int logStyle);

// Saves the read's photo under the holder's number. A number that is not 13
// digits saves nothing, and says so.
FileOutcome SavePhotoCopy(std::string_view dataFolder, const CardRead& read);
