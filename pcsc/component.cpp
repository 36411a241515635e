#include "pcsc/component.h"

#include "pcsc/lost_service.h"

#include <algorithm>

namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

TPCSC::TPCSC(UserInterfaceThread& ui, const std::string& libraryName)
    : Raw(std::make_unique<TPCSCRaw>(libraryName)) {
    IsValid = InitContext() == scard::S_SUCCESS;
    Answers = IsValid;
    Thread = std::make_unique<TReaderListThread>(*Raw, ui);
    Thread->OnReadersChanged = [this] { ReadersChanged(); };
    Thread->OnPollReaders = [this] { PollReaders(); };
    Thread->OnServiceChange = [this](bool answers) { ServiceChanged(answers); };
    Events.OnDeliver = [this](const TPCSCEvent& event) { Deliver(event); };
}

TPCSC::~TPCSC() {
    // The thread has ended when Stop returns, so nothing uses the binding
    // after this point but this destructor.
    Thread->Stop();
    Thread.reset();
    Readers.clear();
    if (Context != 0) {
        Raw->Cancel(Context);
        Raw->ReleaseContext(Context);
    }
    Raw->Unload();
    Raw.reset();
}

void TPCSC::Deliver(const TPCSCEvent& event) {
    const auto tell = [&](const ReaderEvent& handler) {
        if (handler) {
            handler(*this, event.ReaderName);
        }
    };
    const auto tellService = [&](const std::function<void(TPCSC&)>& handler) {
        if (handler) {
            handler(*this);
        }
    };
    switch (event.Kind) {
    case ekCardInsert:
        if (OnCardInsert) {
            OnCardInsert(*this, event.ReaderName, event.Atr);
        }
        break;
    case ekCardRemove:
        tell(OnCardRemove);
        break;
    case ekCardError:
        tell(OnCardError);
        break;
    case ekReaderFound:
        tell(OnReaderFound);
        break;
    case ekReaderRemoved:
        tell(OnReaderRemoved);
        break;
    case ekServiceLost:
        tellService(OnServiceLost);
        break;
    case ekServiceBack:
        tellService(OnServiceBack);
        break;
    case ekNone:
        break;
    }
}

scard::Result TPCSC::EstablishComponentContext() {
    scard::Result result = Raw->EstablishContext(scard::SCOPE_SYSTEM, nullptr, nullptr, &Context);
    if (result != scard::S_SUCCESS) {
        result = Raw->EstablishContext(scard::SCOPE_USER, nullptr, nullptr, &Context);
    }
    if (result != scard::S_SUCCESS) {
        Context = 0;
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
    if (Raw->Loaded) {
        Thread->Start();
    }
}

void TPCSC::ProcessEvents() {
    Events.ProcessNext();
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

// The readers are told gone before the service, and the service back
// before its readers.
void TPCSC::ServiceChanged(bool answers) {
    if (answers == Answers) {
        return;
    }
    Answers = answers;
    if (!answers) {
        RemoveVanishedReaders({});
        Raw->ReleaseContext(Context);
        Context = 0;
        NotifyServiceLost();
        return;
    }
    if (Context == 0) {
        EstablishComponentContext();
    }
    NotifyServiceBack();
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
    for (auto entry = Readers.size(); entry-- > 0;) {
        const std::string name = Readers[entry].first;
        if (!Contains(names, name)) {
            NotifyReaderRemoved(name);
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
        reader->OnStateChange = [this](TPCSCReader& changed) { ReaderStateChanged(changed); };
        TPCSCReader& added = *reader;
        Readers.emplace_back(name, std::move(reader));
        if (ProbeNewReaders) {
            added.ReadAttributes();
        }
        NotifyReaderFound(name);
    }
}

scard::Result TPCSC::ListReaderNames(std::vector<std::string>& names) {
    scard::Result result = ListReaderNamesOnce(*Raw, Context, names);
    if (result != scard::S_SUCCESS && result != scard::E_NO_READERS_AVAILABLE) {
        if (IsLostService(result)) {
            // Released although it is dead: the client library keeps its
            // record of a context until then.
            Raw->ReleaseContext(Context);
            Context = 0;
            EstablishComponentContext();
        }
        result = ListReaderNamesOnce(*Raw, Context, names);
    }
    return result == scard::E_NO_READERS_AVAILABLE ? scard::S_SUCCESS : result;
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
        if (reader.ArrivedAnew) {
            NotifyCardInsert(name, reader.Atr);
        }
        break;
    case rsNoCard:
        NotifyCardRemove(name);
        break;
    case rsBadCard:
        NotifyCardError(name);
        break;
    default:
        break;
    }
}
