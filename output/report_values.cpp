/*
 * Answers a report variable by comparing its name with the known ones in turn and taking the text
 * from the card record or the user's remark. Dates, the card number, religion and ages are
 * formatted on the way; the other fields are passed on as stored. A known name with an empty field
 * gives an empty string, which differs from the missing value for an unknown name.
 */
#include "output/report_values.h"

#include "card/formatting.h"
#include "output/result_display.h"

std::optional<std::string> ReportVariableValue(std::string_view name,
                                               const ReportSources& sources) {
    const ThaiNationalID& card = sources.Card;
    const auto date = [&](const std::string& cardDate) {
        return formatDate(cardDate, sources.DateStyle, sources.ThaiCalendar);
    };
    if (name == "MyCID") {
        return formatCID(card.CID, sources.CidStyle);
    }
    // Unlike MyCID, this skips CidStyle and gives the number exactly as the record holds it.
    if (name == "MyBar") {
        return card.CID;
    }
    if (name == "MyFullName") {
        return card.TFULL;
    }
    if (name == "MySEX") {
        return std::string(card.SEX == 1 ? "ชาย" : "หญิง");
    }
    if (name == "MyBD") {
        return date(card.BIRTH);
    }
    if (name == "MyORG") {
        return card.ORGREF;
    }
    if (name == "MyREL") {
        return religionText(card.RELIGION);
    }
    // MyOAGE is the age on the day of issue and MyAGE the age today, as RecomputeAges set them.
    if (name == "MyOAGE") {
        return AgeWithUnit(card.AGECARD);
    }
    if (name == "MyAGE") {
        return AgeWithUnit(card.AGENOW);
    }
    if (name == "MyNO") {
        return card.ADDRNO;
    }
    if (name == "MyMOO") {
        return card.ADDRMU;
    }
    if (name == "MyTR") {
        return card.ADDRTR;
    }
    if (name == "MySOI") {
        return card.ADDRSOI;
    }
    if (name == "MyRD") {
        return card.ADDRRD;
    }
    if (name == "MyADDR") {
        return card.ADDRESS;
    }
    if (name == "MyAP") {
        return card.ADDRAP;
    }
    if (name == "MyTB") {
        return card.ADDRTB;
    }
    if (name == "MyCW") {
        return card.ADDRCW;
    }
    if (name == "MyREF") {
        return card.DOCREF;
    }
    if (name == "MyREM") {
        return sources.Remark;
    }
    if (name == "MyISSUE") {
        return date(card.ISSUE);
    }
    if (name == "MyEXPIRY") {
        return date(card.EXPIRY);
    }
    return std::nullopt;
}
