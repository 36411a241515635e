#include "app/command_line.h"

#include <QCommandLineParser>

#include <algorithm>
#include <cstring>

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption ini(QStringLiteral("ini"), QStringLiteral("Settings file to use."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption noSplash(QStringLiteral("no-splash"),
                                      QStringLiteral("Start without the splash screen."));
    const QCommandLineOption diagnose(
        QStringLiteral("diagnose"),
        QStringLiteral("Print what works and what does not, without a window, and exit."));
    parser.addOption(ini);
    parser.addOption(noSplash);
    parser.addOption(diagnose);
    CommandLine line;
    if (!parser.parse(arguments)) {
        line.Error = parser.errorText().toStdString();
        return line;
    }
    if (parser.isSet(ini)) {
        line.IniFile = std::filesystem::path(parser.value(ini).toStdString());
    }
    line.NoSplash = parser.isSet(noSplash);
    line.Diagnose = parser.isSet(diagnose);
    return line;
}

bool AsksForDiagnosis(int argc, char* argv[]) {
    return std::any_of(argv + 1, argv + argc, [](const char* argument) {
        return std::strcmp(argument, "--diagnose") == 0;
    });
}
