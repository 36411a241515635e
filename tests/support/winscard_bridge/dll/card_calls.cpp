// The exports about a connection to a card. Each has Windows' signature.

#include "tests/support/winscard_bridge/dll/answer.h"
#include "tests/support/winscard_bridge/dll/out_buffer.h"
#include "tests/support/winscard_bridge/dll/text.h"

#include <algorithm>

namespace {

// The reader's names as texts: pcsc-lite gives UTF-8 under the A numbers.
constexpr DWORD kFriendlyNameA = 0x7FFF0003;
constexpr DWORD kSystemNameA = 0x7FFF0004;
// The W numbers are not sent to the helper: NameAttribute asks for the A twin and converts the
// text.
constexpr DWORD kFriendlyNameW = 0x7FFF0005;
constexpr DWORD kSystemNameW = 0x7FFF0006;

// Char follows from the reader's name, so the A and W exports share this body, and the helper gets
// UTF-8 from both.
template <typename Char>
LONG Connect(SCARDCONTEXT context, const Char* reader, DWORD share, DWORD protocols,
             SCARDHANDLE* card, DWORD* active) {
    if (reader == nullptr || card == nullptr || active == nullptr) {
        return SCARD_E_INVALID_PARAMETER;
    }
    Answer answer(Request(wire::Op::Connect)
                      .U64(context)
                      .Text(text::ToUtf8(reader))
                      .U32(share)
                      .U32(protocols));
    // The outputs are read before Result(), which can then tell whether the answer was long enough
    // to hold them. The caller's variables are written only on success.
    const std::uint64_t handle = answer.Out().U64();
    const DWORD protocol = answer.Out().U32();
    const LONG result = answer.Result();
    if (result == SCARD_S_SUCCESS) {
        *card = static_cast<SCARDHANDLE>(handle);
        *active = protocol;
    }
    return result;
}

// The helper sends the names and the ATR in full; they are fitted into the caller's buffers here.
// The state and the protocol are optional outputs.
template <typename Char>
LONG Status(SCARDHANDLE card, Char* names, DWORD* namesLength, DWORD* state, DWORD* protocol,
            BYTE* atr, DWORD* atrLength) {
    Answer answer(Request(wire::Op::Status).U64(card));
    const std::string reader = answer.Out().Text();
    const DWORD cardState = answer.Out().U32();
    const DWORD cardProtocol = answer.Out().U32();
    const wire::Bytes cardAtr = answer.Out().Blob();
    const LONG result = answer.Result();
    if (result != SCARD_S_SUCCESS) {
        return result;
    }
    if (state != nullptr) {
        *state = cardState;
    }
    if (protocol != nullptr) {
        *protocol = cardProtocol;
    }
    // The names are rebuilt in Char before they are measured, because the caller's length counts
    // its own characters and not the bytes of the UTF-8 text.
    const auto multi = text::MultiString<Char>(wire::SplitNames(reader));
    const LONG namesResult = PutOut(multi.data(), multi.size(), names, namesLength);
    // The ATR is put out even when the names did not fit, so one call deals with both lengths. If
    // both fail, the error of the names is returned.
    const LONG atrResult = PutOut(cardAtr.data(), cardAtr.size(), atr, atrLength);
    return namesResult != SCARD_S_SUCCESS ? namesResult : atrResult;
}

// A name attribute in the caller's kind of text, ended by NUL.
template <typename Char>
LONG NameAttribute(SCARDHANDLE card, DWORD utf8Attribute, BYTE* buffer, DWORD* length) {
    // The caller's length is not sent, as it counts bytes of the caller's kind of text and not of
    // the UTF-8 asked for here. The 0 says that this is not a question for the length alone, as in
    // SCardGetAttrib.
    Answer answer(
        Request(wire::Op::GetAttrib).U64(card).U32(utf8Attribute).U32(0).U32(SCARD_AUTOALLOCATE));
    // The length stands before the value and is read only to get past it; the blob knows its own
    // size.
    answer.Out().U32();
    const wire::Bytes value = answer.Out().Blob();
    const LONG result = answer.Result();
    if (result != SCARD_S_SUCCESS) {
        return result;
    }
    // Cuts at the first NUL, or takes the whole value if it has none, so that the one added below
    // is the only terminator.
    const std::string utf8(value.begin(), std::find(value.begin(), value.end(), '\0'));
    const std::basic_string<Char> name = text::FromUtf8<Char>(utf8) + Char(0);
    const auto* bytes = reinterpret_cast<const BYTE*>(name.c_str());
    // Attributes are measured in bytes, terminator included: "ABC" takes 4 as char and 8 as
    // Windows' two-byte wchar_t.
    return PutOut(bytes, name.size() * sizeof(Char), buffer, length);
}

} // namespace

LONG WINAPI SCardConnectA(SCARDCONTEXT hContext, LPCSTR szReader, DWORD dwShareMode,
                          DWORD dwPreferredProtocols, LPSCARDHANDLE phCard,
                          LPDWORD pdwActiveProtocol) {
    return Connect(hContext, szReader, dwShareMode, dwPreferredProtocols, phCard,
                   pdwActiveProtocol);
}

LONG WINAPI SCardConnectW(SCARDCONTEXT hContext, LPCWSTR szReader, DWORD dwShareMode,
                          DWORD dwPreferredProtocols, LPSCARDHANDLE phCard,
                          LPDWORD pdwActiveProtocol) {
    return Connect(hContext, szReader, dwShareMode, dwPreferredProtocols, phCard,
                   pdwActiveProtocol);
}

LONG WINAPI SCardReconnect(SCARDHANDLE hCard, DWORD dwShareMode, DWORD dwPreferredProtocols,
                           DWORD dwInitialization, LPDWORD pdwActiveProtocol) {
    Answer answer(Request(wire::Op::Reconnect)
                      .U64(hCard)
                      .U32(dwShareMode)
                      .U32(dwPreferredProtocols)
                      .U32(dwInitialization));
    const DWORD protocol = answer.Out().U32();
    const LONG result = answer.Result();
    // The protocol is optional here, unlike in Connect: without a place for it the reconnection
    // still counts as done.
    if (result == SCARD_S_SUCCESS && pdwActiveProtocol != nullptr) {
        *pdwActiveProtocol = protocol;
    }
    return result;
}

LONG WINAPI SCardDisconnect(SCARDHANDLE hCard, DWORD dwDisposition) {
    return ResultOf(Request(wire::Op::Disconnect).U64(hCard).U32(dwDisposition));
}

LONG WINAPI SCardBeginTransaction(SCARDHANDLE hCard) {
    return ResultOf(Request(wire::Op::BeginTransaction).U64(hCard));
}

LONG WINAPI SCardEndTransaction(SCARDHANDLE hCard, DWORD dwDisposition) {
    return ResultOf(Request(wire::Op::EndTransaction).U64(hCard).U32(dwDisposition));
}

LONG WINAPI SCardStatusA(SCARDHANDLE hCard, LPSTR szReaderName, LPDWORD pcchReaderLen,
                         LPDWORD pdwState, LPDWORD pdwProtocol, LPBYTE pbAtr, LPDWORD pcbAtrLen) {
    return Status(hCard, szReaderName, pcchReaderLen, pdwState, pdwProtocol, pbAtr, pcbAtrLen);
}

LONG WINAPI SCardStatusW(SCARDHANDLE hCard, LPWSTR szReaderName, LPDWORD pcchReaderLen,
                         LPDWORD pdwState, LPDWORD pdwProtocol, LPBYTE pbAtr, LPDWORD pcbAtrLen) {
    return Status(hCard, szReaderName, pcchReaderLen, pdwState, pdwProtocol, pbAtr, pcbAtrLen);
}

// The protocol control information beyond the header (cbPciLength past its
// size) is not sent: pcsc-lite takes none.
LONG WINAPI SCardTransmit(SCARDHANDLE hCard, LPCSCARD_IO_REQUEST pioSendPci, LPCBYTE pbSendBuffer,
                          DWORD cbSendLength, LPSCARD_IO_REQUEST pioRecvPci, LPBYTE pbRecvBuffer,
                          LPDWORD pcbRecvLength) {
    // The receive header and the receive buffer may be null, so they are not checked; a missing
    // buffer is sent as room for 0 bytes.
    if (pioSendPci == nullptr || pbSendBuffer == nullptr || pcbRecvLength == nullptr) {
        return SCARD_E_INVALID_PARAMETER;
    }
    Answer answer(Request(wire::Op::Transmit)
                      .U64(hCard)
                      .U32(pioSendPci->dwProtocol)
                      .Blob(pbSendBuffer, cbSendLength)
                      .U32(pbRecvBuffer != nullptr ? *pcbRecvLength : 0));
    const DWORD protocol = answer.Out().U32();
    // Serves only SCARD_E_INSUFFICIENT_BUFFER, where it becomes the caller's length. On success
    // the size of the data itself is reported.
    const DWORD length = answer.Out().U32();
    const wire::Bytes received = answer.Out().Blob();
    const LONG result = answer.Result();
    if (result == SCARD_S_SUCCESS) {
        std::copy(received.begin(), received.end(), pbRecvBuffer);
        *pcbRecvLength = static_cast<DWORD>(received.size());
        if (pioRecvPci != nullptr) {
            pioRecvPci->dwProtocol = protocol;
            // The answer carries only the protocol, so the header's size is filled in from this
            // side's structure.
            pioRecvPci->cbPciLength = sizeof(SCARD_IO_REQUEST);
        }
    } else if (result == static_cast<LONG>(SCARD_E_INSUFFICIENT_BUFFER)) {
        *pcbRecvLength = length;
    }
    return result;
}

LONG WINAPI SCardControl(SCARDHANDLE hCard, DWORD dwControlCode, LPCVOID lpInBuffer,
                         DWORD nInBufferSize, LPVOID lpOutBuffer, DWORD nOutBufferSize,
                         LPDWORD lpBytesReturned) {
    // Only the count is required. A null input is sent as an empty blob and a null output as room
    // for 0 bytes, whatever lengths came with them.
    if (lpBytesReturned == nullptr) {
        return SCARD_E_INVALID_PARAMETER;
    }
    Answer answer(Request(wire::Op::Control)
                      .U64(hCard)
                      .U32(dwControlCode)
                      .Blob(lpInBuffer, lpInBuffer != nullptr ? nInBufferSize : 0)
                      .U32(lpOutBuffer != nullptr ? nOutBufferSize : 0));
    // Handed to the caller when the call fails, so from here on *lpBytesReturned is written
    // whatever the result.
    const DWORD returned = answer.Out().U32();
    const wire::Bytes output = answer.Out().Blob();
    const LONG result = answer.Result();
    if (result == SCARD_S_SUCCESS) {
        std::copy(output.begin(), output.end(), static_cast<BYTE*>(lpOutBuffer));
        *lpBytesReturned = static_cast<DWORD>(output.size());
    } else {
        *lpBytesReturned = returned;
    }
    return result;
}

// The reader's names take their own path because their size depends on the encoding; other
// attributes pass through as plain bytes.
LONG WINAPI SCardGetAttrib(SCARDHANDLE hCard, DWORD dwAttrId, LPBYTE pbAttr, LPDWORD pcbAttrLen) {
    if (pcbAttrLen == nullptr) {
        return SCARD_E_INVALID_PARAMETER;
    }
    if (dwAttrId == kFriendlyNameA || dwAttrId == kSystemNameA) {
        return NameAttribute<char>(hCard, dwAttrId, pbAttr, pcbAttrLen);
    }
    if (dwAttrId == kFriendlyNameW || dwAttrId == kSystemNameW) {
        // For example 0x7FFF0005 is asked as 0x7FFF0003, and the answer is widened to wchar_t.
        const DWORD utf8Attribute = dwAttrId == kFriendlyNameW ? kFriendlyNameA : kSystemNameA;
        return NameAttribute<wchar_t>(hCard, utf8Attribute, pbAttr, pcbAttrLen);
    }
    // The flag is 1 when there is no buffer, which makes the request a question for the length
    // alone.
    Answer answer(Request(wire::Op::GetAttrib)
                      .U64(hCard)
                      .U32(dwAttrId)
                      .U32(pbAttr == nullptr ? 1 : 0)
                      .U32(*pcbAttrLen));
    const DWORD length = answer.Out().U32();
    const wire::Bytes value = answer.Out().Blob();
    const LONG result = answer.Result();
    // With a buffer, PutOut fits the value into it and its result becomes the call's.
    if (result == SCARD_S_SUCCESS && pbAttr != nullptr) {
        return PutOut(value.data(), value.size(), pbAttr, pcbAttrLen);
    }
    // Success comes this far only without a buffer, when the length is all that was asked. A
    // buffer too small gets the length too; other failures leave *pcbAttrLen as it was.
    if (result == SCARD_S_SUCCESS || result == static_cast<LONG>(SCARD_E_INSUFFICIENT_BUFFER)) {
        *pcbAttrLen = length;
    }
    return result;
}

// A null value is sent as an empty blob whatever cbAttrLen says, so nothing is read through the
// pointer.
LONG WINAPI SCardSetAttrib(SCARDHANDLE hCard, DWORD dwAttrId, LPCBYTE pbAttr, DWORD cbAttrLen) {
    return ResultOf(Request(wire::Op::SetAttrib)
                        .U64(hCard)
                        .U32(dwAttrId)
                        .Blob(pbAttr, pbAttr != nullptr ? cbAttrLen : 0));
}
