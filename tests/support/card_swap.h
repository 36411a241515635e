#pragma once

#include "tests/support/pcsc_service.h"
#include "tests/support/virtual_card.h"

#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// Pulls one card and plays another into the first reader, on a thread of its
// own, as soon as the program's event loop finds the moment come: the program
// may be deep inside a read by then, running nested loops.
class CardSwap {
public:
    CardSwap(QObject* context, std::function<bool()> moment, VirtualCard& out, std::string in)
        : Out(out), In(std::move(in)) {
        Watch.setInterval(5);
        QObject::connect(&Watch, &QTimer::timeout, context, [this, moment] {
            if (moment()) {
                Watch.stop();
                Due = true;
            }
        });
        Watch.start();
        Worker = std::jthread([this](std::stop_token stop) {
            while (!Due && !stop.stop_requested()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (!Due) {
                return;
            }
            Out.Pull();
            EXPECT_TRUE(pcsc_service::WaitForCard(pcsc_service::kReader0, false));
            Card = std::make_unique<VirtualCard>(In);
            Done = true;
        });
    }

    bool Swapped() const { return Done; }
    // The card played in; only once Swapped().
    VirtualCard& NewCard() { return *Card; }

private:
    VirtualCard& Out;
    std::string In;
    QTimer Watch;
    std::atomic<bool> Due{false};
    std::atomic<bool> Done{false};
    std::unique_ptr<VirtualCard> Card;
    std::jthread Worker; // last: joined before the members it uses go
};
