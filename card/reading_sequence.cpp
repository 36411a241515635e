/*
 * Finds a card's type, then reads its data and photograph through the caller's exchange function.
 * DetectCardType goes first, because its SELECT chooses the application that the reads address.
 * Both reads send their commands through ExchangeWithResponse and should share one
 * GetResponseForm, so that a second form learned from the data also serves the photo.
 */
#include "card/reading_sequence.h"

#include "card/field_decoding.h"
#include "card/hex_text.h"

#include <cstdio>

int DetectCardType(const ExchangeFunction& exchange) {
    for (std::size_t type = 0; type < kCardTypes.size(); ++type) {
        if (exchange(kCardTypes[type].SelectCommand).Text().size() == 2) {
            return static_cast<int>(type);
        }
    }
    return kUnknownCard;
}

namespace {

// A failed exchange is no refusal, so a pulled card is not asked again in the second form.
bool IsRefusal(const ApduAnswer& answer) {
    return !answer.Failed && answer.Data.empty() && answer.StatusWord != 0x9000 &&
           (answer.StatusWord & 0xFF00) != 0x6100;
}

} // namespace

ApduAnswer ExchangeWithResponse(const ExchangeFunction& exchange, const std::string& command,
                                GetResponseForm& form) {
    const ApduAnswer answer = exchange(command);
    const std::string waiting = answer.Text();
    if (waiting.size() != 2) {
        return answer;
    }
    if (form.Second) {
        return exchange(kGetResponseSecondForm + waiting);
    }
    ApduAnswer response = exchange(kGetResponse + waiting);
    if (IsRefusal(response)) {
        ApduAnswer second = exchange(kGetResponseSecondForm + waiting);
        // Kept only after 9000; otherwise the next command starts with the first form again.
        form.Second = !second.Failed && second.StatusWord == 0x9000;
        return second;
    }
    return response;
}

FieldsRead ReadCardFields(const ExchangeFunction& exchange, GetResponseForm& form) {
    FieldsRead read;
    const ExchangeFunction watched = [&](const std::string& command) {
        ApduAnswer answer = exchange(command);
        // Once false it stays false, though the remaining commands are still sent.
        read.Complete = read.Complete && !answer.Failed;
        return answer;
    };
    for (std::size_t index = 0; index < kReadCommands.size(); ++index) {
        // The index also picks the decoder in StoreField, so the order of kReadCommands must match
        // its cases.
        StoreField(read.Record, static_cast<int>(index),
                   HexTextToRaw(ExchangeWithResponse(watched, kReadCommands[index], form).Text()));
    }
    return read;
}

// Piece 1 starts at 0x017B + 0xFA = 0x0275 and gives 80B002750200FA, 14 characters that fill the
// buffer exactly with the closing NUL.
std::string PhotoPieceCommand(int piece) {
    const int offset = 0x017B + 0xFA * piece;
    const int length = piece == kPhotoPieces - 1 ? 0x76 : 0xFA;
    char command[15];
    std::snprintf(command, sizeof command, "80B0%02X%02X0200%02X", (offset >> 8) & 0xFF,
                  offset & 0xFF, length);
    return command;
}

PhotoRead ReadPhotoBytes(const ExchangeFunction& exchange, GetResponseForm& form,
                         const std::function<void(int)>& progress) {
    PhotoRead photo;
    for (int piece = 0; piece < kPhotoPieces; ++piece) {
        progress(piece + 1);
        const std::string answer =
            ExchangeWithResponse(exchange, PhotoPieceCommand(piece), form).Text();
        if (answer.empty()) {
            // The bytes read so far are returned with Complete false, so callers must check it.
            return photo;
        }
        photo.Bytes += HexTextToRaw(answer);
    }
    photo.Complete = true;
    return photo;
}
