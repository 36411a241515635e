#pragma once

#include <QString>

#include <optional>

class QWidget;

// The input box that edits the remark over the photo: title "แก้ไขหมายเหตุ",
// prompt "ระบุข้อความที่ต้องการพิมพ์ลงในภาพ", the current remark as its
// text, buttons "ตกลง" and "ยกเลิก". The text given, or nothing when the
// user cancels.
std::optional<QString> AskForRemark(QWidget* parent, const QString& remark);
