#pragma once

#include "card/card_read.h"

#include <QJsonObject>

// The card of a read as a JSON object for other programs: the reader it was
// read in, every field of the record under a camelCase name, each date as stored (Buddhist era) and
// as ISO 8601 in the Gregorian calendar (name + "Iso", null for no date), the card's status on the
// day of the read, whether the citizen number's check digit holds and, when asked for and read, the
// photo as base64 JPEG.
QJsonObject CardJson(const CardRead& read, bool withPhoto);
