/*
 * Builds the JSON form of one card read: most record fields are copied under readable names, while
 * the validity of the number, the card's status and the ISO dates are worked out on the way.
 * QJsonObject keeps its keys sorted, so the order of the lines here does not show in the output.
 */
#include "output/card_json.h"

#include "card/card_dates.h"
#include "card/citizen_number.h"

#include <QByteArray>
#include <QJsonValue>

namespace {

// Reads the bytes as UTF-8, which Thai text needs; an empty field becomes an empty string, not
// null.
QJsonValue Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Writes two keys for each date: "birthDate" holds the text as stored and "birthDateIso" the
// converted one, or null when the conversion gives nothing. Both keys are present either way.
void PutDate(QJsonObject& card, const QString& name, const std::string& stored) {
    card[name] = Text(stored);
    const std::string iso = CardDateToIso(stored);
    card[name + QStringLiteral("Iso")] = iso.empty() ? QJsonValue() : Text(iso);
}

// The expiry is judged against the day of the read, not today, so the same record gives the same
// status whenever it is exported. A read date that cannot be parsed gives the unknown status.
QString StatusOnReadDay(const ThaiNationalID& record) {
    const std::optional<CalendarDate> readDay = CardDateToDate(record.DATESTAMP);
    return QString::fromStdString(readDay ? CardStatusText(record.EXPIRY, *readDay)
                                          : std::string(kCardStatusUnknown));
}

} // namespace

QJsonObject CardJson(const CardRead& read, bool withPhoto) {
    const ThaiNationalID& r = read.Record;
    QJsonObject card{
        {"reader", Text(read.Reader)},
        {"version", r.VER},
        {"citizenId", Text(r.CID)},
        {"cidValid", HasValidCheckDigit(r.CID)},
        {"thaiFullName", Text(r.TFULL)},
        {"thaiPrefix", Text(r.TPRE)},
        {"thaiFirstName", Text(r.TNAME)},
        {"thaiMiddleName", Text(r.TMIDDLE)},
        {"thaiLastName", Text(r.TLAST)},
        {"englishFullName", Text(r.EFULL)},
        {"englishPrefix", Text(r.EPRE)},
        {"englishFirstName", Text(r.ENAME)},
        {"englishMiddleName", Text(r.EMIDDLE)},
        {"englishLastName", Text(r.ELAST)},
        {"sex", r.SEX},
        {"ageAtIssue", Text(r.AGECARD)},
        {"age", Text(r.AGENOW)},
        {"cardNumber", Text(r.CARDNO)},
        {"address", Text(r.ADDRESS)},
        {"houseNumber", Text(r.ADDRNO)},
        {"villageNumber", Text(r.ADDRMU)},
        {"lane", Text(r.ADDRTR)},
        {"soi", Text(r.ADDRSOI)},
        {"road", Text(r.ADDRRD)},
        {"subdistrict", Text(r.ADDRTB)},
        {"district", Text(r.ADDRAP)},
        {"province", Text(r.ADDRCW)},
        {"requestNumber", Text(r.DOCREF)},
        {"issuingOffice", Text(r.ORGREF)},
        {"religion", Text(r.RELIGION)},
        {"cardStatus", StatusOnReadDay(r)},
        {"readTime", Text(r.TIMESTAMP)},
        {"custom1", Text(r.CUSTOM1)},
        {"custom2", Text(r.CUSTOM2)},
        {"custom3", Text(r.CUSTOM3)},
        {"custom4", Text(r.CUSTOM4)},
    };
    PutDate(card, QStringLiteral("birthDate"), r.BIRTH);
    PutDate(card, QStringLiteral("issueDate"), r.ISSUE);
    PutDate(card, QStringLiteral("expiryDate"), r.EXPIRY);
    PutDate(card, QStringLiteral("readDate"), r.DATESTAMP);
    // The "photo" key is left out altogether when no photo is wanted or none was read. Base64
    // turns every 3 bytes into 4 ASCII characters, so 3000 bytes become 4000.
    if (withPhoto && !read.Photo.empty()) {
        card[QStringLiteral("photo")] = QString::fromLatin1(
            QByteArray(read.Photo.data(), static_cast<qsizetype>(read.Photo.size())).toBase64());
    }
    return card;
}
