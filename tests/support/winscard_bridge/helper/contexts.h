#pragma once

#include <PCSC/winscard.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

// The contexts each calling process made, so that they are released when the
// process ends (its anchor connection closes), as the Windows service does for
// a process that exits; and the cancellations asked on each context, which a
// status change waited out in slices must not miss between two slices.
class Contexts {
public:
    void Add(std::uint64_t process, SCARDCONTEXT context);
    void Remove(SCARDCONTEXT context);
    std::vector<SCARDCONTEXT> TakeAll(std::uint64_t process);

    void NoteCancel(SCARDCONTEXT context);
    std::uint64_t Cancels(SCARDCONTEXT context);

private:
    std::mutex Lock;
    std::map<std::uint64_t, std::set<SCARDCONTEXT>> ByProcess;
    std::map<SCARDCONTEXT, std::uint64_t> CancelCounts;
};
