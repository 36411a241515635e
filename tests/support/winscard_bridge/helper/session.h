#pragma once

#include "tests/support/winscard_bridge/helper/contexts.h"

// Serves one connection of the tests' winscard.dll until it closes: one
// request at a time, each answered before the next is read. Closes the socket.
void Serve(int socket, Contexts& contexts);
