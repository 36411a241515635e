#pragma once

#include <functional>

// The user-interface thread as the smart-card layer sees it: work can be
// queued to it from any thread. The platform adapter runs queued work the
// next time the thread processes its message queue, nested loops included.
class UserInterfaceThread {
public:
    virtual ~UserInterfaceThread() = default;
    virtual void Post(std::function<void()> work) = 0;
};
