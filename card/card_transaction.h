#pragma once

#include "card/card_read.h"
#include "pcsc/reader.h"

#include <optional>
#include <string>

// Why a read ends when another program keeps the card to itself longer than
// a connection or a transaction waits for it.
inline const std::string kCardHeldElsewhere =
    "Another program holds the card: it was not read. Read it again when that program is done.";

// The card of a connection held for one stage of a read: no command of
// another program reading the same card comes between this stage's
// commands, above all between a command and its GET RESPONSE. The service
// makes the caller wait while another program holds the card. A PC/SC
// library without transactions reads as without this.
class CardTransaction {
public:
    explicit CardTransaction(TPCSCReader* reader);
    ~CardTransaction();
    CardTransaction(const CardTransaction&) = delete;
    CardTransaction& operator=(const CardTransaction&) = delete;

    // Why the card could not be held; nothing when it is held or the
    // library has no transactions.
    const std::optional<ReadFailure>& Failure() const { return Unheld; }

private:
    TPCSCReader* Reader;
    bool Held = false;
    std::optional<ReadFailure> Unheld;
};
