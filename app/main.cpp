#include "app/command_line.h"
#include "app/command_line_read.h"
#include "app/startup.h"
#include "fillform/macro_dialog.h"
#include "output/file_error_message.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    if (AsksForCommandLineRead(argc, argv)) {
        QCoreApplication app(argc, argv);
        return static_cast<int>(RunCommandLineRead(ParseCommandLine(app.arguments())));
    }
    QApplication app(argc, argv);
    const CommandLine line = ParseCommandLine(QApplication::arguments());
    return RunKoraven(app, line, [](const std::filesystem::path& file, QWidget* mainWindow) {
        auto* macro = new TfrmMacro(file, ShowFileErrorMessage, mainWindow);
        return TemplateDesigner{macro, [macro](int number) { macro->EditTemplate(number); }};
    });
}
