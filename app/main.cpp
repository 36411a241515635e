#include "command_line.h"
#include "macro_dialog.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const TCommandLine line = ParseCommandLine(QApplication::arguments());
    return RunKoraven(app, line, [](const std::filesystem::path& file, QWidget* mainWindow) {
        auto* macro = new TfrmMacro(file, mainWindow);
        return TemplateDesigner{macro, [macro](int number) { macro->editTemplate(number); }};
    });
}
