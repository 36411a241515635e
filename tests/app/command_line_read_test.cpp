// `koraven --read`: the program itself, without a window, against the real
// pcscd and the virtual card.

#include "app/command_line_read.h"
#include "output/card_json.h"
#include "pcsc/reader.h"
#include "tests/support/sample_card.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_card.h"
#include "tests/windows/main_window_fixture.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QToolBar>

#include <array>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

// What a finished run left behind. Out stays as bytes, ready for the JSON parser; Error is decoded
// and trimmed, so that it can be compared with a whole message without its line end.
struct ReadRun {
    int Exit = -1;
    QByteArray Out;
    QString Error;
};

// Runs the program with "--read" before the given arguments and blocks until it ends, for at most
// 60 seconds. The changes to the environment reach the child process alone. The test's event loop
// does not turn meanwhile, so whatever must happen during the read needs a thread of its own, or a
// QProcess started by the test itself.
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

// The same settings file gives the same card in the window and on the
// command line: age form, custom texts, styles and data type, and with --log
// the same record.
TEST_F(CommandLineRead, PrintsWhatTheWindowShowsUnderTheSameSettings) {
    // Each pair holds the settings text and the extra arguments of the virtual card. The "@" marks
    // the place of the data folder, whose path is known only while the test runs.
    const std::pair<std::string, std::string> cases[] = {
        {"[MAIN]\r\nAUTORUN=1\r\nPICTURE=1\r\nYEARSOLD=1\r\n", ""},
        {"[MAIN]\r\nAUTORUN=1\r\nPICTURE=1\r\nCUST1=1\r\nCUST1TXT=ห้องตรวจ 3\r\n"
         "CUST2TXT=counter 2\r\n",
         ""},
        {"[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\n[CONFIG]\r\nPATH=@\r\nDATATYPE=2\r\n"
         "CIDSTYLE=1\r\nSPLITTER=1\r\n",
         ""},
        // The quick read, of a card that is not ready for its first read.
        {"[MAIN]\r\nAUTORUN=1\r\nPICTURE=1\r\nQUICKREAD=1\r\n", "--kind not-ready"},
    };
    // The pair is copied, because the "@" is replaced in the copy.
    for (auto [settings, kind] : cases) {
        SCOPED_TRACE(settings);
        if (const std::size_t folder = settings.find('@'); folder != std::string::npos) {
            settings.replace(folder, 1, DataPath());
        }
        WriteSettings(settings);
        Open();
        // The card goes in after the window is open, so that AUTORUN=1 starts the read with no
        // click.
        std::optional<VirtualCard> card(std::in_place, "somchai", pcsc_service::kPort0, kind);
        // A shown read may still lack its photo. The wait therefore goes on until a wanted photo
        // is there and the engine is idle; otherwise half a read would be compared with the
        // program's complete one.
        ASSERT_TRUE(RunEventLoopUntil([&] {
            const CardReadPtr shown = Window->ShownRead();
            return shown && (!shown->PhotoWanted || !shown->Photo.empty()) &&
                   !Window->Engine().IsReading();
        })) << Log();
        // The JSON is taken while the window still exists. The window then goes before the program
        // starts, so that the two do not read the card or write the log at the same time; the card
        // itself stays in the reader for the second read.
        QJsonObject shown = CardJson(*Window->ShownRead(), true);
        Window->hide();
        Window.reset();

        const ReadRun run = RunRead({"--ini", QString::fromStdString(SettingsPath()), "--reader",
                                     "Virtual PCD 00 00", "--timeout", "5", "--log"});
        card.reset();
        ASSERT_EQ(run.Exit, 0) << run.Error.toStdString();
        QJsonObject printed = QJsonDocument::fromJson(run.Out).object();
        // The minute of the read may have turned between the two reads.
        printed.remove("readTime");
        shown.remove("readTime");
        EXPECT_EQ(printed, shown);
        if (settings.find("AUTOSAVE=1") != std::string::npos) {
            // The window logs its read because of AUTOSAVE=1, the program because of "--log", both
            // into the same file. mid(1) drops the heading line, which leaves one record from
            // each. SPLITTER=1 in this case makes ";" the separator to split at.
            QStringList records =
                QString::fromStdString(ReadBytes(DataPath() + "/KORAVEN/Data.txt"))
                    .split("\r\n", Qt::SkipEmptyParts)
                    .mid(1);
            ASSERT_EQ(records.size(), 2);
            for (QString& record : records) {
                QStringList columns = record.split(';');
                columns.removeAt(1); // the time
                record = columns.join(';');
            }
            EXPECT_EQ(records[0], records[1]);
        }
    }
}

// Two cards, one after the other: the first has a good photo, which must reach the file byte for
// byte; the second has a photo that is no picture, which must leave neither a file nor any output.
TEST_F(CommandLineRead, SavesThePhotoAndRefusesAPhotoThatIsNoPicture) {
    TempFolder folder;
    const std::string photo = (folder.Path() / "photo.jpg").string();
    {
        VirtualCard card("somchai");
        const ReadRun run = RunRead({"--photo", QString::fromStdString(photo), "--timeout", "5"});
        ASSERT_EQ(run.Exit, 0) << run.Error.toStdString();
        EXPECT_EQ(ReadBytes(photo), CardFilePhoto("somchai"));
        // Removed so that the last check of the test speaks of the second run alone; the file of
        // the first would make it fail.
        std::filesystem::remove(photo);
    }
    // The first card left with its block, but the service may take a moment to notice. Without
    // this wait the second run could still meet the old card.
    ASSERT_TRUE(pcsc_service::WaitForCard(pcsc_service::kReader0, false));
    VirtualCard card(std::string(KORAVEN_TEST_CARDS_DIR) + "/not_a_picture.card");
    const ReadRun run = RunRead({"--photo", QString::fromStdString(photo), "--timeout", "5"});
    EXPECT_EQ(static_cast<ReadExit>(run.Exit), ReadExit::Incomplete);
    EXPECT_TRUE(run.Error.startsWith("koraven: Picture error: ")) << run.Error.toStdString();
    EXPECT_TRUE(run.Out.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(photo));
}

// Started the moment a card replaces another, the read waits for the new
// card's answer to reset instead of taking it for a card of no known type.
TEST_F(CommandLineRead, ReadsACardSwappedInAsItStarts) {
    VirtualCard card("somchai");
    ASSERT_TRUE(pcsc_service::WaitForCard(pcsc_service::kReader0, true));
    for (int attempt = 0; attempt < 3; ++attempt) {
        // There is deliberately no wait for an empty reader between the two calls: the program has
        // to start while the swap is still being noticed. The moment it hits differs from run to
        // run, so the swap is repeated.
        card.Pull();
        card.Insert();
        const ReadRun run = RunRead({"--timeout", "5"});
        EXPECT_EQ(run.Exit, 0) << run.Error.toStdString();
    }
}

// Two programs reading one card at once: each stage holds the card, so no
// command of one comes between a command of the other and its GET RESPONSE.
TEST_F(CommandLineRead, TwoReadsOfOneCardAtOnceEachGetTheWholeCard) {
    VirtualCard card("somchai");
    TempFolder folder;
    // Built from the card's file and not from a read, so that both programs are measured against
    // the source. It holds the record alone; the photo is compared separately.
    const QJsonObject expected = [] {
        CardRead read;
        read.Record = CardFileRecord("somchai");
        return CardJson(read, false);
    }();
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        // Both programs are started before either is waited for, so that their reads overlap;
        // RunRead would run them one after the other. Each gets a photo file of its own,
        // photo0.jpg and photo1.jpg, so that neither can overwrite the other's.
        std::array<QProcess, 2> programs;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        for (std::size_t n = 0; n < programs.size(); ++n) {
            programs[n].setProcessEnvironment(environment);
            programs[n].start(
                KORAVEN_PROGRAM_PATH,
                {"--read", "--timeout", "10", "--photo",
                 QString::fromStdString(
                     (folder.Path() / ("photo" + std::to_string(n) + ".jpg")).string())});
        }
        for (std::size_t n = 0; n < programs.size(); ++n) {
            ASSERT_TRUE(programs[n].waitForFinished(60000));
            EXPECT_EQ(programs[n].exitCode(), 0)
                << programs[n].readAllStandardError().toStdString();
            const QJsonObject printed =
                QJsonDocument::fromJson(programs[n].readAllStandardOutput()).object();
            // Only fields of the record are compared, since nothing else was set in the expected
            // read. The detour through QVariant makes text of each value, so that a failure prints
            // both sides in readable form.
            for (const char* key : {"citizenId", "thaiFullName", "englishFullName", "birthDate",
                                    "address", "cardNumber", "issueDate", "expiryDate", "sex"}) {
                EXPECT_EQ(printed[key].toVariant().toString().toStdString(),
                          expected[key].toVariant().toString().toStdString())
                    << key;
            }
            // The JSON carries the photo as Base64, so the bytes of the card's file are encoded
            // the same way first.
            EXPECT_EQ(printed["photo"].toString().toStdString(),
                      QByteArray::fromStdString(CardFilePhoto("somchai")).toBase64().toStdString());
            EXPECT_EQ(ReadBytes(folder.Path() / ("photo" + std::to_string(n) + ".jpg")),
                      CardFilePhoto("somchai"));
        }
    }
}

// Another program takes the card for itself once the read has begun, and
// keeps it: the read waits a moment, then gives up and says why, instead of
// waiting as long as that program likes. Once the card is let go it reads.
TEST_F(CommandLineRead, ACardHeldByAnotherProgramEndsTheReadWithTheReason) {
    TempFolder folder;
    const std::filesystem::path trace = folder.Path() / "trace.txt";
    VirtualCard card("somchai", pcsc_service::kPort0, "--trace " + trace.string());
    ASSERT_TRUE(pcsc_service::WaitForCard(pcsc_service::kReader0, true));
    // Started by hand instead of through RunRead, because the test has to step in while the
    // program is still reading.
    QProcess read;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    read.setProcessEnvironment(environment);
    read.start(KORAVEN_PROGRAM_PATH, {"--read", "--timeout", "10"});
    // The first command in the card's trace shows that the read is under way. Taking the card
    // earlier would hold the program up before its read had begun, which is another case.
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return ReadBytes(trace).find(" apdu ") != std::string::npos; }, 10000));

    TPCSCRaw raw;
    ASSERT_TRUE(raw.Load());
    TPCSCReader otherProgram(pcsc_service::kReader0, raw);
    // The connection is shared because the program is connected too, and an exclusive one would be
    // refused. It is the transaction that shuts the program out: BeginTransaction waits until the
    // program's current stage lets go of the card, then holds it until EndTransaction.
    ASSERT_EQ(otherProgram.Connect(scard::SHARE_SHARED), scard::S_SUCCESS);
    ASSERT_EQ(otherProgram.BeginTransaction(), scard::S_SUCCESS);
    ASSERT_TRUE(read.waitForFinished(60000));
    EXPECT_EQ(static_cast<ReadExit>(read.exitCode()), ReadExit::Incomplete);
    EXPECT_EQ(read.readAllStandardError().trimmed().toStdString(),
              "koraven: Another program holds the card: it was not read. Read it again when "
              "that program is done.");
    EXPECT_TRUE(read.readAllStandardOutput().isEmpty());

    // LEAVE_CARD lets go without resetting the card, so the next run finds it as it was.
    otherProgram.EndTransaction(scard::LEAVE_CARD);
    otherProgram.Disconnect(scard::LEAVE_CARD);
    const ReadRun again = RunRead({"--timeout", "5"});
    EXPECT_EQ(again.Exit, 0) << again.Error.toStdString();
}

// The cases follow the way of a read: arguments, service, reader, card, kind of card, then saving
// and the photo. Cards live in blocks of their own, so that each is gone before the next case;
// where the same reader is used again, the test also waits until the service sees it empty.
TEST_F(CommandLineRead, EachWayItCanEndHasItsExitCode) {
    const auto exitOf = [](const ReadRun& run) { return static_cast<ReadExit>(run.Exit); };

    ReadRun run = RunRead({"--timeout", "soon"});
    EXPECT_EQ(exitOf(run), ReadExit::CommandLine);
    // A library path that does not exist cuts off this one run from the service, while pcscd keeps
    // running for the cases that follow.
    run = RunRead({}, "/nonexistent/libpcsclite.so.1");
    EXPECT_EQ(exitOf(run), ReadExit::NoPcscService);
    EXPECT_EQ(run.Error, "koraven: The PC/SC service (pcscd) cannot be reached.");
    run = RunRead({"--reader", "Virtual PCD 09 09"});
    EXPECT_EQ(exitOf(run), ReadExit::NoReader);
    EXPECT_EQ(run.Error, "koraven: There is no reader named \"Virtual PCD 09 09\".");
    // No reader is named here, hence "any reader" in the message.
    run = RunRead({"--timeout", "1"});
    EXPECT_EQ(exitOf(run), ReadExit::NoCard);
    EXPECT_EQ(run.Error, "koraven: No card came into any reader within 1 seconds.");
    EXPECT_TRUE(run.Out.isEmpty());
    {
        VirtualCard visa("john", pcsc_service::kPort1, "--kind visa");
        run = RunRead({"--reader", "Virtual PCD 00 01", "--timeout", "5"});
        EXPECT_EQ(exitOf(run), ReadExit::NotThaiCard);
        EXPECT_EQ(run.Error, "koraven: The card in Virtual PCD 00 01 is not a Thai national ID "
                             "card: บัตร VISA Card");
    }
    {
        VirtualCard malee("malee");
        run = RunRead({"--photo", "/nonexistent/folder/photo.jpg", "--timeout", "5"});
        EXPECT_EQ(exitOf(run), ReadExit::PhotoNotSaved);
        // A photo asked for with "--photo" that cannot be saved holds back the card's JSON too.
        // The failed copy of the log's photo, tested further down, does not.
        EXPECT_TRUE(run.Out.isEmpty());
    }
    ASSERT_TRUE(pcsc_service::WaitForCard(pcsc_service::kReader0, false));
    {
        // A folder stands where the photo's copy goes: the record is kept, the
        // card printed, and the lost copy said.
        WriteSettings("[MAIN]\r\nPICTURE=1\r\n[CONFIG]\r\nPATH=" + DataPath() + "\r\n");
        std::filesystem::create_directories(DataPath() + "/KORAVEN/3409900123451.jpg");
        VirtualCard somchai("somchai");
        run = RunRead({"--ini", QString::fromStdString(SettingsPath()), "--log", "--timeout", "5"});
        EXPECT_EQ(exitOf(run), ReadExit::RecordNotSaved);
        EXPECT_TRUE(run.Error.startsWith("koraven: Picture not saved: "))
            << run.Error.toStdString();
        EXPECT_FALSE(run.Out.isEmpty());
        // The number in the log shows that the record itself was written, although the exit code
        // is RecordNotSaved: that code also covers a photo copy that failed.
        EXPECT_NE(ReadBytes(DataPath() + "/KORAVEN/Data.txt").find("3409900123451"),
                  std::string::npos);
    }
    ASSERT_TRUE(pcsc_service::WaitForCard(pcsc_service::kReader0, false));
    {
        // At 9600 bit/s the photo takes seconds; the card goes in the middle.
        TempFolder folder;
        const std::string photo = (folder.Path() / "photo.jpg").string();
        VirtualCard slow("somchai", pcsc_service::kPort0, "--baud 9600");
        // RunRead blocks this thread, so the card is pulled from another one, four seconds after
        // that thread starts.
        std::thread puller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(4000));
            slow.Pull();
        });
        run = RunRead({"--photo", QString::fromStdString(photo), "--timeout", "5"});
        // Joined before the checks and before the card goes out of scope: the thread uses the card
        // by reference, and destroying a thread that is still joinable ends the whole test
        // program.
        puller.join();
        EXPECT_EQ(exitOf(run), ReadExit::Incomplete);
        EXPECT_EQ(run.Error, "koraven: The picture could not be read completely.");
        EXPECT_TRUE(run.Out.isEmpty());
    }
}

namespace {

struct PlayedCard {
    int Port;
    const char* Card;
    const char* Args;
};

const char* const kSomchaiCid = "3409900123451";

// The citizen numbers of the records the window's log holds, in order.
QStringList RecordedNumbers(const std::string& dataPath) {
    QStringList numbers;
    // An empty text splits into one empty line, which mid(1) drops as if it were the heading, so a
    // log without text counts as no records.
    const QStringList lines =
        QString::fromStdString(ReadBytes(dataPath + "/KORAVEN/Data.txt")).split("\r\n");
    for (const QString& line : lines.mid(1)) {
        if (!line.isEmpty()) {
            // The number is the third column under the default separator ",": a line
            // a,b,"3409900123451" gives 3409900123451. For a line with fewer columns value(2)
            // gives an empty text instead of failing.
            numbers.append(line.split(',').value(2).remove('"'));
        }
    }
    return numbers;
}

} // namespace

// Every reader is read, by the window in automatic mode and by the read from
// the command line: the right card, record and photo, whatever reader holds
// it and whatever sits in the other one; a pinned reader wins.
TEST_F(CommandLineRead, EveryReaderIsReadAndTheRightCardWins) {
    const std::string malee = CardFileRecord("malee").CID;
    // Records and CommandLine can differ for the same cards: the window is open while the cards go
    // in and logs each ID card in turn, whereas the program starts with all of them in place and
    // prints one. The pinned text "PCD 00 01" is only part of the reader's name, which is enough
    // for a match.
    const struct Case {
        const char* Name;
        std::vector<PlayedCard> Cards; // put in one after the other
        std::string Pinned;
        QStringList Records;     // the window's, in order
        std::string CommandLine; // the card the command line prints
    } cases[] = {
        {"the second reader only",
         {{pcsc_service::kPort1, "somchai", ""}},
         "",
         {kSomchaiCid},
         kSomchaiCid},
        {"a bank card in the first, the ID card in the second",
         {{pcsc_service::kPort0, "john", "--kind visa"}, {pcsc_service::kPort1, "malee", ""}},
         "",
         {QString::fromStdString(malee)},
         malee},
        {"two ID cards, one after the other",
         {{pcsc_service::kPort0, "somchai", ""}, {pcsc_service::kPort1, "malee", ""}},
         "",
         {kSomchaiCid, QString::fromStdString(malee)},
         kSomchaiCid},
        {"the pinned reader",
         {{pcsc_service::kPort0, "somchai", ""}, {pcsc_service::kPort1, "malee", ""}},
         "PCD 00 01",
         {QString::fromStdString(malee)},
         malee},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Takes the log and photos of the case before away, so that the records are counted from
        // zero.
        QDir(QString::fromStdString(DataPath() + "/KORAVEN")).removeRecursively();
        WriteSettings("[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\nPICTURE=1\r\nREADER=" + c.Pinned +
                      "\r\n[CONFIG]\r\nPATH=" + DataPath() + "\r\n");
        Open();
        std::vector<std::unique_ptr<VirtualCard>> cards;
        for (const PlayedCard& played : c.Cards) {
            const bool refused = std::string(played.Args) == "--kind visa";
            // The answer is arranged before the card goes in, because the window's message about a
            // bank card appears during the wait below.
            if (refused) {
                AnswerNextMessage("ตกลง");
            }
            const int before = RecordedNumbers(DataPath()).size();
            cards.push_back(std::make_unique<VirtualCard>(played.Card, played.Port, played.Args));
            // Each card has to be dealt with before the next goes in, or the order of the records
            // would be open. A bank card counts as dealt with once its message is answered, an ID
            // card once its record is logged. With a pinned reader the other card never gives a
            // record, so this wait ends at once and the one after the loop does the work.
            ASSERT_TRUE(RunEventLoopUntil([&] {
                return refused ? !Answered.Text.isEmpty()
                               : RecordedNumbers(DataPath()).size() > before || !c.Pinned.empty();
            })) << Log();
        }
        // The right number of records is not enough, since the read may still be busy with the
        // photo; the toolbar and the engine tell when it is over.
        ASSERT_TRUE(RunEventLoopUntil([&] {
            return RecordedNumbers(DataPath()).size() == c.Records.size() &&
                   Control<QToolBar>("TBar")->isEnabled() && !Window->Engine().IsReading();
        })) << Log();
        // Gives a record too many the time to appear, for example from the reader that is not
        // pinned; the comparison after it would otherwise come too early to notice.
        RunEventLoopFor(500);
        EXPECT_EQ(RecordedNumbers(DataPath()), c.Records) << Log();
        for (const QString& number : c.Records) {
            const std::string card = number == kSomchaiCid ? "somchai" : "malee";
            EXPECT_EQ(ReadBytes(DataPath() + "/KORAVEN/" + number.toStdString() + ".jpg"),
                      CardFilePhoto(card));
        }
        Window->hide();
        Window.reset();

        // The cards are still in. The same settings file is passed, so READER pins the program's
        // read just as it did the window's.
        const ReadRun run =
            RunRead({"--ini", QString::fromStdString(SettingsPath()), "--timeout", "5"});
        ASSERT_EQ(run.Exit, 0) << run.Error.toStdString();
        const QJsonObject printed = QJsonDocument::fromJson(run.Out).object();
        EXPECT_EQ(printed["citizenId"].toString().toStdString(), c.CommandLine);
        cards.clear();
        // Both readers must be empty before the next case opens its window, which would otherwise
        // read a card left over from this one.
        ASSERT_TRUE(pcsc_service::WaitForCard(pcsc_service::kReader0, false));
        ASSERT_TRUE(pcsc_service::WaitForCard(pcsc_service::kReader1, false));
    }
}

// A chip that never answers: the window says so and stays usable, the read
// from the command line ends by its deadline with its own exit code, and the
// next good card is read.
TEST_F(CommandLineRead, AChipThatNeverAnswersEndsTheReadInWords) {
    WriteSettings("[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\n[CONFIG]\r\nPATH=" + DataPath() + "\r\n");
    {
        VirtualCard silent("somchai", pcsc_service::kPort0, "--silent-after 0");
        // The timeout of 30 seconds is far longer than the 5 seconds in the message, so the run
        // ends because the reader gave no answer and not because its time was up.
        const ReadRun run =
            RunRead({"--ini", QString::fromStdString(SettingsPath()), "--timeout", "30"});
        EXPECT_EQ(static_cast<ReadExit>(run.Exit), ReadExit::NoAnswer);
        EXPECT_EQ(run.Error, "koraven: The reader does not answer: Virtual PCD 00 00 gave no "
                             "answer for 5 seconds. Take the card out, and unplug the reader if "
                             "it goes on.");
    }
    ASSERT_TRUE(pcsc_service::WaitForCard(pcsc_service::kReader0, false));
    Open();
    {
        VirtualCard silent("somchai", pcsc_service::kPort0, "--silent-after 1");
        ASSERT_TRUE(WaitForLog("The reader does not answer: Virtual PCD 00 00 gave no answer for 5 "
                               "seconds. Take the card out, and unplug the reader if it goes on."))
            << Log();
        EXPECT_TRUE(Control<QToolBar>("TBar")->isEnabled());
        EXPECT_FALSE(Window->Engine().IsReading());
    }
    ASSERT_TRUE(pcsc_service::WaitForCard(pcsc_service::kReader0, false));
    VirtualCard good("malee");
    // The same window is still open, so this also shows that the silent chip did not block later
    // reads.
    ASSERT_TRUE(RunEventLoopUntil([&] { return !RecordedNumbers(DataPath()).isEmpty(); }, 20000))
        << Log();
    // The list holds the good card's number alone: the silent card left no record.
    EXPECT_EQ(RecordedNumbers(DataPath()),
              QStringList{QString::fromStdString(CardFileRecord("malee").CID)});
}

// A read started while the PC/SC service does not run (an upgrade restarts
// pcscd) waits for it within its timeout.
class CommandLineReadWithoutService : public CommandLineRead {
protected:
    // Runs after a failed assertion too, so the service is back for the tests that follow even
    // when this one stopped halfway. The window's own cleanup comes first.
    void TearDown() override {
        CommandLineRead::TearDown();
        std::string why;
        EXPECT_TRUE(pcsc_service::EnsureRunning(why)) << why;
    }
};

TEST_F(CommandLineReadWithoutService, ReadsTheCardOnceTheServiceHasCome) {
    pcsc_service::Stop();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    QProcess read;
    read.setProcessEnvironment(environment);
    read.start(KORAVEN_PROGRAM_PATH, {"--read", "--timeout", "30"});
    ASSERT_TRUE(read.waitForStarted());
    // False means that the program is still running after a second: it neither gave up nor ended
    // with an error.
    EXPECT_FALSE(read.waitForFinished(1000)) << "it waits for the service";

    std::string why;
    ASSERT_TRUE(pcsc_service::EnsureRunning(why)) << why;
    // The card comes only after the service, so the read has to wait twice within its 30 seconds,
    // first for the service and then for a card.
    VirtualCard card("somchai");
    ASSERT_TRUE(read.waitForFinished(60000));
    EXPECT_EQ(read.exitCode(), 0) << read.readAllStandardError().toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(read.readAllStandardOutput()).object().value("citizenId"),
              QString::fromStdString(CardFileRecord("somchai").CID));
}

TEST_F(CommandLineReadWithoutService, EndsAtItsTimeoutWhenTheServiceNeverComes) {
    pcsc_service::Stop();
    const ReadRun run = RunRead({"--timeout", "1"});
    // The exit code is the same as for a PC/SC library that cannot be loaded; only the message
    // tells the two apart.
    EXPECT_EQ(static_cast<ReadExit>(run.Exit), ReadExit::NoPcscService);
    EXPECT_EQ(run.Error, "koraven: The PC/SC service (pcscd) did not answer within 1 seconds.");
    EXPECT_TRUE(run.Out.isEmpty());
}
