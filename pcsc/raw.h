#pragma once

#include "pcsc/constants.h"
#include "platform/pcsc_api.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace scard {
// A reader's record for GetStatusChange, its name in UTF-8 (platform/pcsc_api.h).
using ReaderState = platform::PcscReaderState;
} // namespace scard

// The PC/SC library bound at run time, so that the program starts and can
// report the problem on a machine whose library is missing or incomplete.
// Every wrapper returns the PC/SC result code; while the library is not
// loaded, or the entry point is absent, it returns E_UNSUPPORTED_FEATURE.
class TPCSCRaw {
public:
    // The entry points, in the order Load resolves them.
    enum Entry : std::size_t {
        epBeginTransaction,
        epCancel,
        epConnect,
        epGetStatusChange,
        epListReaders,
        epListCards,
        epListInterfaces,
        epGetProviderId,
        epListReaderGroups,
        epLocateCards,
        epStatus,
        epControl,
        epDisconnect,
        epEndTransaction,
        epEstablishContext,
        epFreeMemory,
        epGetAttrib,
        epReconnect,
        epReleaseContext,
        epTransmit,
        epSetAttrib,
        epCount
    };

    // The platform's library file; KORAVEN_PCSC_LIBRARY in the environment
    // names another one (a test library, or a missing file to try the
    // program without PC/SC).
    static std::string DefaultLibraryName();
    // The export name of an entry point on this platform.
    static std::string ExportName(Entry entry);
    static bool IsRequired(Entry entry);

    explicit TPCSCRaw(std::string libraryName = DefaultLibraryName());
    ~TPCSCRaw();
    TPCSCRaw(const TPCSCRaw&) = delete;
    TPCSCRaw& operator=(const TPCSCRaw&) = delete;

    bool Load();
    const std::string& Library() const { return LibraryName; }
    bool Unload();

    scard::Result EstablishContext(DWORD scope, const void* reserved1, const void* reserved2,
                                   SCARDCONTEXT* context);
    scard::Result ReleaseContext(SCARDCONTEXT context);
    scard::Result Cancel(SCARDCONTEXT context);
    // Reader names are UTF-8 on every system: the binding converts them at
    // the system's call.
    scard::Result ListReaders(SCARDCONTEXT context, const char* groups, char* readers,
                              DWORD* length);
    scard::Result GetStatusChange(SCARDCONTEXT context, DWORD timeoutMs, scard::ReaderState* states,
                                  DWORD count);
    scard::Result Connect(SCARDCONTEXT context, const char* reader, DWORD shareMode,
                          DWORD preferredProtocols, SCARDHANDLE* card, DWORD* activeProtocol);
    scard::Result Disconnect(SCARDHANDLE card, DWORD disposition);
    scard::Result Transmit(SCARDHANDLE card, const SCARD_IO_REQUEST* sendPci,
                           const unsigned char* command, DWORD commandLength,
                           SCARD_IO_REQUEST* receivePci, unsigned char* response,
                           DWORD* responseLength);
    scard::Result Control(SCARDHANDLE card, DWORD controlCode, const void* input, DWORD inputLength,
                          void* output, DWORD outputSize, DWORD* bytesReturned);
    scard::Result GetAttrib(SCARDHANDLE card, DWORD attribute, unsigned char* buffer,
                            DWORD* length);
    // The card for this connection alone until EndTransaction; both answer
    // E_UNSUPPORTED_FEATURE where the library lacks them.
    scard::Result BeginTransaction(SCARDHANDLE card);
    scard::Result EndTransaction(SCARDHANDLE card, DWORD disposition);

    // When the call into the library now running began; nothing between
    // calls. Meaningful for a binding that one thread calls (a card
    // thread's), and safe to ask from any other thread.
    std::optional<std::chrono::steady_clock::time_point> CallStart() const;

    bool Loaded = false;
    void* LibraryHandle = nullptr;
    std::array<void*, epCount> Slots{};

private:
    template <typename Function, typename... Args> scard::Result Call(Entry entry, Args... args);
    // Calls `body` with the entry point, timed as one call.
    template <typename Function, typename Body> scard::Result CallWith(Entry entry, Body body);

    std::string LibraryName;
    std::atomic<std::chrono::steady_clock::rep> CallStartTicks{0}; // 0: no call
};

// The standard SCARD_CTL_CODE: device type 0x31, buffered method, any access.
std::uint32_t CtlCode(std::uint32_t function);

// Splits a PC/SC multi-string (names each ended by NUL, a final extra NUL)
// into its names. False when the buffer does not end in two NULs.
bool MultiStringToList(const char* buffer, std::size_t length, std::vector<std::string>& list);

// The readers the service lists for a context, without establishing another:
// the length first, then the names. The result of the listing
// (E_NO_READERS_AVAILABLE with none).
scard::Result ListReaderNamesOnce(TPCSCRaw& raw, SCARDCONTEXT context,
                                  std::vector<std::string>& names);
