#pragma once

#include "app/command_line.h"

#include <ostream>

// What `koraven --diagnose` found, as its exit code: of the problems found,
// the first in this order, or Fine.
enum class DiagnosisResult {
    Fine = 0,
    NoPcscLibrary = 1,  // the PC/SC library cannot be loaded
    NoPcscService = 2,  // the service does not answer, or refuses access
    NoReader = 3,       // the service lists no reader
    NotWritable = 4,    // the settings file or the data folder cannot be written
    NoKeySynthesis = 5, // Fill Form cannot press keys with the sender it would use
    NoThaiFont = 6,     // no installed font has Thai letters
};

// Checks, without any window, what a read and Fill Form need, and tells it
// in words on `out`: the PC/SC library and service (with the usual fix for a
// refusal by the access policy), the readers and the card in each, key
// synthesis, a font with Thai letters, the settings file and data folder in
// use, and the versions.
// Needs a QCoreApplication.
DiagnosisResult Diagnose(const CommandLine& line, std::ostream& out);
