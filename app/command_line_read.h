#pragma once

#include "app/command_line.h"

// How the read without a window ended, as its exit code.
enum class ReadExit {
    Done = 0,
    CommandLine = 2,    // the arguments were not understood
    NoPcscService = 3,  // the PC/SC service cannot be reached
    NoReader = 4,       // no reader, or none of the name asked for
    NoCard = 5,         // no card came within the timeout
    NotThaiCard = 6,    // the card is no Thai national ID card
    Incomplete = 7,     // the card went or stopped answering during the read
    PhotoNotSaved = 8,  // the photo file given with --photo could not be written
    RecordNotSaved = 9, // with --log: the record or its photo copy could not be written
    NoAnswer = 10,      // the reader stopped answering during the read
};

// `koraven --read`: waits for a card in the named reader, or in any reader
// (one that holds a card already comes first), and for the PC/SC service
// first when it does not run, all within the timeout; reads it
// with the reading engine under the choices of the settings file, and prints
// the card as JSON on standard output; messages in words on standard error,
// with the progress when that is a terminal. It writes the log record only
// with --log, and never the settings file. Needs a QCoreApplication, no
// display.
ReadExit RunCommandLineRead(const CommandLine& line);
