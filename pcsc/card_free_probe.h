#pragma once

#include <chrono>
#include <functional>
#include <string>

// While another program holds a reader's card in a transaction, the PC/SC
// service makes every connection to it, and every transaction asked on one,
// wait without any time limit. The probe connects on a thread and a context
// of its own, so the caller waits at most `limit`. A probe still waiting
// when the limit passes is left to end on its own whenever the card is let
// go; it owns everything it uses, the library included.
//
// True when the card could be connected to within the limit, and also when
// the connection failed for another reason: that is for the caller's own
// connection to report. `onWaiting` is told once when the card is not free
// at once, before the rest of the limit is waited for.
bool CardFreeWithin(const std::string& libraryFile, const std::string& readerName,
                    std::chrono::milliseconds limit, const std::function<void()>& onWaiting = {});

// How long a connection may still wait, in all, for a card that another
// program holds: every wait spends from it, until it is given anew.
class HeldCardAllowance {
public:
    static constexpr std::chrono::milliseconds kRead{5000};

    // A new allowance; `onWaiting` is told each time a wait begins.
    void Renew(std::chrono::milliseconds total, std::function<void()> onWaiting = {});
    // Waits for the card within what is left; false when it stayed held.
    bool WaitUntilFree(const std::string& libraryFile, const std::string& readerName);

private:
    std::chrono::milliseconds Left = kRead;
    std::function<void()> OnWaiting;
};
