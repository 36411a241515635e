#include "pcsc/raw.h"

#include "platform/dynamic_library.h"
#include "platform/pcsc_library.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

namespace {

struct EntryInfo {
    const char* BaseName;
    bool TextVariant; // the UTF-16 "W" variant on platforms that have one
    bool Required;
};

constexpr std::array<EntryInfo, TPCSCRaw::epCount> kEntries{{
    {"SCardBeginTransaction", false, false},
    {"SCardCancel", false, false},
    {"SCardConnect", true, true},
    {"SCardGetStatusChange", true, false},
    {"SCardListReaders", true, true},
    {"SCardListCards", true, false},
    {"SCardListInterfaces", true, false},
    {"SCardGetProviderId", true, false},
    {"SCardListReaderGroups", true, false},
    {"SCardLocateCards", true, false},
    {"SCardStatus", true, true},
    {"SCardControl", false, true},
    {"SCardDisconnect", false, true},
    {"SCardEndTransaction", false, false},
    {"SCardEstablishContext", false, true},
    {"SCardFreeMemory", false, false},
    {"SCardGetAttrib", false, true},
    {"SCardReconnect", false, true},
    {"SCardReleaseContext", false, true},
    {"SCardTransmit", false, true},
    {"SCardSetAttrib", false, false},
}};

// pcsc-lite's list is in UTF-8 already. A list in UTF-16 (Windows' W
// function) is handed on in UTF-8, one call of the library for each call, as
// on pcsc-lite: a sizing call is told room enough for the list in UTF-8 (three
// bytes for each UTF-16 unit at most), and a listing call gets the list's
// exact length.
template <typename Result, typename Context, typename Char, typename Length>
Result ListReadersAs(Result (*list)(Context, const Char*, Char*, Length*), Context context,
                     const char* groups, char* readers, Length* length) {
    if constexpr (std::is_same_v<Char, char>) {
        return list(context, groups, readers, length);
    } else {
        constexpr Length kMostBytesPerUnit = 3;
        const std::basic_string<Char> systemGroups = platform::PcscText(groups ? groups : "");
        const Char* groupsArgument = groups != nullptr ? systemGroups.c_str() : nullptr;
        if (readers == nullptr) {
            Length units = 0;
            const Result result = list(context, groupsArgument, nullptr, &units);
            *length = units * kMostBytesPerUnit;
            return result;
        }
        std::basic_string<Char> text(*length, Char{});
        Length units = *length;
        const Result result = list(context, groupsArgument, text.data(), &units);
        if (result != scard::S_SUCCESS) {
            return result;
        }
        const std::string names = platform::Utf8OfPcscText(
            std::basic_string_view<Char>(text.data(), std::min<std::size_t>(units, text.size())));
        const auto needed = static_cast<Length>(names.size());
        if (*length < needed) {
            *length = needed;
            return static_cast<Result>(scard::E_INSUFFICIENT_BUFFER);
        }
        std::memcpy(readers, names.data(), names.size());
        *length = needed;
        return scard::S_SUCCESS;
    }
}

} // namespace

std::string TPCSCRaw::DefaultLibraryName() {
    const char* chosen = std::getenv("KORAVEN_PCSC_LIBRARY");
    return chosen != nullptr && *chosen != '\0' ? chosen : platform::kPcscLibraryName;
}

std::string TPCSCRaw::ExportName(Entry entry) {
    const EntryInfo& info = kEntries[entry];
    return std::string(info.BaseName) + (info.TextVariant ? platform::kPcscTextSuffix : "");
}

bool TPCSCRaw::IsRequired(Entry entry) {
    return kEntries[entry].Required;
}

TPCSCRaw::TPCSCRaw(std::string libraryName) : LibraryName(std::move(libraryName)) {}

TPCSCRaw::~TPCSCRaw() {
    if (Loaded) {
        Unload();
    }
}

bool TPCSCRaw::Load() {
    void* handle = platform::OpenLibrary(LibraryName);
    if (handle == nullptr) {
        return false;
    }
    bool complete = true;
    for (std::size_t i = 0; i < epCount; ++i) {
        const auto entry = static_cast<Entry>(i);
        Slots[i] = platform::LibrarySymbol(handle, ExportName(entry).c_str());
        if (Slots[i] == nullptr && IsRequired(entry)) {
            complete = false;
        }
    }
    if (!complete) {
        // An incomplete library is of no use: let it go at once.
        Slots.fill(nullptr);
        platform::CloseLibrary(handle);
        return false;
    }
    LibraryHandle = handle;
    Loaded = true;
    return true;
}

bool TPCSCRaw::Unload() {
    if (!Loaded) {
        return false;
    }
    Loaded = false;
    Slots.fill(nullptr);
    platform::CloseLibrary(LibraryHandle);
    LibraryHandle = nullptr;
    return true;
}

template <typename Function, typename Body>
scard::Result TPCSCRaw::CallWith(Entry entry, Body body) {
    if (!Loaded || Slots[entry] == nullptr) {
        return scard::E_UNSUPPORTED_FEATURE;
    }
    auto* function = reinterpret_cast<Function*>(Slots[entry]);
    CallStartTicks = std::max<std::chrono::steady_clock::rep>(
        1, std::chrono::steady_clock::now().time_since_epoch().count());
    const auto result = static_cast<scard::Result>(body(function));
    CallStartTicks = 0;
    return result;
}

template <typename Function, typename... Args>
scard::Result TPCSCRaw::Call(Entry entry, Args... args) {
    return CallWith<Function>(entry, [&](Function* function) { return function(args...); });
}

std::optional<std::chrono::steady_clock::time_point> TPCSCRaw::CallStart() const {
    // Read once into a local: the call may end between the test and the conversion, and a second
    // read could then give 0.
    const std::chrono::steady_clock::rep ticks = CallStartTicks;
    if (ticks == 0) {
        return std::nullopt;
    }
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ticks));
}

scard::Result TPCSCRaw::EstablishContext(DWORD scope, const void* reserved1, const void* reserved2,
                                         SCARDCONTEXT* context) {
    return Call<decltype(::SCardEstablishContext)>(epEstablishContext, scope, reserved1, reserved2,
                                                   context);
}

scard::Result TPCSCRaw::ReleaseContext(SCARDCONTEXT context) {
    return Call<decltype(::SCardReleaseContext)>(epReleaseContext, context);
}

scard::Result TPCSCRaw::Cancel(SCARDCONTEXT context) {
    return Call<decltype(::SCardCancel)>(epCancel, context);
}

scard::Result TPCSCRaw::ListReaders(SCARDCONTEXT context, const char* groups, char* readers,
                                    DWORD* length) {
    return CallWith<platform::PcscListReaders>(epListReaders, [&](auto* list) {
        return ListReadersAs(list, context, groups, readers, length);
    });
}

// The states go to the system in its own record, each name in its text; what
// the call tells comes back.
scard::Result TPCSCRaw::GetStatusChange(SCARDCONTEXT context, DWORD timeoutMs,
                                        scard::ReaderState* states, DWORD count) {
    std::vector<std::basic_string<platform::PcscChar>> names(count);
    std::vector<platform::PcscSystemReaderState> system(count);
    for (DWORD i = 0; i < count; ++i) {
        names[i] = platform::PcscText(states[i].szReader != nullptr ? states[i].szReader : "");
        system[i].szReader = names[i].c_str();
        system[i].pvUserData = states[i].pvUserData;
        system[i].dwCurrentState = states[i].dwCurrentState;
        system[i].dwEventState = states[i].dwEventState;
    }
    const scard::Result result = Call<platform::PcscGetStatusChange>(
        epGetStatusChange, context, timeoutMs, system.data(), count);
    for (DWORD i = 0; i < count; ++i) {
        states[i].dwEventState = system[i].dwEventState;
        states[i].cbAtr = system[i].cbAtr;
        std::memcpy(states[i].rgbAtr, system[i].rgbAtr, sizeof(states[i].rgbAtr));
    }
    return result;
}

scard::Result TPCSCRaw::Connect(SCARDCONTEXT context, const char* reader, DWORD shareMode,
                                DWORD preferredProtocols, SCARDHANDLE* card,
                                DWORD* activeProtocol) {
    return Call<platform::PcscConnect>(epConnect, context,
                                       platform::PcscText(reader != nullptr ? reader : "").c_str(),
                                       shareMode, preferredProtocols, card, activeProtocol);
}

scard::Result TPCSCRaw::Disconnect(SCARDHANDLE card, DWORD disposition) {
    return Call<decltype(::SCardDisconnect)>(epDisconnect, card, disposition);
}

scard::Result TPCSCRaw::Transmit(SCARDHANDLE card, const SCARD_IO_REQUEST* sendPci,
                                 const unsigned char* command, DWORD commandLength,
                                 SCARD_IO_REQUEST* receivePci, unsigned char* response,
                                 DWORD* responseLength) {
    return Call<decltype(::SCardTransmit)>(epTransmit, card, sendPci, command, commandLength,
                                           receivePci, response, responseLength);
}

scard::Result TPCSCRaw::Control(SCARDHANDLE card, DWORD controlCode, const void* input,
                                DWORD inputLength, void* output, DWORD outputSize,
                                DWORD* bytesReturned) {
    return Call<decltype(::SCardControl)>(epControl, card, controlCode, input, inputLength, output,
                                          outputSize, bytesReturned);
}

scard::Result TPCSCRaw::GetAttrib(SCARDHANDLE card, DWORD attribute, unsigned char* buffer,
                                  DWORD* length) {
    return Call<decltype(::SCardGetAttrib)>(epGetAttrib, card, attribute, buffer, length);
}

scard::Result TPCSCRaw::BeginTransaction(SCARDHANDLE card) {
    return Call<decltype(::SCardBeginTransaction)>(epBeginTransaction, card);
}

scard::Result TPCSCRaw::EndTransaction(SCARDHANDLE card, DWORD disposition) {
    return Call<decltype(::SCardEndTransaction)>(epEndTransaction, card, disposition);
}

std::uint32_t CtlCode(std::uint32_t function) {
    // The function number starts at bit 2; the method bits below it and the access bits 14 and 15
    // stay 0. Example: 0x800 gives 0x310000 | 0x2000 = 0x312000. Numbers above 0xFFF would run
    // into the access bits.
    return (0x31u << 16) | (function << 2);
}

// Example: the five characters A, NUL, B, NUL, NUL give "A" and "B"; the last NUL finds an empty
// name and adds nothing. A null or zero-length buffer is a valid empty list. On false the list is
// empty too.
bool MultiStringToList(const char* buffer, std::size_t length, std::vector<std::string>& list) {
    list.clear();
    if (buffer == nullptr || length == 0) {
        return true;
    }
    // A lone NUL is an empty list. Handling it here also keeps length - 2 below from wrapping
    // round.
    if (length == 1) {
        return buffer[0] == '\0';
    }
    if (buffer[length - 1] != '\0' || buffer[length - 2] != '\0') {
        return false;
    }
    std::string name;
    for (std::size_t i = 0; i < length; ++i) {
        if (buffer[i] != '\0') {
            name += buffer[i];
        } else {
            if (!name.empty()) {
                list.push_back(name);
            }
            name.clear();
        }
    }
    return true;
}

scard::Result ListReaderNamesOnce(TPCSCRaw& raw, SCARDCONTEXT context,
                                  std::vector<std::string>& names) {
    names.clear();
    // A reader plugged in between the two calls outgrows the length asked
    // for: the length is asked again.
    constexpr int kTries = 3;
    scard::Result result = scard::E_INSUFFICIENT_BUFFER;
    for (int attempt = 0; attempt < kTries && result == scard::E_INSUFFICIENT_BUFFER; ++attempt) {
        DWORD length = 0;
        result = raw.ListReaders(context, nullptr, nullptr, &length);
        if (result != scard::S_SUCCESS) {
            return result;
        }
        std::vector<char> buffer(length, '\0');
        result = raw.ListReaders(context, nullptr, buffer.data(), &length);
        if (result == scard::S_SUCCESS) {
            MultiStringToList(buffer.data(), std::min<std::size_t>(length, buffer.size()), names);
        }
    }
    return result;
}
