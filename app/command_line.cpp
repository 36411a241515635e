#include "app/command_line.h"

#include <QCommandLineParser>

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption ini(QStringLiteral("ini"), QStringLiteral("Settings file to use."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption noSplash(QStringLiteral("no-splash"),
                                      QStringLiteral("Start without the splash screen."));
    parser.addOption(ini);
    parser.addOption(noSplash);
    CommandLine line;
    if (!parser.parse(arguments)) {
        line.Error = parser.errorText().toStdString();
        return line;
    }
    if (parser.isSet(ini)) {
        line.IniFile = std::filesystem::path(parser.value(ini).toStdString());
    }
    line.NoSplash = parser.isSet(noSplash);
    return line;
}
