#include "pcsc/event.h"

#include <algorithm>
#include <utility>
#include <vector>

void TPCSCEventList::Add(TPCSCEvent event) {
    Items.push_back(std::move(event));
    if (OnQueued) {
        OnQueued();
    }
}

void TPCSCEventList::AddCardInsert(const std::string& readerName, const Bytes& atr) {
    Add({ekCardInsert, readerName, atr});
}

void TPCSCEventList::AddCardRemove(const std::string& readerName) {
    Add({ekCardRemove, readerName, {}});
}

void TPCSCEventList::AddCardError(const std::string& readerName) {
    Add({ekCardError, readerName, {}});
}

void TPCSCEventList::AddReaderFound(const std::string& readerName) {
    Add({ekReaderFound, readerName, {}});
}

void TPCSCEventList::AddReaderRemoved(const std::string& readerName) {
    Add({ekReaderRemoved, readerName, {}});
}

void TPCSCEventList::AddServiceLost() {
    Add({ekServiceLost, {}, {}});
}

void TPCSCEventList::AddServiceBack() {
    Add({ekServiceBack, {}, {}});
}

bool TPCSCEventList::HasPending(TPCSCEventKind kind, const std::string& readerName) const {
    for (const auto& item : Items) {
        if (item.Kind == kind && item.ReaderName == readerName) {
            return true;
        }
    }
    return false;
}

void TPCSCEventList::Deliver(const TPCSCEvent& event) {
    if (OnDeliver) {
        OnDeliver(event);
    }
}

namespace {

// Sets the flag for the lifetime of a handler, also when it throws.
class BusyScope {
public:
    explicit BusyScope(bool& busy) : Busy(busy) { Busy = true; }
    // Clearing to false, not to an earlier value, is enough because ProcessNext enters this scope
    // only while Busy is false.
    ~BusyScope() { Busy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& Busy;
};

// A card removal, and the service's going and coming back, are told even in
// the middle of another handler.
bool ToldWhileBusy(TPCSCEventKind kind) {
    return kind == ekCardRemove || kind == ekServiceLost || kind == ekServiceBack;
}

} // namespace

void TPCSCEventList::HoldInsertions(bool hold) {
    InsertionsHeld = hold;
    // Delivery may have stopped with only held events left, so one call restarts it however many
    // are waiting.
    if (!hold && !Items.empty() && OnQueued) {
        OnQueued();
    }
}

std::size_t TPCSCEventList::NextDeliverable() const {
    if (!InsertionsHeld) {
        return 0;
    }
    // Example while held: with insert A, remove A, remove B queued, A is noted at 0, position 1 is
    // behind it, and 2 is returned. The pointers stay good because the scan leaves Items alone.
    std::vector<const std::string*> heldReaders;
    for (std::size_t position = 0; position < Items.size(); ++position) {
        const TPCSCEvent& item = Items[position];
        const bool behindHeld =
            std::any_of(heldReaders.begin(), heldReaders.end(),
                        [&](const std::string* reader) { return *reader == item.ReaderName; });
        if (item.Kind == ekCardInsert) {
            heldReaders.push_back(&item.ReaderName);
        } else if (!behindHeld) {
            return position;
        }
    }
    // The size serves as "none"; HasDeliverable and ProcessNext both test for it.
    return Items.size();
}

bool TPCSCEventList::IsSuperseded(std::size_t position) const {
    const TPCSCEvent& event = Items[position];
    if (event.Kind == ekServiceLost || event.Kind == ekServiceBack) {
        return false;
    }
    for (std::size_t later = position + 1; later < Items.size(); ++later) {
        const TPCSCEvent& item = Items[later];
        if (item.ReaderName != event.ReaderName) {
            continue;
        }
        if (item.Kind == event.Kind) {
            return true;
        }
        if (InsertionsHeld && item.Kind == ekCardInsert) {
            return false;
        }
    }
    return false;
}

bool TPCSCEventList::HasDeliverable() const {
    return NextDeliverable() < Items.size();
}

void TPCSCEventList::ProcessNext() {
    const std::size_t position = NextDeliverable();
    if (position >= Items.size()) {
        return;
    }
    const bool superseded = IsSuperseded(position);
    // Taken off the queue first: a delivery nested inside the handler must
    // see the queue without it.
    const TPCSCEvent event = std::move(Items[position]);
    Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(position));
    if (event.Kind == ekNone || superseded) {
        return;
    }
    if (ToldWhileBusy(event.Kind)) {
        Deliver(event);
        return;
    }
    if (Busy) {
        return;
    }
    BusyScope busy(Busy);
    Deliver(event);
}
