#pragma once

#include "pcsc/raw.h"
#include "pcsc/ui_thread.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The monitor thread: every 100 ms it asks the service, with its own context
// and without waiting, whether the set of readers changed, and hands the
// reader-list refresh and the poll of every reader to the user-interface
// thread, waiting until each has run. When the service stops answering it
// says so, drops its context and tries to make a new one at every pass; it
// says so again when one is made, and goes on as at its start.
class TReaderListThread {
public:
    TReaderListThread(TPCSCRaw& raw, UserInterfaceThread& ui);
    // Stops the thread and waits until it has ended.
    ~TReaderListThread();
    TReaderListThread(const TReaderListThread&) = delete;
    TReaderListThread& operator=(const TReaderListThread&) = delete;

    void Start();
    // Asks the thread to stop, releases it from a hand-over it waits on,
    // and waits until it has ended (it releases its context on the way).
    // Called on the user-interface thread.
    void Stop();
    bool IsRunning() const { return Worker.joinable(); }

    std::function<void()> OnPollReaders;
    std::function<void()> OnReadersChanged;
    // Whether the service answers, told at the first pass and at each change.
    std::function<void(bool answers)> OnServiceChange;

    static constexpr int kPassIntervalMs = 100;

private:
    struct HandOver;
    enum class PassResult { Unchanged, Changed, Cancelled, NoService };

    void Execute();
    PassResult QueryReaderSet();
    bool HasContext();
    PassResult LoseService();
    bool TellService(bool answers);
    // Runs the work on the user-interface thread and waits for it; false
    // when the thread was asked to stop before the work ran.
    bool RunOnUiThread(const std::function<void()>& work);
    bool StopRequested();
    void SleepUnlessStopped();

    TPCSCRaw& Raw;
    SCARDCONTEXT Context = 0;
    scard::ReaderState PnpState{};
    UserInterfaceThread& Ui;
    std::thread Worker;
    std::mutex Lock;
    std::condition_variable Wake;
    bool Stopping = false;
    std::shared_ptr<HandOver> Waiting;
    std::vector<std::string> LastReaderSet;
    bool PnpAnswers = true;
    std::optional<bool> ServiceAnswers; // as last told
};
