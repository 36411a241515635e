#pragma once

#include <string>
#include <string_view>

#include "card/card_record.h"
#include "card/field_text.h"

// The first line of a log file that is created under log type 0. Its 32 names
// are divided by commas whatever the records' separator.
inline constexpr std::string_view kLogHeader =
    "วันที่,เวลา,เลขประจำตัวประชาชน,คำนำหน้า,ชื่อ,ชื่อกลางและนามสกุล,คำนำหน้า(E),ชื่อ(E),"
    "ชื่อกลางและนามสกุล(E),วันเกิด,เพศ,ศาสนา,อายุขณะทำบัตร,อายุปัจจุบัน,บ้านเลขที่,หมู่ที่,"
    "ตรอก,ซอย,ถนน,ตำบล,อำเภอ,จังหวัด,วันออกบัตร,วันบัตรหมดอายุ,เลขประจำบัตร,สถานที่ออกบัตร,"
    "หมายเลขคำขอ,กำหนดเอง 1,กำหนดเอง 2,กำหนดเอง 3,กำหนดเอง 4,ภาพถ่าย";

// What a log record depends on besides the card record, whose DATESTAMP,
// TIMESTAMP, AGECARD, AGENOW and CUSTOM1 to CUSTOM4 hold the read's derived
// values and custom texts.
struct LogLineSettings {
    OutputStyles Styles;         // the in-memory output styles
    std::string Separator = ","; // FieldSeparator
    std::string DataFolder;      // the data folder's text as the user typed it
};

// The default record (log type 0): 31 columns, and a 32nd with the photograph
// file name while photo reading is on. Dates are always in the Thai calendar;
// the citizen, card and request numbers are quoted. A value that holds the
// separator, a double quote or a line break is quoted too, its double quotes
// doubled, so that every record has the header's columns in a spreadsheet. For
// a citizen number that is not 13 digits no photograph file exists and the
// 32nd column is empty.
std::string buildLogLine(const ThaiNationalID& card, const LogLineSettings& settings,
                         bool photoReading);

// The template record (log type 1): for each item of the template that is a
// field key, its text under the data type followed by one separator (PHOTO:
// the photograph file name), quoted as in the default record when it must be;
// tokens, empty and unknown items give nothing.
std::string buildTemplateLogLine(std::string_view templateText, const ThaiNationalID& card,
                                 const LogLineSettings& settings);
