#pragma once

#include "tests/support/winscard_bridge/dll/link.h"
#include "tests/support/winscard_bridge/wire.h"

#include <winscard.h>

#include <optional>

// A request to the helper, begun with its operation.
inline wire::Writer Request(wire::Op op) {
    wire::Writer request;
    request.U32(static_cast<std::uint32_t>(op));
    return request;
}

// The helper's answer to a request: its result, then the outputs; read the
// outputs first, then Result().
class Answer {
public:
    explicit Answer(const wire::Writer& request)
        : Data(link::Exchange(request)), In(Data ? *Data : None()), Code(In.U32()) {}

    wire::Reader& Out() { return In; }

    // SCARD_E_NO_SERVICE when the helper was not reached, as Windows answers
    // while its Smart Card service is stopped; SCARD_F_INTERNAL_ERROR for an
    // answer cut short.
    LONG Result() const {
        if (!Data) {
            return static_cast<LONG>(SCARD_E_NO_SERVICE);
        }
        return In.Good() ? static_cast<LONG>(Code) : static_cast<LONG>(SCARD_F_INTERNAL_ERROR);
    }

private:
    static const wire::Bytes& None() {
        static const wire::Bytes none;
        return none;
    }

    std::optional<wire::Bytes> Data;
    wire::Reader In;
    std::uint32_t Code;
};

// A request whose answer is its result alone.
inline LONG ResultOf(const wire::Writer& request) {
    return Answer(request).Result();
}
