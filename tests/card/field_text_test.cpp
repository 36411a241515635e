/*
 * Checks fieldText, which turns one record field, named by its key, into the text to output. One
 * table holds the expected text of each key under the three data types: 0 gives raw values, 1
 * formatted ones, and 2 formatted ones without address prefixes and age units. A second test
 * compares the table with kFieldKeys, so a new key without a row fails. The remaining tests cover
 * data types out of range, missing prefixes, unreadable values and unknown keys.
 */
#include "card/field_text.h"
#include "tests/support/sample_card.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The sample with every field of the address and all four custom texts.
ThaiNationalID SampleCardWithEveryField() {
    // Starts from the shared sample and sets what the table relies on. The lane and soi carry
    // their prefixes, so that data type 2 has something to cut. A change to SampleCard can break
    // rows of the table.
    ThaiNationalID card = SampleCard();
    card.AGECARD = "30.6";
    card.AGENOW = "37";
    card.ADDRESS = "5 หมู่ที่ 5 ถนนมิตรภาพ ตำบลหนองบัว อำเภอเมือง จังหวัดขอนแก่น";
    card.ADDRTR = "ตรอกวัด";
    card.ADDRSOI = "ซอยสุขใจ";
    card.CUSTOM2 = "c2";
    return card;
}

// Only the data type varies. The other styles are fixed to dashed numbers, full month names, Thai
// years and Thai words for the sex, and the formatted columns of the table depend on exactly
// these.
OutputStyles Styles(int dataType) {
    return OutputStyles{
        .CidStyle = 2, .DateStyle = 5, .thaiCalendar = true, .SexForm = 4, .DataType = dataType};
}

// The three texts are the results for data types 0, 1 and 2, in that order.
struct KeyCase {
    const char* Key;
    const char* Raw;
    const char* Formatted;
    const char* PrefixesCut;
};

// The age unit is part of the raw text too and goes only under data type 2. That type cuts the
// prefixes of single address parts, as in "อำเภอเมือง" to "เมือง", but leaves the composed ADDRESS
// and ORGREF whole.
const KeyCase kKeyCases[] = {
    {"VER", "3", "3", "3"},
    {"CID", "1234567890123", "1-2345-67890-12-3", "1-2345-67890-12-3"},
    {"TFULL", "นาย สมชาย ใจดี", "นาย สมชาย ใจดี", "นาย สมชาย ใจดี"},
    {"TPRE", "นาย", "นาย", "นาย"},
    {"TNAME", "สมชาย", "สมชาย", "สมชาย"},
    {"TMIDDLE", "", "", ""},
    {"TLAST", "ใจดี", "ใจดี", "ใจดี"},
    {"EFULL", "Mr. Somchai Jaidee", "Mr. Somchai Jaidee", "Mr. Somchai Jaidee"},
    {"EPRE", "Mr.", "Mr.", "Mr."},
    {"ENAME", "Somchai", "Somchai", "Somchai"},
    {"EMIDDLE", "", "", ""},
    {"ELAST", "Jaidee", "Jaidee", "Jaidee"},
    {"BIRTH", "25300415", "15 เมษายน 2530", "15 เมษายน 2530"},
    {"SEX", "1", "ชาย", "ชาย"},
    {"CARDNO", "1234-56-78901234", "1234-56-78901234", "1234-56-78901234"},
    {"ADDRESS", "5 หมู่ที่ 5 ถนนมิตรภาพ ตำบลหนองบัว อำเภอเมือง จังหวัดขอนแก่น",
     "5 หมู่ที่ 5 ถนนมิตรภาพ ตำบลหนองบัว อำเภอเมือง จังหวัดขอนแก่น",
     "5 หมู่ที่ 5 ถนนมิตรภาพ ตำบลหนองบัว อำเภอเมือง จังหวัดขอนแก่น"},
    {"ADDRNO", "5", "5", "5"},
    {"ADDRMU", "หมู่ที่ 5", "หมู่ที่ 5", "5"},
    {"ADDRTR", "ตรอกวัด", "ตรอกวัด", "วัด"},
    {"ADDRSOI", "ซอยสุขใจ", "ซอยสุขใจ", "สุขใจ"},
    {"ADDRRD", "ถนนมิตรภาพ", "ถนนมิตรภาพ", "มิตรภาพ"},
    {"ADDRTB", "ตำบลหนองบัว", "ตำบลหนองบัว", "หนองบัว"},
    {"ADDRAP", "อำเภอเมือง", "อำเภอเมือง", "เมือง"},
    {"ADDRCW", "จังหวัดขอนแก่น", "จังหวัดขอนแก่น", "ขอนแก่น"},
    {"DOCREF", "1234-5-678901234567890", "1234-5-678901234567890", "1234-5-678901234567890"},
    {"ORGREF", "อำเภอเมือง ขอนแก่น", "อำเภอเมือง ขอนแก่น", "อำเภอเมือง ขอนแก่น"},
    {"ISSUE", "25600115", "15 มกราคม 2560", "15 มกราคม 2560"},
    {"EXPIRY", "99999999", "ตลอดชีพ", "ตลอดชีพ"},
    {"RELIGION", "01", "พุทธ", "พุทธ"},
    {"AGECARD", "30.6 ปี", "30.6 ปี", "30.6"},
    {"AGENOW", "37 ปี", "37 ปี", "37"},
    {"DATESTAMP", "25670303", "3 มีนาคม 2567", "3 มีนาคม 2567"},
    {"TIMESTAMP", "09:05", "09:05", "09:05"},
    {"CUSTOM1", "c1", "c1", "c1"},
    {"CUSTOM2", "c2", "c2", "c2"},
    {"CUSTOM3", "ค3", "ค3", "ค3"},
    {"CUSTOM4", "", "", ""},
    {"PHOTO", "", "", ""},
};

} // namespace

TEST(FieldText, EveryKeyUnderEachDataType) {
    const ThaiNationalID card = SampleCardWithEveryField();
    for (const KeyCase& c : kKeyCases) {
        EXPECT_EQ(fieldText(card, c.Key, Styles(0)), c.Raw) << c.Key;
        EXPECT_EQ(fieldText(card, c.Key, Styles(1)), c.Formatted) << c.Key;
        EXPECT_EQ(fieldText(card, c.Key, Styles(2)), c.PrefixesCut) << c.Key;
    }
}

TEST(FieldText, TheCasesCoverEveryKey) {
    // Views compare by content, and they stay valid because the keys are string literals. Being a
    // set, it does not notice a key that is listed twice.
    std::set<std::string_view> tested;
    for (const KeyCase& c : kKeyCases) {
        tested.insert(c.Key);
    }
    EXPECT_EQ(tested, std::set<std::string_view>(kFieldKeys.begin(), kFieldKeys.end()));
}

// -1 is what the options dialog writes when no data type is ticked.
TEST(FieldText, DataTypeOutOfRangeGivesTheRawValues) {
    const ThaiNationalID card = SampleCardWithEveryField();
    for (std::string_view key : kFieldKeys) {
        // The expected side is taken from data type 0 itself, so this test needs no texts of its
        // own.
        EXPECT_EQ(fieldText(card, key, Styles(-1)), fieldText(card, key, Styles(0))) << key;
        EXPECT_EQ(fieldText(card, key, Styles(3)), fieldText(card, key, Styles(0))) << key;
    }
}

// Bangkok uses other prefixes for the subdistrict and district, and both are cut. Its province
// name has no prefix and stays whole, as does a bare "5".
TEST(FieldText, BangkokAddressKeepsPartsWithoutTheirPrefix) {
    ThaiNationalID card;
    card.ADDRTB = "แขวงสีลม";
    card.ADDRAP = "เขตบางรัก";
    card.ADDRCW = "กรุงเทพมหานคร";
    card.ADDRMU = "5";
    EXPECT_EQ(fieldText(card, "ADDRTB", Styles(2)), "สีลม");
    EXPECT_EQ(fieldText(card, "ADDRAP", Styles(2)), "บางรัก");
    EXPECT_EQ(fieldText(card, "ADDRCW", Styles(2)), "กรุงเทพมหานคร");
    EXPECT_EQ(fieldText(card, "ADDRMU", Styles(2)), "5");
}

// An age that could not be computed stays empty instead of a bare unit, and a
// sex that could not be read is 0.
TEST(FieldText, UnreadableValuesGiveNoUnitOrName) {
    // A new record has empty texts and the sex code 0, as after a card whose answers could not be
    // used.
    const ThaiNationalID card;
    for (int dataType = 0; dataType <= 2; ++dataType) {
        EXPECT_EQ(fieldText(card, "AGENOW", Styles(dataType)), "");
        EXPECT_EQ(fieldText(card, "BIRTH", Styles(dataType)), "");
    }
    // The raw value shows the stored code, but no word belongs to it, so the formatted text is
    // empty.
    EXPECT_EQ(fieldText(card, "SEX", Styles(0)), "0");
    EXPECT_EQ(fieldText(card, "SEX", Styles(1)), "");
}

TEST(FieldText, UnknownKeysGiveNothing) {
    const ThaiNationalID card = SampleCardWithEveryField();
    // Keys match exactly: lower case, a leading blank or only a part of a key such as "TNAME"
    // finds nothing.
    for (const char* key : {"", "cid", " CID", "NAME", "[TAB]"}) {
        EXPECT_EQ(fieldText(card, key, Styles(1)), "") << key;
    }
}
