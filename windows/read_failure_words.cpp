#include "windows/read_failure_words.h"

QString ThaiWordsFor(ReadFault fault) {
    switch (fault) {
    case ReadFault::None:
        break;
    case ReadFault::CardHeldElsewhere:
        return QStringLiteral("โปรแกรมอื่นกำลังใช้บัตรอยู่ จึงยังไม่ได้อ่าน "
                              "ให้อ่านใหม่เมื่อโปรแกรมนั้นใช้งานเสร็จ");
    case ReadFault::CardNotHeld:
        return QStringLiteral("เข้าถึงบัตรเพื่ออ่านไม่ได้");
    case ReadFault::DataIncomplete:
        return QStringLiteral("อ่านข้อมูลในบัตรได้ไม่ครบ");
    case ReadFault::PhotoIncomplete:
        return QStringLiteral("อ่านรูปถ่ายในบัตรได้ไม่ครบ");
    case ReadFault::ReaderSilent:
        return QStringLiteral("เครื่องอ่านบัตรไม่ตอบสนอง ให้ดึงบัตรออก "
                              "หากยังเป็นอยู่ให้ถอดสายเครื่องอ่านแล้วเสียบใหม่");
    case ReadFault::PhotoNotWritten:
        return QStringLiteral("บันทึกไฟล์รูปถ่ายไม่ได้");
    case ReadFault::PhotoNotDecoded:
        return QStringLiteral("รูปถ่ายในบัตรเสียหาย แสดงภาพไม่ได้");
    case ReadFault::UnknownCard:
        return QStringLiteral("ไม่รู้จักบัตรชนิดนี้");
    case ReadFault::OtherCardType:
        return QStringLiteral("บัตรนี้ไม่ใช่บัตรประจำตัวประชาชน");
    }
    return {};
}
