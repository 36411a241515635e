/*
 * Checks the JSON object built from one card read: the names and values of its fields, the ISO
 * dates beside the stored ones, the verdicts on number and expiry, and the photo. Both tests start
 * from the same sample read. The second changes the number and the expiry day to get the opposite
 * verdicts, then empties the photo.
 */
#include "output/card_json.h"

#include "tests/support/sample_card.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

CardRead SampleRead() {
    CardRead read;
    read.Record = SampleCard();
    // The length is given because the fourth byte is a NUL, at which a plain C string would end.
    read.Photo = std::string("\xFF\xD8\xFF\x00jpeg", 8);
    read.Reader = "Virtual PCD 00 01";
    return read;
}

} // namespace

TEST(CardJson, NamesEveryFieldAndGivesDatesBothWays) {
    const QJsonObject card = CardJson(SampleRead(), false);
    const ThaiNationalID sample = SampleCard();
    EXPECT_EQ(card["citizenId"].toString(), "1234567890123");
    // The first twelve digits weighted 13 down to 2 sum to 352, which is 32 times 11 with no
    // remainder, so the check digit is 11 - 0, of which the last digit is 1.
    EXPECT_FALSE(card["cidValid"].toBool()) << "the sample's last digit should be 1";
    EXPECT_EQ(card["version"].toInt(), 3);
    EXPECT_EQ(card["sex"].toInt(), 1);
    EXPECT_EQ(card["thaiFullName"].toString(), QString::fromStdString(sample.TFULL));
    EXPECT_EQ(card["englishLastName"].toString(), "Jaidee");
    EXPECT_EQ(card["villageNumber"].toString(), "หมู่ที่ 5");
    EXPECT_EQ(card["province"].toString(), "จังหวัดขอนแก่น");
    EXPECT_EQ(card["ageAtIssue"].toString(), "29.9");
    EXPECT_EQ(card["age"].toString(), "37.10");
    EXPECT_EQ(card["custom3"].toString(), "ค3");
    EXPECT_EQ(card["birthDate"].toString(), "25300415");
    // The stored year is Buddhist: 2530 - 543 = 1987.
    EXPECT_EQ(card["birthDateIso"].toString(), "1987-04-15");
    EXPECT_EQ(card["issueDateIso"].toString(), "2017-01-15");
    EXPECT_EQ(card["expiryDate"].toString(), "99999999");
    // A missing key would read as undefined, not null, so this also proves that the key is there.
    EXPECT_TRUE(card["expiryDateIso"].isNull()) << "a card valid for life has no expiry day";
    EXPECT_EQ(card["readDateIso"].toString(), "2024-03-03");
    EXPECT_EQ(card["readTime"].toString(), "09:05");
    EXPECT_EQ(card["cardStatus"].toString(), "ประเภทบัตรตลอดชีพ");
    EXPECT_EQ(card["reader"].toString(), "Virtual PCD 00 01");
    EXPECT_FALSE(card.contains("photo"));
    // One name for each of the record's 37 fields, four more for the dates
    // in ISO form, the status and check, and the reader.
    EXPECT_EQ(card.size(), 37 + 4 + 2 + 1);
}

TEST(CardJson, CarriesThePhotoOnlyWhenAskedAndRead) {
    CardRead read = SampleRead();
    read.Record.CID = "3409900123451";
    // This is 1 January 2023, before the sample's read day of 3 March 2024.
    read.Record.EXPIRY = "25660101";
    const QJsonObject card = CardJson(read, true);
    EXPECT_TRUE(card["cidValid"].toBool());
    EXPECT_EQ(card["cardStatus"].toString(), "บัตรหมดอายุ");
    EXPECT_EQ(QByteArray::fromBase64(card["photo"].toString().toLatin1()).toStdString(),
              read.Photo);
    read.Photo.clear();
    // Asked for but not read, the photo's key is left out and not given as an empty text.
    EXPECT_FALSE(CardJson(read, true).contains("photo"));
}
