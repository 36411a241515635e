#include "pcsc/errortext.h"

#include "platform/system_error.h"

#include <iterator>
#include <string_view>

namespace {

struct CodeText {
    std::uint32_t Code;
    const char* Text;
};

constexpr CodeText kSCardErrors[] = {
    {0x00000000, "OK"},
    {0x80100001, "An internal consistency check failed."},
    {0x80100002, "The action was cancelled by an SCardCancel request."},
    {0x80100003, "The supplied handle was invalid."},
    {0x80100004, "One or more of the supplied parameters could not be properly interpreted."},
    {0x80100005, "Registry startup information is missing or invalid."},
    {0x80100006, "Not enough memory available to complete this command."},
    {0x80100007, "An internal consistency timer has expired."},
    {0x80100008, "The data buffer to receive returned data is too small for the returned data."},
    {0x80100009, "The specified reader name is not recognized."},
    {0x8010000A, "The user-specified timeout value has expired."},
    {0x8010000B, "The smart card cannot be accessed because of other connections outstanding."},
    {0x8010000C,
     "The operation requires a Smart Card, but no Smart Card is currently in the device."},
    {0x8010000D, "The specified smart card name is not recognized."},
    {0x8010000E, "The system could not dispose of the media in the requested manner."},
    {0x8010000F, "The requested protocols are incompatible with the protocol currently in use with "
                 "the smart card."},
    {0x80100010, "The reader or smart card is not ready to accept commands."},
    {0x80100011,
     "One or more of the supplied parameters values could not be properly interpreted."},
    {0x80100012, "The action was cancelled by the system, presumably to log off or shut down."},
    {0x80100013, "An internal communications error has been detected."},
    {0x80100014, "An internal error has been detected, but the source is unknown."},
    {0x80100015, "An ATR obtained from the registry is not a valid ATR string."},
    {0x80100016, "An attempt was made to end a non-existent transaction."},
    {0x80100017, "The specified reader is not currently available for use."},
    {0x80100018, "The operation has been aborted to allow the server application to exit."},
    {0x80100019, "The PCI Receive buffer was too small."},
    {0x8010001A, "The reader driver does not meet minimal requirements for support."},
    {0x8010001B, "The reader driver did not produce a unique reader name."},
    {0x8010001C, "The smart card does not meet minimal requirements for support."},
    {0x8010001D, "The Smart card resource manager is not running."},
    {0x8010001E, "The Smart card resource manager has shut down."},
    {0x8010001F, "An unexpected card error has occurred."},
    {0x80100020, "No Primary Provider can be found for the smart card."},
    {0x80100021, "The requested order of object creation is not supported."},
    {0x80100022, "This smart card does not support the requested feature."},
    {0x80100023, "The identified directory does not exist in the smart card."},
    {0x80100024, "The identified file does not exist in the smart card."},
    {0x80100025, "The supplied path does not represent a smart card directory."},
    {0x80100026, "The supplied path does not represent a smart card file."},
    {0x80100027, "Access is denied to this file."},
    {0x80100028, "The smartcard does not have enough memory to store the information."},
    {0x80100029, "There was an error trying to set the smart card file object pointer."},
    {0x8010002A, "The supplied PIN is incorrect."},
    {0x8010002B, "An unrecognized error code was returned from a layered component."},
    {0x8010002C, "The requested certificate does not exist."},
    {0x8010002D, "The requested certificate could not be obtained."},
    {0x8010002E, "Cannot find a smart card reader."},
    {0x8010002F,
     "A communications error with the smart card has been detected. Retry the operation."},
    {0x80100030, "The requested key container does not exist on the smart card."},
    {0x80100031, "The Smart card resource manager is too busy to complete this operation."},
    {0x80100065,
     "The reader cannot communicate with the card, due to ATR string configuration conflicts."},
    {0x80100066, "The smart card is not responding to a reset."},
    {0x80100067,
     "Power has been removed from the smart card, so that further communication is not possible."},
    {0x80100068, "The smart card has been reset, so any shared state information is invalid."},
    {0x80100069, "The smart card has been removed, so further communication is not possible."},
    {0x8010006A, "Access was denied because of a security violation."},
    {0x8010006B, "The card cannot be accessed because the wrong PIN was presented."},
    {0x8010006C, "The card cannot be accessed because the maximum number of PIN entry attempts has "
                 "been reached."},
    {0x8010006D, "The end of the smart card file has been reached."},
    {0x8010006E, "The action was canceled by the user."},
    {0x8010006F, "No PIN was presented to the Smart card."},
};

// Texts are reproduced exactly as users and logs know them, including the
// missing final periods and the trailing blank of 6900.
constexpr CodeText kStatusWords[] = {
    {0x6200, "State of non-volatile memory unchanged"},
    {0x6281, "State of non-volatile memory unchanged. Part of returned data may be corrupted."},
    {0x6282,
     "State of non-volatile memory unchanged. End of file/record reached before reading Le bytes."},
    {0x6283, "State of non-volatile memory unchanged. Selected file invalidated."},
    {0x6284, "State of non-volatile memory unchanged. FCI not formatted."},
    {0x6300, "State of non-volatile memory changed."},
    {0x6381, "State of non-volatile memory changed. File filled up by the last write."},
    {0x6400, "State of non-volatile memory unchanged."},
    {0x6500, "State of non-volatile memory changed."},
    {0x6581, "State of non-volatile memory changed. Memory Failure."},
    {0x6700, "Wrong length."},
    {0x6800, "Functions in CLA not supported."},
    {0x6881, "Functions in CLA not supported. Logical channel not supported."},
    {0x6882, "Functions in CLA not supported. Secure messaging not supported."},
    {0x6900, "Command not allowed. "},
    {0x6981, "Command not allowed. Command incompatible with file structure."},
    {0x6982, "Command not allowed. Security status not satisfied."},
    {0x6983, "Command not allowed. Authentication method blocked."},
    {0x6984, "Command not allowed. Referenced data invalidated."},
    {0x6985, "Command not allowed. Conditions of use not satisfied."},
    {0x6986, "Command not allowed. Command not allowed (no current EF)."},
    {0x6987, "Command not allowed. Expected SM data objects missing."},
    {0x6988, "Command not allowed. SM data objects incorrect."},
    {0x6A00, "Wrong parameters P1 or P2."},
    {0x6A80, "Wrong parameter. Incorrect parameters in the data field."},
    {0x6A81, "Wrong parameter. Function not supported."},
    {0x6A82, "Wrong parameter. File not found."},
    {0x6A83, "Wrong parameter. Record not found."},
    {0x6A84, "Wrong parameter. Not enough memory space in the file."},
    {0x6A85, "Wrong parameter. Lc inconsistent with TLV structure."},
    {0x6A86, "Wrong parameters P1 or P2."},
    {0x6A87, "Wrong parameter. Lc inconsistent with P1-P2."},
    {0x6A88, "Wrong parameter. Referenced data not found."},
    {0x6B00, "Wrong parameters P1 or P2."},
    {0x6D00, "Instruction code not supported or invalid."},
    {0x6E00, "Class byte not supported."},
    {0x6F00, "Unknown error."},
    {0x9000, "OK"},
    {0x9100, "OK"},
};

const char* FindText(const CodeText* begin, const CodeText* end, std::uint32_t code) {
    for (const CodeText* row = begin; row != end; ++row) {
        if (row->Code == code) {
            return row->Text;
        }
    }
    return nullptr;
}

bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string Trimmed(std::string_view text) {
    while (!text.empty() && IsBlankOrControl(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlankOrControl(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

constexpr const char* kUnknownCode = "Unknown error code.";

} // namespace

std::string SCardErrorText(std::uint32_t code) {
    const char* text = FindText(std::begin(kSCardErrors), std::end(kSCardErrors), code);
    return text != nullptr ? text : kUnknownCode;
}

std::string SystemErrorText(std::uint32_t code) {
    std::string text = Trimmed(platform::SystemErrorMessage(code).substr(0, 255));
    if (text.empty()) {
        return "Unknown.";
    }
    if (text.back() != '.') {
        text += '.';
    }
    return text;
}

std::string ErrorText(std::uint32_t code) {
    return code < 0x80000000u ? SystemErrorText(code) : SCardErrorText(code);
}

std::string StatusWordText(std::uint16_t statusWord) {
    const char* text = FindText(std::begin(kStatusWords), std::end(kStatusWords), statusWord);
    if (text != nullptr) {
        return text;
    }
    const unsigned sw1 = statusWord >> 8;
    const unsigned sw2 = statusWord & 0xFF;
    const std::string count = std::to_string(sw2);
    switch (sw1) {
    case 0x61:
        return count + " response bytes are still available.";
    case 0x63:
        if ((sw2 >> 4) == 0xC) {
            return "State of non-volatile memory changed. Counter = " + std::to_string(sw2 & 0x0F);
        }
        return "State of non-volatile memory changed.";
    case 0x64:
        return "State of non-volatile memory unchanged.";
    case 0x6C:
        return "Wrong length Le: " + count + " expected.";
    case 0x90:
    case 0x9F:
        return "OK. " + count + " response byte(s) available";
    case 0x91:
        return "DESFire specific error code: ";
    default:
        return kUnknownCode;
    }
}
