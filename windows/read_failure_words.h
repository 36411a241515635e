#pragma once

#include "card/card_read.h"

#include <QString>

// Why a read failed, in Thai, for the clerk at the counter (the Fill Form
// balloon). The log keeps the engine's English reason with its particulars.
// Nothing for a read without a fault.
QString ThaiWordsFor(ReadFault fault);
