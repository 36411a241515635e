#pragma once

#include "app/command_line.h"

#include <QCoreApplication>

// `koraven --service` where there is no display at all: the reading engine
// and the local service without a window, reading as the settings file says
// (automatic mode, auto save, photo) and typing nothing. Runs until the
// process is ended; the exit code of RunKoraven for a settings file in use,
// or 4 when the service cannot listen.
int RunWindowlessService(QCoreApplication& app, const CommandLine& line);
