// The reading sequence against the virtual card's own answers, without a
// reader in between, and against scripted answers.

#include "card/card_session.h"
#include "card/reading_sequence.h"
#include "pcsc/hex.h"
#include "tests/support/card_file.h"
#include "tests/support/sample_card.h"
#include "tools/vcard/card_applet.h"
#include "tools/vcard/card_profile.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Gives the answers a connected card session would give for the virtual
// card, and counts the exchanges.
struct AppletLink {
    // The photo tests take their expected bytes from here. Members are destroyed in reverse order,
    // so the profile outlives the applet made from it.
    CardProfile Profile;
    std::unique_ptr<CardApplet> Applet;
    int Exchanges = 0;

    AppletLink(const std::string& card, CardKind kind) {
        std::string error;
        EXPECT_TRUE(LoadCardProfile(CardFile(card), Profile, error)) << error;
        Applet = std::make_unique<CardApplet>(Profile, kind);
    }

    // The returned function holds a pointer to this object, so it must not be called after the
    // link is gone, and its calls count in Exchanges.
    ExchangeFunction Send() {
        return [this](const std::string& command) {
            ++Exchanges;
            return AppletAnswer(*Applet, command);
        };
    }
};

} // namespace

TEST(ReadingSequence, ReadsEveryFieldOfTheCardWithGetResponseOrDirectly) {
    for (CardKind kind : {CardKind::ThaiId, CardKind::ThaiIdDirect}) {
        AppletLink link("somchai", kind);
        const ExchangeFunction send = link.Send();
        // Detection comes first because it selects the Thai application on the card, which the
        // reads then rely on. It is an ASSERT since nothing after it makes sense on another card.
        ASSERT_EQ(DetectCardType(send), kThaiIdCard);
        GetResponseForm form;
        const FieldsRead read = ReadCardFields(send, form);
        EXPECT_TRUE(read.Complete);
        const ThaiNationalID& record = read.Record;
        EXPECT_EQ(record.VER, 3);
        EXPECT_EQ(record.CID, "3409900123451");
        EXPECT_EQ(record.TFULL, "นาย สมชาย ใจดี");
        EXPECT_EQ(record.EFULL, "Mr. Somchai Jaidee");
        EXPECT_EQ(record.BIRTH, "25300415");
        EXPECT_EQ(record.SEX, 1);
        EXPECT_EQ(record.CARDNO, "1502-01-23456789");
        EXPECT_EQ(record.ADDRESS, "99 หมู่ที่ 5 ถนนมิตรภาพ ตำบลในเมือง อำเภอเมืองขอนแก่น จังหวัดขอนแก่น");
        EXPECT_EQ(record.DOCREF, "4001-0-412000012345678");
        EXPECT_EQ(record.ORGREF, "ท้องถิ่นอำเภอเมืองขอนแก่น ขอนแก่น");
        EXPECT_EQ(record.ISSUE, "25650110");
        EXPECT_EQ(record.EXPIRY, "25730414");
        EXPECT_EQ(record.RELIGION, "01");
        // One selection, then each of the seven reads with its GET RESPONSE.
        EXPECT_EQ(link.Exchanges, kind == CardKind::ThaiId ? 15 : 8);
    }
}

TEST(ReadingSequence, ReadsThePhotoInTwentyOnePieces) {
    for (CardKind kind : {CardKind::ThaiId, CardKind::ThaiIdDirect}) {
        AppletLink link("malee", kind);
        const ExchangeFunction send = link.Send();
        ASSERT_EQ(DetectCardType(send), kThaiIdCard);
        // Drops the selection from the count, so that only photo exchanges remain: 21 pieces at
        // one exchange each, or two with GET RESPONSE.
        link.Exchanges = 0;
        std::vector<int> progress;
        GetResponseForm form;
        // The callback gets piece numbers from 1 to 21, whereas PhotoPieceCommand counts from 0.
        const PhotoRead photo =
            ReadPhotoBytes(send, form, [&](int piece) { progress.push_back(piece); });
        EXPECT_TRUE(photo.Complete);
        EXPECT_EQ(photo.Bytes, std::string(link.Profile.Photo.begin(), link.Profile.Photo.end()));
        EXPECT_EQ(link.Exchanges, kind == CardKind::ThaiId ? 42 : 21);
        ASSERT_EQ(progress.size(), 21u);
        EXPECT_EQ(progress.front(), 1);
        EXPECT_EQ(progress.back(), 21);
    }
}

// Such a card refuses the first GET RESPONSE of the read, gets it again in
// the second form, and is asked in the second form from then on, also for the
// photo.
TEST(ReadingSequence, ACardAnsweringOnlyTheSecondFormOfGetResponseIsReadWhole) {
    // The same card read in the usual way supplies the expected values, so that only the form of
    // GET RESPONSE differs between the two reads.
    AppletLink usual("malee", CardKind::ThaiId);
    GetResponseForm usualForm;
    ASSERT_EQ(DetectCardType(usual.Send()), kThaiIdCard);
    const ThaiNationalID expected = ReadCardFields(usual.Send(), usualForm).Record;
    EXPECT_FALSE(usualForm.Second);

    AppletLink link("malee", CardKind::ThaiIdSecondForm);
    const ExchangeFunction send = link.Send();
    ASSERT_EQ(DetectCardType(send), kThaiIdCard);
    GetResponseForm form;
    const FieldsRead read = ReadCardFields(send, form);
    EXPECT_TRUE(read.Complete);
    // The form is passed in by the caller and changed by the read; this is how the photo read
    // below learns which form works.
    EXPECT_TRUE(form.Second);
    EXPECT_EQ(read.Record.CID, expected.CID);
    EXPECT_EQ(read.Record.TFULL, expected.TFULL);
    EXPECT_EQ(read.Record.ADDRESS, expected.ADDRESS);
    EXPECT_EQ(read.Record.EXPIRY, expected.EXPIRY);
    EXPECT_EQ(read.Record.DOCREF, expected.DOCREF);
    EXPECT_EQ(link.Exchanges, 16) << "one refused GET RESPONSE more than the usual 15";

    // 42 is exactly two exchanges for each of the 21 pieces. Starting with a new form would cost
    // one more refusal and make it 43.
    link.Exchanges = 0;
    const PhotoRead photo = ReadPhotoBytes(send, form, [](int) {});
    EXPECT_TRUE(photo.Complete);
    EXPECT_EQ(photo.Bytes, std::string(link.Profile.Photo.begin(), link.Profile.Photo.end()));
    EXPECT_EQ(link.Exchanges, 42);
}

TEST(ReadingSequence, APhotoPieceThatDoesNotComeBackEndsThePhoto) {
    AppletLink link("malee", CardKind::ThaiId);
    const ExchangeFunction card = link.Send();
    int sent = 0;
    const ExchangeFunction pulledAfterFivePieces = [&](const std::string& command) {
        // Five pieces take ten exchanges, so the eleventh, the read command of the sixth piece, is
        // the first to fail. An ApduAnswer without values stands for an exchange that did not take
        // place.
        return ++sent > 10 ? ApduAnswer{} : card(command);
    };
    ASSERT_EQ(DetectCardType(card), kThaiIdCard);
    GetResponseForm form;
    const PhotoRead photo = ReadPhotoBytes(pulledAfterFivePieces, form, [](int) {});
    EXPECT_FALSE(photo.Complete);
    // The pieces read before the failure are kept, so a caller has to look at Complete and not
    // only at whether there are bytes.
    EXPECT_EQ(photo.Bytes.size(), 5u * 250u);
    EXPECT_EQ(sent, 11) << "no further piece is asked for";
}

// The four digits after 80B0 are the offset: 0x017B is 379, and each piece adds 250, so piece 20
// starts at 379 + 5000 = 5379, or 0x1503. The last four digits are the length, 250 for a full
// piece and 0x76 = 118 for the last one, which makes 5118 bytes in all.
TEST(ReadingSequence, PhotoPieceCommandsCoverTheImageArea) {
    EXPECT_EQ(PhotoPieceCommand(0), "80B0017B0200FA");
    EXPECT_EQ(PhotoPieceCommand(1), "80B002750200FA");
    EXPECT_EQ(PhotoPieceCommand(20), "80B01503020076");
}

TEST(ReadingSequence, TellsPaymentAndUnknownCardsApart) {
    // The temporary link lives until the end of the whole expression, so the function made from it
    // is still usable during the detection.
    EXPECT_EQ(DetectCardType(AppletLink("john", CardKind::Visa).Send()), 1);
    EXPECT_EQ(DetectCardType(AppletLink("john", CardKind::Mastercard).Send()), 2);
    EXPECT_EQ(DetectCardType(AppletLink("john", CardKind::Refusing).Send()), kUnknownCard);
    // 90 00 without data is no answer of the Thai application: it needs 61xx.
    EXPECT_EQ(DetectCardType([](const std::string&) {
                  return ApduAnswer{false, {}, 0x9000};
              }),
              kUnknownCard);
}

TEST(ReadingSequence, RefusedOrFailedCommandsLeaveEmptyFieldsAndTheReadGoesOn) {
    // A refusal is still an answer, so the read counts as complete although nothing was stored.
    // Only an exchange that fails below the card's own status makes it incomplete.
    const struct {
        ApduAnswer Answer;
        bool Complete;
    } cases[] = {
        {ApduAnswer{false, {}, 0x6A82}, true}, // refused by the card
        {ApduAnswer{}, false},                 // failed at the PC/SC level
    };
    for (const auto& c : cases) {
        std::vector<std::string> sent;
        GetResponseForm form;
        const FieldsRead read = ReadCardFields(
            [&](const std::string& command) {
                sent.push_back(command);
                return c.Answer;
            },
            form);
        // One command for each of the seven fields: neither kind of failure leads to a GET
        // RESPONSE, a repeat or an early end.
        EXPECT_EQ(sent.size(), 7u);
        EXPECT_EQ(read.Complete, c.Complete);
        EXPECT_EQ(read.Record.CID, "");
        EXPECT_EQ(read.Record.CARDNO, "--");
        EXPECT_EQ(read.Record.DOCREF, "--");
    }
}

TEST(ReadingSequence, OneFailedExchangeAmongAnswersMakesTheReadIncomplete) {
    AppletLink link("somchai", CardKind::ThaiId);
    const ExchangeFunction card = link.Send();
    ASSERT_EQ(DetectCardType(card), kThaiIdCard);
    // Detection uses the card function directly and is not counted here. Seven reads of two
    // exchanges each make 14, so the failure hits the very end of the read.
    int sent = 0;
    GetResponseForm form;
    const FieldsRead read = ReadCardFields(
        [&](const std::string& command) {
            return ++sent == 14 ? ApduAnswer{} : card(command); // the last GET RESPONSE
        },
        form);
    EXPECT_FALSE(read.Complete);
    // Fields read before the failure stay in the record, so a filled CID does not mean that the
    // read was complete.
    EXPECT_EQ(read.Record.CID, "3409900123451");
}
