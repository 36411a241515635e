// Keystroke playback against the recording keyboard and clipboard: what is
// sent, in which order, with which waits.
#include "fillform/template_player.h"
#include "output/jpeg_image.h"
#include "tests/support/recording_playback.h"
#include "tests/support/sample_card.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/temp_folder.h"

namespace {

// Plays templates through a TemplatePlayer whose key sender, clipboard and wait function all
// append to one PlaybackRecord, so a single list shows the order across the three. The expected
// lists are put together from Paste, Press and Joined and compared whole, so an extra, missing or
// misplaced step fails the test. The tests that need a slow clipboard or a second playback inside
// the first build their own player instead of using the fixture's.
const std::filesystem::path kSomchaiPhoto =
    std::filesystem::path(KORAVEN_CARDS_DIR) / "somchai.jpg";

// Ctrl+V with the waits around it and the clipboard emptied afterwards.
PlaybackRecord Paste(const std::string& filled) {
    // The first wait lies between filling the clipboard and Ctrl+V, the second between letting go
    // of the keys and the clearing. V goes down and up while Ctrl is held, otherwise it would be a
    // plain letter.
    return {filled, "wait 100", "down Ctrl", "down V", "up V", "up Ctrl", "wait 100", "clear"};
}

PlaybackRecord Press(const std::string& key) {
    return {"down " + key, "up " + key};
}

// An empty part adds nothing, so a case that sends no keys can pass {} and still be joined to the
// leading clear.
PlaybackRecord Joined(std::initializer_list<PlaybackRecord> parts) {
    PlaybackRecord all;
    for (const PlaybackRecord& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

class Playback : public ::testing::Test {
protected:
    // Has to stay above Keys, Clipboard and Player: members are constructed in the order of
    // declaration, and those three are built on this record.
    PlaybackRecord Record;
    RecordingKeySender Keys{Record};
    RecordingClipboard Clipboard{Record};
    // The wait is only written down, so the tests take no real time and the lengths can still be
    // compared.
    TemplatePlayer Player{Keys, Clipboard,
                          [this](int ms) { Record.push_back("wait " + std::to_string(ms)); }};
    ThaiNationalID Card = SampleCard();
    // CidStyle 2 is the form with hyphens, 1-2345-67890-12-3, which the expected pastes spell out.
    OutputStyles Styles{.CidStyle = 2, .DataType = 1};

    PlaybackRecord Play(std::string_view templateText, PlaybackPhoto photo = {}) {
        // Without this a second Play in one test would be compared with the steps of the first as
        // well.
        Record.clear();
        EXPECT_TRUE(Player.playTemplate(templateText, Card, Styles, photo));
        return Record;
    }
};

TEST_F(Playback, TextsArePastedAndTokensPressedInTemplateOrder) {
    EXPECT_EQ(Play("CID;[TAB];TNAME;[CRLF];"), Joined({{"clear"},
                                                       Paste("text 1-2345-67890-12-3"),
                                                       Press("Tab"),
                                                       Paste("text สมชาย"),
                                                       Press("Enter")}));
}

// Items match in lower case and with spaces around them. An empty field is still pasted, as an
// empty text, while PHOTO without a picture, blank items and unknown ones such as CID[TAB], which
// lacks its separator, are passed over without failing the playback.
TEST_F(Playback, EachItemSendsItsOwnKeysOrNothing) {
    const struct {
        const char* TemplateText;
        PlaybackRecord AfterClear;
    } cases[] = {
        {"[CRLF];", Press("Enter")},
        {"[UP];[LEFT];[RIGHT];[DOWN];",
         Joined({Press("Up"), Press("Left"), Press("Right"), Press("Down")})},
        {"cid ; [tab]", Joined({Paste("text 1-2345-67890-12-3"), Press("Tab")})},
        {"TMIDDLE;", Paste("text ")},
        {"PHOTO;", {}},
        {"[ENTER];NAME;;  ;CID[TAB];", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Play(c.TemplateText), Joined({{"clear"}, c.AfterClear})) << c.TemplateText;
    }
}

TEST_F(Playback, AnEmptyTemplateTouchesNeitherKeysNorClipboard) {
    // Not even the leading clear is recorded, unlike for a template of unknown items, yet the
    // playback still counts as successful because Play expects true.
    EXPECT_EQ(Play(""), PlaybackRecord{});
}

TEST_F(Playback, ThePhotoIsPastedAsAPictureOfItsOwnSizeOnlyWithThePhotoToggleDown) {
    const QImage decoded = DecodeJpeg(ReadBytes(kSomchaiPhoto)).ValueOrEmpty();
    // A null picture would send nothing for PHOTO, so the comparison below would fail for the
    // wrong reason.
    ASSERT_FALSE(decoded.isNull());
    const std::string size =
        std::to_string(decoded.width()) + "x" + std::to_string(decoded.height());

    EXPECT_EQ(Play("PHOTO;[TAB];", {.ReadPhoto = true, .Picture = decoded}),
              Joined({{"clear"}, Paste("image " + size), Press("Tab")}));
    EXPECT_EQ(Play("PHOTO;[TAB];", {.ReadPhoto = false, .Picture = decoded}),
              Joined({{"clear"}, Press("Tab")}));
}

TEST_F(Playback, NoPictureSendsNothingForPhoto) {
    EXPECT_EQ(Play("PHOTO;[TAB];", {.ReadPhoto = true, .Picture = QImage()}),
              Joined({{"clear"}, Press("Tab")}));
}

// A target on a busy machine fetches the paste late, or never: the content
// stays until it is fetched, half a second at most, before it is cleared.
TEST(PlaybackOfASlowTarget, KeepsTheClipboardUntilThePasteIsFetched) {
    // Says that the paste was fetched only after the given number of polls: with 3 the answers are
    // false, false, false and then true, with 0 true at once. The counter is mutable because
    // PasteServed is const.
    struct FetchedAfter : RecordingClipboard {
        FetchedAfter(PlaybackRecord& record, int polls)
            : RecordingClipboard(record), Polls(polls) {}
        bool PasteServed() const override { return --Polls < 0; }
        mutable int Polls;
    };
    const struct {
        int PollsUntilFetched;
        std::size_t LateWaits;
    } cases[] = {{0, 0}, {3, 3}, {1000, 50}};
    // 1000 polls stand for a paste that is never fetched: the player gives up after 50 waits of 10
    // ms, which is 500 ms, and clears all the same.
    for (const auto& c : cases) {
        PlaybackRecord record;
        RecordingKeySender keys{record};
        FetchedAfter clipboard{record, c.PollsUntilFetched};
        TemplatePlayer player{keys, clipboard,
                              [&](int ms) { record.push_back("wait " + std::to_string(ms)); }};
        player.pasteText("x");
        PlaybackRecord expected = Paste("text x");
        // One before the end is just ahead of the clear, so the late waits must follow the fixed
        // wait of 100 and come before the clipboard is emptied.
        expected.insert(expected.end() - 1, c.LateWaits, "wait 10");
        EXPECT_EQ(record, expected) << c.PollsUntilFetched;
    }
}

TEST_F(Playback, PressArrowKnowsOneToFourOnly) {
    const struct {
        int Direction;
        PlaybackRecord Sent;
    } cases[] = {
        {1, Press("Up")}, {2, Press("Left")}, {3, Press("Right")}, {4, Press("Down")}, {0, {}},
        {5, {}},          {-1, {}},
    };
    for (const auto& c : cases) {
        Record.clear();
        Player.pressArrow(c.Direction);
        EXPECT_EQ(Record, c.Sent) << c.Direction;
    }
}

TEST_F(Playback, APlaybackStartedDuringTheWaitsOfAnotherSendsNothing) {
    // The wait function needs the very player it is handed to, so it reaches it through this
    // pointer, which must be set before the first playback.
    TemplatePlayer* running = nullptr;
    int waits = 0;
    // Starts as true so that the check below also fails if the nested call never takes place.
    bool nestedPlayed = true;
    TemplatePlayer outer{Keys, Clipboard, [&](int) {
                             // The first wait falls between filling the clipboard and Ctrl+V,
                             // where a nested playback that ran would replace the text about to be
                             // pasted. Later waits start nothing.
                             if (++waits == 1) {
                                 nestedPlayed =
                                     running->playTemplate("TNAME;[CRLF];", Card, Styles, {});
                             }
                         }};
    running = &outer;
    ASSERT_TRUE(outer.playTemplate("CID;", Card, Styles, {}));
    EXPECT_FALSE(nestedPlayed);
    EXPECT_FALSE(outer.IsPlaying());
    // There are no wait lines because this player's wait function records none. The single clear
    // at the front shows that the refused playback left the clipboard alone too.
    EXPECT_EQ(Record, (PlaybackRecord{"clear", "text 1-2345-67890-12-3", "down Ctrl", "down V",
                                      "up V", "up Ctrl", "clear"}));
    EXPECT_TRUE(outer.playTemplate("[TAB];", Card, Styles, {})) << "free again afterwards";
}

} // namespace
