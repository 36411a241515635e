// Cards swapped while a read is still running, as at a busy counter: the
// later card waits until the earlier read, its typing and its record are
// done, and nothing shown, typed or saved mixes the two.

#include "tests/support/card_swap.h"
#include "tests/support/other_program.h"
#include "tests/support/sample_card.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_card.h"
#include "tests/windows/main_window_fixture.h"

namespace {

struct Holder {
    const char* Card;
    const char* Cid;
    const char* Form; // what the six-field form receives
};
const Holder kSomchai{"somchai", "3409900123451", "3-4099-00123-45-1|นาย|สมชาย|ใจดี|Somchai|Jaidee"};
const Holder kMalee{"malee", "3100500456783", "3-1005-00456-78-3|นาง|มาลี|ศรีสุข|Malee|Srisuk"};

// Six field keys, then past Cancel to OK of a zenity form.
const char* kSixFieldTemplate =
    "CID;[TAB];TPRE;[TAB];TNAME;[TAB];TLAST;[TAB];ENAME;[TAB];ELAST;[TAB];[TAB];[CRLF];";

std::vector<std::string> FormArgs(const std::string& title) {
    return {"zenity",           "--forms",           "--title=" + title,
            "--add-entry=CID",  "--add-entry=Pre",   "--add-entry=Name",
            "--add-entry=Last", "--add-entry=EName", "--add-entry=ELast"};
}

// The citizen numbers of the records of a log file, in file order, without
// the grouping of the number style.
std::vector<std::string> RecordedNumbers(const std::string& logFile) {
    const QStringList lines =
        QString::fromStdString(ReadBytes(logFile)).split("\r\n", Qt::SkipEmptyParts);
    std::vector<std::string> numbers;
    for (qsizetype line = 1; line < lines.size(); ++line) {
        numbers.push_back(lines[line].split(',').value(2).remove('"').remove('-').toStdString());
    }
    return numbers;
}

} // namespace

class ReadSwapTest : public MainWindowTest, public testing::WithParamInterface<bool> {
protected:
    std::string LogFile() const { return DataPath() + "/KORAVEN/Data.txt"; }
    std::string SavedPhoto(const Holder& holder) const {
        return ReadBytes(DataPath() + "/KORAVEN/" + holder.Cid + ".jpg");
    }

    void WriteSettingsWithPhoto(bool photo, const std::string& more = "") {
        WriteSettings(std::string("[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\nPICTURE=") +
                      (photo ? "1" : "0") + "\r\n[CONFIG]\r\nPATH=" + DataPath() + "\r\n" + more);
    }

    // Every read that ended, and how many reads had connected to a card by
    // then: one more than the reads before means none began meanwhile.
    void RecordFinishedReads() {
        QObject::connect(&Window->Engine(), &ReadingEngine::ReadFinished, [this](CardReadPtr read) {
            Finished.push_back(read);
            ConnectedWhenFinished.push_back(
                static_cast<int>(LogLines().count("Step 1 Card Connected.")));
        });
    }

    void ExpectEachReadEndedBeforeTheNextBegan() {
        for (std::size_t read = 0; read < ConnectedWhenFinished.size(); ++read) {
            EXPECT_EQ(ConnectedWhenFinished[read], static_cast<int>(read) + 1)
                << "read " << read + 1 << " overlapped another\n"
                << Log();
        }
    }

    // Typing has begun: the read on show is the one in progress, with its
    // photo when the photo is read.
    bool Typing(bool photo) const {
        const CardReadPtr shown = Window->ShownRead();
        return Window->Engine().IsReading() && shown && (!photo || !shown->Photo.empty());
    }

    std::vector<CardReadPtr> Finished;
    std::vector<int> ConnectedWhenFinished;
};

TEST_P(ReadSwapTest, ACardSwappedInWhileAFormIsTypedGetsTheNextFormOfItsOwn) {
    const bool photo = GetParam();
    WriteSettingsWithPhoto(photo, "TEMPLATE=1\r\nAUTOFILL=1\r\nDATATYPE=1\r\nCIDSTYLE=2\r\n"
                                  "[TEMPLATE]\r\nTEMPLATE1=" +
                                      std::string(kSixFieldTemplate) + "\r\n");
    Open();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Window->IsFillFormMode(); }));
    RecordFinishedReads();
    OtherProgram secondForm(FormArgs("Second visitor"));
    OtherProgram firstForm(FormArgs("First visitor"));
    ASSERT_TRUE(ActivateWindow("Second visitor"));
    ASSERT_TRUE(ActivateWindow("First visitor"));

    VirtualCard first(kSomchai.Card);
    CardSwap swap(
        Window.get(), [&] { return Typing(photo); }, first, kMalee.Card);
    EXPECT_EQ(firstForm.ReadLine(30000), kSomchai.Form) << Log();
    ASSERT_TRUE(ActivateWindow("Second visitor"));
    EXPECT_EQ(secondForm.ReadLine(30000), kMalee.Form) << Log();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Finished.size() == 2; }, 20000)) << Log();
    EXPECT_TRUE(swap.Swapped());

    EXPECT_EQ(RecordedNumbers(LogFile()), (std::vector<std::string>{kSomchai.Cid, kMalee.Cid}));
    EXPECT_EQ(Finished[0]->Record.CID, kSomchai.Cid);
    EXPECT_EQ(Finished[1]->Record.CID, kMalee.Cid);
    EXPECT_TRUE(Finished[0]->IsComplete() && Finished[1]->IsComplete());
    ExpectEachReadEndedBeforeTheNextBegan();
    if (photo) {
        EXPECT_EQ(SavedPhoto(kSomchai), CardFilePhoto(kSomchai.Card));
        EXPECT_EQ(SavedPhoto(kMalee), CardFilePhoto(kMalee.Card));
        EXPECT_EQ(Finished[0]->Photo, CardFilePhoto(kSomchai.Card));
    }
}

// Outside Fill Form mode, the swap comes during the wait before the data
// (photo toggle up) or before the photo (down). A read whose card went away
// stays without its record or photo; the next card is read afterwards.
TEST_P(ReadSwapTest, ACardSwappedInDuringTheWaitsOfAReadIsReadAfterIt) {
    const bool photo = GetParam();
    WriteSettingsWithPhoto(photo);
    Open();
    RecordFinishedReads();
    VirtualCard first(kSomchai.Card);
    CardSwap swap(
        Window.get(),
        [&] {
            // In the wait before the data (the card's type known), or with the
            // data read, before the photo.
            const bool typeKnown = Panel(1) == "บัตรประชาชนไทย";
            const bool dataRead = !Control<QLabel>("lbNID")->text().isEmpty();
            return Window->Engine().IsReading() && typeKnown && dataRead == photo &&
                   !LogLines().contains("Step 3 Read the picture.");
        },
        first, kMalee.Card);
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return !Finished.empty() && Finished.back()->Record.CID == kMalee.Cid; }, 30000))
        << Log() << "\nstatus: " << Panel(1).toStdString() << ", reads ended: " << Finished.size();
    EXPECT_TRUE(swap.Swapped());
    ExpectEachReadEndedBeforeTheNextBegan();

    const std::vector<std::string> records = RecordedNumbers(LogFile());
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back(), kMalee.Cid);
    EXPECT_LE(records.size(), 2u);
    if (records.size() == 2) {
        EXPECT_EQ(records.front(), kSomchai.Cid) << "the earlier card's record comes first";
    }
    for (const CardReadPtr& read : Finished) {
        if (read->Record.CID == kSomchai.Cid) {
            EXPECT_TRUE(read->Photo.empty() || read->Photo == CardFilePhoto(kSomchai.Card));
        }
    }
    if (photo) {
        EXPECT_EQ(SavedPhoto(kMalee), CardFilePhoto(kMalee.Card));
        const std::string earlier = SavedPhoto(kSomchai);
        EXPECT_TRUE(earlier.empty() || earlier == CardFilePhoto(kSomchai.Card));
    }
}

INSTANTIATE_TEST_SUITE_P(PhotoToggle, ReadSwapTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "PhotoDown" : "PhotoUp";
                         });
