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

// One read of one card, as every consumer sees it: the record with the
// derived values of that moment, the photo bytes, the Fill Form template
// loaded at its start and the log line built from it. A read is never
// changed once it is handed on; a later stage hands on a new value.
struct CardRead {
    ReadEnd End = ReadEnd::Complete;
    std::string Reason; // in words, when the read did not end complete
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
// The same read ended early, for the reason given.
CardReadPtr Ended(const CardReadPtr& read, ReadEnd end, std::string reason);
