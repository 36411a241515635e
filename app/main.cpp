/*
 * Picks one of four ways to run from the raw arguments and hands over to it, its return value
 * becoming the exit code. The switches are looked for before any application object exists,
 * because the first three ways need only a QCoreApplication.
 */
#include "app/command_line.h"
#include "app/command_line_read.h"
#include "app/diagnosis.h"
#include "app/qt_platform.h"
#include "app/service_without_window.h"
#include "app/startup.h"
#include "app/windowless_service.h"
#include "fillform/macro_dialog.h"
#include "output/file_error_message.h"
#include "platform/console.h"

#include <QApplication>

#include <iostream>

int main(int argc, char* argv[]) {
    // Tested first, so it wins when --read is given as well.
    if (HasSwitch(argc, argv, "--diagnose")) {
        platform::UseStartingConsole();
        QCoreApplication app(argc, argv);
        return static_cast<int>(
            Diagnose(ParseCommandLine(QCoreApplication::arguments()), std::cout));
    }
    if (HasSwitch(argc, argv, "--read")) {
        platform::UseStartingConsole();
        QCoreApplication app(argc, argv);
        return static_cast<int>(RunCommandLineRead(ParseCommandLine(app.arguments())));
    }
    const PlatformEnvironment environment = PlatformEnvironment::OfProcess(argc, argv);
    if (HasSwitch(argc, argv, "--service") && ServesWithoutWindow(environment)) {
        platform::UseStartingConsole();
        QCoreApplication app(argc, argv);
        return RunWindowlessService(app, ParseCommandLine(app.arguments()));
    }
    // Qt reads this variable while QApplication is constructed, so it has to be set before that.
    if (const auto qtPlatform = PreferredQtPlatform(environment)) {
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*qtPlatform));
    }
    QApplication app(argc, argv);
    const CommandLine line = ParseCommandLine(QApplication::arguments());
    return RunKoraven(app, line, [](const std::filesystem::path& file, QWidget* mainWindow) {
        // The returned function keeps this pointer, so the dialog must outlive it.
        auto* macro = new TfrmMacro(file, ShowFileErrorMessage, mainWindow);
        return TemplateDesigner{macro, [macro](int number) { macro->EditTemplate(number); }};
    });
}
