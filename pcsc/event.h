#pragma once

#include "pcsc/hex.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

enum TPCSCEventKind : std::uint8_t {
    ekNone = 0,
    ekCardInsert = 1,
    ekCardRemove = 2,
    ekCardError = 3,
    ekReaderFound = 4,
    ekReaderRemoved = 5,
    // The PC/SC service stopped answering, or answers again; no reader.
    ekServiceLost = 6,
    ekServiceBack = 7,
};

// A reader or card event waiting to be delivered on the user-interface
// thread; the answer to reset only for a card insertion.
struct TPCSCEvent {
    TPCSCEventKind Kind = ekNone;
    std::string ReaderName;
    Bytes Atr;
};

// The queue of reader and card events, delivered one at a time, oldest
// first. An event is dropped when a newer one of its kind for the same reader
// waits behind it, and, card removals apart, when it comes due while the
// handler of an earlier event still runs (a nested message loop). The
// service's going and coming back are each told, always.
// While insertions are held (a read is running), card insertions wait in the
// queue, and so does whatever comes behind one for the same reader; other
// events are still delivered, and an event waiting behind a held insertion
// does not make an older one of its kind stale.
class TPCSCEventList {
public:
    TPCSCEventList() = default;
    TPCSCEventList(const TPCSCEventList&) = delete;
    TPCSCEventList& operator=(const TPCSCEventList&) = delete;

    void AddCardInsert(const std::string& readerName, const Bytes& atr);
    void AddCardRemove(const std::string& readerName);
    void AddCardError(const std::string& readerName);
    void AddReaderFound(const std::string& readerName);
    void AddReaderRemoved(const std::string& readerName);
    void AddServiceLost();
    void AddServiceBack();

    // Delivers or drops the oldest event that may be delivered now.
    void ProcessNext();
    bool HasPending(TPCSCEventKind kind, const std::string& readerName) const;
    // Holds card insertions back, or lets them come due again.
    void HoldInsertions(bool hold);
    bool HasDeliverable() const;
    std::size_t Count() const { return Items.size(); }
    // The events waiting, oldest first.
    const std::deque<TPCSCEvent>& Queued() const { return Items; }
    // The handler of a delivered event runs.
    bool IsBusy() const { return Busy; }

    // Takes every event delivered.
    std::function<void(const TPCSCEvent& event)> OnDeliver;
    // Told of every event added, and of held events coming due, so that the
    // owner can schedule delivery.
    std::function<void()> OnQueued;

private:
    void Add(TPCSCEvent event);
    // The position of the oldest event that may be delivered now.
    std::size_t NextDeliverable() const;
    bool IsSuperseded(std::size_t position) const;
    void Deliver(const TPCSCEvent& event);

    std::deque<TPCSCEvent> Items;
    bool Busy = false;
    bool InsertionsHeld = false;
};
