#include "app/command_line.h"
#include "app/command_line_read.h"
#include "app/diagnosis.h"
#include "app/qt_platform.h"
#include "app/service_without_window.h"
#include "app/startup.h"
#include "app/windowless_service.h"
#include "fillform/macro_dialog.h"
#include "output/file_error_message.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>

int main(int argc, char* argv[]) {
    if (HasSwitch(argc, argv, "--diagnose")) {
        QCoreApplication app(argc, argv);
        return static_cast<int>(
            Diagnose(ParseCommandLine(QCoreApplication::arguments()), std::cout));
    }
    if (HasSwitch(argc, argv, "--read")) {
        QCoreApplication app(argc, argv);
        return static_cast<int>(RunCommandLineRead(ParseCommandLine(app.arguments())));
    }
    const PlatformEnvironment environment = PlatformEnvironment::OfProcess(argc, argv);
    if (HasSwitch(argc, argv, "--service") && ServesWithoutWindow(environment)) {
        QCoreApplication app(argc, argv);
        return RunWindowlessService(app, ParseCommandLine(app.arguments()));
    }
    if (const auto platform = PreferredQtPlatform(environment)) {
        setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
    }
    QApplication app(argc, argv);
    const CommandLine line = ParseCommandLine(QApplication::arguments());
    return RunKoraven(app, line, [](const std::filesystem::path& file, QWidget* mainWindow) {
        auto* macro = new TfrmMacro(file, ShowFileErrorMessage, mainWindow);
        return TemplateDesigner{macro, [macro](int number) { macro->EditTemplate(number); }};
    });
}
