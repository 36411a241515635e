#pragma once

#include <QString>

class QWidget;

// The program's one question dialog: "Please Confirm", buttons "ใช่" and
// "ไม่ใช่", the latter the default. Only "ใช่" consents; "ไม่ใช่", Escape and
// the close box refuse.
bool Confirm(QWidget* parent, const QString& message);
