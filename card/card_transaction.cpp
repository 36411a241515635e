#include "card/card_transaction.h"

#include "card/card_session.h"

CardTransaction::CardTransaction(TPCSCReader* reader) : Reader(reader) {
    const scard::Result result =
        Reader != nullptr ? Reader->BeginTransaction() : scard::E_INVALID_HANDLE;
    Held = result == scard::S_SUCCESS;
    if (result == scard::E_SHARING_VIOLATION) {
        Unheld = ReadFailure{ReadFault::CardHeldElsewhere, kCardHeldElsewhere};
    } else if (!Held && result != scard::E_UNSUPPORTED_FEATURE) {
        Unheld = ReadFailure{ReadFault::CardNotHeld,
                             FailedLine("Holding the card for the read", result)};
    }
}

CardTransaction::~CardTransaction() {
    if (Held) {
        Reader->EndTransaction(scard::LEAVE_CARD);
    }
}
