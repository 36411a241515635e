#pragma once

#include "pcsc/component.h"

#include <string>
#include <vector>

// Records the events a component delivers, as "found R", "removed R",
// "insert R ATR", "remove R", "error R", "service lost", "service back".
struct EventRecorder {
    std::vector<std::string> Events;

    void Attach(TPCSC& component) {
        component.OnReaderFound = [this](TPCSC&, const std::string& r) { Add("found " + r); };
        component.OnReaderRemoved = [this](TPCSC&, const std::string& r) { Add("removed " + r); };
        component.OnCardInsert = [this](TPCSC&, const std::string& r, const Bytes& atr) {
            Add("insert " + r + " " + BytesToHex(atr));
        };
        component.OnCardRemove = [this](TPCSC&, const std::string& r) { Add("remove " + r); };
        component.OnCardError = [this](TPCSC&, const std::string& r) { Add("error " + r); };
        component.OnServiceLost = [this](TPCSC&) { Add("service lost"); };
        component.OnServiceBack = [this](TPCSC&) { Add("service back"); };
    }
    void Add(const std::string& event) { Events.push_back(event); }
    std::size_t Count() const { return Events.size(); }
};
