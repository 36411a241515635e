// The program's start on a private X server: title, splash screen, the four
// windows and the message loop, watched from a timer as a user would see it.
#include "app/startup.h"
#include "tests/support/dialog_test_support.h"
#include "tests/support/find_control.h"
#include "tests/support/x_window.h"
#include "windows/about_dialog.h"
#include "windows/main_window.h"
#include "windows/options_dialog.h"
#include "windows/splash_window.h"

#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <QtWidgets>
#include <gtest/gtest.h>
#include <map>

namespace {

QApplication& App() {
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

template <class Window> Window* VisibleWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

// What a user sees while the program starts; it ends the message loop once
// the main window is on the screen and known to the window manager.
struct StartWatch {
    bool PressButton = true;
    std::function<void()> WhileSplashShows;

    bool SplashSeen = false;
    bool SplashInTaskBar = false;
    std::string SplashTitle;
    bool ButtonShown = false;
    bool ButtonHadFocus = false;
    bool ButtonPressed = false;
    bool SplashGoneWhenMainWindowShowed = false;
    std::string MainTitle;
    QString DataPath;
    // The titles the window manager shows for the dialogs, by object name,
    // once the main window is up.
    std::map<QString, std::string> DialogTitles;

    void Tick(QTimer& timer) {
        if (auto* splash = VisibleWindow<TfrmSplash>()) {
            WatchSplash(*splash);
        }
        if (auto* form = VisibleWindow<TForm1>(); form && XWindowInTaskBar(*form)) {
            if (MainTitle.empty()) {
                SplashGoneWhenMainWindowShowed = VisibleWindow<TfrmSplash>() == nullptr;
                MainTitle = XWindowTitle(*form);
                DataPath = form->findChild<QLineEdit*>("txtDataPath")->text();
            }
            if (!DialogTitlesSeen(*form)) {
                return;
            }
            timer.stop();
            // Not quit(): that would first ask the main window to close.
            QCoreApplication::exit(0);
        }
    }

    // Shows the about and options dialogs without their loops and reads the
    // titles that the window manager got.
    bool DialogTitlesSeen(TForm1& form) {
        for (QDialog* dialog : {static_cast<QDialog*>(form.findChild<TfrmAbout*>()),
                                static_cast<QDialog*>(form.findChild<TfrmOption*>())}) {
            if (dialog == nullptr || DialogTitles.count(dialog->objectName()) != 0) {
                continue;
            }
            dialog->show();
            const std::string title = XWindowTitle(*dialog);
            if (title.empty()) {
                return false;
            }
            DialogTitles[dialog->objectName()] = title;
            dialog->hide();
        }
        return true;
    }

    void WatchSplash(TfrmSplash& splash) {
        if (!SplashSeen) {
            SplashSeen = true;
            if (WhileSplashShows) {
                WhileSplashShows();
            }
        }
        if (!SplashInTaskBar && XWindowInTaskBar(splash)) {
            SplashInTaskBar = true;
            SplashTitle = XWindowTitle(splash);
        }
        if (Find<QPushButton>(splash, "Button1")->isVisible() && !ButtonShown) {
            ButtonShown = true;
            ButtonHadFocus = Find<QPushButton>(splash, "Button1")->hasFocus();
        }
        if (ButtonShown && PressButton && SplashInTaskBar && !ButtonPressed) {
            ButtonPressed = true;
            Find<QPushButton>(splash, "Button1")->click();
        }
    }
};

class StartupTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        std::filesystem::create_directory(DataFolder());
    }

    std::filesystem::path Dir() const { return Folder.path().toStdString(); }
    std::filesystem::path SettingsFile() const { return Dir() / "koraven.INI"; }
    std::filesystem::path DataFolder() const { return Dir() / "data"; }
    void WriteSettings() const {
        WriteBytes(SettingsFile(), "[CONFIG]\nPATH=" + DataFolder().string() + "\n");
    }

    // Runs the program to its message loop; `guardMs` only keeps a broken
    // start from hanging the test, and makes it fail with exit code 3.
    int Run(StartWatch& watch, bool noSplash, int guardMs) {
        CommandLine line;
        line.IniFile = SettingsFile();
        line.NoSplash = noSplash;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { watch.Tick(timer); });
        timer.start(20);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
        guard.start(guardMs);
        return RunKoraven(App(), line, [this](const std::filesystem::path& file, QWidget* main) {
            DesignerFile = file;
            AboutBeforeDesigner = main->findChild<TfrmAbout*>() != nullptr;
            OptionsBeforeDesigner = main->findChild<TfrmOption*>() != nullptr;
            auto* designer = new QDialog(main);
            return TemplateDesigner{designer, [designer](int) { designer->exec(); }};
        });
    }

    QTemporaryDir Folder;
    std::filesystem::path DesignerFile;
    bool AboutBeforeDesigner = false;
    bool OptionsBeforeDesigner = true;
};

const std::string kMainCaption = "KORAVEN 2.3 : โปรแกรมอ่านบัตรประชาชนไทย";

TEST_F(StartupTest, TheSplashShowsUnderTheProgramTitleAndItsButtonOpensTheMainWindow) {
    // The settings file appears only while the splash shows: the main window
    // still finds it, because nothing reads the settings before.
    StartWatch watch;
    watch.WhileSplashShows = [this] { WriteSettings(); };
    EXPECT_EQ(Run(watch, false, 15000), 0);

    EXPECT_TRUE(watch.SplashSeen);
    EXPECT_TRUE(watch.SplashInTaskBar);
    EXPECT_EQ(watch.SplashTitle, "KORAVEN Professional");
    EXPECT_TRUE(watch.ButtonHadFocus);
    ASSERT_TRUE(watch.ButtonPressed);
    // Well before the 20-second limit: the button opened it.
    EXPECT_TRUE(watch.SplashGoneWhenMainWindowShowed);
    EXPECT_EQ(watch.MainTitle, kMainCaption);
    EXPECT_EQ(watch.DataPath.toStdString(), DataFolder().string());

    EXPECT_EQ(DesignerFile, SettingsFile());
    EXPECT_TRUE(AboutBeforeDesigner);
    EXPECT_FALSE(OptionsBeforeDesigner);
}

TEST_F(StartupTest, LeftAloneTheSplashClosesByItselfAndTheMainWindowOpens) {
    WriteSettings();
    StartWatch watch;
    watch.PressButton = false;
    EXPECT_EQ(Run(watch, false, 90000), 0);

    EXPECT_TRUE(watch.SplashSeen);
    EXPECT_TRUE(watch.ButtonShown);
    EXPECT_FALSE(watch.ButtonPressed);
    EXPECT_TRUE(watch.SplashGoneWhenMainWindowShowed);
    EXPECT_EQ(watch.MainTitle, kMainCaption);
}

TEST_F(StartupTest, WithoutTheSplashTheMainWindowOpensDirectly) {
    WriteSettings();
    StartWatch watch;
    EXPECT_EQ(Run(watch, true, 15000), 0);
    EXPECT_FALSE(watch.SplashSeen);
    EXPECT_EQ(watch.MainTitle, kMainCaption);
    // Each window has its own title alone, without the program's appended.
    EXPECT_EQ(watch.DialogTitles, (std::map<QString, std::string>{{"frmAbout", "เกี่ยวกับโปรแกรม"},
                                                                  {"frmOption", "การตั้งค่า"}}));
}

TEST_F(StartupTest, ACommandLineNotUnderstoodIsShownAndEndsTheProgram) {
    CommandLine line;
    line.Error = "Unknown option --nope";
    QObject owner;
    AnsweredMessage message;
    AnswerNextMessage(message, &owner);
    EXPECT_EQ(RunKoraven(App(), line), 2);
    EXPECT_TRUE(message.Answered);
    EXPECT_EQ(message.Text, "Unknown option --nope");
    EXPECT_EQ(message.Buttons.join(" | ").toStdString(), "ตกลง") << "Qt's own buttons in Thai";
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

} // namespace
