// `koraven --diagnose`: the program itself, with the PC/SC service running
// (the vpcd readers, one with the virtual card), stopped, refusing access,
// and with the PC/SC library missing.

#include "tests/support/pcsc_service.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_card.h"
#include "tests/support/x_server.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// Runs the built program as a child process with `--diagnose` and checks its exit code and
// standard output. Each test goes through Run(), which takes changes to the environment and
// returns a Diagnosis; the settings file and data folder lie in the test's own temporary folder.
// Tests of the real service make sure it runs before calling Run(), while the failures come from
// variables that point the child at a missing file, a dead socket or a fake PC/SC library. The
// expected texts are fragments, so the parts that vary between machines stay out of the
// comparison.
struct Diagnosis {
    int exitCode = -1;
    std::string text;
};

class DiagnoseTest : public testing::Test {
protected:
    // PATH names the same temporary folder that holds the settings file, so both the settings line
    // and the data folder line of the diagnosis can be checked against Folder. A test that writes
    // koraven.INI again has to repeat PATH.
    void SetUp() override {
        WriteBytes(Folder.Path() / "koraven.INI",
                   "[CONFIG]\r\nPATH=" + Folder.Path().string() + "\r\n");
    }

    // The map holds differences from this process's own environment, which the child otherwise
    // inherits. Only standard output is returned; what the child writes to standard error is not
    // in the text.
    Diagnosis Run(const std::map<QString, QString>& environment) {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : environment) {
            // An empty value means that the variable is taken away, not set to nothing:
            // {"DISPLAY", ""} starts the child with no DISPLAY at all.
            if (value.isEmpty()) {
                variables.remove(name);
            } else {
                variables.insert(name, value);
            }
        }
        QProcess program;
        program.setProcessEnvironment(variables);
        program.start(KORAVEN_PROGRAM,
                      {"--diagnose", "--ini",
                       QString::fromStdString((Folder.Path() / "koraven.INI").string())});
        // The exit code and the complete output exist only once the child has ended, so both are
        // read after this wait.
        program.waitForFinished(30000);
        return {program.exitCode(), program.readAllStandardOutput().toStdString()};
    }

    TempFolder Folder;
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(DiagnoseTest, WithTheServiceRunningItListsTheReadersAndTheirCards) {
    std::string why;
    ASSERT_TRUE(pcsc_service::EnsureRunning(why)) << why;
    // Run({}) copies the environment as it stands at the call, and the diagnosis must name this
    // very display, so the X server has to be up before it.
    XServer display;
    ASSERT_TRUE(display.Running());
    VirtualCard card("somchai");
    // The service notices a card with some delay. Without this wait the first reader could still
    // be reported as empty.
    ASSERT_TRUE(pcsc_service::WaitForCard(pcsc_service::kReader0, true));

    const Diagnosis found = Run({});
    EXPECT_EQ(found.exitCode, 0) << found.text;
    // Some fragments stop early on purpose: the answer to reset is compared only up to its first
    // byte, 3B, and the display line ends right after the display's name.
    for (const std::string& line : {
             std::string("PC/SC library: \"libpcsclite.so.1\" loaded."),
             std::string("PC/SC service: answers."),
             "reader \"" + pcsc_service::kReader0 + "\": a card, answer to reset 3B",
             "reader \"" + pcsc_service::kReader1 + "\": no card",
             "Key synthesis for Fill Form: available (XTest on display \"" + display.Display(),
             "Settings file: " + (Folder.Path() / "koraven.INI").string() + " (writable).",
             "Data folder: " + Folder.Path().string() + " (writable).",
             std::string("All is well."),
         }) {
        EXPECT_TRUE(Contains(found.text, line)) << line << "\n" << found.text;
    }
    EXPECT_TRUE(Contains(found.text, "KORAVEN 2.3 (Qt 6")) << found.text;
}

TEST_F(DiagnoseTest, EachProblemIsSaidInWordsWithItsOwnExitCode) {
    // The folder macro is a string literal, so it joins with the file name at compile time. The
    // fake library takes its behaviour from the FAKE_PCSC_ variables in the child's environment.
    const QString fake = KORAVEN_FAKE_PCSC_DIR "/fake_pcsc_full.so";
    // None of these cases touches the real service: a socket path that does not exist stands for a
    // stopped pcscd, which may go on running. The stopped service and the refused access share
    // exit code 2, so only the words tell them apart.
    const struct {
        const char* what;
        std::map<QString, QString> environment;
        int exitCode;
        const char* words;
    } cases[] = {
        {"library missing",
         {{"KORAVEN_PCSC_LIBRARY", "/nonexistent/libpcsclite.so.1"}},
         1,
         "\"/nonexistent/libpcsclite.so.1\" cannot be loaded. Install the package libpcsclite1."},
        {"service stopped",
         {{"PCSCLITE_CSOCK_NAME", "/nonexistent/pcscd.comm"}},
         2,
         "PC/SC service: does not answer"},
        {"access refused",
         {{"KORAVEN_PCSC_LIBRARY", fake}, {"FAKE_PCSC_ESTABLISH_RESULT", "0x80100027"}},
         2,
         "refused access by the system's access policy for smart cards (polkit)"},
        {"no reader",
         {{"KORAVEN_PCSC_LIBRARY", fake}, {"FAKE_PCSC_NO_READERS", "1"}},
         3,
         "Card readers: none. Connect a reader"},
    };
    for (const auto& c : cases) {
        const Diagnosis found = Run(c.environment);
        EXPECT_EQ(found.exitCode, c.exitCode) << c.what << "\n" << found.text;
        EXPECT_TRUE(Contains(found.text, c.words)) << c.what << "\n" << found.text;
    }
}

TEST_F(DiagnoseTest, WithoutAnyDisplayKeySynthesisIsMissingAndNoWindowIsNeeded) {
    std::string why;
    ASSERT_TRUE(pcsc_service::EnsureRunning(why)) << why;
    // Both variables must go, or the child could still reach a display through the other one. The
    // reader count is checked too, because a missing display must not keep the card part from
    // being reported.
    const Diagnosis found = Run({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(found.exitCode, 5) << found.text;
    EXPECT_TRUE(Contains(found.text, "Key synthesis for Fill Form: not available.")) << found.text;
    EXPECT_TRUE(Contains(found.text, "Card readers: 2")) << found.text;
}

// Which key sender Fill Form will use is said with the reason, and a sender
// that cannot press keys here is a problem of its own.
TEST_F(DiagnoseTest, TheKeySenderIsNamedWithItsReason) {
    std::string why;
    ASSERT_TRUE(pcsc_service::EnsureRunning(why)) << why;
    // WAYLAND_DISPLAY stays set, so the session still counts as a Wayland one, but nothing answers
    // at that path. The bus address is replaced as well, to keep a desktop portal of the tester's
    // own session from being found.
    const std::map<QString, QString> noCompositor = {
        {"WAYLAND_DISPLAY", "/nonexistent/wayland-0"},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}};
    const struct {
        const char* setting;
        std::map<QString, QString> environment;
        const char* sender;
        // Null for the x11 cases, where neither the key synthesis line nor the exit code is
        // checked. The other two cases expect exit code 5.
        const char* keys;
    } cases[] = {
        {"", {{"WAYLAND_DISPLAY", ""}}, "x11 (not a Wayland session).", nullptr},
        {"", noCompositor,
         "x11 (neither the Wayland compositor nor the desktop portal offers a keyboard: keys go "
         "through XWayland and reach X11 programs only).",
         nullptr},
        {"wlroots", noCompositor, "wlroots (as the setting KEYSENDER=wlroots asks).",
         "not available. The Wayland compositor offers no virtual keyboard with clipboard "
         "control."},
        {"portal", noCompositor, "portal (as the setting KEYSENDER=portal asks).",
         "not available. The desktop portal offers no keyboard"},
    };
    for (const auto& c : cases) {
        // The settings are written anew for each case, since the sender is chosen there and not in
        // the environment. An empty setting gives the line "KEYSENDER=", which leaves the choice
        // to the program.
        WriteBytes(Folder.Path() / "koraven.INI",
                   "[MAIN]\r\nKEYSENDER=" + std::string(c.setting) +
                       "\r\n[CONFIG]\r\nPATH=" + Folder.Path().string() + "\r\n");
        const Diagnosis found = Run(c.environment);
        EXPECT_TRUE(Contains(found.text, std::string("Fill Form key sender: ") + c.sender))
            << found.text;
        if (c.keys != nullptr) {
            EXPECT_TRUE(Contains(found.text, std::string("Key synthesis for Fill Form: ") + c.keys))
                << found.text;
            EXPECT_EQ(found.exitCode, 5) << found.text;
        }
    }
}

// The windows' Thai texts need a font with Thai letters: one is installed
// here; a fontconfig that knows only an empty folder has none, and the
// diagnosis names the package to install.
TEST_F(DiagnoseTest, AFontWithThaiLettersIsFoundOrItsPackageNamed) {
    const std::filesystem::path noFonts = Folder.Path() / "no-fonts";
    std::filesystem::create_directory(noFonts);
    // The font cache is placed in the temporary folder too, so the run neither uses nor changes
    // the user's own cache.
    WriteBytes(Folder.Path() / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" +
                                                 noFonts.string() + "</dir><cachedir>" +
                                                 (Folder.Path() / "font-cache").string() +
                                                 "</cachedir></fontconfig>\n");
    // With the fake library and no readers the font check needs no pcscd. The missing reader is
    // itself a problem with its own exit code, so this test looks at the text alone.
    const std::map<QString, QString> noReader = {
        {"KORAVEN_PCSC_LIBRARY", KORAVEN_FAKE_PCSC_DIR "/fake_pcsc_full.so"},
        {"FAKE_PCSC_NO_READERS", "1"}};
    std::map<QString, QString> noFont = noReader;
    // fontconfig reads this file in place of the system's configuration. It is the only difference
    // between the two runs, so a changed font line can come from nothing else.
    noFont["FONTCONFIG_FILE"] = QString::fromStdString((Folder.Path() / "fonts.conf").string());

    const Diagnosis here = Run(noReader);
    EXPECT_TRUE(Contains(here.text, "Thai font: installed (")) << here.text;
    const Diagnosis none = Run(noFont);
    EXPECT_TRUE(Contains(none.text, "Thai font: none; every Thai text shows as empty boxes. "
                                    "Install the package fonts-thai-tlwg."))
        << none.text;
}
