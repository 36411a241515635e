#pragma once

#include <cstdint>

// PC/SC values passed and tested by the smart-card layer. They are the
// values of the PC/SC standard; pcsc-lite's header differs for a few of
// them (its SCARD_E_UNSUPPORTED_FEATURE is 0x8010001F), so the layer uses
// these names and never the header's macros.
namespace scard {

using Result = std::uint32_t;

constexpr std::uint32_t SCOPE_USER = 0;
constexpr std::uint32_t SCOPE_SYSTEM = 2;

constexpr std::uint32_t SHARE_SHARED = 2;
constexpr std::uint32_t SHARE_DIRECT = 3;

constexpr std::uint32_t PROTOCOLS_NONE = 0;
constexpr std::uint32_t PROTOCOLS_T0_OR_T1 = 3;
constexpr std::uint32_t PROTOCOL_T0 = 1;
constexpr std::uint32_t PROTOCOL_T1 = 2;
constexpr std::uint32_t PROTOCOL_RAW = 0x10000;

constexpr std::uint32_t LEAVE_CARD = 0;
constexpr std::uint32_t UNPOWER_CARD = 2;

constexpr std::uint32_t STATE_UNAWARE = 0;
constexpr std::uint32_t STATE_UNAVAILABLE = 0x8;
constexpr std::uint32_t STATE_EMPTY = 0x10;
constexpr std::uint32_t STATE_PRESENT = 0x20;
constexpr std::uint32_t STATE_EXCLUSIVE = 0x80;
constexpr std::uint32_t STATE_INUSE = 0x100;
constexpr std::uint32_t STATE_MUTE = 0x200;

// Two backslashes, "?PNP?", one backslash, "Notification": 20 characters.
constexpr const char* PNP_NOTIFICATION = "\\\\?PNP?\\Notification";
constexpr std::uint32_t PNP_TIMEOUT_MS = 0;
constexpr std::uint32_t READER_TIMEOUT_MS = 1;

constexpr std::uint32_t ATTR_VENDOR_NAME = 0x00010100;
constexpr std::uint32_t ATTR_VENDOR_IFD_VERSION = 0x00010102;
constexpr std::uint32_t ATTR_VENDOR_IFD_SERIAL_NO = 0x00010103;
constexpr std::uint32_t ATTR_DEVICE_FRIENDLY_NAME_A = 0x7FFF0003;

constexpr Result S_SUCCESS = 0;
constexpr Result F_INTERNAL_ERROR = 0x80100001;
constexpr Result E_CANCELLED = 0x80100002;
constexpr Result E_INVALID_HANDLE = 0x80100003;
constexpr Result E_INVALID_PARAMETER = 0x80100004;
constexpr Result E_INSUFFICIENT_BUFFER = 0x80100008;
constexpr Result E_TIMEOUT = 0x8010000A;
constexpr Result E_SHARING_VIOLATION = 0x8010000B;
constexpr Result E_NO_ACCESS = 0x80100027;
constexpr Result E_NO_SERVICE = 0x8010001D;
constexpr Result E_SERVICE_STOPPED = 0x8010001E;
constexpr Result E_UNSUPPORTED_FEATURE = 0x80100022;
constexpr Result E_NO_READERS_AVAILABLE = 0x8010002E;
constexpr Result WIN_ERROR_INVALID_HANDLE = 6;
constexpr Result WIN_ERROR_BROKEN_PIPE = 109;

} // namespace scard
