// The smart-card component against the stand-in PC/SC library, which plays
// reader arrivals, removals and failures on demand, with Qt's event loop
// doing the hand-over and the delivery.

#include "pcsc/qt_ui_thread.h"
#include "tests/support/component_fixture.h"
#include "tests/support/fake_pcsc_control.h"
#include "tests/support/qt_wait.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Strings = std::vector<std::string>;

// The PC/SC state bits for a reader without a card and with one.
constexpr unsigned long kEmpty = 0x10;
constexpr unsigned long kPresent = 0x20;

std::size_t CountOf(const Strings& log, const std::string& entry) {
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), entry));
}

class ComponentWithFakeLibrary : public ComponentTest {
protected:
    // Readers and mode are set before the component starts, so its first listing already meets
    // them.
    void StartWith(const Strings& readers, int pnpMode = 0) {
        Fake.SetReaders(readers);
        Fake.SetPnpMode(pnpMode);
        StartComponent(Fake.Path());
    }

    FakePcscControl Fake;
};

} // namespace

TEST_F(ComponentWithFakeLibrary, FindsTheReadersBeforeTheFirstPollOnOldAndNewServices) {
    for (int pnpMode : {0, 1}) {
        // The recorder outlives a round of the loop, so the events of the round before must go.
        Recorder.Events.clear();
        Fake.SetReaderState("Reader 1", kPresent, "3B 67 00");
        StartWith({"Reader 0", "Reader 1"}, pnpMode);
        // Two readers with two events each: all are announced first, then the card state of each
        // follows.
        ASSERT_TRUE(WaitForEvents(4)) << "plug-and-play mode " << pnpMode;
        EXPECT_EQ(Recorder.Events, (Strings{"found Reader 0", "found Reader 1", "remove Reader 0",
                                            "insert Reader 1 3B 67 00"}))
            << "plug-and-play mode " << pnpMode;
        EXPECT_EQ(Component->ReaderNames(), (Strings{"Reader 0", "Reader 1"}));
        // Ends this round's component before the next one starts. The test framework calls
        // TearDown once more after the body, so it has to bear a second call.
        TearDown();
    }
}

TEST_F(ComponentWithFakeLibrary, SeesReadersArriveAndLeaveWithinOnePass) {
    for (int pnpMode : {0, 1}) {
        Recorder.Events.clear();
        StartWith({"Reader 0"}, pnpMode);
        // The reader is found and then reported as empty.
        ASSERT_TRUE(WaitForEvents(2));

        Fake.SetReaders({"Reader 0", "Reader 1"});
        // The new reader brings the same pair, so the count goes from 2 to 4.
        ASSERT_TRUE(WaitForEvents(4));
        EXPECT_EQ(Recorder.Events[2], "found Reader 1");
        EXPECT_EQ(Recorder.Events[3], "remove Reader 1");

        Fake.SetReaders({"Reader 1"});
        // A reader that leaves without a card gives a single event, with no card removal before
        // it.
        ASSERT_TRUE(WaitForEvents(5));
        EXPECT_EQ(Recorder.Events[4], "removed Reader 0");
        EXPECT_EQ(Component->ReaderByName("Reader 0"), nullptr);

        // Once removed, the reader is no longer polled.
        RunEventLoopFor(50);
        // The 50 ms before this let a poll already under way reach the log, so that it is cleared
        // along with the rest.
        Fake.ClearLog();
        RunEventLoopFor(350);
        const Strings log = Fake.Log();
        EXPECT_EQ(CountOf(log, "status:Reader 0"), 0u);
        // Shows that polling went on during the 350 ms; without it the zero above would prove
        // nothing.
        EXPECT_GT(CountOf(log, "status:Reader 1"), 0u);
        TearDown();
    }
}

TEST_F(ComponentWithFakeLibrary, NamesDifferingOnlyInCaseAreTwoReaders) {
    StartWith({"Reader x", "Reader X"});
    ASSERT_TRUE(WaitForEvents(4));
    EXPECT_EQ(Component->ReaderNames(), (Strings{"Reader x", "Reader X"}));
    // A lookup that ignored case would return the same reader for both names.
    EXPECT_NE(Component->ReaderByName("Reader x"), Component->ReaderByName("Reader X"));
    EXPECT_EQ(Component->ReaderByName("READER X"), nullptr);
}

TEST_F(ComponentWithFakeLibrary, AListingRetriesOnceAndReplacesOnlyALostContext) {
    Fake.SetReaders({"Reader 0"});
    TPCSC component(Ui, Fake.Path());
    ASSERT_TRUE(component.Valid());
    // Contexts: the component's 1, the thread's 2, then each new one.
    const std::string lost = "1";
    const std::string replaced = "3";
    const std::string renewed = "4";
    Strings names;

    Fake.ClearLog();
    Fake.FailListings(6, 1); // ERROR_INVALID_HANDLE
    component.ListReaderNames(names);
    EXPECT_EQ(names, Strings{"Reader 0"});
    EXPECT_EQ(Fake.Log(), (Strings{"list:" + lost, "release:" + lost, "establish:" + replaced,
                                   "list:" + replaced, "list:" + replaced}));

    // Lost in the listing call, after a sizing call that still answered.
    Fake.ClearLog();
    Fake.FailListings(6, 1, FakePcscControl::ListingCall::Listing);
    const std::string lostAgain = "list:" + replaced;
    component.ListReaderNames(names);
    EXPECT_EQ(names, Strings{"Reader 0"});
    EXPECT_EQ(Fake.Log(), (Strings{lostAgain, lostAgain, "release:" + replaced,
                                   "establish:" + renewed, "list:" + renewed, "list:" + renewed}));

    const std::string same = "list:" + renewed;
    Fake.ClearLog();
    Fake.FailListings(0x80100013, 1); // another failure keeps the context
    component.ListReaderNames(names);
    EXPECT_EQ(names, Strings{"Reader 0"});
    EXPECT_EQ(Fake.Log(), (Strings{same, same, same}));

    Fake.ClearLog();
    Fake.FailListings(0x80100013, 2);
    EXPECT_EQ(component.ListReaderNames(names), 0x80100013) << "a failure is no empty list";
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(Fake.Log(), (Strings{same, same}));

    Fake.ClearLog();
    Fake.FailListings(scard::E_NO_READERS_AVAILABLE, 1);
    EXPECT_EQ(component.ListReaderNames(names), scard::S_SUCCESS) << "no reader is no failure";
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(Fake.Log(), (Strings{same}));
}

TEST_F(ComponentWithFakeLibrary, AListingThatFailsTwiceRemovesEveryReader) {
    Fake.SetReaders({"Reader 0", "Reader 1"});
    TPCSC component(Ui, Fake.Path());
    Recorder.Attach(component);
    QtEventDelivery delivery(component);
    component.RefreshReaderList();
    ASSERT_EQ(component.ReaderNames().size(), 2u);
    Fake.FailListings(0x8010001D, 2);
    component.RefreshReaderList();
    EXPECT_TRUE(component.ReaderNames().empty());
    ASSERT_TRUE(WaitForEvents(4));
    EXPECT_EQ(Recorder.Events, (Strings{"found Reader 0", "found Reader 1", "removed Reader 1",
                                        "removed Reader 0"}));
}

TEST_F(ComponentWithFakeLibrary, ANestedLoopDeliversTheCardRemovalAndDropsTheReaderFound) {
    // The card is in place before the start, so the first poll already leads to the insertion
    // handler.
    Fake.SetReaderState("Reader 0", kPresent, "3B 01");
    StartWith({"Reader 0"});
    bool inHandler = false;
    Strings insideHandler;
    // Takes the place of the recorder's own handler, which is why no insertion of Reader 0 shows
    // up in the events below.
    Component->OnCardInsert = [&](TPCSC&, const std::string&, const Bytes&) {
        inHandler = true;
        // The card is pulled and a second reader plugged in while a modal
        // dialog of the handler runs its own loop.
        Fake.SetReaderState("Reader 0", kEmpty);
        Fake.SetReaders({"Reader 0", "Reader 1"});
        QEventLoop modal;
        QTimer::singleShot(600, &modal, &QEventLoop::quit);
        modal.exec();
        // A copy taken while the handler still runs, so it holds only what was delivered up to the
        // end of the nested loop.
        insideHandler = Recorder.Events;
        inHandler = false;
    };
    ASSERT_TRUE(RunEventLoopUntil([&] { return !insideHandler.empty(); }));
    // Reader 1 is empty and reports it as a card removal, the one kind that passes while a handler
    // runs. Its found event is missing.
    EXPECT_EQ(insideHandler, (Strings{"found Reader 0", "remove Reader 0", "remove Reader 1"}));
    // Time for a postponed event to turn up, which tells dropped from merely late.
    RunEventLoopFor(300);
    EXPECT_EQ(std::count(Recorder.Events.begin(), Recorder.Events.end(), "found Reader 1"), 0)
        << "the reader-found event came due in the nested loop and was dropped";
    EXPECT_FALSE(inHandler);
}

TEST_F(ComponentWithFakeLibrary, StoppingWhileTheWorkerWaitsNeitherDeadlocksNorOutlivesTheBinding) {
    StartWith({"Reader 0"});
    ASSERT_TRUE(WaitForEvents(2));
    const std::string threadRelease = "release:2"; // contexts: component 1, thread 2
    // The worker hands over its next poll and waits while this thread does
    // not run its event loop; the component goes meanwhile.
    QThread::msleep(300);
    Fake.ClearLog();
    // The delivery was set up on the component, so it goes first.
    Delivery.reset();
    Component.reset();
    const Strings log = Fake.Log();
    ASSERT_FALSE(log.empty());
    const auto threadEnd = std::find(log.begin(), log.end(), threadRelease);
    const auto componentEnd = std::find(log.begin(), log.end(), "cancel:1");
    ASSERT_NE(threadEnd, log.end());
    ASSERT_NE(componentEnd, log.end());
    // Both iterators point into the same log, so the smaller one is the earlier call.
    EXPECT_LT(threadEnd, componentEnd) << "the worker ended before the binding was released";
    EXPECT_EQ(log.back(), "release:1");
    // The abandoned hand-over still sits in the event queue: it must do nothing.
    RunEventLoopFor(200);
}

TEST_F(ComponentWithFakeLibrary, TellsTheServiceGoneAndBackOnceEachWithItsReadersBetween) {
    Fake.SetReaderState("Reader 0", kPresent, "3B 01");
    StartWith({"Reader 0"});
    ASSERT_TRUE(WaitForEvents(2));
    Fake.StopService(scard::E_SERVICE_STOPPED);
    ASSERT_TRUE(WaitForEvents(4));
    RunEventLoopFor(300); // passes without the service tell nothing more
    Fake.StartService();
    ASSERT_TRUE(WaitForEvents(7));
    RunEventLoopFor(300);
    EXPECT_EQ(Recorder.Events,
              (Strings{"found Reader 0", "insert Reader 0 3B 01", "removed Reader 0",
                       "service lost", "service back", "found Reader 0", "insert Reader 0 3B 01"}));
    EXPECT_TRUE(Component->ServiceAnswers());
}

TEST_F(ComponentWithFakeLibrary, MadeWithoutTheServiceItWatchesForItToCome) {
    Fake.SetReaders({"Reader 0"});
    Fake.StopService(scard::E_NO_SERVICE);
    TPCSC component(Ui, Fake.Path());
    EXPECT_FALSE(component.Valid());
    EXPECT_FALSE(component.ServiceAnswers());
    Recorder.Attach(component);
    QtEventDelivery delivery(component);
    component.Start();
    RunEventLoopFor(300);
    EXPECT_TRUE(Recorder.Events.empty()) << "nothing to tell: it was not there";
    Fake.StartService();
    ASSERT_TRUE(WaitForEvents(3));
    EXPECT_EQ(Recorder.Events, (Strings{"service back", "found Reader 0", "remove Reader 0"}));
    EXPECT_EQ(component.ReaderNames(), Strings{"Reader 0"});
}

TEST(Component, WithoutAUsableLibraryStaysPassive) {
    QtUiThread ui;
    TPCSC component(ui, "/nonexistent/libpcsclite.so.1");
    EventRecorder recorder;
    recorder.Attach(component);
    QtEventDelivery delivery(component);
    EXPECT_FALSE(component.Valid());
    component.Start();
    RunEventLoopFor(300);
    EXPECT_FALSE(component.IsWatching());
    EXPECT_TRUE(recorder.Events.empty());
    EXPECT_TRUE(component.ReaderNames().empty());
}
