#pragma once

#include "card/card_session.h"
#include "pcsc/ui_thread.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

// The thread on which the reading engine talks to the card: connections,
// transactions, exchanges and the waits for a card that another program
// holds run here, one job after the other in the order given, so that the
// thread that draws the windows and serves the pages never waits on a card
// or a reader.
//
// A job can be caught in a call that never comes back (a reader or driver
// that hangs). Its owner then lets the thread go: the thread owns everything
// it uses, hands nothing more to the user-interface thread, and once its
// call comes back it closes its connection, leaving the card as it is, and
// ends.
class CardThread {
public:
    class Work;
    using Job = std::function<void(Work& work)>;

    // `log` takes the session's lines for the log panel, on the
    // user-interface thread.
    CardThread(const std::string& libraryFile, UserInterfaceThread& ui,
               std::function<void(const std::string& line)> log);
    // Ends the thread: it finishes the job under way and drops the rest.
    // A thread caught in a call, or still busy after a moment, is let go.
    ~CardThread();
    CardThread(const CardThread&) = delete;
    CardThread& operator=(const CardThread&) = delete;

    void Run(Job job);
    // A job is waiting or running.
    bool Busy() const;
    // How long the call into the PC/SC library now running has lasted;
    // zero between calls.
    std::chrono::milliseconds CallLasted() const;

private:
    struct Shared;
    std::shared_ptr<Shared> State;
};

// What a job works with.
class CardThread::Work {
public:
    Work(const std::string& libraryFile, std::function<void(std::function<void()>)> reply,
         std::function<void(const std::string& line)> log);

    CardSession Session;
    // Runs the work on the user-interface thread, after everything handed
    // there before it; nothing once the thread has been let go.
    void Reply(std::function<void()> work) const { ToUi(std::move(work)); }

private:
    std::function<void(std::function<void()>)> ToUi;
    std::function<void(const std::string& line)> Log;
};
