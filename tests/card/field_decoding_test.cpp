/*
 * Feeds hand-built card answers to the decoders and checks the ThaiNationalID fields they fill.
 * StoreField takes an index that picks the target: 0 is the version, 1 the citizen number, 3 the
 * card number and 4 the address. Thai text goes in as CP874 bytes in fixed-width fields and comes
 * out as UTF-8. A decoder must overwrite what the record held, so several tests preload a field to
 * tell a stored empty value from one that was never touched.
 */
#include "card/field_decoding.h"
#include "tests/support/card_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// The answer to the names command: Thai and English texts of 100 bytes each,
// the date of birth and the sex digit.
std::string NamesAnswer(std::string_view thai, std::string_view english,
                        std::string_view birth = "25300415", std::string_view sex = "1") {
    // With both texts at 100 bytes, the birth date starts at offset 200 and the sex digit at 208.
    // The two views are turned into strings because operator+ does not join a string with a
    // string_view.
    return CardField(thai, 100) + CardField(english, 100) + std::string(birth) + std::string(sex);
}

// The answer to the issuer command: request number, place of issue, and the
// 13 unused bytes at the end.
std::string IssuerAnswer(std::string_view reference, std::string_view place) {
    // A 20-digit reference puts the place of issue at offset 20, so a shorter one would shift
    // every later byte.
    return std::string(reference) + CardField(place, 100) + std::string(13, '0');
}

// Turns both the record's strings and the table's C strings into one type, so that the comparison
// is by content and not by pointer.
template <typename T> std::vector<std::string> Texts(const std::array<T, 5>& parts) {
    return {parts.begin(), parts.end()};
}

} // namespace

// Both names split into their parts and composed with single blanks: an
// empty middle name leaves no double blank, missing parts (fewer "#") are
// empty, and a sex that is not a digit is stored as 0.
TEST(DecodeNames, SplitsBothNamesAndComposesTheFullNames) {
    struct Case {
        const char* Thai;
        const char* English;
        const char* Sex;
        std::array<const char*, 5> ThaiParts;    // TPRE, TNAME, TMIDDLE, TLAST, TFULL
        std::array<const char*, 5> EnglishParts; // EPRE, ENAME, EMIDDLE, ELAST, EFULL
        int StoredSex;
    };
    const Case cases[] = {
        {"นาย#สมชาย#ชัย#ใจดี",
         "Mr.#Somchai#Chai#Jaidee",
         "1",
         {"นาย", "สมชาย", "ชัย", "ใจดี", "นาย สมชาย ชัย ใจดี"},
         {"Mr.", "Somchai", "Chai", "Jaidee", "Mr. Somchai Chai Jaidee"},
         1},
        {"นางสาว#มาลี##ศรีสุข",
         "Miss#Malee##Srisuk",
         "2",
         {"นางสาว", "มาลี", "", "ศรีสุข", "นางสาว มาลี ศรีสุข"},
         {"Miss", "Malee", "", "Srisuk", "Miss Malee Srisuk"},
         2},
        {"นาย#สมชาย",
         "Mr.",
         "1",
         {"นาย", "สมชาย", "", "", "นาย สมชาย"},
         {"Mr.", "", "", "", "Mr."},
         1},
        {"a#b##c", "a#b##c", "X", {"a", "b", "", "c", "a b c"}, {"a", "b", "", "c", "a b c"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Thai);
        ThaiNationalID record;
        // 9 is not an expected result in the table, so a decoder that skipped the sex byte would
        // be caught, also in the row that wants 0.
        record.SEX = 9;
        DecodeNames(record, NamesAnswer(c.Thai, c.English, "25300415", c.Sex));
        // The order here must match the order of the expected parts, with the composed full name
        // last.
        EXPECT_EQ(Texts(std::array{record.TPRE, record.TNAME, record.TMIDDLE, record.TLAST,
                                   record.TFULL}),
                  Texts(c.ThaiParts));
        EXPECT_EQ(Texts(std::array{record.EPRE, record.ENAME, record.EMIDDLE, record.ELAST,
                                   record.EFULL}),
                  Texts(c.EnglishParts));
        EXPECT_EQ(record.BIRTH, "25300415");
        EXPECT_EQ(record.SEX, c.StoredSex);
    }
}

TEST(DecodeNames, NulBytesSurviveInsideAPartAndGoAtItsEnds) {
    ThaiNationalID record;
    // The s suffix keeps the NUL bytes, at which a plain C string would end. NULs stand before and
    // after the first part and inside the second one.
    std::string thai = "\0"s + ToCp874("นาย") + "\0#"s + ToCp874("สม") + "\0"s + ToCp874("ชาย");
    // The text has 12 bytes so far; filling it up to 100 makes the English name start where the
    // decoder looks for it.
    thai.resize(100, '\0');
    DecodeNames(record, thai + CardField("Mr.#A##B", 100) + "253004151");
    EXPECT_EQ(record.TPRE, "นาย");
    // The expected text needs the s suffix too, or it would end at the NUL and the comparison
    // would miss the second half.
    EXPECT_EQ(record.TNAME, "สม\0ชาย"s);
}

// Eight parts separated by "#" each reach their own field. The composed line joins seven of them
// with blanks; ADDRSOI is the one it leaves out.
TEST(StoreField, AddressWithSoiLeavesTheSoiOutOfTheAddressLine) {
    ThaiNationalID record;
    StoreField(record, 4,
               CardField("123/4#หมู่ที่ 5#ตรอกวัด#ซอยสุขใจ#ถนนมิตรภาพ#ตำบลหนองบัว#อำเภอเมือง#"
                         "จังหวัดขอนแก่น",
                         160));
    EXPECT_EQ(record.ADDRNO, "123/4");
    EXPECT_EQ(record.ADDRMU, "หมู่ที่ 5");
    EXPECT_EQ(record.ADDRTR, "ตรอกวัด");
    EXPECT_EQ(record.ADDRSOI, "ซอยสุขใจ");
    EXPECT_EQ(record.ADDRRD, "ถนนมิตรภาพ");
    EXPECT_EQ(record.ADDRTB, "ตำบลหนองบัว");
    EXPECT_EQ(record.ADDRAP, "อำเภอเมือง");
    EXPECT_EQ(record.ADDRCW, "จังหวัดขอนแก่น");
    EXPECT_EQ(record.ADDRESS, "123/4 หมู่ที่ 5 ตรอกวัด ถนนมิตรภาพ ตำบลหนองบัว อำเภอเมือง จังหวัดขอนแก่น");
}

TEST(StoreField, AddressWithEmptyMooLaneAndRoadHasSingleBlanks) {
    ThaiNationalID record;
    StoreField(record, 4, CardField("99####แขวงสีลม#เขตบางรัก#กรุงเทพมหานคร", 160));
    EXPECT_EQ(record.ADDRMU, "");
    EXPECT_EQ(record.ADDRESS, "99 แขวงสีลม เขตบางรัก กรุงเทพมหานคร");
}

// Fewer "#" than parts: the rest of the address is empty.
TEST(StoreField, AddressCutShortLeavesTheLaterPartsEmpty) {
    ThaiNationalID record;
    // A stale value shows that a part missing from the answer is cleared and not just skipped.
    record.ADDRCW = "old";
    StoreField(record, 4, CardField("7#หมู่ที่ 2", 160));
    EXPECT_EQ(record.ADDRMU, "หมู่ที่ 2");
    EXPECT_EQ(record.ADDRCW, "");
    EXPECT_EQ(record.ADDRESS, "7 หมู่ที่ 2");
}

// The 20 digits are cut into 4, 1 and 15 with dashes between them, and the "/" in the place of
// issue becomes one blank.
TEST(DecodeIssuer, DashesTheRequestNumberAndJoinsThePlaceOfIssue) {
    ThaiNationalID record;
    DecodeIssuer(record, IssuerAnswer("12345678901234567890", "อำเภอเมือง/ขอนแก่น"));
    EXPECT_EQ(record.DOCREF, "1234-5-678901234567890");
    EXPECT_EQ(record.ORGREF, "อำเภอเมือง ขอนแก่น");
}

TEST(DecodeIssuer, BlanksInsideThePartsStay) {
    ThaiNationalID record;
    // Only the blank at the outer edge goes. The four in the middle are one before the "/", one
    // that replaces it and two after it.
    DecodeIssuer(record, IssuerAnswer("12345678901234567890", " สำนักงาน เขต /  กรุงเทพ"));
    EXPECT_EQ(record.ORGREF, "สำนักงาน เขต    กรุงเทพ");
}

// Without "/", the place of issue is its only part.
TEST(DecodeIssuer, PlaceWithoutSlashIsTheWholeText) {
    ThaiNationalID record;
    DecodeIssuer(record, IssuerAnswer("12345678901234567890", "ท้องถิ่นเขตบางรัก"));
    EXPECT_EQ(record.ORGREF, "ท้องถิ่นเขตบางรัก");
}

TEST(DecodeDates, TakesIssueExpiryAndReligion) {
    ThaiNationalID record;
    // The 18 bytes are 8 for the issue date, 8 for the expiry date and 2 for the religion code.
    DecodeDates(record, "256001152569011401");
    EXPECT_EQ(record.ISSUE, "25600115");
    EXPECT_EQ(record.EXPIRY, "25690114");
    EXPECT_EQ(record.RELIGION, "01");
    // A short answer fills what its bytes reach.
    DecodeDates(record, "2560011525");
    // The same record is decoded again with 10 bytes: 8 fill the issue date, 2 go to the expiry
    // date, and the earlier religion "01" must be cleared.
    EXPECT_EQ(record.ISSUE, "25600115");
    EXPECT_EQ(record.EXPIRY, "25");
    EXPECT_EQ(record.RELIGION, "");
}

TEST(StoreField, VersionAndCitizenNumber) {
    // The version is kept in eight bits, so "0300" wraps to 300 - 256 = 44. A text with a letter
    // in it, or an empty one, gives 0.
    const struct {
        std::string Answer;
        std::uint8_t Version;
    } versions[] = {
        {"0003", 3}, {"0300", 44}, {"00A3", 0}, {"", 0}, {"12", 12},
    };
    for (const auto& c : versions) {
        ThaiNationalID record;
        // Without this preset, the rows that expect 0 could pass on a field that was never
        // written.
        record.VER = 99;
        StoreField(record, 0, c.Answer);
        EXPECT_EQ(record.VER, c.Version) << c.Answer;
    }
    ThaiNationalID record;
    StoreField(record, 1, "1234567890123");
    EXPECT_EQ(record.CID, "1234567890123");
}

TEST(StoreField, CardNumberGetsItsDashesEvenWhenShort) {
    // The dashes follow the first four characters and the next two, whether or not these are
    // there: "12345" gives "1234", "5" and an empty rest, hence "1234-5-".
    const struct {
        std::string Answer;
        std::string Number;
    } cases[] = {
        {"12345678901234", "1234-56-78901234"},
        {"123456", "1234-56-"},
        {"12345", "1234-5-"},
        {"123", "123--"},
        {"", "--"},
    };
    for (const auto& c : cases) {
        ThaiNationalID record;
        StoreField(record, 3, c.Answer);
        EXPECT_EQ(record.CARDNO, c.Number) << c.Answer;
    }
}

TEST(StoreField, RefusedCommandsGiveEmptyFieldsAndBareDashes) {
    ThaiNationalID record;
    record.VER = 1;
    record.SEX = 1;
    // Old values from an earlier card must not survive an empty answer, so a sample of the fields
    // is filled first.
    record.CID = record.TPRE = record.TFULL = record.ADDRNO = record.ADDRESS = "x";
    record.ORGREF = record.ISSUE = record.EXPIRY = record.RELIGION = record.BIRTH = "x";
    for (int index = 0; index <= 6; ++index) {
        StoreField(record, index, "");
    }
    // Comparing whole records also covers the fields not preset above. Only the two dashed numbers
    // may differ from a new record.
    ThaiNationalID expected;
    expected.CARDNO = "--";
    expected.DOCREF = "--";
    EXPECT_EQ(record, expected);
}

TEST(StoreField, OtherIndicesChangeNothing) {
    ThaiNationalID record;
    record.CID = "1234567890123";
    const ThaiNationalID before = record;
    // -1 and 7 lie directly outside the valid indices 0 to 6.
    StoreField(record, -1, "0003");
    StoreField(record, 7, "0003");
    EXPECT_EQ(record, before);
}

// Digits and dates are ASCII on real cards; other bytes still give valid text.
TEST(StoreField, StrayHighBytesInRawFieldsStayValidUtf8) {
    ThaiNationalID record;
    // 0xA1 is a Thai letter in CP874, while 0x81 and 0xFF have no character there and become the
    // code points of the same number.
    StoreField(record, 1, "\xA1\x81\xFF");
    EXPECT_EQ(record.CID, "ก\u0081\u00FF");
    // Each 0xE0 becomes a Thai vowel of three UTF-8 bytes. A dash placed after four bytes of the
    // converted text would split the second character, so the cut has to count characters.
    StoreField(record, 3, "\xE0\xE0\xE0\xE0\xE0");
    EXPECT_TRUE(IsValidUtf8(record.CARDNO));
}
