/*
 * Tells when files were finished in a folder, using inotify. ReadEvents turns kernel events into
 * names with a time and puts them in Unclaimed; WaitFor takes out the first that fits and polls
 * for more until its deadline. Names that do not fit stay for later calls, so a photo that arrives
 * during the wait for Data.txt keeps its own time.
 */
#include "bench/folder_watch.h"

#include "bench/vcard_trace.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// A file linked into the folder already written (an unnamed temporary file
// given its name, as Qt's file copy does), not one just opened for writing.
bool ArrivedWritten(const std::string& folder, const inotify_event& event) {
    struct stat info {};
    // An empty new file is passed over, because closing it after writing brings an event of its
    // own.
    return (event.mask & IN_CREATE) == 0 ||
           (stat((folder + "/" + event.name).c_str(), &info) == 0 && info.st_size > 0);
}

} // namespace

FolderWatch::FolderWatch(const std::string& folder)
    : Folder(folder), Descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    inotify_add_watch(Descriptor, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
}

FolderWatch::~FolderWatch() {
    close(Descriptor);
}

void FolderWatch::ReadEvents() {
    // The alignment is needed because the bytes are read in place as inotify_event structures.
    alignas(inotify_event) char buffer[4096];
    const ssize_t size = read(Descriptor, buffer, sizeof buffer);
    const long long now = MonotonicMicros();
    // If nothing could be read, size is -1 and the loop does not run. Events vary in length: len
    // counts the name with its padding, and is 0 when there is no name.
    for (ssize_t at = 0; at < size;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && ArrivedWritten(Folder, *event)) {
            Unclaimed.push_back({event->name, now});
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
}

long long FolderWatch::WaitFor(const std::function<bool(const std::string&)>& wanted,
                               int timeoutMs) {
    const long long deadline = MonotonicMicros() + timeoutMs * 1000LL;
    while (true) {
        const auto found = std::find_if(Unclaimed.begin(), Unclaimed.end(),
                                        [&](const Finished& f) { return wanted(f.name); });
        if (found != Unclaimed.end()) {
            const long long at = found->at;
            // Removed so that the same arrival cannot answer a second wait.
            Unclaimed.erase(found);
            return at;
        }
        const long long left = deadline - MonotonicMicros();
        if (left <= 0) {
            return -1;
        }
        pollfd fd{Descriptor, POLLIN, 0};
        // Adding 1 rounds up: with 400 microseconds left, poll waits 1 ms rather than 0, which
        // would spin until the deadline.
        if (poll(&fd, 1, static_cast<int>(left / 1000) + 1) > 0) {
            ReadEvents();
        }
    }
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The size check comes first because the unsigned subtraction would wrap for a text shorter
    // than the ending.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}
