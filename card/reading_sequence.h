#pragma once

#include "card/apdu_answer.h"
#include "card/card_record.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

struct CardType {
    const char* SelectCommand;
    const char* Name;
};

// Tried in this order; the index is the card type.
inline constexpr std::array<CardType, 3> kCardTypes{{
    {"00A4040008A000000054480001", "บัตรประชาชนไทย"},
    {"00A4040007A0000000031010", "บัตร VISA Card"},
    {"00A4040007A0000000041010", "บัตร MASTER Card"},
}};
inline constexpr int kThaiIdCard = 0;
inline constexpr int kUnknownCard = -1;

// The pauses of every read: from knowing the card's type to reading its
// data, and from the data to the photo.
inline constexpr int kWaitBeforeDataMs = 1000;
inline constexpr int kWaitBeforePhotoMs = 500;

// The seven read commands of the card's data, in reading order.
inline constexpr std::array<const char*, 7> kReadCommands{
    "80B00000020004", "80B0000402000D", "80B000110200D1", "80B0161902000E",
    "80B015790200A0", "80B000E2020085", "80B00167020012",
};
inline constexpr const char* kGetResponse = "00C00000";
// The second form of GET RESPONSE (P2 = 01), the only one that some card
// generations answer.
inline constexpr const char* kGetResponseSecondForm = "00C00001";

// The type whose SELECT is answered with 61xx first, or kUnknownCard.
int DetectCardType(const ExchangeFunction& exchange);

// Which form of GET RESPONSE the card in hand answers. A card that answers the
// first form with neither data nor 9000/61xx is asked once more in the second
// form; once that gave the data, the rest of the read (data and photo) asks in
// the second form at once.
struct GetResponseForm {
    bool Second = false;
};

// Sends the command and, when the answer says data is waiting (two hex
// digits), fetches it with GET RESPONSE; the last answer.
ApduAnswer ExchangeWithResponse(const ExchangeFunction& exchange, const std::string& command,
                                GetResponseForm& form);

// The card's data as the seven read commands gave it. A read in which an
// exchange failed (a card pulled, a reader gone) is not complete; a command
// that the card refused leaves its fields empty and the read goes on.
struct FieldsRead {
    ThaiNationalID Record;
    bool Complete = true;
};
FieldsRead ReadCardFields(const ExchangeFunction& exchange, GetResponseForm& form);

inline constexpr int kPhotoPieces = 21;
// The read command of one of the 21 pieces of the photograph.
std::string PhotoPieceCommand(int piece);
struct PhotoRead {
    std::string Bytes;
    bool Complete = false;
};

// Reads the photograph piece by piece; progress is told the number of the
// piece about to be read (1 to 21). The reading stops at the first piece
// that does not come back: a photo with a piece missing is no photo of the
// holder, and a card pulled out answers nothing more.
PhotoRead ReadPhotoBytes(const ExchangeFunction& exchange, GetResponseForm& form,
                         const std::function<void(int)>& progress);
