#pragma once

// Waits while the event loop keeps running, so that this program can serve
// the clipboard to the program that pastes from it. Input events for this
// program's own windows wait until afterwards.
void WaitServingEvents(int milliseconds);
