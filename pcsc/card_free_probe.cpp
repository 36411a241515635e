#include "pcsc/card_free_probe.h"

#include "pcsc/raw.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

struct ProbeOutcome {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Finished = false;
};

// The readers whose probe still waits: while one does, the card is still
// held, and no second probe piles up behind it.
class WaitingProbes {
public:
    bool Add(const std::string& readerName) {
        const std::lock_guard<std::mutex> guard(Lock);
        return Readers.insert(readerName).second;
    }
    void Remove(const std::string& readerName) {
        const std::lock_guard<std::mutex> guard(Lock);
        Readers.erase(readerName);
    }

private:
    std::mutex Lock;
    std::set<std::string> Readers;
};

WaitingProbes& Waiting() {
    static auto* probes = new WaitingProbes; // outlives detached probes at exit
    return *probes;
}

void ProbeConnection(const std::string& libraryFile, const std::string& readerName) {
    TPCSCRaw raw(libraryFile);
    SCARDCONTEXT context = 0;
    if (!raw.Load() || raw.EstablishContext(scard::SCOPE_SYSTEM, nullptr, nullptr, &context) != 0) {
        return;
    }
    SCARDHANDLE card = 0;
    DWORD active = 0;
    // A direct connection waits as long as any other, and leaves the card
    // as it is: no power-up, no choice of protocol.
    if (raw.Connect(context, readerName.c_str(), scard::SHARE_DIRECT, scard::PROTOCOLS_NONE, &card,
                    &active) == scard::S_SUCCESS) {
        raw.Disconnect(card, scard::LEAVE_CARD);
    }
    raw.ReleaseContext(context);
}

} // namespace

bool CardFreeWithin(const std::string& libraryFile, const std::string& readerName,
                    std::chrono::milliseconds limit) {
    if (!Waiting().Add(readerName)) {
        return false;
    }
    auto outcome = std::make_shared<ProbeOutcome>();
    std::thread([outcome, libraryFile, readerName] {
        ProbeConnection(libraryFile, readerName);
        Waiting().Remove(readerName);
        const std::lock_guard<std::mutex> guard(outcome->Lock);
        outcome->Finished = true;
        outcome->Changed.notify_all();
    }).detach();
    std::unique_lock<std::mutex> wait(outcome->Lock);
    return outcome->Changed.wait_for(wait, limit, [&outcome] { return outcome->Finished; });
}
