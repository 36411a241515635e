#include "pcsc/event.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// An event as "found R", "removed R", "insert R ATR", "remove R", "error R",
// "service lost", "service back".
std::string Described(const TPCSCEvent& event) {
    const char* kWords[] = {"none",  "insert",  "remove",       "error",
                            "found", "removed", "service lost", "service back"};
    std::string text = kWords[event.Kind];
    if (!event.ReaderName.empty()) {
        text += " " + event.ReaderName;
    }
    return event.Kind == ekCardInsert ? text + " " + BytesToHex(event.Atr) : text;
}

struct Delivered {
    std::vector<std::string> Events;

    void Attach(TPCSCEventList& list) {
        list.OnDeliver = [this](const TPCSCEvent& event) { Events.push_back(Described(event)); };
    }
};

void Drain(TPCSCEventList& list) {
    // Held events are not deliverable, so the loop ends even while some remain in the queue.
    while (list.HasDeliverable()) {
        list.ProcessNext();
    }
}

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
    // The second insertion for A replaces the first but keeps its own later place, so B's comes
    // before it. The insertion and the removal for B both stay, being of different kinds, and "a"
    // is another reader than "A".
    EXPECT_EQ(delivered.Events,
              (std::vector<std::string>{"found A", "insert B 3B 02", "insert A 3B 03", "remove B",
                                        "error a", "removed B"}));
}

TEST(TPCSCEventList, WhileAHandlerRunsOnlyCardRemovalsAreDelivered) {
    TPCSCEventList list;
    Delivered delivered;
    delivered.Attach(list);
    list.OnDeliver = [&](const TPCSCEvent& event) {
        if (event.Kind != ekCardInsert) {
            delivered.Events.push_back(Described(event));
            return;
        }
        delivered.Events.push_back("insert " + event.ReaderName + " begins");
        // A nested message loop inside the handler delivers what comes due.
        Drain(list);
        delivered.Events.push_back("insert " + event.ReaderName + " ends");
    };
    list.AddCardInsert("A", {0x3B});
    list.AddReaderFound("B");
    list.AddCardRemove("A");
    list.AddCardError("A");
    Drain(list);
    EXPECT_EQ(delivered.Events,
              (std::vector<std::string>{"insert A begins", "remove A", "insert A ends"}));
    EXPECT_FALSE(list.IsBusy());

    list.AddReaderFound("C");
    Drain(list);
    EXPECT_EQ(delivered.Events.back(), "found C") << "delivery works again after the handler";
}

TEST(TPCSCEventList, TheServiceGoingAndComingBackIsEachToldEvenWhileAHandlerRuns) {
    TPCSCEventList list;
    Delivered delivered;
    list.OnDeliver = [&](const TPCSCEvent& event) {
        delivered.Events.push_back(Described(event));
        if (event.Kind == ekReaderFound) {
            Drain(list); // a nested message loop inside the handler
        }
    };
    list.HoldInsertions(true);
    list.AddReaderFound("A");
    list.AddServiceLost();
    list.AddServiceBack();
    list.AddServiceLost();
    list.AddServiceBack();
    Drain(list);
    EXPECT_EQ(delivered.Events, (std::vector<std::string>{"found A", "service lost", "service back",
                                                          "service lost", "service back"}));
}

TEST(TPCSCEventList, HeldInsertionsWaitInOrderWhileOtherReadersEventsGoOn) {
    TPCSCEventList list;
    Delivered delivered;
    delivered.Attach(list);
    int scheduled = 0;
    // Counts how often the list tells its owner that there is something to deliver.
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
    // The two insertions and the removal between them. The older insertion still counts, as a
    // replaced event stays in the queue until its turn.
    EXPECT_EQ(list.Count(), 3u) << "nothing held is dropped";

    // Forgets the notices from queuing, so that only the release is counted.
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
    list.OnDeliver = [](const TPCSCEvent&) { throw std::runtime_error("handler failed"); };
    list.AddReaderFound("A");
    EXPECT_THROW(list.ProcessNext(), std::runtime_error);
    EXPECT_FALSE(list.IsBusy());
}

TEST(TPCSCEventList, DeliveredAndDroppedEventsLeaveTheQueue) {
    TPCSCEventList list;
    list.AddReaderFound("A");
    list.AddReaderFound("A"); // drops the first
    list.AddReaderFound("B");
    list.AddReaderFound("C");
    EXPECT_EQ(list.Count(), 4u);
    list.ProcessNext();
    list.ProcessNext();
    // Each call takes one entry: the first the replaced event for A, the second its successor. B
    // and C remain.
    EXPECT_EQ(list.Count(), 2u);
}

TEST(TPCSCEventList, HasPendingMatchesKindAndExactReaderName) {
    TPCSCEventList list;
    list.AddCardInsert("Reader X", {});
    EXPECT_TRUE(list.HasPending(ekCardInsert, "Reader X"));
    EXPECT_FALSE(list.HasPending(ekCardInsert, "reader x"));
    EXPECT_FALSE(list.HasPending(ekCardRemove, "Reader X"));
    EXPECT_TRUE(list.Queued().front().Atr.empty());
}

TEST(TPCSCEventList, EachEventCarriesItsKindReaderAndOnlyAnInsertionItsAtr) {
    TPCSCEventList list;
    const Bytes atr{0x3B, 0x67, 0x00};
    list.AddCardInsert("R", atr);
    list.AddCardRemove("R");
    list.AddCardError("R");
    list.AddReaderFound("R");
    list.AddReaderRemoved("R");
    const std::vector<TPCSCEventKind> kinds{ekCardInsert, ekCardRemove, ekCardError, ekReaderFound,
                                            ekReaderRemoved};
    ASSERT_EQ(list.Count(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(list.Queued()[i].Kind, kinds[i]);
        EXPECT_EQ(list.Queued()[i].ReaderName, "R");
        EXPECT_EQ(list.Queued()[i].Atr, i == 0 ? atr : Bytes());
    }
    EXPECT_EQ(TPCSCEvent().Kind, ekNone);
}
