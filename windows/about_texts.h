#pragma once

#include <QString>

// The words of the about dialog.

// The page "รายละเอียด": what the program does, its history and what is new,
// its scope, read-only card access and the declaration against misuse.
QString AboutDetailsHtml();

// The page "การสนับสนุน".
QString AboutFreeOfChargeText();
QString AboutSupportText();
QString AboutContactText();
