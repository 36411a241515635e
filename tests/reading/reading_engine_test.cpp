// The reading engine as every program uses it, against the stand-in PC/SC
// library that answers from the virtual card's applet: the order of a read's
// steps, how it ends, and the choices it is made with. No pcscd, no display.

#include "output/log_line.h"
#include "output/result_display.h"
#include "reading/reading_engine.h"
#include "tests/support/card_file.h"
#include "tests/support/fake_pcsc_control.h"
#include "tests/support/folder_as_file.h"
#include "tests/support/qt_wait.h"
#include "tests/support/sample_card.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unix_modes.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

using Strings = std::vector<std::string>;
const std::string kReader0 = "Reader 0";
const std::string kReader1 = "Reader 1";
constexpr unsigned long kPresent = 0x20;
const CalendarDate kReadDay{std::chrono::year(2026), std::chrono::month(12), std::chrono::day(15)};

// A host that types nothing but notes when it is asked to.
class TestHost : public ReadHost {
public:
    ReadChoices Chosen;
    bool Automatic = true;
    std::function<void(const CardReadPtr&)> OnType;

    ReadChoices Choices() override { return Chosen; }
    bool ReadsOnInsertion() override { return Automatic; }
    void Type(const CardReadPtr& read, const ReadChoices&) override { OnType(read); }
};

// The engine's waits in these tests: short, and told apart.
constexpr ReadWaits kShortWaits{20, 10};

// Two readers, the card played into the first. The second stays empty: its
// removal, told at the monitor's first pass while the read of the first may
// already run, must leave that read alone.
class ReadingEngineTest : public testing::Test {
protected:
    void SetUp() override {
        Host = TestHost();
        Fake.SetReaders({kReader0, kReader1});
        Host.Chosen.DataFolder = Folder.Path().string();
        Host.Chosen.TemporaryPhoto = false;
        Host.OnType = [this](const CardReadPtr& read) {
            Steps.push_back(std::string("type") + (read->Photo.empty() ? "" : " with photo") +
                            (std::filesystem::exists(LogFile()) ? " after the record" : ""));
        };
        Engine = std::make_unique<ReadingEngine>(Folder.Path() / "koraven.INI", Host, Fake.Path());
        Engine->SetClock({[] { return kReadDay; }, [] { return std::string("09:30"); }});
        Engine->SetWaits(kShortWaits);
        Waits.clear();
        OnWait = nullptr;
        QObject::connect(Engine.get(), &ReadingEngine::Waiting, [this](ReadStage, int ms) {
            Waits.push_back(ms);
            if (OnWait) {
                // A copy: the action may replace OnWait while it runs.
                const std::function<void()> action = OnWait;
                action();
            }
        });
        Follow();
    }

    void Follow() {
        ReadingEngine& engine = *Engine;
        QObject::connect(&engine, &ReadingEngine::Log,
                         [this](const QString& line) { Logged.push_back(line.toStdString()); });
        QObject::connect(&engine, &ReadingEngine::CardInserted, [this](const QString& reader) {
            Steps.push_back("inserted " + reader.toStdString());
        });
        // The data's exchanges count from the card-type check on.
        QObject::connect(&engine, &ReadingEngine::ReadStarted,
                         [this] { StageStart = Fake.TransmitCount(); });
        QObject::connect(&engine, &ReadingEngine::StageStarted, [this](ReadStage stage) {
            Steps.push_back(stage == ReadStage::Data ? "data stage" : "photo stage");
            if (stage == ReadStage::Photo) {
                StageStart = Fake.TransmitCount();
            }
        });
        QObject::connect(&engine, &ReadingEngine::DataRead, [this](const CardReadPtr&) {
            Steps.push_back("data shown");
            DataExchanges = Fake.TransmitCount() - StageStart;
        });
        QObject::connect(&engine, &ReadingEngine::PhotoReady, [this](const CardReadPtr&) {
            Steps.push_back("photo shown");
            PhotoExchanges = Fake.TransmitCount() - StageStart;
        });
        QObject::connect(&engine, &ReadingEngine::ReadFinished, [this](const CardReadPtr& read) {
            Steps.push_back(std::string("finished") +
                            (std::filesystem::exists(LogFile()) ? " after the record" : ""));
            Finished.push_back(read);
        });
    }

    std::filesystem::path LogFile() const { return Folder.Path() / "KORAVEN" / "Data.txt"; }

    // Plays the card into the first reader and waits for its read to end.
    CardReadPtr Read(const std::string& cardFile, CardKind kind = CardKind::ThaiId) {
        EXPECT_TRUE(Fake.InsertCard(kReader0, cardFile, kind)) << cardFile;
        Engine->Start();
        const std::size_t before = Finished.size();
        EXPECT_TRUE(RunEventLoopUntil([&] { return Finished.size() > before; }));
        return Finished.size() > before ? Finished.back() : nullptr;
    }

    FakePcscControl Fake;
    TempFolder Folder;
    TestHost Host;
    std::unique_ptr<ReadingEngine> Engine;
    std::vector<int> Waits; // the engine's waits, as they began
    std::function<void()> OnWait;
    Strings Steps;
    Strings Logged; // the log panel's lines
    std::vector<CardReadPtr> Finished;
    int StageStart = 0;
    int DataExchanges = 0;
    int PhotoExchanges = 0;
};

} // namespace

TEST_F(ReadingEngineTest, ReadsEachSampleCardWholeInEveryGeneration) {
    struct Case {
        const char* Card;
        CardKind Kind;
    };
    for (const Case& c : {Case{"somchai", CardKind::ThaiId}, Case{"malee", CardKind::ThaiIdDirect},
                          Case{"john", CardKind::ThaiIdSecondForm}}) {
        SCOPED_TRACE(c.Card);
        TearDown();
        Finished.clear();
        Fake.PullCard();
        SetUp();
        Host.Chosen.Photo = true;
        const CardReadPtr read = Read(CardFile(c.Card), c.Kind);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->End, ReadEnd::Complete) << testing::PrintToString(Logged);
        ThaiNationalID expected = CardFileRecord(c.Card);
        CompleteRecord(expected, ReadMoment{kReadDay, "09:30", AgeMode::YearsAndMonths, {}});
        EXPECT_EQ(read->Record, expected);
        EXPECT_EQ(read->Photo, CardFilePhoto(c.Card));
        if (c.Kind == CardKind::ThaiId) {
            EXPECT_EQ(DataExchanges, 15);
            EXPECT_EQ(PhotoExchanges, 42);
        }
    }
}

// Typing comes after the record's values are in and before the read ends; the
// record is written in the data stage, so with the photo it precedes typing.
TEST_F(ReadingEngineTest, TypesAndWritesTheRecordInTheOrderOfEachPhotoSetting) {
    const struct {
        bool Photo;
        Strings Steps;
    } cases[] = {
        {false,
         {"inserted Reader 0", "data stage", "data shown", "type", "finished after the record"}},
        {true,
         {"inserted Reader 0", "data stage", "data shown", "photo stage", "photo shown",
          "type with photo after the record", "finished after the record"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Photo ? "photo" : "no photo");
        TearDown();
        Steps.clear();
        std::filesystem::remove_all(Folder.Path() / "KORAVEN");
        Fake.PullCard();
        SetUp();
        Host.Chosen.AutoSave = true;
        Host.Chosen.Photo = c.Photo;
        const CardReadPtr read = Read(CardFile("somchai"));
        ASSERT_TRUE(read);
        EXPECT_EQ(Steps, c.Steps);
        EXPECT_NE(ReadBytes(LogFile()).find(read->LogLine + "\r\n"), std::string::npos);
        EXPECT_EQ(std::filesystem::exists(Folder.Path() / "KORAVEN" / (read->Record.CID + ".jpg")),
                  c.Photo);
    }
}

unsigned ModeOf(const std::filesystem::path& path) {
    return static_cast<unsigned>(std::filesystem::status(path).permissions()) & 0777U;
}

// Under the common umask 022 the folder, the record and the photo are still
// the user's alone; a folder made shared on purpose stays shared.
TEST_F(ReadingEngineTest, TheRecordsAreTheUsersAloneWhateverTheUmask) {
    if (!FilesHaveUnixModes()) {
        GTEST_SKIP() << kNoUnixModes;
    }
    const mode_t umaskBefore = ::umask(022);
    const std::filesystem::path folder = Folder.Path() / "KORAVEN";
    for (const unsigned existingFolder : {0U, 0755U}) {
        SCOPED_TRACE(existingFolder);
        TearDown();
        std::filesystem::remove_all(folder);
        Fake.PullCard();
        SetUp();
        if (existingFolder != 0) {
            std::filesystem::create_directory(folder);
            std::filesystem::permissions(folder,
                                         static_cast<std::filesystem::perms>(existingFolder));
        }
        Host.Chosen.AutoSave = true;
        Host.Chosen.Photo = true;
        const CardReadPtr read = Read(CardFile("somchai"));
        ASSERT_TRUE(read);
        EXPECT_EQ(ModeOf(folder), existingFolder != 0 ? existingFolder : 0700U);
        EXPECT_EQ(ModeOf(LogFile()), 0600U);
        EXPECT_EQ(ModeOf(folder / (read->Record.CID + ".jpg")), 0600U);
    }
    ::umask(umaskBefore);
}

TEST_F(ReadingEngineTest, ChoicesChangedDuringAReadApplyToTheNextRead) {
    Host.Chosen.AutoSave = true;
    Host.Chosen.Photo = true;
    Host.Chosen.Ages = AgeMode::RoundedUp;
    Host.Chosen.Custom = {"counter 1", "", "", ""};
    OnWait = [this] {
        Host.Chosen.AutoSave = false;
        Host.Chosen.Photo = false;
        Host.Chosen.Ages = AgeMode::YearsAndMonths;
        Host.Chosen.Custom = {"changed", "", "", ""};
        Host.Chosen.DataFolder = "/nonexistent";
    };
    const CardReadPtr read = Read(CardFile("somchai"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->End, ReadEnd::Complete);
    EXPECT_TRUE(read->PhotoWanted);
    EXPECT_EQ(read->Photo, CardFilePhoto("somchai"));
    EXPECT_EQ(read->Record.CUSTOM1, "counter 1");
    ThaiNationalID rounded = read->Record;
    RecomputeAges(rounded, AgeMode::RoundedUp, kReadDay);
    EXPECT_EQ(read->Record.AGENOW, rounded.AGENOW);
    EXPECT_TRUE(std::filesystem::exists(LogFile()));
}

// A card pulled in either stage: the read ends incomplete, nothing is typed,
// and only a record whose data stage ended is in the log.
TEST_F(ReadingEngineTest, ACardPulledEndsItsReadIncompleteAndUntyped) {
    const struct {
        int TransmitsBeforePull;
        ReadFault Fault;
        const char* Reason;
        bool Recorded;
    } cases[] = {
        {4, ReadFault::DataIncomplete, "The card could not be read completely.", false},
        {1 + 15 + 10, ReadFault::PhotoIncomplete, "The picture could not be read completely.",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reason);
        TearDown();
        Steps.clear();
        std::filesystem::remove_all(Folder.Path() / "KORAVEN");
        SetUp();
        Host.Chosen.AutoSave = true;
        Host.Chosen.Photo = true;
        ASSERT_TRUE(Fake.InsertCard(kReader0, CardFile("somchai")));
        Fake.PullCardAfter(c.TransmitsBeforePull);
        Engine->Start();
        ASSERT_TRUE(RunEventLoopUntil([&] { return !Finished.empty(); }));
        EXPECT_EQ(Finished.back()->End, ReadEnd::Incomplete);
        EXPECT_EQ(Finished.back()->Fault, c.Fault);
        EXPECT_EQ(Finished.back()->Reason, c.Reason);
        EXPECT_EQ(std::filesystem::exists(LogFile()), c.Recorded);
        for (const std::string& step : Steps) {
            EXPECT_EQ(step.find("type"), std::string::npos) << step;
        }
        Finished.clear();
    }
}

TEST_F(ReadingEngineTest, APhotoThatIsNoPictureEndsTheReadIncomplete) {
    Host.Chosen.AutoSave = true;
    Host.Chosen.Photo = true;
    const CardReadPtr read = Read(std::string(KORAVEN_TEST_CARDS_DIR) + "/not_a_picture.card");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->End, ReadEnd::Incomplete);
    EXPECT_EQ(read->Fault, ReadFault::PhotoNotDecoded);
    EXPECT_EQ(read->Reason.rfind("Picture error: ", 0), 0U) << read->Reason;
    EXPECT_EQ(Steps.back(), "finished after the record");
    EXPECT_FALSE(std::filesystem::exists(Folder.Path() / "KORAVEN" / (read->Record.CID + ".jpg")));
}

TEST_F(ReadingEngineTest, CardsOfOtherTypesEndTheReadAtOnce) {
    const struct {
        CardKind Kind;
        int Type;
        QString Refused;
        ReadFault Fault;
    } cases[] = {
        {CardKind::Visa, 1, QStringLiteral("บัตร VISA Card"), ReadFault::OtherCardType},
        {CardKind::Mastercard, 2, QStringLiteral("บัตร MASTER Card"), ReadFault::OtherCardType},
        {CardKind::Refusing, kUnknownCard, QString(), ReadFault::UnknownCard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        TearDown();
        Finished.clear();
        Fake.PullCard();
        SetUp();
        QString refused;
        QObject::connect(Engine.get(), &ReadingEngine::CardRefused,
                         [&](const QString& name) { refused = name; });
        const CardReadPtr read = Read(CardFile("somchai"), c.Kind);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->End, ReadEnd::NotThaiCard);
        EXPECT_EQ(read->CardType, c.Type);
        EXPECT_EQ(read->Fault, c.Fault);
        EXPECT_EQ(refused, c.Refused);
        EXPECT_FALSE(Engine->IsReading());
    }
}

// The service reports a card a moment before its commands go through: a card
// that answers nothing at first is asked again, on a new connection.
TEST_F(ReadingEngineTest, ACardThatDoesNotAnswerAtFirstIsAskedAgain) {
    Fake.FailCardTransmits(3, 0x80100016); // SCARD_E_NOT_TRANSACTED
    const CardReadPtr read = Read(CardFile("malee"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->End, ReadEnd::Complete) << read->Reason;
    EXPECT_EQ(read->Record.CID, CardFileRecord("malee").CID);
    EXPECT_EQ(std::count(Logged.begin(), Logged.end(), "Step 1 Card Connected."), 2);
}

// Each stage holds the card in a PC/SC transaction, so that another
// program's command never comes between a command and its GET RESPONSE; a
// library without transactions reads the same card as before.
TEST_F(ReadingEngineTest, EachStageHoldsTheCardWhereTheLibraryCan) {
    Host.Chosen.Photo = true;
    const CardReadPtr read = Read(CardFile("somchai"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->End, ReadEnd::Complete);
    const auto [begun, outside] = Fake.TransactionCounts();
    EXPECT_EQ(begun, 3) << "card type, data, photo";
    EXPECT_EQ(outside, 0);

    FakePcscControl bare("fake_pcsc_no_transaction");
    bare.SetReaders({kReader0});
    ASSERT_TRUE(bare.InsertCard(kReader0, CardFile("malee")));
    TestHost host;
    host.Chosen = Host.Chosen;
    host.OnType = [](const CardReadPtr&) {};
    ReadingEngine engine(Folder.Path() / "koraven.INI", host, bare.Path());
    engine.SetWaits(kShortWaits);
    CardReadPtr ended;
    QObject::connect(&engine, &ReadingEngine::ReadFinished,
                     [&](const CardReadPtr& finished) { ended = finished; });
    engine.Start();
    ASSERT_TRUE(RunEventLoopUntil([&] { return ended != nullptr; }));
    EXPECT_EQ(ended->End, ReadEnd::Complete) << ended->Reason;
    EXPECT_EQ(ended->Photo, CardFilePhoto("malee"));
}

// The quick read skips the waits and nothing else: the same record, log line
// and photo as the usual read, with the same exchanges.
TEST_F(ReadingEngineTest, AQuickReadGivesWhatTheUsualReadGives) {
    for (const char* name : {"somchai", "malee", "john"}) {
        SCOPED_TRACE(name);
        std::array<CardReadPtr, 2> reads;
        for (bool quick : {false, true}) {
            TearDown();
            Finished.clear();
            Fake.PullCard();
            SetUp();
            Host.Chosen.Photo = true;
            Host.Chosen.AutoSave = true;
            Host.Chosen.Quick = quick;
            reads[quick] = Read(CardFile(name));
            ASSERT_TRUE(reads[quick]);
            const std::vector<int> waits =
                quick ? std::vector<int>{0, 0} : std::vector<int>{20, 10};
            EXPECT_EQ(Waits, waits);
            EXPECT_EQ(DataExchanges, 15);
            EXPECT_EQ(PhotoExchanges, 42);
        }
        EXPECT_EQ(reads[1]->End, ReadEnd::Complete);
        EXPECT_EQ(reads[1]->Record, reads[0]->Record);
        EXPECT_EQ(reads[1]->LogLine, reads[0]->LogLine);
        EXPECT_EQ(reads[1]->Photo, reads[0]->Photo);
    }
}

// A card that refuses its first read is not ready yet: a quick read waits the
// usual time once and reads it whole.
TEST_F(ReadingEngineTest, AQuickReadOfACardNotReadyYetWaitsOnceAndReadsItWhole) {
    Host.Chosen.Photo = true;
    Host.Chosen.Quick = true;
    const CardReadPtr read = Read(CardFile("somchai"), CardKind::NotReady);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->End, ReadEnd::Complete) << read->Reason;
    EXPECT_EQ(read->Record.CID, CardFileRecord("somchai").CID);
    EXPECT_EQ(read->Photo, CardFilePhoto("somchai"));
    EXPECT_EQ(Waits, (std::vector<int>{0, 20, 0}));
    EXPECT_EQ(std::count(Logged.begin(), Logged.end(),
                         "The card is not ready yet: it is read again in a moment."),
              1);
}

// A card inserted into another reader while a read runs is told only once
// that read has ended, and a read asked for meanwhile is refused.
TEST_F(ReadingEngineTest, InsertionsWaitUntilTheRunningReadHasEnded) {
    Engine->SetWaits({400, 400});
    bool refused = false;
    OnWait = [&] {
        Fake.SetReaderState(kReader1, kPresent, "3B 67 00 00 00 00 00 00 00 00 00 00 00 00 00");
        refused = !Engine->StartRead();
        OnWait = nullptr;
    };
    ASSERT_TRUE(Read(CardFile("somchai")));
    // The second card's own read may follow at once: what matters is what
    // came before its insertion.
    const auto secondInsertion = [&] {
        return std::find(Steps.begin(), Steps.end(), "inserted Reader 1");
    };
    ASSERT_TRUE(RunEventLoopUntil([&] { return secondInsertion() != Steps.end(); }))
        << testing::PrintToString(Steps);
    EXPECT_TRUE(refused);
    EXPECT_EQ(Strings(Steps.begin(), secondInsertion() + 1),
              (Strings{"inserted Reader 0", "data stage", "data shown", "type", "finished",
                       "inserted Reader 1"}));
}

// Every reader is read: the card goes to the reader it arrived in, a card of
// another kind in one reader does not keep an ID card in another from being
// read, and a pinned reader is the only one read.
TEST_F(ReadingEngineTest, EachCardIsReadInTheReaderItArrivedIn) {
    struct Card {
        std::string Reader;
        const char* File;
        CardKind Kind;
    };
    struct Read {
        std::string Reader;
        ReadEnd End;
        std::string Cid; // of a whole read
    };
    const std::string somchai = CardFileRecord("somchai").CID;
    const std::string malee = CardFileRecord("malee").CID;
    const struct Case {
        const char* Name;
        std::vector<Card> Cards; // each inserted once the reads before have ended
        std::string Pinned;
        std::vector<Read> Reads;
    } cases[] = {
        {"the second reader only",
         {{kReader1, "somchai", CardKind::ThaiId}},
         "",
         {{kReader1, ReadEnd::Complete, somchai}}},
        {"a bank card before an ID card",
         {{kReader0, "john", CardKind::Visa}, {kReader1, "malee", CardKind::ThaiId}},
         "",
         {{kReader0, ReadEnd::NotThaiCard, ""}, {kReader1, ReadEnd::Complete, malee}}},
        {"two ID cards one after the other",
         {{kReader0, "somchai", CardKind::ThaiId}, {kReader1, "malee", CardKind::ThaiId}},
         "",
         {{kReader0, ReadEnd::Complete, somchai}, {kReader1, ReadEnd::Complete, malee}}},
        {"the pinned reader alone",
         {{kReader0, "somchai", CardKind::ThaiId}, {kReader1, "malee", CardKind::ThaiId}},
         "der 1",
         {{kReader1, ReadEnd::Complete, malee}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        Finished.clear();
        Fake.PullCard();
        SetUp();
        Engine->PinReader(c.Pinned);
        Engine->Start();
        for (const Card& card : c.Cards) {
            const std::size_t before = Finished.size();
            ASSERT_TRUE(Fake.InsertCard(card.Reader, CardFile(card.File), card.Kind));
            if (card.Reader == c.Reads.front().Reader || c.Pinned.empty()) {
                ASSERT_TRUE(RunEventLoopUntil([&] { return Finished.size() > before; }));
            }
        }
        RunEventLoopFor(300); // no read more
        ASSERT_EQ(Finished.size(), c.Reads.size());
        for (std::size_t i = 0; i < c.Reads.size(); ++i) {
            EXPECT_EQ(Finished[i]->Reader, c.Reads[i].Reader) << i;
            EXPECT_EQ(Finished[i]->End, c.Reads[i].End) << i;
            EXPECT_EQ(Finished[i]->Record.CID, c.Reads[i].Cid) << i;
        }
    }
}

// Where a read asked for goes: the pinned reader, the reader picked, the
// first that holds a card, the first listed.
TEST_F(ReadingEngineTest, AReadAskedForGoesToThePinnedPickedOrFirstHoldingReader) {
    Host.Automatic = false;
    const struct {
        bool CardIn0;
        bool CardIn1;
        std::string Picked;
        std::string Pinned;
        std::string ToRead;
    } cases[] = {
        {false, false, "", "", kReader0},       {false, true, "", "", kReader1},
        {true, true, "", "", kReader0},         {true, true, kReader1, "", kReader1},
        {true, true, kReader1, "0", kReader0},  {true, false, "", kReader1, kReader1},
        {true, true, "", "no such reader", ""},
    };
    Engine->Start();
    for (const auto& c : cases) {
        for (const auto& [reader, in] : {std::pair{kReader0, c.CardIn0}, {kReader1, c.CardIn1}}) {
            Fake.SetReaderState(reader, in ? kPresent : 0x10, in ? "3B 67 00" : "");
        }
        Engine->ChooseReader(c.Picked);
        Engine->PinReader(c.Pinned);
        ASSERT_TRUE(RunEventLoopUntil([&] {
            return Engine->ReaderNames().contains(QString::fromStdString(kReader1)) &&
                   Engine->CardIn(kReader1) == c.CardIn1 && Engine->CardIn(kReader0) == c.CardIn0;
        }));
        EXPECT_EQ(Engine->ReaderToRead(), c.ToRead)
            << c.CardIn0 << c.CardIn1 << " picked " << c.Picked << " pinned " << c.Pinned;
    }
}

// The program's own connection makes the service report the card in use;
// its closing (after a read, or for another try of the card-type check) is
// no new card. A card whose exchanges keep failing is tried a few times and
// then left alone while it stays in; one that answers on a later try is read
// whole, once.
TEST_F(ReadingEngineTest, TheProgramsOwnConnectionClosingIsNoNewCard) {
    for (const int failures : {1, 1000}) {
        SCOPED_TRACE(failures);
        TearDown();
        Finished.clear();
        Steps.clear();
        Fake.PullCard();
        SetUp();
        // Slow enough that the monitor sees the card in use between tries.
        Fake.SetTransmitDelay(150);
        Fake.FailCardTransmits(failures, 0x80100016);
        const CardReadPtr read = Read(CardFile("malee"));
        Fake.SetTransmitDelay(0);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->End, failures == 1 ? ReadEnd::Complete : ReadEnd::NotThaiCard);
        const int transmits = Fake.TransmitCount();
        RunEventLoopFor(2000);
        EXPECT_EQ(std::count(Steps.begin(), Steps.end(), "inserted Reader 0"), 1);
        EXPECT_EQ(Finished.size(), 1u);
        EXPECT_EQ(Fake.TransmitCount(), transmits) << "the card is left alone";
    }
}

// A reader that never answers: the read ends in words once the deadline
// has passed, the engine answers throughout, and the next card is read.
TEST_F(ReadingEngineTest, AReaderThatNeverAnswersEndsTheReadInWordsAndTheNextCardIsRead) {
    Fake.HangTransmits(true);
    const CardReadPtr silent = Read(CardFile("somchai"));
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->End, ReadEnd::NoAnswer);
    EXPECT_EQ(silent->Fault, ReadFault::ReaderSilent);
    EXPECT_EQ(silent->Reason, "The reader does not answer: Reader 0 gave no answer for 5 seconds. "
                              "Take the card out, and unplug the reader if it goes on.");
    EXPECT_EQ(Logged.back(), silent->Reason);
    EXPECT_FALSE(Engine->IsReading());

    Fake.PullCard(); // the hung call comes back
    Fake.HangTransmits(false);
    RunEventLoopFor(300);
    const CardReadPtr next = Read(CardFile("malee"));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->End, ReadEnd::Complete) << next->Reason;
    EXPECT_EQ(next->Record.CID, CardFileRecord("malee").CID);
}

// A service that stops answers every context made before with a code that a
// restarted pcscd does not give on demand (Windows' SERVICE_STOPPED, or a
// handle it no longer knows): the engine says so once each way, and the card
// thread's connection, made before, gives way to a new one. The card that
// stayed in is new to the service that came back, and is read again.
TEST_F(ReadingEngineTest, AfterTheServiceStoppedAndCameBackTheCardInTheReaderIsRead) {
    const std::string stopped = "PC/SC service stopped; waiting for it.";
    const std::string back = "PC/SC service is back.";
    const auto told = [this](const std::string& line) {
        return std::count(Logged.begin(), Logged.end(), line);
    };
    for (const scard::Result lost : {scard::E_SERVICE_STOPPED, scard::E_INVALID_HANDLE}) {
        SCOPED_TRACE(lost);
        Logged.clear();
        Finished.clear();
        const CardReadPtr first = Read(CardFile("somchai"));
        ASSERT_TRUE(first && first->IsComplete());
        Fake.StopService(static_cast<long>(lost));
        ASSERT_TRUE(RunEventLoopUntil([&] { return told(stopped) == 1; }));
        EXPECT_FALSE(Engine->ServiceAnswers());
        EXPECT_TRUE(Engine->ReaderNames().isEmpty());
        Fake.StartService();
        ASSERT_TRUE(RunEventLoopUntil([&] { return Finished.size() == 2; }));
        EXPECT_TRUE(Finished[1]->IsComplete()) << testing::PrintToString(Logged);
        EXPECT_EQ(Finished[1]->Record.CID, CardFileRecord("somchai").CID);
        EXPECT_EQ(told(stopped), 1);
        EXPECT_EQ(told(back), 1);
        EXPECT_EQ(told("Step 1 Card Connected."), 2) << "once a read: no try on a dead connection";
        EXPECT_EQ(std::count_if(Logged.begin(), Logged.end(),
                                [](const std::string& line) {
                                    return line.find("failed") != std::string::npos;
                                }),
                  0)
            << testing::PrintToString(Logged);
        Fake.PullCard();
        ASSERT_TRUE(RunEventLoopUntil([&] { return !Engine->CardIn(kReader0); }));
    }
}

namespace {

// What the engine said of records waiting for the log file.
struct WaitingTold {
    int Waiting;
    std::string Message;
    bool NewReason;
    bool operator==(const WaitingTold&) const = default;
};

void PrintTo(const WaitingTold& told, std::ostream* out) {
    *out << told.Waiting << " \"" << told.Message << "\" " << told.NewReason;
}

} // namespace

// The log file's name taken by a folder, then given back: every read's
// record waits, is told once with its count, and reaches the log in order.
class WaitingRecordsOfReads : public ReadingEngineTest {
protected:
    void SetUp() override {
        ReadingEngineTest::SetUp();
        Host.Chosen.AutoSave = true;
        QObject::connect(Engine.get(), &ReadingEngine::LogRecordsWaiting,
                         [this](int waiting, const QString& message, bool newReason) {
                             Told.push_back({waiting, message.toStdString(), newReason});
                         });
    }

    void RefuseTheLog() const { std::filesystem::create_directories(LogFile()); }
    void LetTheLogGo() const { std::filesystem::remove(LogFile()); }

    std::string Refused(const std::string& count) const {
        return "Data.txt cannot be written now (Cannot write the log file " + LogFile().string() +
               ": " + FolderAsFileReason(LogFile()) + "): " + count + " to be written.";
    }

    std::string Header() const { return std::string(kLogHeader) + "\r\n"; }

    // The card before leaves first, as a clerk's hand takes it out, and its
    // connection is closed.
    CardReadPtr ReadNext(const std::string& card, CardKind kind) {
        Fake.PullCard();
        EXPECT_TRUE(RunEventLoopUntil([&] {
            return std::count(Logged.begin(), Logged.end(), "Card Disconnected.") ==
                   std::count(Logged.begin(), Logged.end(), "Step 1 Card Connected.");
        }));
        return Read(CardFile(card), kind);
    }

    std::vector<WaitingTold> Told;
};

TEST_F(WaitingRecordsOfReads, TheyAreWrittenInOrderByTheRetryOrBeforeTheNextRecord) {
    for (const bool nextRead : {false, true}) {
        SCOPED_TRACE(nextRead ? "then a read" : "then the retry");
        std::filesystem::remove_all(Folder.Path() / "KORAVEN");
        Told.clear();
        RefuseTheLog();
        const CardReadPtr first = ReadNext("somchai", CardKind::ThaiId);
        const CardReadPtr second = ReadNext("malee", CardKind::ThaiIdDirect);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(Told, (std::vector<WaitingTold>{{1, Refused("1 record waits"), true},
                                                  {2, Refused("2 records wait"), false}}));
        EXPECT_TRUE(std::filesystem::is_directory(LogFile()));
        LetTheLogGo();
        std::string expected = Header() + first->LogLine + "\r\n" + second->LogLine + "\r\n";
        if (nextRead) {
            const CardReadPtr third = ReadNext("john", CardKind::ThaiIdSecondForm);
            ASSERT_TRUE(third);
            expected += third->LogLine + "\r\n";
        }
        ASSERT_TRUE(RunEventLoopUntil([&] { return Told.size() == 3; }));
        EXPECT_EQ(Told.back(),
                  (WaitingTold{0, "The 2 records that waited are written to Data.txt.", false}));
        EXPECT_EQ(ReadBytes(LogFile()), expected);
        EXPECT_FALSE(std::filesystem::exists(LogFile().string() + ".waiting"));
    }
}

// The program ends (here: the engine goes) while records wait; the next one
// writes them as it starts, before any card.
TEST_F(WaitingRecordsOfReads, ThoseLeftByAProgramThatEndedAreWrittenAtTheNextStart) {
    RefuseTheLog();
    const CardReadPtr first = Read(CardFile("somchai"));
    const CardReadPtr second = ReadNext("malee", CardKind::ThaiIdDirect);
    ASSERT_TRUE(first && second);
    Engine.reset();
    Fake.PullCard();
    LetTheLogGo();
    EXPECT_FALSE(std::filesystem::exists(LogFile()));
    SetUp();
    Engine->Start();
    EXPECT_EQ(ReadBytes(LogFile()), Header() + first->LogLine + "\r\n" + second->LogLine + "\r\n");
    ASSERT_FALSE(Told.empty());
    EXPECT_EQ(Told.back().Message, "The 2 records that waited are written to Data.txt.");
}
