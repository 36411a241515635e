#include "tests/support/winscard_bridge/helper/contexts.h"

void Contexts::Add(std::uint64_t process, SCARDCONTEXT context) {
    std::lock_guard<std::mutex> hold(Lock);
    ByProcess[process].insert(context);
}

void Contexts::Remove(SCARDCONTEXT context) {
    std::lock_guard<std::mutex> hold(Lock);
    for (auto& entry : ByProcess) {
        entry.second.erase(context);
    }
    CancelCounts.erase(context);
}

std::vector<SCARDCONTEXT> Contexts::TakeAll(std::uint64_t process) {
    std::lock_guard<std::mutex> hold(Lock);
    std::vector<SCARDCONTEXT> taken;
    const auto found = ByProcess.find(process);
    if (found != ByProcess.end()) {
        taken.assign(found->second.begin(), found->second.end());
        ByProcess.erase(found);
    }
    for (SCARDCONTEXT context : taken) {
        CancelCounts.erase(context);
    }
    return taken;
}

void Contexts::NoteCancel(SCARDCONTEXT context) {
    std::lock_guard<std::mutex> hold(Lock);
    ++CancelCounts[context];
}

std::uint64_t Contexts::Cancels(SCARDCONTEXT context) {
    std::lock_guard<std::mutex> hold(Lock);
    const auto found = CancelCounts.find(context);
    return found == CancelCounts.end() ? 0 : found->second;
}
