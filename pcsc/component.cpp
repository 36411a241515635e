/*
 * Keeps the list of smart card readers up to date and reports their changes to the program's
 * handlers. Thread drives it: OnReadersChanged leads to a new listing that adds and removes
 * TPCSCReader objects, and OnPollReaders asks each known reader for its state. Found, removed,
 * insert, remove and error events go through the Notify functions into the Events queue, and from
 * there to the handlers when ProcessEvents is called. OnReaderListChange and OnReaderStateChange
 * bypass the queue and are called directly.
 */
#include "pcsc/component.h"

#include "pcsc/lost_context.h"

#include <algorithm>

namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

TPCSC::TPCSC(UserInterfaceThread& ui, const std::string& libraryName)
    : Raw(std::make_unique<TPCSCRaw>(libraryName)) {
    // A failure here does not throw: Valid stays false, and Start then does nothing.
    Valid = InitContext() == scard::S_SUCCESS;
    Thread = std::make_unique<TReaderListThread>(*Raw, ui);
    Thread->OnReadersChanged = [this] { ReadersChanged(); };
    Thread->OnPollReaders = [this] { PollReaders(); };
    Events = std::make_unique<TPCSCEventList>();
    ConnectEventQueue();
}

TPCSC::~TPCSC() {
    // The thread has ended when Stop returns, so nothing uses the binding
    // after this point but this destructor.
    Thread->Stop();
    Thread.reset();
    // The readers were created with a reference to Raw, so they go before it does.
    Readers.clear();
    Events.reset();
    if (Context != 0) {
        // Cancel ends any call still waiting in the context, so that it can be released. A Context
        // of 0 means that none was established.
        Raw->Cancel(Context);
        Raw->ReleaseContext(Context);
    }
    Raw->Unload();
    Raw.reset();
}

// Joins both ends of the queue: the Notify functions put events in, and the queue's own callbacks
// pass them on to the program.
void TPCSC::ConnectEventQueue() {
    Events->OnCardInsert = [this](const std::string& name, const std::string& atrText) {
        if (OnCardInsert) {
            // The queue hands the ATR over as hex text, and the handler gets it back as bytes.
            OnCardInsert(*this, name, HexToBytes(atrText));
        }
    };
    // Captures which member to call and not its present value, so a handler that the program
    // assigns after construction is still found. An empty handler is skipped.
    const auto forward = [this](ReaderEvent TPCSC::*event) {
        return [this, event](const std::string& name) {
            if (this->*event) {
                (this->*event)(*this, name);
            }
        };
    };
    Events->OnCardRemove = forward(&TPCSC::OnCardRemove);
    Events->OnCardError = forward(&TPCSC::OnCardError);
    Events->OnReaderFound = forward(&TPCSC::OnReaderFound);
    Events->OnReaderRemoved = forward(&TPCSC::OnReaderRemoved);

    NotifyReaderFound = [](TPCSC& c, const std::string& name) { c.Events->AddReaderFound(name); };
    NotifyReaderRemoved = [](TPCSC& c, const std::string& name) {
        c.Events->AddReaderRemoved(name);
    };
    NotifyCardInsert = [](TPCSC& c, const std::string& name, const Bytes& atr) {
        c.Events->AddCardInsert(name, atr);
    };
    NotifyCardRemove = [](TPCSC& c, const std::string& name) { c.Events->AddCardRemove(name); };
    NotifyCardError = [](TPCSC& c, const std::string& name) { c.Events->AddCardError(name); };
}

scard::Result TPCSC::EstablishComponentContext() {
    scard::Result result = Raw->EstablishContext(scard::SCOPE_SYSTEM, nullptr, nullptr, &Context);
    // The user scope is the fallback where the system scope is refused; the result returned is
    // that of the last attempt.
    if (result != scard::S_SUCCESS) {
        result = Raw->EstablishContext(scard::SCOPE_USER, nullptr, nullptr, &Context);
    }
    return result;
}

scard::Result TPCSC::InitContext() {
    if (!Raw->Load()) {
        return scard::F_INTERNAL_ERROR;
    }
    return EstablishComponentContext();
}

void TPCSC::Start() {
    if (Valid) {
        Thread->Start();
    }
}

void TPCSC::ProcessEvents() {
    Events->ProcessNext();
}

// The reader stays owned by Readers: the pointer is good until RemoveVanishedReaders drops that
// reader. Null for an unknown name.
TPCSCReader* TPCSC::ReaderByName(const std::string& name) const {
    for (const auto& [readerName, reader] : Readers) {
        if (readerName == name) {
            return reader.get();
        }
    }
    return nullptr;
}

std::vector<std::string> TPCSC::ReaderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : Readers) {
        names.push_back(entry.first);
    }
    return names;
}

void TPCSC::ReadersChanged() {
    // Called before the refresh, so a handler that asks for ReaderNames here still gets the old
    // list.
    if (OnReaderListChange) {
        OnReaderListChange(*this);
    }
    RefreshReaderList();
}

void TPCSC::RefreshReaderList() {
    std::vector<std::string> names;
    // After a failure names is empty, and every known reader is then treated as gone.
    ListReaderNames(names);
    RemoveVanishedReaders(names);
    AddNewReaders(names);
}

void TPCSC::RemoveVanishedReaders(const std::vector<std::string>& names) {
    // Backwards, so that erasing an entry moves only entries already visited. With three readers,
    // entry is 2, 1, 0, and the test before the decrement ends the loop without going below zero.
    for (auto entry = Readers.size(); entry-- > 0;) {
        const std::string name = Readers[entry].first;
        if (!Contains(names, name)) {
            NotifyReaderRemoved(*this, name);
            Readers.erase(Readers.begin() + static_cast<long>(entry));
        }
    }
}

void TPCSC::AddNewReaders(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (ReaderByName(name) != nullptr) {
            continue;
        }
        auto reader = std::make_unique<TPCSCReader>(name, *Raw);
        // Connected before ReadAttributes can run, so that a state change during it is not missed.
        reader->OnStateChange = [this](TPCSCReader& changed) { ReaderStateChanged(changed); };
        // Taken before the move, which leaves reader empty; the object itself stays where it is.
        TPCSCReader& added = *reader;
        Readers.emplace_back(name, std::move(reader));
        if (ProbeNewReaders) {
            added.ReadAttributes();
        }
        // Queued last, when the reader can be found by name and its attributes, if wanted, have
        // been read.
        NotifyReaderFound(*this, name);
    }
}

// Asks for the length first and then for the names. No reader at all counts as success with an
// empty list; any other failure is returned when it happens a second time.
scard::Result TPCSC::ListReaderNames(std::vector<std::string>& names) {
    names.clear();
    bool retryUsed = false;
    while (true) {
        DWORD length = 0;
        scard::Result failure = Raw->ListReaders(Context, nullptr, nullptr, &length);
        if (failure == scard::S_SUCCESS) {
            // Twice the length leaves room for a reader plugged in between the two calls: 20 gives
            // a buffer of 42. The zeros keep the list terminated.
            std::vector<char> buffer(2 * static_cast<std::size_t>(length) + 2, '\0');
            DWORD filled = static_cast<DWORD>(buffer.size());
            failure = Raw->ListReaders(Context, nullptr, buffer.data(), &filled);
            if (failure == scard::S_SUCCESS) {
                // The smaller of the two counts keeps the parser inside the buffer.
                MultiStringToList(buffer.data(), std::min<std::size_t>(filled, buffer.size()),
                                  names);
                return scard::S_SUCCESS;
            }
        }
        if (failure == scard::E_NO_READERS_AVAILABLE) {
            return scard::S_SUCCESS;
        }
        // A failed second call uses the one retry too, so that a service
        // that keeps failing it cannot hold the loop forever.
        if (retryUsed) {
            return failure;
        }
        retryUsed = true;
        // Other failures are simply tried again in the same context. A lost one needs a new
        // context first, which from then on serves the whole component.
        if (IsLostContext(failure)) {
            // Released although it is dead: the client library keeps its
            // record of a context until then.
            Raw->ReleaseContext(Context);
            Context = 0;
            EstablishComponentContext();
        }
    }
}

void TPCSC::PollReaders() {
    // By index: a state-change handler must not be able to invalidate the loop.
    for (std::size_t i = 0; i < Readers.size(); ++i) {
        // A change of state comes back through OnStateChange to ReaderStateChanged.
        Readers[i].second->UpdateStatus();
    }
}

void TPCSC::ReaderStateChanged(TPCSCReader& reader) {
    const std::string name = reader.ReaderName;
    if (OnReaderStateChange) {
        OnReaderStateChange(*this, name);
    }
    switch (reader.State) {
    case rsAvailable:
        // A reader can report this state again for a card that was there before; ArrivedAnew keeps
        // that from being announced as another insertion.
        if (reader.ArrivedAnew) {
            NotifyCardInsert(*this, name, reader.Atr);
        }
        break;
    case rsNoCard:
        NotifyCardRemove(*this, name);
        break;
    case rsBadCard:
        NotifyCardError(*this, name);
        break;
    // The remaining states have no event of their own and reach the program through
    // OnReaderStateChange alone.
    default:
        break;
    }
}
