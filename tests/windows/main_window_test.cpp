// The road of one read, through the real window, the real pcscd and the
// virtual card.

#include "tests/support/sample_card.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_card.h"
#include "tests/windows/main_window_fixture.h"

#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace {

// The text ends with a line break so that a test can append a further section such as [CONFIG]
// directly behind it.
const char* kAutomaticWithEverything = "[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\nPICTURE=1\r\n";

// Splits at every comma and knows nothing of quoting: quotes stay part of the value, and a comma
// inside a value would shift all columns after it.
QStringList Columns(const QString& record) {
    return record.split(',');
}

} // namespace

TEST_F(MainWindowTest, AnAutomaticReadFillsTheWindowTheLogAndThePhoto) {
    // PATH is the test's own temporary folder; the program puts its files in a KORAVEN folder
    // below it, which is where the checks look.
    WriteSettings(std::string(kAutomaticWithEverything) + "[CONFIG]\r\nPATH=" + DataPath() +
                  "\r\n");
    Open();
    VirtualCard card("somchai");
    ASSERT_TRUE(WaitForLog("Step 3 Read the picture.")) << Log();
    // "Step 3" marks the start of the picture, not its end: it is logged even when the picture
    // then fails. The toolbar and the engine tell when the read is over and the photo can be
    // checked.
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return Control<QToolBar>("TBar")->isEnabled() && !Window->Engine().IsReading(); }));

    // The log is compared as a whole, so an extra or repeated line fails too. The two "Card
    // Disconnected." lines come from the two readers, both empty at the start.
    EXPECT_EQ(LogLines(),
              (QStringList{"Windows Smartcard Service Ready.", "Card Disconnected.",
                           "Card Disconnected.", "Step 1 Card Connected.",
                           "Step 2 Read card information.", "Step 3 Read the picture."}));
    EXPECT_EQ(Control<QLabel>("lbNID")->text(), "3409900123451");
    EXPECT_EQ(Control<QLabel>("lbTName")->text(), "นาย สมชาย ใจดี");
    EXPECT_EQ(Control<QLabel>("lbEName")->text(), "Mr. Somchai Jaidee");
    // The same birthday in two calendars, with two digits for the year: 2530 of the Buddhist era
    // less 543 is 1987, so 30 stands here and 87 in lbBirth2.
    EXPECT_EQ(Control<QLabel>("lbBirth1")->text(), "15/4/30");
    EXPECT_EQ(Control<QLabel>("lbBirth2")->text(), "15/4/87");
    EXPECT_EQ(Control<QLabel>("lbSex")->text(), "ชาย");
    EXPECT_EQ(Control<QLabel>("lbSex2")->text(), "Male");
    EXPECT_EQ(Control<QLabel>("lbAddr1")->text(), "99 หมู่ที่ 5 ถนนมิตรภาพ ตำบลในเมือง");
    EXPECT_EQ(Control<QLabel>("lbAddr2")->text(), "อำเภอเมืองขอนแก่น จังหวัดขอนแก่น");
    EXPECT_EQ(Control<QLabel>("lbCardNo")->text(), "1502-01-23456789");
    EXPECT_EQ(Control<QLabel>("lbCardStat")->text(), "บัตรปกติ");
    EXPECT_FALSE(Control<QLabel>("MyPIC")->pixmap().isNull());
    EXPECT_EQ(Panel(1), "บัตรประชาชนไทย");
    EXPECT_EQ(Panel(2), "ATR: 3B 67 00 00 4B 52 56 43 41 52 44");
    EXPECT_EQ(Window->statusBar()->findChild<QLabel*>("sBarPanel2")->toolTip(),
              "3B 67 00 00 4B 52 56 43 41 52 44")
        << "the whole answer to reset, which the panel may cut";

    const QStringList lines =
        QString::fromStdString(ReadBytes(DataPath() + "/KORAVEN/Data.txt")).split("\r\n");
    // The record ends with a line break as the header does, so splitting at "\r\n" leaves an empty
    // third part. A second record would make it four.
    ASSERT_EQ(lines.size(), 3) << "header, one record, and the end of the last line";
    EXPECT_TRUE(lines[0].startsWith("วันที่,เวลา,เลขประจำตัวประชาชน,"));
    EXPECT_EQ(lines[2], "");
    const QStringList record = Columns(lines[1]);
    ASSERT_EQ(record.size(), 32) << lines[1].toStdString();
    // Columns 0 and 1 hold the date and time of the read and differ from run to run, so the
    // comparison starts at 2. Seven columns from there reach index 8, the English surname; the
    // birth date follows at 9.
    EXPECT_EQ(record.mid(2, 7), (QStringList{"\"3409900123451\"", "นาย", "สมชาย", "ใจดี", "Mr.",
                                             "Somchai", "Jaidee"}));
    EXPECT_EQ(record[9], "15/4/30");
    // Index 31 is the last of the 32 columns and holds the full path of the photo, which must be
    // the very file compared byte for byte below.
    EXPECT_EQ(record[31], QString::fromStdString(DataPath() + "/KORAVEN/3409900123451.jpg"));
    EXPECT_EQ(ReadBytes(DataPath() + "/KORAVEN/3409900123451.jpg"), CardFilePhoto("somchai"));

    QDir().mkpath(QString(KORAVEN_SCREENSHOT_DIR));
    Window->grab().save(QString(KORAVEN_SCREENSHOT_DIR) + "/main_window_after_read.png");

    card.Pull();
    // Two of these lines were logged when the window opened, so the third is the one that tells of
    // this pull.
    ASSERT_TRUE(WaitForLog("Card Disconnected.", 3)) << Log();
    EXPECT_EQ(Panel(1), "No Card");
    EXPECT_EQ(Panel(2), "");
    EXPECT_EQ(Control<QLabel>("lbCardStat")->text(), "ไม่ได้เสียบบัตร");
}

// A data folder given with blanks at its ends keeps the record and the photo
// side by side, and the record names the photo where it is.
TEST_F(MainWindowTest, ADataFolderWithBlanksAroundGetsTheRecordAndThePhotoTogether) {
    WriteSettings(std::string(kAutomaticWithEverything));
    Open();
    // The folder goes into the field after the window has opened, one blank before it and two
    // behind, so the read has to take it from there and trim it for both the record and the photo.
    Control<QLineEdit>("txtDataPath")->setText(QString::fromStdString(" " + DataPath() + "  "));
    VirtualCard card("somchai");
    ASSERT_TRUE(WaitForLog("Step 3 Read the picture.")) << Log();
    ASSERT_TRUE(RunEventLoopUntil([&] { return !Window->Engine().IsReading(); }));
    const std::string photo = DataPath() + "/KORAVEN/3409900123451.jpg";
    EXPECT_EQ(ReadBytes(photo), CardFilePhoto("somchai")) << Log();
    const QStringList lines =
        QString::fromStdString(ReadBytes(DataPath() + "/KORAVEN/Data.txt")).split("\r\n");
    ASSERT_EQ(lines.size(), 3);
    // value(31) gives an empty string when the record has fewer columns, so a short record fails
    // the comparison instead of reaching past the end of the list.
    EXPECT_EQ(Columns(lines[1]).value(31), QString::fromStdString(photo));
}

// The template record empties the clipboard, as Fill Form typing would; the
// default record leaves it alone.
TEST_F(MainWindowTest, OnlyTheTemplateRecordEmptiesTheClipboard) {
    // Each round opens a window of its own, because LOGSTYLE is read from the settings file; the
    // loop therefore does by hand the clearing up that TearDown does for a single window.
    for (const int logStyle : {0, 1}) {
        SCOPED_TRACE(logStyle);
        WriteSettings(std::string(kAutomaticWithEverything) + "[CONFIG]\r\nPATH=" + DataPath() +
                      "\r\nLOGSTYLE=" + std::to_string(logStyle) + "\r\n");
        Open();
        // Set after the window is open and before the card goes in, so whatever becomes of the
        // text is the doing of this read.
        QGuiApplication::clipboard()->setText(QStringLiteral("the clerk's own text"));
        VirtualCard card("somchai");
        ASSERT_TRUE(WaitForLog("Step 3 Read the picture.")) << Log();
        ASSERT_TRUE(RunEventLoopUntil([&] { return !Window->Engine().IsReading(); }));
        EXPECT_EQ(QGuiApplication::clipboard()->text().isEmpty(), logStyle == 1);
        card.Pull();
        // The next round's Open() waits for three log lines, which come only when both readers are
        // empty, so the card must be gone before that window starts.
        ASSERT_TRUE(pcsc_service::WaitForCard(pcsc_service::kReader0, false));
        Window->hide();
        Window.reset();
    }
}

TEST_F(MainWindowTest, OpensCentredOnTheDesktopWithItsLogTitleBoldAtElevenPixels) {
    // No settings file is written here, so the window opens with its defaults.
    Open();
    const QPoint desktopCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    const QPoint offset = Window->frameGeometry().center() - desktopCentre;
    // manhattanLength() adds the horizontal and the vertical distance: 30 and 10 pixels off still
    // pass, 30 and 11 do not.
    EXPECT_LE(offset.manhattanLength(), 40) << offset.x() << "," << offset.y();
    QGroupBox* logs = Control<QGroupBox>("GroupBox1");
    // Qt applies a style's or style sheet's font when it polishes the widget, so this comes before
    // font() is read.
    logs->ensurePolished();
    EXPECT_TRUE(logs->font().bold());
    EXPECT_EQ(logs->font().pixelSize(), 11);
    // The log box lies whole above the status bar at the window's fixed size.
    EXPECT_EQ(Window->size(), QSize(710, 599));
    // The group box knows its place only within its parent. Mapping its lower edge to the window
    // gives it the same coordinates as the status bar's geometry.
    const int logsBottom = logs->mapTo(Window.get(), QPoint(0, logs->height())).y();
    EXPECT_LE(logsBottom, Window->statusBar()->geometry().top())
        << "the status bar hides " << logsBottom - Window->statusBar()->geometry().top()
        << " px of the log; central " << Window->centralWidget()->geometry().top() << "+"
        << Window->centralWidget()->height() << ", status bar " << Window->statusBar()->height();
    // The details panel takes the bar's free room, for a long answer to reset.
    const QRect details = Window->statusBar()->findChild<QLabel*>("sBarPanel2")->geometry();
    // QRect::right() is the last pixel inside, one less than left plus width. In a bar 710 pixels
    // wide the panel must reach pixel 698 or beyond.
    EXPECT_GE(details.right(), Window->statusBar()->width() - 12) << details.right();
}

TEST_F(MainWindowTest, AManualReadWaitsForTheButtonAndForTheDisconnect) {
    WriteSettings("[CONFIG]\r\nPATH=" + DataPath() + "\r\n");
    Open();
    VirtualCard card("malee");
    ASSERT_TRUE(RunEventLoopUntil([&] { return Control<QPushButton>("btnStart")->isEnabled(); }));
    // That something does not happen cannot be waited for, so the event loop runs for a fixed time
    // with the card ready and the log is checked afterwards.
    RunEventLoopFor(1500);
    EXPECT_FALSE(LogLines().contains("Step 1 Card Connected.")) << "no read without the button";

    Control<QPushButton>("btnStart")->click();
    ASSERT_TRUE(WaitForLog("Step 2 Read card information.")) << Log();
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return Control<QToolBar>("TBar")->isEnabled() && !Window->Engine().IsReading(); }));
    EXPECT_EQ(Control<QLabel>("lbTName")->text(), "นาง มาลี ศรีสุข");
    EXPECT_TRUE(Control<QPushButton>("DisconnectButton")->isVisible());
    EXPECT_FALSE(Control<QPushButton>("btnStart")->isEnabled());
    Control<QPushButton>("btnStart")
        ->click(); // hidden behind Disconnect and disabled: nothing happens
    EXPECT_EQ(LogLines().count("Step 1 Card Connected."), 1);

    Control<QPushButton>("DisconnectButton")->click();
    EXPECT_FALSE(Control<QPushButton>("DisconnectButton")->isVisible());
    // The card is still in the reader: this third line comes from the program letting go of it,
    // not from a removal.
    ASSERT_TRUE(WaitForLog("Card Disconnected.", 3)) << Log();
    EXPECT_EQ(LogLines().last(), "Card Disconnected.");
    ASSERT_TRUE(RunEventLoopUntil([&] { return Control<QPushButton>("btnStart")->isEnabled(); }))
        << "the card can be read again once it is free";
    RunEventLoopFor(500);
    EXPECT_EQ(Panel(1), "บัตรประชาชนไทย")
        << "the program's own connection closing brings no new card";
    EXPECT_EQ(QFile::exists(QString::fromStdString(DataPath() + "/KORAVEN/Data.txt")), false)
        << "auto-save is off";
}

TEST_F(MainWindowTest, PaymentAndUnknownCardsAreToldApart) {
    WriteSettings(kAutomaticWithEverything);
    Open();
    {
        // The message comes up by itself once the card is inserted, so the answer has to be
        // waiting before the card exists.
        AnswerNextMessage("ตกลง");
        VirtualCard card("john", pcsc_service::kPort0, "--kind visa");
        ASSERT_TRUE(RunEventLoopUntil([&] { return !Answered.Text.isEmpty(); })) << Log();
        EXPECT_EQ(Answered.Title, "ข้อผิดพลาด");
        EXPECT_EQ(Answered.Text, "ขออภัย ตรวจพบบัตร VISA Card ไม่ใช่บัตรประชาชน");
        EXPECT_EQ(Answered.Icon, QMessageBox::Critical);
        EXPECT_EQ(Answered.Buttons, QStringList{"ตกลง"});
        EXPECT_FALSE(LogLines().contains("Step 2 Read card information."));
        EXPECT_EQ(Control<QLabel>("lbNID")->text(), "");
    }
    // The first card leaves the reader when its block ends. Waiting for that line keeps its
    // removal from mixing with the insertion of the next card.
    ASSERT_TRUE(WaitForLog("Card Disconnected.", 3));
    VirtualCard refusing("john", pcsc_service::kPort0, "--kind refusing");
    ASSERT_TRUE(RunEventLoopUntil([&] { return Panel(2) == "ไม่ทราบประเภทบัตร"; })) << Log();
    EXPECT_FALSE(LogLines().contains("Step 2 Read card information."));
    EXPECT_EQ(Control<QLabel>("lbCardStat")->text(), "อ่านบัตรไม่ได้")
        << "a card that answers nothing is not left looking like one being read";
    EXPECT_EQ(LogLines().back(), "อ่านบัตรไม่ได้: บัตรไม่ตอบรับคำสั่งอ่านบัตรประชาชน "
                                 "กรุณาตรวจว่าเสียบบัตรประชาชนถูกด้าน");
}

// A card that sits in the reader when the program starts is read, and the
// status bar tells of it as of a card inserted later.
TEST_F(MainWindowTest, ACardInTheReaderAtStartIsReadAndToldOfInTheStatusBar) {
    VirtualCard card("somchai");
    ASSERT_TRUE(pcsc_service::WaitForCard(pcsc_service::kReader0, true));
    // The occupied reader logs no removal at the start, so only two lines come; waiting for the
    // usual three would time out.
    Open(2);
    RunEventLoopFor(500);
    EXPECT_EQ(Panel(1), "Card inserted");
    Control<QPushButton>("btnStart")->click();
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return Control<QLabel>("lbNID")->text() == "3409900123451" && !Window->Engine().IsReading();
    })) << Log();
    // The values are on screen before the status bar is sure to have caught up, so its panels get
    // another 300 ms.
    RunEventLoopFor(300);
    EXPECT_EQ(Panel(1), "บัตรประชาชนไทย");
    EXPECT_EQ(Panel(2), "ATR: 3B 67 00 00 4B 52 56 43 41 52 44");
    EXPECT_EQ(Control<QLabel>("lbCardStat")->text(), "บัตรปกติ");
}

// Cards that answer reads at once, and cards that give their data only to the
// second form of GET RESPONSE, are read whole like the usual kind.
TEST_F(MainWindowTest, CardsOfOtherGenerationsReadTheSameValues) {
    WriteSettings(std::string(kAutomaticWithEverything) + "[CONFIG]\r\nPATH=" + DataPath() +
                  "\r\n");
    Open();
    const std::string log = DataPath() + "/KORAVEN/Data.txt";
    const std::string photo = DataPath() + "/KORAVEN/3409900123451.jpg";
    for (const char* kind : {"direct", "second-form"}) {
        // Both files go before each round, so that finding them again proves this card was read
        // and not the one before. remove() accepts a file that is not there, as in the first
        // round.
        std::filesystem::remove(log);
        std::filesystem::remove(photo);
        VirtualCard card("somchai", pcsc_service::kPort0, std::string("--kind ") + kind);
        // The toolbar is also enabled before a read begins, so it proves nothing alone. Together
        // with the new photo file it means that this round's read has ended.
        ASSERT_TRUE(RunEventLoopUntil([&] {
            return Control<QToolBar>("TBar")->isEnabled() &&
                   QFile::exists(QString::fromStdString(photo));
        })) << kind
            << "\n"
            << Log();
        EXPECT_EQ(Control<QLabel>("lbTName")->text(), "นาย สมชาย ใจดี") << kind;
        EXPECT_EQ(Control<QLabel>("lbOrg")->text(), "ท้องถิ่นอำเภอเมืองขอนแก่น ขอนแก่น") << kind;
        EXPECT_EQ(ReadBytes(photo), CardFilePhoto("somchai")) << kind;
        EXPECT_NE(ReadBytes(log).find("3409900123451"), std::string::npos) << kind;
        card.Pull();
        // The next card goes into the same port, so the window must have noticed this removal
        // first.
        ASSERT_TRUE(RunEventLoopUntil([&] { return Panel(1) == "No Card"; })) << kind;
    }
}

TEST_F(MainWindowTest, ACardPulledDuringThePhotoLeavesTheWindowUsable) {
    WriteSettings(std::string(kAutomaticWithEverything) + "[CONFIG]\r\nPATH=" + DataPath() +
                  "\r\n");
    Open();
    // At 9600 bit/s the photo takes seconds; the card goes in the middle.
    VirtualCard card("somchai", pcsc_service::kPort0, "--baud 9600");
    // The record is saved before the photo is read, so the appearance of Data.txt tells the thread
    // that the photo is next; two seconds later the card goes. The wait ends after 400 rounds of
    // 50 ms, 20 seconds, so join() returns even if no record is written. The thread touches only
    // files and the card, since widgets belong to the main thread.
    std::thread puller([&] {
        const std::string log = DataPath() + "/KORAVEN/Data.txt";
        for (int i = 0; i < 400 && !QFile::exists(QString::fromStdString(log)); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        card.Pull();
    });
    // The removal reaches the status bar before the read's end reaches the log.
    const bool pulledAndShown = RunEventLoopUntil(
        [&] {
            return LogLines().contains("The picture could not be read completely.") &&
                   Panel(1) == "No Card";
        },
        60000);
    // Joined before the result is asserted: leaving the test with the thread still joinable would
    // end the program.
    puller.join();
    ASSERT_TRUE(pulledAndShown) << Log();
    EXPECT_TRUE(Control<QToolBar>("TBar")->isEnabled());
    EXPECT_TRUE(Control<QAction>("btPrint")->isEnabled());
    EXPECT_TRUE(LogLines().contains("Step 3 Read the picture.")) << Log();
    // filter() finds lines that contain the text, so the error code behind it may be any.
    EXPECT_TRUE(LogLines().filter("Command Transmit failed with error code").size() > 0) << Log();
    // A photo read in part is dropped as a whole: neither shown in the window nor left behind as a
    // file.
    EXPECT_TRUE(Control<QLabel>("MyPIC")->pixmap().isNull());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(DataPath() + "/KORAVEN/3409900123451.jpg")));
}

TEST_F(MainWindowTest, TheExitQuestionWritesTheSettingsOnlyOnYes) {
    // Two values are given in an unusual form to see them put right: AUTORUN=5 counts as automatic
    // and is saved as 1, and the slash at the end of PATH is gone in the field and in the saved
    // file.
    WriteSettings("[MAIN]\r\nAUTORUN=5\r\n[CONFIG]\r\nREMARK=สำเนา\r\nPATH=" + DataPath() +
                  "/\r\n");
    Open();
    EXPECT_FALSE(Control<QPushButton>("btnStart")->isVisible()) << "AUTORUN=5 is automatic";
    EXPECT_EQ(Control<QLineEdit>("txtDataPath")->text().toStdString(), DataPath());
    Control<QCheckBox>("ckCust2")->setChecked(true);
    Control<QLineEdit>("txtCustom2")->setText("ห้อง 2");
    Control<QAction>("btAutoSave")->trigger();
    // Taken after the changes above, so the comparison following the refusal shows that neither
    // the changes nor the "no" wrote anything.
    const std::string before = ReadBytes(SettingsPath());

    AnswerNextMessage("ไม่ใช่");
    Window->close();
    EXPECT_EQ(Answered.Title, "Please Confirm");
    EXPECT_EQ(Answered.Text, "ท่านต้องการออกจากโปรแกรม ใช่หรือไม่ ?");
    EXPECT_EQ(Answered.Buttons, (QStringList{"ใช่", "ไม่ใช่"}));
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(ReadBytes(SettingsPath()), before);

    AnswerNextMessage("ใช่");
    Window->close();
    EXPECT_FALSE(Window->isVisible());
    Window.reset();
    const std::string after = ReadBytes(SettingsPath());
    // Entries missing from the first file, such as PICTURE and YEARSOLD, are written as well, each
    // with its current value, while the remark comes through unchanged.
    for (const char* entry : {"AUTORUN=1", "AUTOSAVE=1", "PICTURE=0", "YEARSOLD=0", "CUST2=1",
                              "CUST2TXT=ห้อง 2", "CUST1TXT=", "REMARK=สำเนา"}) {
        EXPECT_NE(after.find(entry), std::string::npos) << entry << " in\n" << after;
    }
    // The line break belongs to the search: without it a path that still ended in a slash would
    // match too.
    EXPECT_NE(after.find("PATH=" + DataPath() + "\r\n"), std::string::npos) << after;

    // A second window reads the file just written, which proves that the saved entries are also
    // understood when loaded, Thai text included.
    Open();
    EXPECT_TRUE(Control<QCheckBox>("ckCust2")->isChecked());
    EXPECT_EQ(Control<QLineEdit>("txtCustom2")->text(), "ห้อง 2");
    EXPECT_TRUE(Control<QAction>("btAutoSave")->isChecked());
    EXPECT_EQ(Control<QLabel>("picREM")->text(), "สำเนา");
}

// A plain TEST without the fixture, whose SetUp would demand a running pcscd.
TEST(MainWindowWithoutPcsc, WorksAndSaysTheServiceIsMissing) {
    QTemporaryDir folder;
    // The variable is needed only while the window is constructed, which is when the library is
    // looked for. It is removed right after, so later tests in the same process find the real one.
    qputenv("KORAVEN_PCSC_LIBRARY", "/nonexistent/libpcsclite.so.1");
    TForm1 window((folder.path() + "/koraven.INI").toStdString());
    qunsetenv("KORAVEN_PCSC_LIBRARY");
    window.show();
    RunEventLoopFor(500);
    EXPECT_EQ(window.findChild<QPlainTextEdit*>("LogMemo")->toPlainText(),
              "ERROR! Smartcard Service not found.");
    EXPECT_FALSE(window.findChild<QPushButton*>("btnStart")->isEnabled());
    window.findChild<QAction*>("btRUN")->trigger();
    EXPECT_FALSE(window.findChild<QPushButton*>("btnStart")->isVisible())
        << "the modes still switch";
    // Hidden before it goes out of scope, as the fixture does, so that no exit question comes up
    // with nobody to answer it.
    window.hide();
}
