/*
 * Takes the windowed program from a parsed command line to the event loop. A bad command line or a
 * settings file already held returns before the main window is built. The lock, translator, window
 * and service are locals that live through the loop. They go in reverse order, so the service ends
 * before the window whose engine it uses.
 */
#include "app/startup.h"

#include "app/instance_lock.h"
#include "app/program_files.h"
#include "service/local_service.h"
#include "windows/about_dialog.h"
#include "windows/main_window.h"
#include "windows/options_dialog.h"
#include "windows/qt_thai_texts.h"
#include "windows/splash_window.h"

#include <QMessageBox>

#include <memory>

namespace {

// The splash has no caption; the task bar shows the program's title for it.
void ShowSplash() {
    TfrmSplash splash;
    splash.setWindowTitle(QString::fromUtf8(kStartupTitle));
    splash.exec();
}

} // namespace

int RunKoraven(QApplication& app, const CommandLine& line,
               const TemplateDesignerFactory& createDesigner) {
    // Qt does not take ownership of an installed translator, so this object has to last as long as
    // the loop.
    QtThaiTexts qtInThai;
    QApplication::installTranslator(&qtInThai);
    if (!line.Error.empty()) {
        QMessageBox::critical(nullptr, QString::fromUtf8(kStartupTitle),
                              QString::fromStdString(line.Error));
        return 2;
    }
    const std::filesystem::path settingsFile = SettingsFileOf(line);
    InstanceLock lock(settingsFile);
    if (!lock.Acquire()) {
        // A second start on the same settings file exits with 0 once the holder agrees to show
        // itself; otherwise the user gets the warning and code 3.
        if (lock.AskHolderToShow()) {
            return 0;
        }
        QMessageBox::warning(nullptr, QString::fromUtf8(kStartupTitle),
                             SettingsInUseMessage(settingsFile, lock.Holder()));
        return kSettingsInUseExit;
    }
    RemoveLeftoversOfStoppedRuns(settingsFile);
    if (!line.NoSplash) {
        ShowSplash();
    }

    auto form = std::make_unique<TForm1>(settingsFile);
    lock.OnShowAsked = [&form] { form->BringForward(); };
    auto* about = new TfrmAbout(form.get());
    TemplateDesigner designer;
    // Without a factory, Window stays null and the options dialog receives an empty Open.
    if (createDesigner) {
        designer = createDesigner(settingsFile, form.get());
        if (designer.Window != nullptr) {
            designer.Window->setObjectName(QStringLiteral("frmMacro"));
        }
    }
    auto* options = new TfrmOption(settingsFile, designer.Open, form.get());
    // The capture stores the engine's address, so each call asks for the current reader names.
    options->KnownReaders = [engine = &form->Engine()] { return engine->ReaderNames(); };
    form->SetDialogs(options, about);

    const std::unique_ptr<LocalService> service = StartLocalService(
        settingsFile, line.Service, form->Engine(), [&form](const QString& problem) {
            TellOnStandardError(problem);
            form->TellAtStart(problem);
        });

    form->show();
    return app.exec();
}
