#pragma once

#include "tests/support/winscard_bridge/helper/contexts.h"
#include "tests/support/winscard_bridge/wire.h"

// Carries out one request of the wire (every one but Anchor) with pcsc-lite
// and writes its answer: the result, then the request's outputs, always all of
// them. False when the request cannot be read, which ends the connection.
bool Answer(Contexts& contexts, wire::Op op, wire::Reader& in, wire::Writer& out);
