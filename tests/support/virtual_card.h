#pragma once

#include "tests/support/card_file.h"
#include "tests/support/pcsc_service.h"

#include <string>
#include <sys/types.h>

// A koraven-vcard process playing a card into a vpcd reader. The card is in
// the reader from construction until Pull or destruction.
class VirtualCard {
public:
    // cardName is a file of tools/cards without ".card", or the path of a card
    // file; extraArgs are passed on ("--kind visa", "--trace FILE", ...).
    explicit VirtualCard(const std::string& cardName, int port = pcsc_service::kPort0,
                         const std::string& extraArgs = "");
    ~VirtualCard();
    VirtualCard(const VirtualCard&) = delete;
    VirtualCard& operator=(const VirtualCard&) = delete;

    bool Inserted() const { return IsIn; }
    // Each returns whether the tool answered that it did so.
    bool Pull();
    bool Insert();

private:
    bool Send(const std::string& command, const std::string& answer);
    pid_t Pid = -1;
    int Input = -1;
    int Output = -1;
    bool IsIn = false;
};
