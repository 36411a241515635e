// Strange cards, failing files and a failing service, through the real
// window: no crash, no hang, a message in words where the user must act, no
// record of "Data.txt" lost or changed, no file written outside the data
// folder.

#include "pcsc/constants.h"
#include "tests/support/fake_pcsc_control.h"
#include "tests/support/sample_card.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_card.h"
#include "tests/windows/main_window_fixture.h"

#include <QDirIterator>
#include <QFile>

#include <sys/mount.h>

#include <filesystem>
#include <thread>

namespace {

// The code the fake library returns for a transmit once its reader is gone; the unplugging test
// uses it to fail a read midway.
constexpr long kReaderUnavailable = 0x80100017;

// A header and two records, ended with CRLF as bytes on disk. Tests compare the start of the log
// with this text, and the service test takes a log longer than it as the sign that a new record
// was written.
const std::string kOldRecords = "วันที่,เวลา\r\nold record 1\r\nold record 2\r\n";

std::string TestCard(const std::string& name) {
    return std::string(KORAVEN_TEST_CARDS_DIR) + "/" + name + ".card";
}

} // namespace

class FaultTest : public MainWindowTest {
protected:
    // The old records and the settings must be on disk before the window opens, so that each read
    // appends to a log that already has content.
    void OpenAutomatic() {
        WriteAutomaticSettings();
        Open();
    }

    // The folder is made first because an ofstream creates files but no folders. PICTURE=1 asks
    // for photos to be saved too, so a test that finds no photo has shown that it was held back,
    // not that it was never asked for.
    void WriteAutomaticSettings() {
        std::filesystem::create_directory(DataPath() + "/KORAVEN");
        std::ofstream(LogFile(), std::ios::binary) << kOldRecords;
        WriteSettings("[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\nPICTURE=1\r\n[CONFIG]\r\nPATH=" +
                      DataPath() + "\r\n");
    }

    std::string LogFile() const { return DataPath() + "/KORAVEN/Data.txt"; }

    // The read is over when the toolbar is back after the card was seen.
    bool WaitForTheReadToEnd() {
        // The toolbar is also enabled before a card is noticed, so the log line has to come first;
        // without it the wait could end before the read began. The progress bar is waited for
        // last, as it may still be visible when the engine has finished.
        return WaitForLog("Step 2 Read card information.") && RunEventLoopUntil([&] {
                   return Control<QToolBar>("TBar")->isEnabled() && !Window->Engine().IsReading();
               }) &&
               RunEventLoopUntil([&] { return !Control<QProgressBar>("pgBar")->isVisible(); });
    }

    // Only the start is compared, so new records may follow. A log that was shortened or rewritten
    // fails, since substr then gives a shorter or different text.
    void ExpectOldRecordsKept() {
        EXPECT_EQ(ReadBytes(LogFile()).substr(0, kOldRecords.size()), kOldRecords);
    }

    void InsertIntoAReaderThatGoesAway(FakePcscControl& fake, bool afterTheType);
    void ExpectAnIncompleteReadAndNoRecord();

    // Every file the data folder holds, relative to it.
    QStringList DataFiles() const {
        QStringList files;
        // QDir::System adds what QDir::Files alone leaves out, such as broken links and device
        // files, so that an odd entry left behind is listed as well.
        QDirIterator it(Folder.path(), QDir::Files | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files << QDir(Folder.path()).relativeFilePath(it.next());
        }
        // The iterator promises no order, and the tests compare whole lists. The sort is
        // case-sensitive: digits come before capitals and capitals before small letters, hence
        // "KORAVEN/1234567890121.jpg", "KORAVEN/Data.txt", "koraven.INI".
        files.sort();
        return files;
    }
};

TEST_F(FaultTest, MisbehavingCardsNeverStopTheWindowNorTouchOldRecords) {
    OpenAutomatic();
    for (const char* kind : {"mangled", "wrong-length", "huge"}) {
        // The three kinds are read one after another by the same window, so each also shows that
        // the one before left it able to read.
        VirtualCard card("somchai", pcsc_service::kPort0, std::string("--kind ") + kind);
        ASSERT_TRUE(WaitForTheReadToEnd()) << kind << "\n" << Log();
        EXPECT_TRUE(Control<QToolBar>("TBar")->isEnabled()) << kind;
        ExpectOldRecordsKept();
        card.Pull();
        // The window must have seen the slot empty before the next card goes in, or the two could
        // pass for one.
        ASSERT_TRUE(RunEventLoopUntil([&] { return Panel(1) == "No Card"; })) << kind;
        // Each round starts with an empty log panel, so that lines of the card before cannot
        // satisfy its waits.
        Control<QPlainTextEdit>("LogMemo")->clear();
    }
    EXPECT_EQ(DataFiles(), QStringList({"KORAVEN/Data.txt", "koraven.INI"}))
        << "no photo of noise was saved";
}

TEST_F(FaultTest, ACardCannotLeadAFileOutOfTheDataFolder) {
    OpenAutomatic();
    VirtualCard card(TestCard("evil_cid"));
    ASSERT_TRUE(WaitForTheReadToEnd()) << Log();
    EXPECT_TRUE(LogLines().contains(
        "Picture not saved: the card's identification number is not 13 digits."))
        << Log();
    EXPECT_EQ(DataFiles(), QStringList({"KORAVEN/Data.txt", "koraven.INI"}));
    // A photo is named after the number inside KORAVEN, so a number starting "../../x" would give
    // KORAVEN/../../x.jpg: one step up to the data folder, a second one out of it. That is the
    // place looked at here.
    EXPECT_FALSE(std::filesystem::exists(Folder.path().toStdString() + "/../x.jpg"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/x.jpg"));
    ExpectOldRecordsKept();
    // The number is refused as a file name only; as text in the record it is kept as it was read.
    EXPECT_NE(ReadBytes(LogFile()).find("../../x"), std::string::npos) << "the read is logged";
}

// The sum for 340990012345, with weights 13 down to 2, is 308. 308 mod 11 is 0, and (11 - 0) mod
// 10 gives the check digit 1, but this card ends in 2. The card "somchai" has the same number with
// the right digit.
TEST_F(FaultTest, ANumberWhoseCheckDigitDoesNotMatchIsSaidAndKeptAsRead) {
    OpenAutomatic();
    VirtualCard card(TestCard("wrong_check_digit"));
    ASSERT_TRUE(WaitForTheReadToEnd()) << Log();
    EXPECT_TRUE(LogLines().contains("The check digit of the identification number 3409900123452 "
                                    "does not match: the number is shown and saved as read."))
        << Log();
    EXPECT_EQ(Control<QLabel>("lbNID")->text(), "3409900123452");
    EXPECT_NE(ReadBytes(LogFile()).find("3409900123452"), std::string::npos);
    ExpectOldRecordsKept();
}

TEST_F(FaultTest, ANameThatLooksLikeMarkupIsShownAsWritten) {
    OpenAutomatic();
    VirtualCard card(TestCard("markup_name"));
    ASSERT_TRUE(WaitForTheReadToEnd()) << Log();
    QLabel* name = Control<QLabel>("lbEName");
    EXPECT_EQ(name->text(), "<b>Mr.</b> <i>Somchai</i> Jaidee");
    // text() returns the source string whether or not the label renders it, so the check above
    // would pass for a bold name too. A QLabel left on its default format guesses, and would take
    // this text for markup.
    EXPECT_EQ(name->textFormat(), Qt::PlainText) << "shown with its angle brackets";
}

TEST_F(FaultTest, APhotoThatIsNoPictureIsSaidAndNotSaved) {
    OpenAutomatic();
    VirtualCard card(TestCard("not_a_picture"));
    ASSERT_TRUE(WaitForTheReadToEnd()) << Log();
    // The message may come after the toolbar is back, so it has a wait of its own. Exactly one
    // line is expected: a second one would be the same failure told twice.
    ASSERT_TRUE(RunEventLoopUntil([&] { return LogLines().filter("Picture error: ").size() == 1; }))
        << Log();
    EXPECT_EQ(DataFiles(), QStringList({"KORAVEN/Data.txt", "koraven.INI"}));
    ExpectOldRecordsKept();
}

TEST_F(FaultTest, ATruncatedPhotoIsShownAsFarAsItGoes) {
    OpenAutomatic();
    VirtualCard card(TestCard("truncated_photo"));
    ASSERT_TRUE(WaitForTheReadToEnd()) << Log();
    // The photo may reach the folder after the read has ended; the wait is for a third file beside
    // the log and the settings.
    ASSERT_TRUE(RunEventLoopUntil([&] { return DataFiles().size() == 3; })) << Log();
    EXPECT_EQ(DataFiles(),
              QStringList({"KORAVEN/1234567890121.jpg", "KORAVEN/Data.txt", "koraven.INI"}));
    ExpectOldRecordsKept();
}

TEST_F(FaultTest, AFullDiskIsSaidInWordsAndLosesNothingElse) {
    std::filesystem::create_directory(DataPath() + "/KORAVEN");
    // On Linux /dev/full opens normally and fails every write with "No space left on device". The
    // link gives it the log's name, so the window meets a full disk without any mount, and the
    // message can still name "Data.txt".
    std::filesystem::create_symlink("/dev/full", LogFile());
    WriteSettings("[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\n[CONFIG]\r\nPATH=" + DataPath() + "\r\n");
    Open();
    VirtualCard card("somchai");
    ASSERT_TRUE(WaitForTheReadToEnd()) << Log();
    QMessageBox* message = nullptr;
    ASSERT_TRUE(RunEventLoopUntil([&] {
        // The box is found by its object name among the window's children, and the event loop
        // keeps running while it is open, so the test can look at it without answering it.
        message = Window->findChild<QMessageBox*>("FileErrorMessage");
        return message != nullptr;
    }));
    EXPECT_TRUE(message->text().contains("Data.txt")) << message->text().toStdString();
    EXPECT_TRUE(message->text().contains("No space left on device"))
        << message->text().toStdString();
    EXPECT_TRUE(Control<QToolBar>("TBar")->isEnabled());
}

// A small file system of its own for the log folder; needs the right to
// mount (root), as in CI.
class SmallFileSystem {
public:
    // The folder has to exist to be mounted on, and whatever it held is hidden until the unmount.
    // A refused mount does not throw: it leaves Mounted false, and the tests skip themselves.
    explicit SmallFileSystem(const std::string& folder) : Folder(folder) {
        std::filesystem::create_directories(Folder);
        Mounted = ::mount("tmpfs", Folder.c_str(), "tmpfs", 0, kOptions) == 0;
    }
    // The window belongs to the fixture and outlives this object, which is local to a test.
    // MNT_DETACH takes the mount out of the tree even if something in it is still open, where a
    // plain unmount would fail as busy.
    ~SmallFileSystem() {
        if (Mounted) {
            ::umount2(Folder.c_str(), MNT_DETACH);
        }
    }
    // A copy would unmount the same folder a second time.
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted = false;

    // Takes every free block, so that the next write fails part way.
    void Fill() const {
        // The flush after each block makes a failed write show in the loop condition; otherwise it
        // would sit in the stream's buffer. The filler file stays, and so keeps the space taken.
        std::ofstream filler(Folder + "/filler", std::ios::binary);
        const std::string block(1024, 'f');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    // The size is passed again so that the remount changes only the write access. The kernel
    // refuses it while a file there is open for writing, so the log and the filler must be closed
    // by then.
    bool MakeReadOnly() const {
        return ::mount(nullptr, Folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, kOptions) == 0;
    }

private:
    static constexpr const char* kOptions = "size=64k";
    std::string Folder;
};

TEST_F(FaultTest, AFullOrReadOnlyFileSystemIsSaidInWordsAndKeepsTheOldRecords) {
    SmallFileSystem disk(DataPath() + "/KORAVEN");
    if (!disk.Mounted) {
        GTEST_SKIP() << "no right to mount a file system";
    }
    // The old records end a little before a block boundary: the new record
    // fits part way into the last block and then finds the disk full.
    const std::string oldRecords = kOldRecords + std::string(4000 - kOldRecords.size(), 'r');
    // The log is written while there is still room, and the disk is filled before the window
    // opens, so that the very first read meets it full.
    std::ofstream(LogFile(), std::ios::binary) << oldRecords;
    WriteSettings("[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\n[CONFIG]\r\nPATH=" + DataPath() + "\r\n");
    disk.Fill();
    Open();
    // The first round runs on the full disk; the remount at the end of the round makes the second
    // one meet a read-only one.
    for (const std::string reason : {"No space left on device", "Read-only file system"}) {
        {
            VirtualCard card("somchai");
            ASSERT_TRUE(WaitForTheReadToEnd()) << reason << "\n" << Log();
            QMessageBox* message = nullptr;
            ASSERT_TRUE(RunEventLoopUntil([&] {
                message = Window->findChild<QMessageBox*>("FileErrorMessage");
                return message != nullptr;
            })) << reason;
            EXPECT_TRUE(message->text().contains("Data.txt")) << message->text().toStdString();
            EXPECT_TRUE(message->text().contains(QString::fromStdString(reason)))
                << message->text().toStdString();
            const std::string now = ReadBytes(LogFile());
            // The whole file is compared, not just its start: the part of the new record that did
            // fit must be gone again. A plain EXPECT_TRUE avoids printing 4000 bytes twice; the
            // message shows the text from byte 3992 on, and std::min keeps substr from throwing
            // when the file has become shorter.
            EXPECT_TRUE(now == oldRecords)
                << reason << ": the file ends in \""
                << now.substr(std::min(now.size(), oldRecords.size() - 8))
                << "\", not in its old last record";
            // Deleting the box takes it off the window's children; otherwise the next round would
            // find this one and pass on the old message.
            delete message;
        }
        // The card's life ends with the inner block, and its going must be noticed before the next
        // round puts one in.
        ASSERT_TRUE(RunEventLoopUntil([&] { return Panel(1) == "No Card"; }));
        Control<QPlainTextEdit>("LogMemo")->clear();
        ASSERT_TRUE(disk.MakeReadOnly());
    }
}

// The photo's bytes fit in a write buffer and reach the disk only when the
// file is closed: a full file system must still be said, with its reason, and
// no empty or cut photo left or copied beside the log. A private folder that
// cannot be made is said with its reason too.
TEST_F(FaultTest, APhotoThatCannotBeWrittenWholeIsSaidWithTheReason) {
    const std::string runtime = DataPath() + "/runtime";
    SmallFileSystem disk(runtime);
    if (!disk.Mounted) {
        GTEST_SKIP() << "no right to mount a file system";
    }
    // A runtime folder open to others is refused and replaced by another one.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    // The deleter runs even for a null pointer, so this puts the variable back however the test
    // ends, a failed ASSERT included. A null value means the variable was not set, and it is then
    // removed rather than set to an empty text.
    const std::shared_ptr<void> runtimeBack(nullptr, [old = qgetenv("XDG_RUNTIME_DIR")](void*) {
        old.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", old);
    });
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
    // The variable is in place before the window opens. The log lies outside the small disk, so
    // records can still be written and only the photo's temporary file runs out of space.
    OpenAutomatic();
    disk.Fill();
    for (const std::string reason : {"No space left on device", "Read-only file system"}) {
        {
            VirtualCard card("somchai");
            QMessageBox* message = nullptr;
            // Here the box is awaited before the end of the read, as the photo can fail while the
            // read is still going on.
            ASSERT_TRUE(RunEventLoopUntil([&] {
                message = Window->findChild<QMessageBox*>("FileErrorMessage");
                return message != nullptr;
            })) << reason
                << "\n"
                << Log();
            EXPECT_TRUE(message->text().contains("KORAVEN_tmp.jpg"))
                << message->text().toStdString();
            EXPECT_TRUE(message->text().contains(QString::fromStdString(reason)))
                << message->text().toStdString();
            ASSERT_TRUE(WaitForTheReadToEnd()) << Log();
            delete message;
        }
        EXPECT_FALSE(std::filesystem::exists(runtime + "/koraven/KORAVEN_tmp.jpg")) << reason;
        EXPECT_FALSE(std::filesystem::exists(DataPath() + "/KORAVEN/1234567890123.jpg")) << reason;
        ASSERT_TRUE(RunEventLoopUntil([&] { return Panel(1) == "No Card"; }));
        // Removed while the disk can still be written. In the second round the private folder has
        // to be made anew on a read-only disk, which is the other failure to be told.
        std::filesystem::remove_all(runtime + "/koraven");
        ASSERT_TRUE(disk.MakeReadOnly());
    }
}

// The program ends right after the settings are written at exit: a failure
// is shown, modal, and the end waits for the user to acknowledge it.
TEST_F(FaultTest, ASettingsWriteThatFailsAtTheEndIsShownBeforeTheProgramEnds) {
    Open();
    // Done after opening, so that the settings load normally and only the write at the end fails.
    std::filesystem::remove(SettingsPath());
    std::filesystem::create_directory(SettingsPath()); // cannot be written as a file
    QStringList seen;
    QTimer answering;
    // close() does not return until its modal boxes are answered, so the test cannot click after
    // it. The timer fires inside their event loops, notes each box and answers it.
    QObject::connect(&answering, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        seen << box->objectName() + ": " + box->text();
        for (QAbstractButton* button : box->buttons()) {
            // A question is answered with yes, and a box with a single button by that button. The
            // return after the click matters, because the box may be gone by then.
            if (button->text() == "ใช่" || box->buttons().size() == 1) {
                button->click();
                return;
            }
        }
    });
    answering.start(20);
    EXPECT_TRUE(Window->close());
    // The first box asks whether to close, the second tells of the failure. ASSERT, because the
    // next lines index the second entry.
    ASSERT_EQ(seen.size(), 2) << seen.join("\n").toStdString();
    EXPECT_TRUE(seen[1].startsWith("FileErrorMessage: ")) << seen[1].toStdString();
    EXPECT_TRUE(seen[1].contains(QString::fromStdString(SettingsPath()))) << seen[1].toStdString();
}

// In Fill Form mode the keys go into another program's form: a message box
// would take them. The message goes to the tray and the log panel instead.
TEST_F(FaultTest, InFillFormModeAFileErrorGoesToTheTrayAndNotIntoABox) {
    std::filesystem::create_directory(DataPath() + "/KORAVEN");
    std::filesystem::create_symlink("/dev/full", LogFile());
    WriteSettings("[MAIN]\r\nAUTOSAVE=1\r\n[CONFIG]\r\nTEMPLATE=1\r\nAUTOFILL=1\r\nPATH=" +
                  DataPath() + "\r\n[TEMPLATE]\r\nTEMPLATE1=[TAB];\r\n");
    Open();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Window->IsFillFormMode(); }));
    VirtualCard card("somchai");
    // The log line is awaited first: the absence of a box means something only once the error has
    // been reported.
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return LogLines().filter("No space left on device").size() > 0;
    })) << Log();
    EXPECT_TRUE(LogLines().filter("Data.txt").size() > 0) << Log();
    EXPECT_EQ(Window->findChild<QMessageBox*>("FileErrorMessage"), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(Window->isVisible());
}

TEST_F(FaultTest, StrangeSettingsFilesStillOpenTheWindow) {
    std::string garbage;
    for (int i = 0; i < 4096; ++i) {
        // 7919 is odd, so the low byte runs through all 256 values, zero included, before it
        // repeats: 0, 239, 222 and so on, sixteen times in 4096 bytes.
        garbage += static_cast<char>((i * 7919) & 0xFF);
    }
    // A valid start followed by 200000 unknown keys of about 70 bytes, some 14 MB in all.
    std::string huge = "[MAIN]\r\nAUTORUN=1\r\n";
    for (int i = 0; i < 200000; ++i) {
        huge += "KEY" + std::to_string(i) + "=" + std::string(60, 'x') + "\r\n";
    }
    for (const std::string& text : {garbage, huge}) {
        WriteSettings(text);
        Open();
        EXPECT_TRUE(Window->isVisible());
        // Neither text names a data folder, so the window has to come up with one of its own.
        EXPECT_FALSE(Control<QLineEdit>("txtDataPath")->text().isEmpty());
        Window->hide();
        // The old window must be gone before the next settings are written and opened.
        Window.reset();
    }
    std::filesystem::remove(SettingsPath());
    std::filesystem::create_directory(SettingsPath()); // cannot be read as a file
    Open();
    EXPECT_NE(Window->findChild<QMessageBox*>("FileErrorMessage"), nullptr);
}

TEST_F(FaultTest, TheServiceGoingAwayDuringAReadIsSurvived) {
    OpenAutomatic();
    {
        VirtualCard card("somchai", pcsc_service::kPort0, "--baud 9600");
        std::thread stopper([&] {
            for (int i = 0; i < 400 && ReadBytes(LogFile()).size() == kOldRecords.size(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            pcsc_service::Stop(); // readers and card vanish in the photo stage
        });
        const bool over = RunEventLoopUntil(
            [&] {
                return Panel(0) == "PC/SC service is not running." &&
                       Control<QToolBar>("TBar")->isEnabled();
            },
            60000);
        stopper.join();
        ASSERT_TRUE(over) << Log();
    }
    EXPECT_TRUE(LogLines().filter("Command Transmit failed with error code").size() > 0) << Log();
    EXPECT_EQ(DataFiles(), QStringList({"KORAVEN/Data.txt", "koraven.INI"}));
    ExpectOldRecordsKept();

    // The service is back: the readers return and the next card is read.
    std::string why;
    ASSERT_TRUE(pcsc_service::EnsureRunning(why)) << why;
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return Control<QListWidget>("ReaderListBox")->count() == 2; }, 20000))
        << Log();
    VirtualCard card("somchai");
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return ReadBytes(LogFile()).find("3409900123451") != std::string::npos; }, 20000))
        << Log();
    ExpectOldRecordsKept();
}

TEST_F(FaultTest, ACardPulledInTheDataStageWritesNoRecord) {
    OpenAutomatic();
    // Slower still than in the service test, so that 1.6 seconds after the connection the text
    // data is still being read and no record has been written.
    VirtualCard card("somchai", pcsc_service::kPort0, "--baud 1200");
    ASSERT_TRUE(WaitForLog("Step 1 Card Connected.")) << Log();
    std::thread puller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1600));
        card.Pull();
    });
    const bool over = RunEventLoopUntil(
        [&] { return LogLines().contains("The card could not be read completely."); }, 60000);
    puller.join();
    ASSERT_TRUE(over) << Log();
    EXPECT_TRUE(Control<QToolBar>("TBar")->isEnabled());
    EXPECT_TRUE(RunEventLoopUntil([&] {
        return Control<QLabel>("lbCardStat")->text() == "ไม่ได้เสียบบัตร";
    })) << Control<QLabel>("lbCardStat")->text().toStdString();
    // The whole file must be equal here, as this read may add nothing at all.
    EXPECT_EQ(ReadBytes(LogFile()), kOldRecords) << "no half record";
}

// The virtual reader driver cannot unplug a reader on demand, so the stand-in
// library plays one that goes away: as the card's type is asked, or between
// the card's type and its data.
void FaultTest::InsertIntoAReaderThatGoesAway(FakePcscControl& fake, bool afterTheType) {
    fake.SetReaders({"Fake Reader 0"});
    fake.SetReaderState("Fake Reader 0", scard::STATE_EMPTY);
    fake.SetTransmitAnswer("61 0A"); // a Thai card: every answer waits for GET RESPONSE
    WriteAutomaticSettings();
    qputenv("KORAVEN_PCSC_LIBRARY", QByteArray::fromStdString(fake.Path()));
    Window = std::make_unique<TForm1>(SettingsPath());
    qunsetenv("KORAVEN_PCSC_LIBRARY");
    Window->show();
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return Control<QListWidget>("ReaderListBox")->count() == 1;
    })) << Log();

    if (!afterTheType) {
        fake.SetTransmitAnswer("", kReaderUnavailable);
    }
    fake.SetReaderState("Fake Reader 0", scard::STATE_PRESENT, "3B 67 00");
    ASSERT_TRUE(WaitForLog("Step 1 Card Connected.")) << Log();
    if (afterTheType) {
        ASSERT_TRUE(RunEventLoopUntil([&] { return Panel(1) == "บัตรประชาชนไทย"; })) << Log();
        fake.SetTransmitAnswer("", kReaderUnavailable);
    }
    fake.SetReaders({});
}

void FaultTest::ExpectAnIncompleteReadAndNoRecord() {
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return LogLines().contains("The card could not be read completely.") &&
               Panel(0) == "No Smartcard Reader installed." && !Window->Engine().IsReading();
    })) << Log();
    EXPECT_TRUE(Control<QToolBar>("TBar")->isEnabled());
    EXPECT_EQ(Control<QLabel>("lbCardStat")->text(), "ไม่ได้เสียบบัตร");
    EXPECT_FALSE(LogLines().join("\n").contains("อ่านบัตรไม่ได้")) << "no card of unknown kind";
    EXPECT_EQ(ReadBytes(LogFile()), kOldRecords) << "no half record";
    EXPECT_EQ(DataFiles(), QStringList({"KORAVEN/Data.txt", "koraven.INI"}));
}

TEST_F(FaultTest, AReaderUnpluggedDuringAReadWritesNoRecord) {
    FakePcscControl fake;
    ASSERT_NO_FATAL_FAILURE(InsertIntoAReaderThatGoesAway(fake, true));
    ExpectAnIncompleteReadAndNoRecord();
}

TEST_F(FaultTest, AReaderUnpluggedAsTheCardTypeIsAskedIsNoCardOfUnknownKind) {
    FakePcscControl fake;
    ASSERT_NO_FATAL_FAILURE(InsertIntoAReaderThatGoesAway(fake, false));
    ExpectAnIncompleteReadAndNoRecord();
}
