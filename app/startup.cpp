#include "app/startup.h"

#include "app/about_dialog.h"
#include "app/local_service.h"
#include "app/main_window.h"
#include "app/options_dialog.h"
#include "app/splash_window.h"
#include "settings/settings_path.h"

#include <QMessageBox>

#include <memory>

namespace {

void ShowSplash() {
    TfrmSplash splash;
    splash.exec();
}

std::filesystem::path SettingsFile(const CommandLine& line) {
    return SettingsFilePath(QApplication::applicationFilePath().toStdString(), line.IniFile,
                            SettingsEnvironment::FromProcess());
}

} // namespace

int RunKoraven(QApplication& app, const CommandLine& line,
               const TemplateDesignerFactory& createDesigner) {
    QGuiApplication::setApplicationDisplayName(QString::fromUtf8(kStartupTitle));
    if (!line.Error.empty()) {
        QMessageBox::critical(nullptr, QString::fromUtf8(kStartupTitle),
                              QString::fromStdString(line.Error));
        return 2;
    }
    if (!line.NoSplash) {
        ShowSplash();
    }

    const std::filesystem::path settingsFile = SettingsFile(line);
    auto form = std::make_unique<TForm1>(settingsFile);
    // The main window's caption becomes the application's title, so the task
    // bar shows it alone.
    QGuiApplication::setApplicationDisplayName(form->windowTitle());
    auto* about = new TfrmAbout(form.get());
    TemplateDesigner designer;
    if (createDesigner) {
        designer = createDesigner(settingsFile, form.get());
        if (designer.Window != nullptr) {
            designer.Window->setObjectName(QStringLiteral("frmMacro"));
        }
    }
    auto* options = new TfrmOption(settingsFile, designer.Open, form.get());
    form->SetDialogs(options, about);

    const std::unique_ptr<LocalService> service =
        StartLocalService(settingsFile, line.Service, *form);

    form->show();
    return app.exec();
}
