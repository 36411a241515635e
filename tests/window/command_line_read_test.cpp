// `koraven --read`: the program itself, without a window, against the real
// pcscd and the virtual card.

#include "app/command_line_read.h"
#include "output/card_json.h"
#include "tests/support/sample_card.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_card.h"
#include "tests/window/main_window_fixture.h"

#include <QJsonDocument>
#include <QProcess>

#include <thread>

namespace {

// What one run of the program left behind: its exit code, its standard output as raw bytes for the
// JSON parser, and its error text without the final line break.
struct ReadRun {
    int Exit = -1;
    QByteArray Out;
    QString Error;
};

// Runs the program to its end and blocks the caller for up to 60 seconds, so anything that must
// happen during the read has to come from another thread. A library path, when given, is passed on
// through the environment, which is how a test makes the PC/SC service unreachable.
ReadRun RunRead(const QStringList& arguments, const QString& pcscLibrary = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY"); // the read needs no X server
    if (!pcscLibrary.isEmpty()) {
        environment.insert("KORAVEN_PCSC_LIBRARY", pcscLibrary);
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(KORAVEN_PROGRAM_PATH, QStringList{"--read"} + arguments);
    program.waitForFinished(60000);
    return {program.exitCode(), program.readAllStandardOutput(),
            QString::fromUtf8(program.readAllStandardError()).trimmed()};
}

// The window's fixture, for its reads and its checks of pcscd.
class CommandLineRead : public MainWindowTest {};

} // namespace

// The same card is read twice, first by the window and then by the program, and the two JSON
// objects must agree.
TEST_F(CommandLineRead, PrintsWhatTheWindowShows) {
    WriteSettings("[MAIN]\r\nAUTORUN=1\r\nPICTURE=1\r\n");
    Open();
    VirtualCard card("somchai");
    // The photo must have arrived and the toolbar must be enabled again before the read is taken
    // for comparison.
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return Window->ShownRead() && !Window->ShownRead()->Photo.empty() &&
               Control<QToolBar>("TBar")->isEnabled();
    })) << Log();
    // The JSON is taken while the window exists, because the read is reached through Window, which
    // is reset below.
    QJsonObject shown = CardJson(*Window->ShownRead(), true);
    Window->hide();
    Window.reset();

    TempFolder folder;
    const std::string photo = (folder.Path() / "photo.jpg").string();
    const ReadRun run = RunRead({"--reader", "Virtual PCD 00 00", "--photo",
                                 QString::fromStdString(photo), "--timeout", "5"});
    ASSERT_EQ(run.Exit, 0) << run.Error.toStdString();
    QJsonObject printed = QJsonDocument::fromJson(run.Out).object();
    EXPECT_EQ(ReadBytes(photo), CardFilePhoto("somchai"));
    // The minute of the read may have turned between the two reads.
    printed.remove("readTime");
    shown.remove("readTime");
    EXPECT_EQ(printed, shown);
}

// The cases share one pcscd, so their order matters: the runs that need an empty first reader come
// before any card is put into it, and cards in inner blocks leave when their block ends.
TEST_F(CommandLineRead, EachWayItCanEndHasItsExitCode) {
    const auto exitOf = [](const ReadRun& run) { return static_cast<ReadExit>(run.Exit); };

    // A timeout that is not a number is refused as a command line error.
    ReadRun run = RunRead({"--timeout", "soon"});
    EXPECT_EQ(exitOf(run), ReadExit::CommandLine);
    run = RunRead({}, "/nonexistent/libpcsclite.so.1");
    EXPECT_EQ(exitOf(run), ReadExit::NoPcscService);
    EXPECT_EQ(run.Error, "koraven: The PC/SC service (pcscd) cannot be reached.");
    run = RunRead({"--reader", "Virtual PCD 09 09"});
    EXPECT_EQ(exitOf(run), ReadExit::NoReader);
    EXPECT_EQ(run.Error, "koraven: There is no reader named \"Virtual PCD 09 09\".");
    // No reader is named here, yet the message shows that the program waited on the first one.
    run = RunRead({"--timeout", "1"});
    EXPECT_EQ(exitOf(run), ReadExit::NoCard);
    EXPECT_EQ(run.Error, "koraven: No card came into Virtual PCD 00 00 within 1 seconds.");
    EXPECT_TRUE(run.Out.isEmpty());
    {
        // This card goes into the second reader, so the run has to name that reader.
        VirtualCard visa("john", pcsc_service::kPort1, "--kind visa");
        run = RunRead({"--reader", "Virtual PCD 00 01", "--timeout", "5"});
        EXPECT_EQ(exitOf(run), ReadExit::NotThaiCard);
        EXPECT_EQ(run.Error, "koraven: The card in Virtual PCD 00 01 is not a Thai national ID "
                             "card: บัตร VISA Card");
    }
    {
        VirtualCard malee("malee");
        // The folder does not exist, so the photo cannot be written. The card's data is then not
        // printed either: output appears only when the whole request succeeded.
        run = RunRead({"--photo", "/nonexistent/folder/photo.jpg", "--timeout", "5"});
        EXPECT_EQ(exitOf(run), ReadExit::PhotoNotSaved);
        EXPECT_TRUE(run.Out.isEmpty());
    }
    // The card of the block above has just left; the next one may go in only when pcscd reports
    // the reader empty, or the two could be confused.
    ASSERT_TRUE(pcsc_service::WaitForCard(pcsc_service::kReader0, false));
    {
        // At 9600 bit/s the photo takes seconds; the card goes in the middle.
        VirtualCard slow("somchai", pcsc_service::kPort0, "--baud 9600");
        // RunRead blocks this thread, so a second one pulls the card. The 4 seconds count from
        // before the program starts, and must end after the text fields are read but before the
        // photo is complete.
        std::thread puller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(4000));
            slow.Pull();
        });
        run = RunRead({"--timeout", "5"});
        // The thread refers to slow, so it must be joined before the block ends and the card is
        // destroyed.
        puller.join();
        EXPECT_EQ(exitOf(run), ReadExit::Incomplete);
        EXPECT_EQ(run.Error, "koraven: The picture could not be read completely.");
        EXPECT_TRUE(run.Out.isEmpty());
    }
}
