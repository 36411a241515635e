#include "pcsc/card_free_probe.h"

#include "pcsc/raw.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A free card answers the probe within this; longer, it is held.
constexpr std::chrono::milliseconds kFreeAtOnce{250};

struct ProbeOutcome {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Finished = false;
};

// The probe of each reader that still waits: while one does, the card is
// still held, and a later caller waits on that probe instead of piling a
// second one up behind it.
class WaitingProbes {
public:
    // The probe already waiting for the reader, or a new one that the
    // caller starts (`started`).
    std::shared_ptr<ProbeOutcome> Join(const std::string& readerName, bool& started) {
        const std::lock_guard<std::mutex> guard(Lock);
        std::shared_ptr<ProbeOutcome>& probe = Readers[readerName];
        started = !probe;
        if (started) {
            probe = std::make_shared<ProbeOutcome>();
        }
        return probe;
    }
    void Remove(const std::string& readerName) {
        const std::lock_guard<std::mutex> guard(Lock);
        Readers.erase(readerName);
    }

private:
    std::mutex Lock;
    std::map<std::string, std::shared_ptr<ProbeOutcome>> Readers;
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
                    std::chrono::milliseconds limit, const std::function<void()>& onWaiting) {
    bool started = false;
    auto outcome = Waiting().Join(readerName, started);
    if (started) {
        std::thread([outcome, libraryFile, readerName] {
            ProbeConnection(libraryFile, readerName);
            Waiting().Remove(readerName);
            const std::lock_guard<std::mutex> guard(outcome->Lock);
            outcome->Finished = true;
            outcome->Changed.notify_all();
        }).detach();
    }
    const auto finished = [&outcome] { return outcome->Finished; };
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock<std::mutex> wait(outcome->Lock);
    if (onWaiting && !outcome->Changed.wait_for(wait, std::min(limit, kFreeAtOnce), finished)) {
        wait.unlock();
        onWaiting();
        wait.lock();
    }
    return outcome->Changed.wait_until(wait, deadline, finished);
}

void HeldCardAllowance::Renew(std::chrono::milliseconds total, std::function<void()> onWaiting) {
    Left = total;
    OnWaiting = std::move(onWaiting);
}

bool HeldCardAllowance::WaitUntilFree(const std::string& libraryFile,
                                      const std::string& readerName) {
    const auto start = std::chrono::steady_clock::now();
    // A free card always gets its moment to answer, also when the allowance is spent.
    const bool free = CardFreeWithin(libraryFile, readerName, std::max(Left, kFreeAtOnce),
                                     Left > kFreeAtOnce ? OnWaiting : std::function<void()>());
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    Left = std::max(std::chrono::milliseconds(0), Left - spent);
    return free;
}
