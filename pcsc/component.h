#pragma once

#include "pcsc/event.h"
#include "pcsc/raw.h"
#include "pcsc/reader.h"
#include "pcsc/reader_list_thread.h"
#include "pcsc/ui_thread.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The smart-card component: the PC/SC binding, the program's context, one
// reader object per reader the service lists, the monitor thread and the
// queue of reader and card events for the user-interface thread.
class TPCSC {
public:
    using ReaderEvent = std::function<void(TPCSC&, const std::string& readerName)>;
    using ReaderEntry = std::pair<std::string, std::unique_ptr<TPCSCReader>>;

    explicit TPCSC(UserInterfaceThread& ui,
                   const std::string& libraryName = TPCSCRaw::DefaultLibraryName());
    ~TPCSC();
    TPCSC(const TPCSC&) = delete;
    TPCSC& operator=(const TPCSC&) = delete;

    // Starts the monitor thread; a component that is not Valid stays passive.
    void Start();
    // Delivers at most one queued event.
    void ProcessEvents();
    TPCSCReader* ReaderByName(const std::string& name) const;
    std::vector<std::string> ReaderNames() const;

    // Internal notification slots, connected to the event queue.
    ReaderEvent NotifyReaderFound;
    ReaderEvent NotifyReaderRemoved;
    std::function<void(TPCSC&, const std::string&, const Bytes&)> NotifyCardInsert;
    ReaderEvent NotifyCardRemove;
    ReaderEvent NotifyCardError;

    // Set by the owner.
    std::function<void(TPCSC&)> OnReaderListChange;
    ReaderEvent OnReaderStateChange;
    ReaderEvent OnReaderFound;
    ReaderEvent OnReaderRemoved;
    std::function<void(TPCSC&, const std::string&, const Bytes& atr)> OnCardInsert;
    ReaderEvent OnCardRemove;
    ReaderEvent OnCardError;

    bool Valid = false;
    std::vector<ReaderEntry> Readers;
    SCARDCONTEXT Context = -1;
    std::unique_ptr<TPCSCRaw> Raw;
    std::unique_ptr<TReaderListThread> Thread;
    bool ProbeNewReaders = true;
    std::unique_ptr<TPCSCEventList> Events;

    // Run on the user-interface thread by the monitor thread.
    void ReadersChanged();
    void PollReaders();
    void RefreshReaderList();
    // The readers the service lists now. None is no failure; on a failure
    // the list is empty and the failure is returned. A lost context is
    // established anew and the listing tried once more.
    scard::Result ListReaderNames(std::vector<std::string>& names);

private:
    scard::Result InitContext();
    scard::Result EstablishComponentContext();
    void ReaderStateChanged(TPCSCReader& reader);
    void ConnectEventQueue();
    void RemoveVanishedReaders(const std::vector<std::string>& names);
    void AddNewReaders(const std::vector<std::string>& names);
};
