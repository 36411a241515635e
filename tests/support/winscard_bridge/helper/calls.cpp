#include "tests/support/winscard_bridge/helper/calls.h"

#include "tests/support/winscard_bridge/helper/status_change.h"
#include "tests/support/winscard_bridge/helper/translate.h"

#include <PCSC/winscard.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using translate::ResultToWindows;

// Large enough for any reader name pcsc-lite gives (MAX_READERNAME is 128).
constexpr DWORD kNameBuffer = 1024;
// pcsc-lite's largest APDU answer and control answer.
constexpr std::uint32_t kLargestAnswer = MAX_BUFFER_SIZE_EXTENDED;
// A Windows caller's buffer of this length asks for an allocated answer.
constexpr std::uint32_t kAutoAllocate = 0xFFFFFFFF;

SCARDCONTEXT ContextOf(std::uint64_t value) {
    return static_cast<SCARDCONTEXT>(value);
}
SCARDHANDLE HandleOf(std::uint64_t value) {
    return static_cast<SCARDHANDLE>(value);
}

// A list that pcsc-lite gives as a multi-string (SCARD_AUTOALLOCATE), as one text.
template <typename Call> void AnswerList(SCARDCONTEXT context, wire::Writer& answer, Call call) {
    char* data = nullptr;
    DWORD length = SCARD_AUTOALLOCATE;
    const LONG result = call(reinterpret_cast<char*>(&data), &length);
    std::string names;
    if (result == SCARD_S_SUCCESS) {
        names.assign(data, length);
        SCardFreeMemory(context, data);
    }
    answer.U32(ResultToWindows(result)).Text(names);
}

bool EstablishContext(Contexts& contexts, wire::Reader& in, wire::Writer& out) {
    const std::uint64_t process = in.U64();
    const std::uint32_t scope = in.U32();
    if (!in.Good()) {
        return false;
    }
    SCARDCONTEXT context = 0;
    const LONG result = SCardEstablishContext(scope, nullptr, nullptr, &context);
    if (result == SCARD_S_SUCCESS) {
        contexts.Add(process, context);
    }
    out.U32(ResultToWindows(result)).U64(static_cast<std::uint64_t>(context));
    return true;
}

// A request of a context alone; `call` makes it and writes its answer.
template <typename Call> bool ContextRequest(wire::Reader& in, wire::Writer& out, Call call) {
    const SCARDCONTEXT context = ContextOf(in.U64());
    if (!in.Good()) {
        return false;
    }
    call(context, out);
    return true;
}

bool ReleaseContext(Contexts& contexts, wire::Reader& in, wire::Writer& out) {
    return ContextRequest(in, out, [&contexts](SCARDCONTEXT context, wire::Writer& answer) {
        const LONG result = SCardReleaseContext(context);
        contexts.Remove(context);
        answer.U32(ResultToWindows(result));
    });
}

bool IsValidContext(Contexts&, wire::Reader& in, wire::Writer& out) {
    return ContextRequest(in, out, [](SCARDCONTEXT context, wire::Writer& answer) {
        answer.U32(translate::ValidityToWindows(SCardIsValidContext(context)));
    });
}

bool Cancel(Contexts& contexts, wire::Reader& in, wire::Writer& out) {
    return ContextRequest(in, out, [&contexts](SCARDCONTEXT context, wire::Writer& answer) {
        contexts.NoteCancel(context);
        answer.U32(ResultToWindows(SCardCancel(context)));
    });
}

bool ListReaders(Contexts&, wire::Reader& in, wire::Writer& out) {
    return ContextRequest(in, out, [](SCARDCONTEXT context, wire::Writer& answer) {
        AnswerList(context, answer, [context](char* names, DWORD* length) {
            return SCardListReaders(context, nullptr, names, length);
        });
    });
}

bool ListReaderGroups(Contexts&, wire::Reader& in, wire::Writer& out) {
    return ContextRequest(in, out, [](SCARDCONTEXT context, wire::Writer& answer) {
        AnswerList(context, answer, [context](char* names, DWORD* length) {
            return SCardListReaderGroups(context, names, length);
        });
    });
}

bool GetStatusChange(Contexts& contexts, wire::Reader& in, wire::Writer& out) {
    const SCARDCONTEXT context = ContextOf(in.U64());
    const std::uint32_t timeout = in.U32();
    const std::uint32_t count = in.U32();
    if (!in.Good() || count > wire::kMaxReaderStates) {
        return false;
    }
    std::vector<std::string> names(count);
    std::vector<std::uint32_t> known(count);
    std::vector<SCARD_READERSTATE> states(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        names[i] = in.Text();
        known[i] = in.U32();
        const wire::Bytes atr = in.Blob();
        SCARD_READERSTATE& state = states[i];
        state.szReader = names[i].c_str();
        // pcsc-lite keeps no reader count in the pseudo-reader's state.
        state.dwCurrentState = IsPnpNotification(state.szReader) ? known[i] & 0xFFFF : known[i];
        state.cbAtr = static_cast<DWORD>(std::min<std::size_t>(atr.size(), MAX_ATR_SIZE));
        std::copy_n(atr.begin(), state.cbAtr, state.rgbAtr);
    }
    if (!in.Good()) {
        return false;
    }
    const LONG result = StatusChange(contexts, context, timeout, states, known);
    out.U32(ResultToWindows(result));
    for (const SCARD_READERSTATE& state : states) {
        out.U32(static_cast<std::uint32_t>(state.dwEventState))
            .Blob(state.rgbAtr, std::min<DWORD>(state.cbAtr, MAX_ATR_SIZE));
    }
    return true;
}

bool Connect(Contexts&, wire::Reader& in, wire::Writer& out) {
    const SCARDCONTEXT context = ContextOf(in.U64());
    const std::string reader = in.Text();
    const std::uint32_t share = in.U32();
    const std::uint32_t protocols = in.U32();
    if (!in.Good()) {
        return false;
    }
    SCARDHANDLE card = 0;
    DWORD active = 0;
    const LONG result = SCardConnect(context, reader.c_str(), share,
                                     translate::ProtocolsToLite(protocols), &card, &active);
    out.U32(ResultToWindows(result))
        .U64(static_cast<std::uint64_t>(card))
        .U32(translate::ProtocolsToWindows(active));
    return true;
}

bool Reconnect(Contexts&, wire::Reader& in, wire::Writer& out) {
    const SCARDHANDLE card = HandleOf(in.U64());
    const std::uint32_t share = in.U32();
    const std::uint32_t protocols = in.U32();
    const std::uint32_t initialization = in.U32();
    if (!in.Good()) {
        return false;
    }
    DWORD active = 0;
    const LONG result =
        SCardReconnect(card, share, translate::ProtocolsToLite(protocols), initialization, &active);
    out.U32(ResultToWindows(result)).U32(translate::ProtocolsToWindows(active));
    return true;
}

// A request of a card handle and one 32-bit value (a disposition), or none.
template <typename Call>
bool CardRequest(wire::Reader& in, wire::Writer& out, bool withValue, Call call) {
    const SCARDHANDLE card = HandleOf(in.U64());
    const std::uint32_t value = withValue ? in.U32() : 0;
    if (!in.Good()) {
        return false;
    }
    out.U32(ResultToWindows(call(card, value)));
    return true;
}

bool Disconnect(Contexts&, wire::Reader& in, wire::Writer& out) {
    return CardRequest(in, out, true, [](SCARDHANDLE card, DWORD disposition) {
        return SCardDisconnect(card, disposition);
    });
}

bool BeginTransaction(Contexts&, wire::Reader& in, wire::Writer& out) {
    return CardRequest(in, out, false,
                       [](SCARDHANDLE card, DWORD) { return SCardBeginTransaction(card); });
}

bool EndTransaction(Contexts&, wire::Reader& in, wire::Writer& out) {
    return CardRequest(in, out, true, [](SCARDHANDLE card, DWORD disposition) {
        return SCardEndTransaction(card, disposition);
    });
}

bool Status(Contexts&, wire::Reader& in, wire::Writer& out) {
    const SCARDHANDLE card = HandleOf(in.U64());
    if (!in.Good()) {
        return false;
    }
    char name[kNameBuffer] = {};
    DWORD nameLength = kNameBuffer;
    DWORD state = 0;
    DWORD protocol = 0;
    unsigned char atr[MAX_ATR_SIZE] = {};
    DWORD atrLength = MAX_ATR_SIZE;
    const LONG result = SCardStatus(card, name, &nameLength, &state, &protocol, atr, &atrLength);
    const bool answered = result == SCARD_S_SUCCESS;
    out.U32(ResultToWindows(result))
        .Blob(name, answered ? std::min<DWORD>(nameLength, kNameBuffer) : 0)
        .U32(translate::CardStateToWindows(state, protocol))
        .U32(translate::ProtocolsToWindows(protocol))
        .Blob(atr, answered ? std::min<DWORD>(atrLength, MAX_ATR_SIZE) : 0);
    return true;
}

bool Transmit(Contexts&, wire::Reader& in, wire::Writer& out) {
    const SCARDHANDLE card = HandleOf(in.U64());
    const std::uint32_t protocol = in.U32();
    const wire::Bytes command = in.Blob();
    const std::uint32_t answerSize = in.U32();
    if (!in.Good()) {
        return false;
    }
    const SCARD_IO_REQUEST sendPci{translate::ProtocolsToLite(protocol), sizeof(SCARD_IO_REQUEST)};
    SCARD_IO_REQUEST receivePci{0, sizeof(SCARD_IO_REQUEST)};
    wire::Bytes answer(std::min(answerSize, kLargestAnswer));
    auto length = static_cast<DWORD>(answer.size());
    const LONG result =
        SCardTransmit(card, &sendPci, command.data(), static_cast<DWORD>(command.size()),
                      &receivePci, answer.data(), &length);
    answer.resize(result == SCARD_S_SUCCESS ? std::min<std::size_t>(length, answer.size()) : 0);
    out.U32(ResultToWindows(result))
        .U32(translate::ProtocolsToWindows(receivePci.dwProtocol))
        .U32(static_cast<std::uint32_t>(length))
        .Blob(answer);
    return true;
}

bool Control(Contexts&, wire::Reader& in, wire::Writer& out) {
    const SCARDHANDLE card = HandleOf(in.U64());
    const std::uint32_t code = in.U32();
    const wire::Bytes input = in.Blob();
    const std::uint32_t answerSize = in.U32();
    if (!in.Good()) {
        return false;
    }
    wire::Bytes answer(std::min(answerSize, kLargestAnswer));
    DWORD returned = 0;
    const LONG result = SCardControl(card, translate::ControlCodeToLite(code), input.data(),
                                     static_cast<DWORD>(input.size()), answer.data(),
                                     static_cast<DWORD>(answer.size()), &returned);
    answer.resize(result == SCARD_S_SUCCESS ? std::min<std::size_t>(returned, answer.size()) : 0);
    if (result == SCARD_S_SUCCESS && translate::IsFeatureRequest(code)) {
        translate::FeatureCodesToWindows(answer);
    }
    out.U32(ResultToWindows(result)).U32(static_cast<std::uint32_t>(returned)).Blob(answer);
    return true;
}

// The caller's buffer length goes to pcsc-lite as it is (a null buffer asks
// the length alone, SCARD_AUTOALLOCATE the whole value): pcsc-lite's own
// answer to each case is what the caller gets.
bool GetAttrib(Contexts&, wire::Reader& in, wire::Writer& out) {
    const SCARDHANDLE card = HandleOf(in.U64());
    const std::uint32_t attribute = in.U32();
    const bool lengthOnly = in.U32() != 0;
    const std::uint32_t size = in.U32();
    if (!in.Good()) {
        return false;
    }
    wire::Bytes value;
    DWORD length = size;
    LONG result = 0;
    if (lengthOnly) {
        result = SCardGetAttrib(card, attribute, nullptr, &length);
    } else if (size == kAutoAllocate) {
        unsigned char* data = nullptr;
        length = SCARD_AUTOALLOCATE;
        result = SCardGetAttrib(card, attribute, reinterpret_cast<unsigned char*>(&data), &length);
        if (result == SCARD_S_SUCCESS) {
            value.assign(data, data + length);
            SCardFreeMemory(0, data);
        }
    } else {
        value.resize(std::min(size, kLargestAnswer));
        length = static_cast<DWORD>(value.size());
        result = SCardGetAttrib(card, attribute, value.data(), &length);
        value.resize(result == SCARD_S_SUCCESS ? std::min<std::size_t>(length, value.size()) : 0);
    }
    out.U32(ResultToWindows(result)).U32(static_cast<std::uint32_t>(length)).Blob(value);
    return true;
}

bool SetAttrib(Contexts&, wire::Reader& in, wire::Writer& out) {
    const SCARDHANDLE card = HandleOf(in.U64());
    const std::uint32_t attribute = in.U32();
    const wire::Bytes value = in.Blob();
    if (!in.Good()) {
        return false;
    }
    out.U32(ResultToWindows(
        SCardSetAttrib(card, attribute, value.data(), static_cast<DWORD>(value.size()))));
    return true;
}

} // namespace

bool Answer(Contexts& contexts, wire::Op op, wire::Reader& in, wire::Writer& out) {
    using Handler = bool (*)(Contexts&, wire::Reader&, wire::Writer&);
    Handler handler = nullptr;
    switch (op) {
    case wire::Op::EstablishContext:
        handler = EstablishContext;
        break;
    case wire::Op::ReleaseContext:
        handler = ReleaseContext;
        break;
    case wire::Op::IsValidContext:
        handler = IsValidContext;
        break;
    case wire::Op::ListReaders:
        handler = ListReaders;
        break;
    case wire::Op::ListReaderGroups:
        handler = ListReaderGroups;
        break;
    case wire::Op::GetStatusChange:
        handler = GetStatusChange;
        break;
    case wire::Op::Cancel:
        handler = Cancel;
        break;
    case wire::Op::Connect:
        handler = Connect;
        break;
    case wire::Op::Reconnect:
        handler = Reconnect;
        break;
    case wire::Op::Disconnect:
        handler = Disconnect;
        break;
    case wire::Op::BeginTransaction:
        handler = BeginTransaction;
        break;
    case wire::Op::EndTransaction:
        handler = EndTransaction;
        break;
    case wire::Op::Status:
        handler = Status;
        break;
    case wire::Op::Transmit:
        handler = Transmit;
        break;
    case wire::Op::Control:
        handler = Control;
        break;
    case wire::Op::GetAttrib:
        handler = GetAttrib;
        break;
    case wire::Op::SetAttrib:
        handler = SetAttrib;
        break;
    case wire::Op::Anchor:
        break;
    }
    return handler != nullptr && handler(contexts, in, out);
}
