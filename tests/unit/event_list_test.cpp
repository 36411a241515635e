#include "pcsc/event.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct Delivered {
    std::vector<std::string> Events;

    void Attach(TPCSCEventList& list) {
        list.OnCardInsert = [this](const std::string& r, const std::string& atr) {
            Events.push_back("insert " + r + " " + atr);
        };
        list.OnCardRemove = [this](const std::string& r) { Events.push_back("remove " + r); };
        list.OnCardError = [this](const std::string& r) { Events.push_back("error " + r); };
        list.OnReaderFound = [this](const std::string& r) { Events.push_back("found " + r); };
        list.OnReaderRemoved = [this](const std::string& r) { Events.push_back("removed " + r); };
    }
};

void Drain(TPCSCEventList& list) {
    while (list.HasDeliverable()) {
        list.ProcessNext();
    }
}

// Counts the events alive, to show that the queue frees what it drops.
struct CountedEvent : TPCSCReaderFoundEvent {
    static inline int Alive = 0;
    explicit CountedEvent(const std::string& name) : TPCSCReaderFoundEvent(name) { ++Alive; }
    ~CountedEvent() override { --Alive; }
};

} // namespace

TEST(TPCSCEventList, DeliversOldestFirstAndCollapsesToTheNewestOfAKindPerReader) {
    TPCSCEventList list;
    Delivered delivered;
    delivered.Attach(list);
    list.AddReaderFound("A");
    list.AddCardInsert("A", {0x3B, 0x01});
    list.AddCardInsert("B", {0x3B, 0x02});
    list.AddCardInsert("A", {0x3B, 0x03});
    list.AddCardRemove("B");
    list.AddCardError("a");
    list.AddReaderRemoved("B");
    Drain(list);
    EXPECT_EQ(delivered.Events,
              (std::vector<std::string>{"found A", "insert B 3B 02", "insert A 3B 03", "remove B",
                                        "error a", "removed B"}));
}

TEST(TPCSCEventList, WhileAHandlerRunsOnlyCardRemovalsAreDelivered) {
    TPCSCEventList list;
    Delivered delivered;
    delivered.Attach(list);
    list.OnCardInsert = [&](const std::string& r, const std::string&) {
        delivered.Events.push_back("insert " + r + " begins");
        // A nested message loop inside the handler delivers what comes due.
        Drain(list);
        delivered.Events.push_back("insert " + r + " ends");
    };
    list.AddCardInsert("A", {0x3B});
    list.AddReaderFound("B");
    list.AddCardRemove("A");
    list.AddCardError("A");
    Drain(list);
    EXPECT_EQ(delivered.Events,
              (std::vector<std::string>{"insert A begins", "remove A", "insert A ends"}));
    EXPECT_FALSE(list.Busy);

    list.AddReaderFound("C");
    Drain(list);
    EXPECT_EQ(delivered.Events.back(), "found C") << "delivery works again after the handler";
}

TEST(TPCSCEventList, HeldInsertionsWaitInOrderWhileOtherReadersEventsGoOn) {
    TPCSCEventList list;
    Delivered delivered;
    delivered.Attach(list);
    int scheduled = 0;
    list.OnQueued = [&] { ++scheduled; };
    list.HoldInsertions(true);
    list.AddCardRemove("A");               // the card being read is pulled: at once
    list.AddCardInsert("A", {0x3B, 0x0B}); // the next card waits
    list.AddCardRemove("A");               // behind it for the same reader: waits too
    list.AddCardInsert("A", {0x3B, 0x0C});
    list.AddReaderFound("B"); // another reader: goes on
    Drain(list);
    EXPECT_EQ(delivered.Events, (std::vector<std::string>{"remove A", "found B"}));
    EXPECT_FALSE(list.HasDeliverable());
    EXPECT_EQ(list.Count(), 3u) << "nothing held is dropped";

    scheduled = 0;
    list.HoldInsertions(false);
    EXPECT_EQ(scheduled, 1) << "the owner is told that events came due";
    Drain(list);
    EXPECT_EQ(delivered.Events,
              (std::vector<std::string>{"remove A", "found B", "remove A", "insert A 3B 0C"}))
        << "the older insertion gives way to the newer one of the same reader";
}

TEST(TPCSCEventList, ClearsBusyWhenAHandlerThrows) {
    TPCSCEventList list;
    list.OnReaderFound = [](const std::string&) { throw std::runtime_error("handler failed"); };
    list.AddReaderFound("A");
    EXPECT_THROW(list.ProcessNext(), std::runtime_error);
    EXPECT_FALSE(list.Busy);
}

TEST(TPCSCEventList, FreesDeliveredDroppedAndLeftoverEvents) {
    {
        TPCSCEventList list;
        list.Items.push_back(std::make_unique<CountedEvent>("A"));
        list.Items.push_back(std::make_unique<CountedEvent>("A")); // drops the first
        list.Items.push_back(std::make_unique<CountedEvent>("B"));
        list.Items.push_back(std::make_unique<CountedEvent>("C"));
        EXPECT_EQ(CountedEvent::Alive, 4);
        list.ProcessNext();
        list.ProcessNext();
        EXPECT_EQ(CountedEvent::Alive, 2);
    }
    EXPECT_EQ(CountedEvent::Alive, 0);
}

TEST(TPCSCEventList, HasPendingMatchesKindAndExactReaderName) {
    TPCSCEventList list;
    list.AddCardInsert("Reader X", {});
    EXPECT_TRUE(list.HasPending(ekCardInsert, "Reader X"));
    EXPECT_FALSE(list.HasPending(ekCardInsert, "reader x"));
    EXPECT_FALSE(list.HasPending(ekCardRemove, "Reader X"));
    EXPECT_EQ(list.Items.front()->AtrText, "");
}

TEST(TPCSCEvent, SubclassesCarryTheirKindAndReader) {
    EXPECT_EQ(TPCSCEvent().Kind, ekNone);
    EXPECT_EQ(TPCSCCardInsertEvent("R", {0x3B, 0x67, 0x00}).AtrText, "3B 67 00");
    EXPECT_EQ(TPCSCCardInsertEvent("R", {}).Kind, ekCardInsert);
    EXPECT_EQ(TPCSCCardRemoveEvent("R").Kind, ekCardRemove);
    EXPECT_EQ(TPCSCCardErrorEvent("R").Kind, ekCardError);
    EXPECT_EQ(TPCSCReaderFoundEvent("R").Kind, ekReaderFound);
    EXPECT_EQ(TPCSCReaderRemovedEvent("R").ReaderName, "R");
    EXPECT_EQ(TPCSCReaderRemovedEvent("R").Kind, ekReaderRemoved);
}
