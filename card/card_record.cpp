/*
 * Defines the single CardData record, which starts with empty texts and zero numbers.
 */
#include "card_record.h"

ThaiNationalID CardData;
