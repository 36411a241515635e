/*
 * Turns the program's arguments into a CommandLine, by a full Qt parse of the argument list, or
 * answers a single yes-or-no question from the raw argument array. The raw scan needs no Qt
 * object, so it can run before the kind of application object is chosen. Bad input does not end
 * the program here: its description is left in Error, and the caller has to look there before it
 * trusts the other fields.
 */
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
    const QCommandLineOption service(QStringLiteral("service"),
                                     QStringLiteral("Run the local service for web pages."));
    const QCommandLineOption read(QStringLiteral("read"),
                                  QStringLiteral("Read one card without a window, print JSON."));
    const QCommandLineOption reader(QStringLiteral("reader"), QStringLiteral("Reader to read."),
                                    QStringLiteral("NAME"));
    const QCommandLineOption photo(QStringLiteral("photo"), QStringLiteral("Save the photo."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("Seconds to wait for a card."),
                                     QStringLiteral("S"));
    const QCommandLineOption log(
        QStringLiteral("log"), QStringLiteral("Add the read to the log file as the window does."));
    parser.addOptions({ini, noSplash, diagnose, service, read, reader, photo, timeout, log});
    CommandLine line;
    // parse() only reports failure, whereas process() would print a message and exit. After an
    // unknown option the result holds the error and otherwise the defaults.
    if (!parser.parse(arguments)) {
        line.Error = parser.errorText().toStdString();
        return line;
    }
    if (parser.isSet(ini)) {
        line.IniFile = std::filesystem::path(parser.value(ini).toStdString());
    }
    line.NoSplash = parser.isSet(noSplash);
    line.Diagnose = parser.isSet(diagnose);
    line.Service = parser.isSet(service);
    line.Read = parser.isSet(read);
    // Without --reader this is the empty string, which RunCommandLineRead takes as any reader.
    line.Reader = parser.value(reader).toStdString();
    line.Log = parser.isSet(log);
    if (parser.isSet(photo)) {
        line.PhotoFile = std::filesystem::path(parser.value(photo).toStdString());
    }
    // Without this test an absent option would be converted from empty text, and the default of 30
    // would be lost.
    if (parser.isSet(timeout)) {
        bool number = false;
        line.TimeoutSeconds = parser.value(timeout).toInt(&number);
        // "abc" clears number and "--timeout=-5" gives -5, so both are refused; 0 passes, and
        // WaitForRead then still waits 500 ms.
        if (!number || line.TimeoutSeconds < 0) {
            line.Error = "--timeout wants a whole number of seconds.";
        }
    }
    return line;
}

// Starts behind the program's own name and compares whole arguments: "--read" does not match
// "--reader".
bool HasSwitch(int argc, char* argv[], const char* name) {
    return std::any_of(argv + 1, argv + argc,
                       [name](const char* argument) { return std::strcmp(argument, name) == 0; });
}
