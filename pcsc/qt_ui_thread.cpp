#include "pcsc/qt_ui_thread.h"

#include <QMetaObject>

QtUiThread::QtUiThread() = default;

void QtUiThread::Post(std::function<void()> work) {
    QMetaObject::invokeMethod(&Context, std::move(work), Qt::QueuedConnection);
}

QtEventDelivery::QtEventDelivery(TPCSC& component) : Component(component) {
    Component.OnEventsQueued([this] { Schedule(); });
    if (Component.HasDeliverableEvent()) {
        Schedule();
    }
}

QtEventDelivery::~QtEventDelivery() {
    Component.OnEventsQueued(nullptr);
}

void QtEventDelivery::Schedule() {
    if (!Scheduled) {
        Scheduled = true;
        QMetaObject::invokeMethod(
            &Context, [this] { DeliverOne(); }, Qt::QueuedConnection);
    }
}

void QtEventDelivery::DeliverOne() {
    Scheduled = false;
    // The next delivery is queued before this one runs, so that a handler
    // that opens a nested loop still lets the events behind it come due.
    if (Component.QueuedEventCount() > 1 && Component.HasDeliverableEvent()) {
        Schedule();
    }
    Component.ProcessEvents();
    if (Component.HasDeliverableEvent()) {
        Schedule();
    }
}
