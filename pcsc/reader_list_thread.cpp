#include "pcsc/reader_list_thread.h"

#include "pcsc/lost_context.h"

#include <algorithm>
#include <chrono>

// A hand-over waiting for the user-interface thread. The queued work holds
// it too, so a hand-over abandoned at shutdown is still there, marked, when
// the queued work finally comes round: it then does nothing.
// It carries its own lock, as the thread object may be gone by then.
struct TReaderListThread::HandOver {
    std::mutex Lock;
    std::condition_variable Finished;
    bool Done = false;
    bool Abandoned = false;

    void Abandon() {
        {
            std::lock_guard<std::mutex> guard(Lock);
            Abandoned = true;
        }
        Finished.notify_all();
    }
};

TReaderListThread::TReaderListThread(TPCSCRaw& raw, UserInterfaceThread& ui) : Raw(raw), Ui(ui) {
    Raw.EstablishContext(scard::SCOPE_SYSTEM, nullptr, nullptr, &Context);
}

// A context that outlived its service never works again, not even once the
// service is back. The dead one is released first: the client library keeps
// its record of a context until then.
void TReaderListThread::RenewContext() {
    Raw.ReleaseContext(Context);
    Context = 0;
    Raw.EstablishContext(scard::SCOPE_SYSTEM, nullptr, nullptr, &Context);
}

TReaderListThread::~TReaderListThread() {
    Stop();
}

void TReaderListThread::Start() {
    if (!Worker.joinable()) {
        Worker = std::thread([this] { Execute(); });
    }
}

void TReaderListThread::Stop() {
    std::shared_ptr<HandOver> waiting;
    {
        std::lock_guard<std::mutex> guard(Lock);
        Stopping = true;
        waiting = Waiting;
    }
    Wake.notify_all();
    if (waiting) {
        waiting->Abandon();
    }
    if (Worker.joinable()) {
        Worker.join();
    } else if (Context != 0) {
        // Never started: nothing else gives back the context it was made with.
        Raw.ReleaseContext(Context);
        Context = 0;
    }
}

bool TReaderListThread::StopRequested() {
    std::lock_guard<std::mutex> guard(Lock);
    return Stopping;
}

void TReaderListThread::SleepUnlessStopped() {
    std::unique_lock<std::mutex> guard(Lock);
    Wake.wait_for(guard, std::chrono::milliseconds(kPassIntervalMs), [this] { return Stopping; });
}

bool TReaderListThread::RunOnUiThread(const std::function<void()>& work) {
    auto handOver = std::make_shared<HandOver>();
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (Stopping) {
            return false;
        }
        Waiting = handOver;
    }
    Ui.Post([handOver, work] {
        {
            std::lock_guard<std::mutex> guard(handOver->Lock);
            if (handOver->Abandoned) {
                return;
            }
        }
        work();
        {
            std::lock_guard<std::mutex> guard(handOver->Lock);
            handOver->Done = true;
        }
        handOver->Finished.notify_all();
    });
    bool done = false;
    {
        std::unique_lock<std::mutex> guard(handOver->Lock);
        handOver->Finished.wait(guard, [&] { return handOver->Done || handOver->Abandoned; });
        done = handOver->Done;
    }
    std::lock_guard<std::mutex> guard(Lock);
    Waiting.reset();
    return done;
}

std::string TReaderListThread::ListReaderSet() {
    DWORD length = 0;
    scard::Result result = Raw.ListReaders(Context, nullptr, nullptr, &length);
    std::string names(result == scard::S_SUCCESS ? length : 0, '\0');
    if (result == scard::S_SUCCESS) {
        result = Raw.ListReaders(Context, nullptr, names.data(), &length);
    }
    if (result != scard::S_SUCCESS) {
        if (IsLostContext(result)) {
            RenewContext();
        }
        return {};
    }
    names.resize(std::min<std::size_t>(length, names.size()));
    return names;
}

// The plug-and-play pseudo-reader is asked first. pcsc-lite 1.9 never
// reports a change to a query that does not wait, not even the first one
// (current state 0), and each such query costs about a millisecond of CPU; a
// service that answers the first query so is not asked again. The thread
// also compares the reader names the service lists on its own context with
// those of the last pass, so that a reader plugged in or pulled out is seen
// within one pass on every version.
TReaderListThread::PassResult TReaderListThread::QueryReaderSet(bool firstPass) {
    bool changed = firstPass;
    if (PnpAnswers) {
        PnpState.dwEventState = 0;
        const scard::Result result =
            Raw.GetStatusChange(Context, scard::PNP_TIMEOUT_MS, &PnpState, 1);
        if (result == scard::E_CANCELLED) {
            return PassResult::Cancelled;
        }
        if (result == scard::S_SUCCESS) {
            PnpState.dwCurrentState = PnpState.dwEventState;
            changed = true;
        } else if (firstPass && result == scard::E_TIMEOUT) {
            PnpAnswers = false;
        }
    }
    std::string readerSet = ListReaderSet();
    if (readerSet != LastReaderSet) {
        LastReaderSet = std::move(readerSet);
        changed = true;
    }
    return changed ? PassResult::Changed : PassResult::Unchanged;
}

void TReaderListThread::Execute() {
    PnpState = scard::ReaderState{};
    PnpState.szReader = scard::PNP_NOTIFICATION;
    bool firstPass = true;
    while (!StopRequested()) {
        const PassResult pass = QueryReaderSet(firstPass);
        if (pass == PassResult::Cancelled ||
            (pass == PassResult::Changed && !RunOnUiThread(OnReadersChanged))) {
            break;
        }
        firstPass = false;
        if (StopRequested() || !RunOnUiThread(OnPollReaders)) {
            break;
        }
        SleepUnlessStopped();
    }
    if (Context != 0) {
        Raw.ReleaseContext(Context);
        Context = 0;
    }
}
