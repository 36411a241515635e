#pragma once

#include "pcsc/raw.h"
#include "pcsc/ui_thread.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The monitor thread: every 100 ms it asks the service, with its own context
// and without waiting, whether the set of readers changed, and hands the
// reader-list refresh and the poll of every reader to the user-interface
// thread, waiting until each has run.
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

    TPCSCRaw& Raw;
    SCARDCONTEXT Context = 0;
    scard::ReaderState PnpState{};
    std::function<void()> OnPollReaders;
    std::function<void()> OnReadersChanged;

    static constexpr int kPassIntervalMs = 100;

private:
    struct HandOver;
    enum class PassResult { Unchanged, Changed, Cancelled };

    void Execute();
    PassResult QueryReaderSet(bool firstPass);
    std::string ListReaderSet();
    void RenewContext();
    // Runs the work on the user-interface thread and waits for it; false
    // when the thread was asked to stop before the work ran.
    bool RunOnUiThread(const std::function<void()>& work);
    bool StopRequested();
    void SleepUnlessStopped();

    UserInterfaceThread& Ui;
    std::thread Worker;
    std::mutex Lock;
    std::condition_variable Wake;
    bool Stopping = false;
    std::shared_ptr<HandOver> Waiting;
    std::string LastReaderSet;
    bool PnpAnswers = true;
};
