#pragma once

#include <string>

struct _XDisplay;

// Watches the X server of DISPLAY for top-level windows being mapped. Create
// it before the program whose window it waits for.
class WindowWatch {
public:
    WindowWatch();
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // Monotonic microseconds at which a window whose title contains the text
    // was seen mapped, or -1 after timeoutMs.
    long long WaitForMapped(const std::string& title, int timeoutMs);

private:
    bool Matches(unsigned long window, const std::string& title);
    _XDisplay* Display = nullptr;
};
