#pragma once

#include "card/apdu_answer.h"
#include "card/card_record.h"

#include <string>

class CardApplet;

// What a connected card session gives for a command to the virtual card's
// applet: its data and status word.
ApduAnswer AppletAnswer(CardApplet& applet, const std::string& command);

// The record that reading a sample card of tools/cards gives ("malee", ...).
ThaiNationalID CardFileRecord(const std::string& cardName);
// The photo bytes of a sample card.
std::string CardFilePhoto(const std::string& cardName);

// The record a read of a Khon Kaen card leaves, with the derived values and
// custom texts of the read, for tests of what the record becomes.
inline ThaiNationalID SampleCard() {
    ThaiNationalID card;
    card.VER = 3;
    card.CID = "1234567890123";
    card.TFULL = "นาย สมชาย ใจดี";
    card.TPRE = "นาย";
    card.TNAME = "สมชาย";
    card.TLAST = "ใจดี";
    card.EFULL = "Mr. Somchai Jaidee";
    card.EPRE = "Mr.";
    card.ENAME = "Somchai";
    card.ELAST = "Jaidee";
    card.BIRTH = "25300415";
    card.SEX = 1;
    card.AGECARD = "29.9";
    card.AGENOW = "37.10";
    card.CARDNO = "1234-56-78901234";
    card.ADDRNO = "5";
    card.ADDRMU = "หมู่ที่ 5";
    card.ADDRRD = "ถนนมิตรภาพ";
    card.ADDRTB = "ตำบลหนองบัว";
    card.ADDRAP = "อำเภอเมือง";
    card.ADDRCW = "จังหวัดขอนแก่น";
    card.DOCREF = "1234-5-678901234567890";
    card.ORGREF = "อำเภอเมือง ขอนแก่น";
    card.ISSUE = "25600115";
    card.EXPIRY = "99999999";
    card.RELIGION = "01";
    card.DATESTAMP = "25670303";
    card.TIMESTAMP = "09:05";
    card.CUSTOM1 = "c1";
    card.CUSTOM3 = "ค3";
    return card;
}
