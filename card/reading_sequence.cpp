#include "reading_sequence.h"

#include "field_decoding.h"
#include "hex_text.h"

#include <cstdio>

int DetectCardType(const TSendApdu& send) {
    for (std::size_t type = 0; type < kCardTypes.size(); ++type) {
        if (send(kCardTypes[type].SelectCommand).size() == 2) {
            return static_cast<int>(type);
        }
    }
    return kUnknownCard;
}

std::string ExchangeWithResponse(const TSendApdu& send, const std::string& command) {
    const std::string answer = send(command);
    return answer.size() == 2 ? send(kGetResponse + answer) : answer;
}

void ReadCardFields(const TSendApdu& send, ThaiNationalID& record) {
    for (std::size_t index = 0; index < kReadCommands.size(); ++index) {
        StoreField(record, static_cast<int>(index),
                   HexTextToRaw(ExchangeWithResponse(send, kReadCommands[index])));
    }
}

std::string PhotoPieceCommand(int piece) {
    const int offset = 0x017B + 0xFA * piece;
    const int length = piece == kPhotoPieces - 1 ? 0x76 : 0xFA;
    char command[15];
    std::snprintf(command, sizeof command, "80B0%02X%02X0200%02X", (offset >> 8) & 0xFF,
                  offset & 0xFF, length);
    return command;
}

TPhotoRead ReadPhotoBytes(const TSendApdu& send, const std::function<void(int)>& progress) {
    TPhotoRead photo;
    for (int piece = 0; piece < kPhotoPieces; ++piece) {
        progress(piece + 1);
        const std::string answer = ExchangeWithResponse(send, PhotoPieceCommand(piece));
        if (answer.empty()) {
            return photo;
        }
        photo.Bytes += HexTextToRaw(answer);
    }
    photo.Complete = true;
    return photo;
}
