// The PC/SC service going away and coming back, through the real window, the
// real pcscd and the virtual card: the window says so, and the next card is
// read and recorded.

#include "tests/support/temp_folder.h"
#include "tests/support/virtual_card.h"
#include "tests/windows/main_window_fixture.h"

namespace {

const QString kStopped = QStringLiteral("PC/SC service stopped; waiting for it.");
const QString kNotRunning = QStringLiteral("PC/SC service is not running; waiting for it.");
const QString kBack = QStringLiteral("PC/SC service is back.");
const QString kNoService = QStringLiteral("PC/SC service is not running.");

} // namespace

class ServiceReturnTest : public MainWindowTest {
protected:
    void TearDown() override {
        MainWindowTest::TearDown();
        std::string why;
        EXPECT_TRUE(pcsc_service::EnsureRunning(why)) << why;
    }

    void WriteAutomaticSettings() {
        WriteSettings("[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\nPICTURE=0\r\n[CONFIG]\r\nPATH=" +
                      DataPath() + "\r\n");
    }

    std::string Records() const { return ReadBytes(DataPath() + "/KORAVEN/Data.txt"); }

    bool WaitForRecordOf(const std::string& cid) {
        return RunEventLoopUntil([&] { return Records().find(cid) != std::string::npos; }, 20000);
    }

    static void StartTheService() {
        std::string why;
        ASSERT_TRUE(pcsc_service::EnsureRunning(why)) << why;
    }
};

TEST_F(ServiceReturnTest, ARestartBetweenTwoCardsIsToldOnceAndTheNextCardIsRecorded) {
    WriteAutomaticSettings();
    Open();
    {
        VirtualCard first("somchai");
        ASSERT_TRUE(WaitForRecordOf("3409900123451")) << Log();
        ASSERT_TRUE(RunEventLoopUntil([&] { return !Window->Engine().IsReading(); }));
        // The card stays in, its connection open, as the service stops.
        pcsc_service::Stop();
        ASSERT_TRUE(WaitForLog(kStopped)) << Log();
    }
    EXPECT_EQ(Panel(0), kNoService);
    EXPECT_EQ(Control<QListWidget>("ReaderListBox")->count(), 0) << "the readers went with it";

    ASSERT_NO_FATAL_FAILURE(StartTheService());
    ASSERT_TRUE(WaitForLog(kBack)) << Log();
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return Control<QListWidget>("ReaderListBox")->count() == 2;
    })) << Log();
    EXPECT_EQ(Panel(0).toStdString(), pcsc_service::kReader1);

    VirtualCard next("malee");
    ASSERT_TRUE(WaitForRecordOf("3100500456783")) << Log();
    EXPECT_EQ(LogLines().count(kStopped), 1) << Log();
    EXPECT_EQ(LogLines().count(kBack), 1) << Log();
}

TEST_F(ServiceReturnTest, AWindowStartedWithoutTheServiceReadsOnceItComes) {
    WriteAutomaticSettings();
    pcsc_service::Stop();
    Window = std::make_unique<TForm1>(SettingsPath());
    Window->show();
    ASSERT_TRUE(WaitForLog(kNotRunning)) << Log();
    EXPECT_EQ(Panel(0), kNoService);

    ASSERT_NO_FATAL_FAILURE(StartTheService());
    ASSERT_TRUE(WaitForLog(kBack)) << Log();
    VirtualCard card("somchai");
    ASSERT_TRUE(WaitForRecordOf("3409900123451")) << Log();
    EXPECT_EQ(LogLines().mid(0, 3),
              (QStringList{"ERROR! Smartcard Service not found.", kNotRunning, kBack}))
        << Log();
}
