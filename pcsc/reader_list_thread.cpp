#include "pcsc/reader_list_thread.h"

#include "pcsc/lost_service.h"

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
    HasContext();
}

// A context made without the service is none.
bool TReaderListThread::HasContext() {
    if (Context == 0 &&
        Raw.EstablishContext(scard::SCOPE_SYSTEM, nullptr, nullptr, &Context) != scard::S_SUCCESS) {
        Context = 0;
    }
    return Context != 0;
}

// A context that outlived its service never works again, not even once the
// service is back. It is released all the same: the client library keeps
// its record of a context until then. The readers went with the service, and
// a service that comes back is asked afresh.
TReaderListThread::PassResult TReaderListThread::LoseService() {
    Raw.ReleaseContext(Context);
    Context = 0;
    LastReaderSet.clear();
    return PassResult::NoService;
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

// The plug-and-play pseudo-reader is asked first. pcsc-lite 1.9 never
// reports a change to a query that does not wait, not even the first one
// (current state 0), and each such query costs about a millisecond of CPU; a
// service that answers the first query so is not asked again. The thread
// also compares the reader names the service lists on its own context with
// those of the last pass, so that a reader plugged in or pulled out is seen
// within one pass on every version.
TReaderListThread::PassResult TReaderListThread::QueryReaderSet() {
    if (!HasContext()) {
        return PassResult::NoService;
    }
    // A service met for the first time: its readers are listed at once, and
    // its plug-and-play answer is learnt anew.
    const bool fresh = ServiceAnswers != true;
    if (fresh) {
        PnpAnswers = true;
        PnpState.dwCurrentState = scard::STATE_UNAWARE;
    }
    bool changed = fresh;
    if (PnpAnswers) {
        PnpState.dwEventState = 0;
        const scard::Result result =
            Raw.GetStatusChange(Context, scard::PNP_TIMEOUT_MS, &PnpState, 1);
        if (result == scard::E_CANCELLED) {
            return PassResult::Cancelled;
        }
        if (IsLostService(result)) {
            return LoseService();
        }
        if (result == scard::S_SUCCESS) {
            PnpState.dwCurrentState = PnpState.dwEventState;
            changed = true;
        } else if (fresh && result == scard::E_TIMEOUT) {
            PnpAnswers = false;
        }
    }
    std::vector<std::string> readerSet;
    if (IsLostService(ListReaderNamesOnce(Raw, Context, readerSet))) {
        return LoseService();
    }
    if (readerSet != LastReaderSet) {
        LastReaderSet = std::move(readerSet);
        changed = true;
    }
    return changed ? PassResult::Changed : PassResult::Unchanged;
}

// False when the thread was asked to stop instead.
bool TReaderListThread::TellService(bool answers) {
    if (ServiceAnswers == answers) {
        return true;
    }
    ServiceAnswers = answers;
    return RunOnUiThread([this, answers] {
        if (OnServiceChange) {
            OnServiceChange(answers);
        }
    });
}

// Without the service the pass only tries for a new context, at the same
// pace: the readers went with it, and nothing is handed over until it is back.
void TReaderListThread::Execute() {
    PnpState = scard::ReaderState{};
    PnpState.szReader = scard::PNP_NOTIFICATION;
    while (!StopRequested()) {
        const PassResult pass = QueryReaderSet();
        const bool answers = pass != PassResult::NoService;
        if (pass == PassResult::Cancelled || !TellService(answers) ||
            (pass == PassResult::Changed && !RunOnUiThread(OnReadersChanged))) {
            break;
        }
        if (answers && (StopRequested() || !RunOnUiThread(OnPollReaders))) {
            break;
        }
        SleepUnlessStopped();
    }
    if (Context != 0) {
        Raw.ReleaseContext(Context);
        Context = 0;
    }
}
