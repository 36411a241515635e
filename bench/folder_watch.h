#pragma once

#include <deque>
#include <functional>
#include <string>

// Files finished in a folder (closed after writing, moved or linked in), each with
// the monotonic time at which the watch heard of it.
class FolderWatch {
public:
    explicit FolderWatch(const std::string& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Monotonic microseconds of the first file event whose name passes the
    // test (taken from the events not yet claimed), or -1 after timeoutMs.
    long long WaitFor(const std::function<bool(const std::string&)>& wanted, int timeoutMs);

private:
    struct Finished {
        std::string name;
        long long at;
    };
    void ReadEvents();
    std::string Folder;
    int Descriptor = -1;
    std::deque<Finished> Unclaimed;
};

bool EndsWith(const std::string& text, const std::string& end);
