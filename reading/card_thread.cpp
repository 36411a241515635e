/*
 * Runs card jobs one at a time on a detached thread: Run queues a job, Serve takes it out and runs
 * it, and its replies go through Post to the user-interface thread. The CardThread and the thread
 * itself share ownership of Shared, so a thread caught in a call can outlive its owner.
 */
#include "reading/card_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// How long ending the thread waits for the job under way to finish.
constexpr std::chrono::milliseconds kEndWait{1000};

} // namespace

// Lock guards the queue, the flags and Ui. Worker is set before the thread starts and not
// replaced, so it is used without the lock.
struct CardThread::Shared {
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<Job> Jobs;
    bool Running = false; // a job runs
    bool Ending = false;
    bool Ended = false;
    UserInterfaceThread* Ui = nullptr; // nothing once the thread is let go
    std::unique_ptr<Work> Worker;

    void Post(std::function<void()> work) {
        // The lock is held during Ui->Post, so once the destructor has cleared Ui, no call into it
        // can still be under way.
        const std::lock_guard<std::mutex> guard(Lock);
        if (Ui != nullptr) {
            Ui->Post(std::move(work));
        }
    }

    void Serve() {
        std::unique_lock<std::mutex> hold(Lock);
        while (true) {
            Changed.wait(hold, [this] { return Ending || !Jobs.empty(); });
            if (Ending) {
                break;
            }
            Job job = std::move(Jobs.front());
            Jobs.pop_front();
            Running = true;
            // The job runs unlocked, because its replies take this same lock in Post, and Run and
            // Busy must not wait for it.
            hold.unlock();
            job(*Worker);
            hold.lock();
            Running = false;
        }
        // Unlocked again, as a line logged by the session also passes through Post.
        hold.unlock();
        Worker->Session.Release();
        hold.lock();
        Ended = true;
        Changed.notify_all();
    }
};

CardThread::Work::Work(const std::string& libraryFile,
                       std::function<void(std::function<void()>)> reply,
                       std::function<void(const std::string& line)> log)
    : Session(libraryFile,
              // Called on the card thread; the line is told on the
              // user-interface thread.
              [this](const std::string& line) { Reply([log = Log, line] { log(line); }); }),
      ToUi(std::move(reply)), Log(std::move(log)) {}

CardThread::CardThread(const std::string& libraryFile, UserInterfaceThread& ui,
                       std::function<void(const std::string& line)> log)
    : State(std::make_shared<Shared>()) {
    State->Ui = &ui;
    // A plain pointer, because Shared owns Worker and Worker keeps this function: a shared one
    // would form a cycle that is never freed.
    Shared* shared = State.get();
    State->Worker = std::make_unique<Work>(
        libraryFile, [shared](std::function<void()> work) { shared->Post(std::move(work)); },
        std::move(log));
    std::thread([state = State] { state->Serve(); }).detach();
}

CardThread::~CardThread() {
    std::unique_lock<std::mutex> hold(State->Lock);
    State->Ui = nullptr;
    State->Ending = true;
    State->Jobs.clear();
    State->Changed.notify_all();
    // A thread inside a library call is not waited for. Otherwise the wait gives up the lock, so
    // that Serve can set Ended.
    if (!State->Worker->Session.CallStart()) {
        State->Changed.wait_for(hold, kEndWait, [this] { return State->Ended; });
    }
}

void CardThread::Run(Job job) {
    const std::lock_guard<std::mutex> guard(State->Lock);
    State->Jobs.push_back(std::move(job));
    State->Changed.notify_all();
}

bool CardThread::Busy() const {
    const std::lock_guard<std::mutex> guard(State->Lock);
    // A running job has already left the queue, so Running must be asked too.
    return State->Running || !State->Jobs.empty();
}

std::chrono::milliseconds CardThread::CallLasted() const {
    // Taken once into a local, so a call that ends meanwhile cannot empty it before the
    // subtraction.
    const auto start = State->Worker->Session.CallStart();
    if (!start) {
        return std::chrono::milliseconds(0);
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 *start);
}
