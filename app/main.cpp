#include "command_line.h"
#include "main_window.h"
#include "settings_path.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KORAVEN Professional"));
    const TCommandLine line = ParseCommandLine(QApplication::arguments());
    if (!line.Error.empty()) {
        QMessageBox::critical(nullptr, QStringLiteral("KORAVEN"),
                              QString::fromStdString(line.Error));
        return 2;
    }
    const std::filesystem::path settingsFile =
        settingsFilePath(QApplication::applicationFilePath().toStdString(), line.IniFile,
                         SettingsEnvironment::fromProcess());
    TForm1 window(settingsFile);
    window.show();
    return QApplication::exec();
}
