#pragma once

#include "card/card_record.h"

#include <memory>
#include <string>

// How a read ended.
enum class ReadEnd {
    Complete,    // every exchange answered (a refused command leaves fields empty)
    Incomplete,  // an exchange failed or the photo did not come back whole
    NotThaiCard, // the card is a payment card or of no known type
    NoAnswer,    // the reader stopped answering: a call into it never came back
};

// What made a read end before it was complete. The program's own words for
// the user are chosen by this; the reason in English, with its particulars,
// goes to the log.
enum class ReadFault {
    None,              // the read is complete
    CardHeldElsewhere, // another program kept the card to itself
    CardNotHeld,       // the card could not be held for the read, for another cause
    DataIncomplete,    // an exchange of the data stage failed, or the card was pulled
    PhotoIncomplete,   // an exchange of the photo stage failed, or the card was pulled
    ReaderSilent,      // the reader stopped answering
    PhotoNotWritten,   // the temporary photo file could not be written
    PhotoNotDecoded,   // the photo is no picture that can be shown
    UnknownCard,       // a card of no known type
    OtherCardType,     // a known card, but no Thai ID card (VISA, MASTER)
};

// Why a read ended early: the fault, and the reason in English words.
struct ReadFailure {
    ReadFault Fault = ReadFault::None;
    std::string Reason;
};

// One read of one card, as every consumer sees it: the record with the
// derived values of that moment, the photo bytes, the Fill Form template
// loaded at its start and the log line built from it. A read is never
// changed once it is handed on; a later stage hands on a new value.
struct CardRead {
    ReadEnd End = ReadEnd::Complete;
    ReadFault Fault = ReadFault::None;
    std::string Reason; // in English words, when the read did not end complete
    int CardType = -1;  // the card's type as an index of kCardTypes; -1: no known type
    std::string Reader; // the reader the card was read in
    ThaiNationalID Record;
    std::string TemplateText;
    std::string LogLine;
    bool PhotoWanted = false; // the photo toggle was down at the read
    std::string Photo;        // the JPEG bytes once the photo stage read them

    bool IsComplete() const { return End == ReadEnd::Complete; }
};

using CardReadPtr = std::shared_ptr<const CardRead>;

// The same read with the photo bytes of its photo stage.
CardReadPtr WithPhoto(const CardReadPtr& read, std::string photo);
// The same read ended early, for the failure given.
CardReadPtr Ended(const CardReadPtr& read, ReadEnd end, ReadFailure failure);
