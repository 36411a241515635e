#include "pcsc/reader.h"

#include "pcsc/card_free_probe.h"
#include "pcsc/lost_service.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// 0 when neither scope gives one.
SCARDCONTEXT EstablishReaderContext(TPCSCRaw& raw) {
    SCARDCONTEXT context = 0;
    if (raw.EstablishContext(scard::SCOPE_SYSTEM, nullptr, nullptr, &context) != 0 &&
        raw.EstablishContext(scard::SCOPE_USER, nullptr, nullptr, &context) != 0) {
        context = 0;
    }
    return context;
}

TCardProtocol ProtocolFromActive(DWORD active, bool direct) {
    switch (active) {
    case scard::PROTOCOL_T0:
        return cpT0;
    case scard::PROTOCOL_T1:
        return cpT1;
    case scard::PROTOCOL_RAW:
        return cpRaw;
    default:
        // Connect asks for no protocol on a direct connection, so an unlisted value there counts
        // as raw. On a card connection it gives cpNone, which Transmit refuses.
        return direct ? cpRaw : cpNone;
    }
}

} // namespace

bool HoldsCard(TReaderState state) {
    return state == rsAvailable || state == rsExclusive || state == rsShared;
}

TReaderState ReaderStateFromFlags(TReaderState current, std::uint32_t eventState,
                                  std::size_t atrLength) {
    if ((eventState & scard::STATE_UNAVAILABLE) != 0) {
        return current;
    }
    if ((eventState & scard::STATE_PRESENT) != 0) {
        // The order of the tests decides between flags set together: EXCLUSIVE wins over INUSE,
        // and a mute card in use comes out as rsShared, not rsBadCard.
        if ((eventState & scard::STATE_EXCLUSIVE) != 0) {
            return rsExclusive;
        }
        if ((eventState & scard::STATE_INUSE) != 0) {
            return rsShared;
        }
        if ((eventState & scard::STATE_MUTE) != 0) {
            return rsBadCard;
        }
        // The service reports a card the moment it arrives, before its answer
        // to reset: a card without one yet would be announced with an empty
        // ATR and then ignored. It counts as arrived at the poll that brings
        // the ATR.
        return atrLength == 0 ? current : rsAvailable;
    }
    if ((eventState & scard::STATE_EMPTY) != 0) {
        return rsNoCard;
    }
    // With neither PRESENT nor EMPTY set, the ATR length alone decides.
    return atrLength == 0 ? rsBadCard : rsUnknown;
}

TPCSCReader::TPCSCReader(std::string readerName, TPCSCRaw& raw)
    : Raw(raw), ReaderName(std::move(readerName)), FriendlyName(ReaderName) {
    Context = EstablishReaderContext(Raw);
    ClearAtr();
}

TPCSCReader::~TPCSCReader() {
    if (Context != 0) {
        Raw.ReleaseContext(Context);
    }
}

// A context that outlived its service never works again: the first
// connection after the service came back makes a new one.
void TPCSCReader::RenewContext() {
    if (Context != 0) {
        Raw.ReleaseContext(Context);
    }
    Context = EstablishReaderContext(Raw);
}

scard::Result TPCSCReader::Connect(std::uint32_t shareMode) {
    if (IsConnected()) {
        return scard::S_SUCCESS;
    }
    if (!CardFree()) {
        return scard::E_SHARING_VIOLATION;
    }
    const bool direct = shareMode == scard::SHARE_DIRECT;
    const DWORD protocols = direct ? scard::PROTOCOLS_NONE : scard::PROTOCOLS_T0_OR_T1;
    DWORD active = 0;
    scard::Result result =
        Raw.Connect(Context, ReaderName.c_str(), shareMode, protocols, &CardHandle, &active);
    if (IsLostService(result)) {
        RenewContext();
        result =
            Raw.Connect(Context, ReaderName.c_str(), shareMode, protocols, &CardHandle, &active);
    }
    if (result != scard::S_SUCCESS) {
        CardHandle = kNotConnected;
        return result;
    }
    DirectConnection = direct;
    Protocol = ProtocolFromActive(active, direct);
    return scard::S_SUCCESS;
}

scard::Result TPCSCReader::Disconnect(std::uint32_t disposition) {
    if (!IsConnected()) {
        return scard::S_SUCCESS;
    }
    const scard::Result result = Raw.Disconnect(CardHandle, disposition);
    // The handle is given up even when the call fails, so that the next Connect opens a new one
    // instead of reporting success on the old.
    Protocol = cpNone;
    CardHandle = kNotConnected;
    return result;
}

scard::Result TPCSCReader::Transmit(const Bytes& command, Bytes& response,
                                    std::uint16_t& statusWord) {
    response.clear();
    statusWord = 0;
    SCARD_IO_REQUEST sendPci{};
    sendPci.cbPciLength = sizeof(SCARD_IO_REQUEST);
    if (Protocol == cpT0) {
        sendPci.dwProtocol = scard::PROTOCOL_T0;
    } else if (Protocol == cpT1) {
        sendPci.dwProtocol = scard::PROTOCOL_T1;
    } else {
        // Disconnect sets cpNone, so a command sent without a connection ends here too, as does
        // one on a direct connection.
        return scard::E_INVALID_PARAMETER;
    }
    response.resize(kResponseBufferSize);
    DWORD length = kResponseBufferSize;
    const scard::Result result =
        Raw.Transmit(CardHandle, &sendPci, command.data(), static_cast<DWORD>(command.size()),
                     nullptr, response.data(), &length);
    if (result != scard::S_SUCCESS) {
        response.clear();
        return result;
    }
    // An answer too short for a status word still returns success, with an empty response and
    // status word 0.
    CutStatusWord(response, length, statusWord);
    return result;
}

bool CutStatusWord(Bytes& response, std::size_t length, std::uint16_t& statusWord) {
    if (length < 2 || length > response.size()) {
        response.clear();
        statusWord = 0;
        return false;
    }
    // The high byte comes first: for 6F 00 90 00 and length 4 the status word is 0x9000 and 6F 00
    // stays in the response.
    statusWord = static_cast<std::uint16_t>((response[length - 2] << 8) | response[length - 1]);
    response.resize(length - 2);
    return true;
}

scard::Result TPCSCReader::BeginTransaction() {
    if (!IsConnected()) {
        return scard::E_INVALID_HANDLE;
    }
    return CardFree() ? Raw.BeginTransaction(CardHandle) : scard::E_SHARING_VIOLATION;
}

bool TPCSCReader::CardFree() {
    // Without a loaded library there is nothing to probe, and the card counts as free at once.
    return !Raw.Loaded || HeldCard.WaitUntilFree(Raw.Library(), ReaderName);
}

scard::Result TPCSCReader::EndTransaction(std::uint32_t disposition) {
    return IsConnected() ? Raw.EndTransaction(CardHandle, disposition) : scard::E_INVALID_HANDLE;
}

void TPCSCReader::UpdateStatus() {
    scard::ReaderState record{};
    record.szReader = ReaderName.c_str();
    record.dwCurrentState = scard::STATE_UNAWARE;
    if (Raw.GetStatusChange(Context, scard::READER_TIMEOUT_MS, &record, 1) != 0) {
        return;
    }
    const std::size_t atrLength = std::min<std::size_t>(record.cbAtr, sizeof(record.rgbAtr));
    const TReaderState newState =
        ReaderStateFromFlags(State, static_cast<std::uint32_t>(record.dwEventState), atrLength);
    OwnUseSeen = OwnUseSeen || OwnConnection;
    const bool ownReturn =
        newState == rsAvailable && OwnUseSeen && (State == rsShared || State == rsExclusive);
    if (!HoldsCard(newState) || (newState == rsAvailable && !OwnConnection)) {
        OwnUseSeen = OwnConnection;
    }
    if (newState == State) {
        return;
    }
    State = newState;
    ArrivedAnew = newState == rsAvailable && !ownReturn;
    if (State == rsExclusive || State == rsShared) {
        return;
    }
    ClearAtr();
    if (State == rsNoCard || State == rsBadCard) {
        Disconnect(scard::UNPOWER_CARD);
    } else if (State == rsAvailable) {
        Atr.assign(record.rgbAtr, record.rgbAtr + atrLength);
        AtrValid = true;
    }
    if (OnStateChange) {
        OnStateChange(*this);
    }
}

std::string TPCSCReader::TextAttribute(std::uint32_t attribute) {
    std::array<unsigned char, 256> buffer{};
    DWORD length = buffer.size();
    if (Raw.GetAttrib(CardHandle, attribute, buffer.data(), &length) != 0) {
        return {};
    }
    const auto* text = reinterpret_cast<const char*>(buffer.data());
    // The text ends at the first zero byte, or after 255 characters if the reader sent no
    // terminator.
    return std::string(text, strnlen(text, buffer.size() - 1));
}

void TPCSCReader::ReadVendorControl() {
    std::array<unsigned char, 12> output{};
    DWORD returned = 0;
    // When the control call fails, the four fields keep their earlier values.
    if (Raw.Control(CardHandle, CtlCode(2049), nullptr, 0, output.data(), output.size(),
                    &returned) != 0) {
        return;
    }
    // A shorter answer leaves the bytes it did not fill at 0.
    VendorValue1 = output[4];
    VendorValue2 = output[5];
    VersionMajor = output[6];
    VersionMinor = output[7];
}

void TPCSCReader::ReadIfdVersion() {
    IfdVersion = 0;
    std::array<unsigned char, 4> value{};
    DWORD length = value.size();
    if (Raw.GetAttrib(CardHandle, scard::ATTR_VENDOR_IFD_VERSION, value.data(), &length) != 0) {
        return;
    }
    std::memcpy(&IfdVersion, value.data(), value.size());
    // Each half byte is one decimal digit: 0x12340000 gives major 12 and minor 34. Running after
    // ReadVendorControl, this replaces the version found there whenever the attribute can be read.
    VersionMajor =
        static_cast<std::int32_t>(10 * ((IfdVersion >> 28) & 0xF) + ((IfdVersion >> 24) & 0xF));
    VersionMinor =
        static_cast<std::int32_t>(10 * ((IfdVersion >> 20) & 0xF) + ((IfdVersion >> 16) & 0xF));
}

// If a connection is already open, Connect leaves it in place, the attributes are read through it,
// and the final Disconnect closes it.
void TPCSCReader::ReadAttributes() {
    // The attributes only describe the reader: a card that another program
    // holds is not waited for beyond the moment a free one takes to answer.
    HeldCard.Renew(std::chrono::milliseconds(0));
    if (Connect(scard::SHARE_DIRECT) != scard::S_SUCCESS) {
        return;
    }
    VendorName = TextAttribute(scard::ATTR_VENDOR_NAME);
    FriendlyName = TextAttribute(scard::ATTR_DEVICE_FRIENDLY_NAME_A);
    if (FriendlyName.empty()) {
        FriendlyName = ReaderName;
    }
    ReadVendorControl();
    ReadIfdVersion();
    SerialNumber = TextAttribute(scard::ATTR_VENDOR_IFD_SERIAL_NO);
    Disconnect(scard::LEAVE_CARD);
}

void TPCSCReader::ClearAtr() {
    Atr.clear();
    AtrValid = false;
}
