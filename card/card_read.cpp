#include "card/card_read.h"

CardReadPtr WithPhoto(const CardReadPtr& read, std::string photo) {
    auto next = std::make_shared<CardRead>(*read);
    next->Photo = std::move(photo);
    return next;
}

CardReadPtr Ended(const CardReadPtr& read, ReadEnd end, ReadFailure failure) {
    auto next = std::make_shared<CardRead>(*read);
    next->End = end;
    next->Fault = failure.Fault;
    next->Reason = std::move(failure.Reason);
    return next;
}
