#pragma once

#include <cstdint>
#include <string>

// Everything known about the holder of one card. Each field is named after the
// Fill Form key that outputs it; all texts are UTF-8.
struct ThaiNationalID {
    std::uint8_t VER = 0;
    std::string CID;
    std::string TFULL;
    std::string TPRE;
    std::string TNAME;
    std::string TMIDDLE;
    std::string TLAST;
    std::string EFULL;
    std::string EPRE;
    std::string ENAME;
    std::string EMIDDLE;
    std::string ELAST;
    std::string BIRTH;
    std::uint8_t SEX = 0;
    std::string AGECARD;
    std::string AGENOW;
    std::string CARDNO;
    std::string ADDRESS;
    std::string ADDRNO;
    std::string ADDRMU;
    std::string ADDRTR;
    std::string ADDRSOI;
    std::string ADDRRD;
    std::string ADDRTB;
    std::string ADDRAP;
    std::string ADDRCW;
    std::string DOCREF;
    std::string ORGREF;
    std::string ISSUE;
    std::string EXPIRY;
    std::string RELIGION;
    std::string DATESTAMP;
    std::string TIMESTAMP;
    std::string CUSTOM1;
    std::string CUSTOM2;
    std::string CUSTOM3;
    std::string CUSTOM4;

    bool operator==(const ThaiNationalID&) const = default;
};
