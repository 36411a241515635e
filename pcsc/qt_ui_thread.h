#pragma once

#include "pcsc/component.h"
#include "pcsc/ui_thread.h"

#include <QObject>

// Qt's user-interface thread for the smart-card layer: queued work runs when
// the thread's event loop comes round to it, in nested loops too. Work still
// queued when this object goes is discarded.
class QtUiThread : public UserInterfaceThread {
public:
    QtUiThread();
    void Post(std::function<void()> work) override;

private:
    QObject Context;
};

// Delivers the component's queued events on the user-interface thread, one
// per turn of the event loop: a zero-delay call is queued when an event
// arrives, and again after each delivery while events remain. Modal dialogs
// run nested loops, which deliver too.
class QtEventDelivery {
public:
    explicit QtEventDelivery(TPCSC& component);
    ~QtEventDelivery();
    QtEventDelivery(const QtEventDelivery&) = delete;
    QtEventDelivery& operator=(const QtEventDelivery&) = delete;

private:
    void Schedule();
    void DeliverOne();

    TPCSC& Component;
    QObject Context;
    bool Scheduled = false;
};
