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
// queue of reader and card events for the user-interface thread. When the
// PC/SC service stops, its readers go and it is told; when the service
// answers again, that is told, the program's context is made anew and the
// readers come back.
class TPCSC {
public:
    using ReaderEvent = std::function<void(TPCSC&, const std::string& readerName)>;

    explicit TPCSC(UserInterfaceThread& ui,
                   const std::string& libraryName = TPCSCRaw::DefaultLibraryName());
    ~TPCSC();
    TPCSC(const TPCSC&) = delete;
    TPCSC& operator=(const TPCSC&) = delete;

    // The binding loaded and the program's context was established when the
    // component was made.
    bool Valid() const { return IsValid; }
    // The binding loaded: the component can watch for the service to come.
    bool LibraryLoaded() const { return Raw->Loaded; }
    // Whether the service answered when it was last asked.
    bool ServiceAnswers() const { return Answers; }
    // The PC/SC library file the binding loaded, for other bindings to it.
    const std::string& Library() const { return Raw->Library(); }
    // Starts the monitor thread; without the library the component stays
    // passive.
    void Start();
    bool IsWatching() const { return Thread->IsRunning(); }
    // Delivers at most one queued event.
    void ProcessEvents();
    TPCSCReader* ReaderByName(const std::string& name) const;
    std::vector<std::string> ReaderNames() const;
    // Lists the readers now: a reader object for each new one, those gone
    // removed, each told as an event.
    void RefreshReaderList();
    // The readers the service lists now. None is no failure; on a failure
    // the list is empty and the failure is returned. A lost context is
    // established anew and the listing tried once more.
    scard::Result ListReaderNames(std::vector<std::string>& names);

    // Card insertions wait in the queue while held (a read runs).
    void HoldInsertions(bool hold) { Events.HoldInsertions(hold); }
    bool HasDeliverableEvent() const { return Events.HasDeliverable(); }
    std::size_t QueuedEventCount() const { return Events.Count(); }
    // Told of every event queued, and of held ones coming due.
    void OnEventsQueued(std::function<void()> scheduleDelivery) {
        Events.OnQueued = std::move(scheduleDelivery);
    }

    // Set by the owner.
    std::function<void(TPCSC&)> OnReaderListChange;
    ReaderEvent OnReaderStateChange;
    ReaderEvent OnReaderFound;
    ReaderEvent OnReaderRemoved;
    std::function<void(TPCSC&, const std::string&, const Bytes& atr)> OnCardInsert;
    ReaderEvent OnCardRemove;
    ReaderEvent OnCardError;
    std::function<void(TPCSC&)> OnServiceLost;
    std::function<void(TPCSC&)> OnServiceBack;

private:
    using ReaderEntry = std::pair<std::string, std::unique_ptr<TPCSCReader>>;

    scard::Result InitContext();
    scard::Result EstablishComponentContext();
    // Run on the user-interface thread by the monitor thread.
    void ReadersChanged();
    void PollReaders();
    void ServiceChanged(bool answers);
    void ReaderStateChanged(TPCSCReader& reader);
    void RemoveVanishedReaders(const std::vector<std::string>& names);
    void AddNewReaders(const std::vector<std::string>& names);
    // What detection finds goes into the queue through these alone.
    void NotifyReaderFound(const std::string& name) { Events.AddReaderFound(name); }
    void NotifyReaderRemoved(const std::string& name) { Events.AddReaderRemoved(name); }
    void NotifyCardInsert(const std::string& name, const Bytes& atr) {
        Events.AddCardInsert(name, atr);
    }
    void NotifyCardRemove(const std::string& name) { Events.AddCardRemove(name); }
    void NotifyCardError(const std::string& name) { Events.AddCardError(name); }
    void NotifyServiceLost() { Events.AddServiceLost(); }
    void NotifyServiceBack() { Events.AddServiceBack(); }
    // Hands a delivered event to the owner's handler of its kind.
    void Deliver(const TPCSCEvent& event);

    static constexpr bool ProbeNewReaders = true;

    bool IsValid = false;
    bool Answers = false;
    std::vector<ReaderEntry> Readers;
    SCARDCONTEXT Context = -1;
    std::unique_ptr<TPCSCRaw> Raw;
    std::unique_ptr<TReaderListThread> Thread;
    TPCSCEventList Events;
};
