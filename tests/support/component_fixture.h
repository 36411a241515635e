#pragma once

#include "pcsc/component.h"
#include "pcsc/qt_ui_thread.h"
#include "tests/support/event_recorder.h"
#include "tests/support/qt_wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A started smart-card component whose delivered events are recorded, with
// Qt's event loop doing the hand-over and the delivery.
class ComponentTest : public testing::Test {
protected:
    void StartComponent(const std::string& libraryName = TPCSCRaw::DefaultLibraryName()) {
        Component = std::make_unique<TPCSC>(Ui, libraryName);
        ASSERT_TRUE(Component->Valid());
        Recorder.Attach(*Component);
        Delivery = std::make_unique<QtEventDelivery>(*Component);
        Component->Start();
    }

    void TearDown() override {
        Delivery.reset(); // before the component whose queue it serves
        Component.reset();
    }

    bool WaitForEvents(std::size_t count) {
        return RunEventLoopUntil([&] { return Recorder.Count() >= count; });
    }

    QtUiThread Ui;
    std::unique_ptr<TPCSC> Component;
    std::unique_ptr<QtEventDelivery> Delivery;
    EventRecorder Recorder;
};
