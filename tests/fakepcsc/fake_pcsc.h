#pragma once

// Control entry points of the stand-in PC/SC library, for tests.
extern "C" {
// The bytes the next transmissions return (status word included), and the
// result code they return.
void FakePcsc_SetTransmitAnswer(const unsigned char* bytes, unsigned long length, long result);
// The protocol a connection reports as active.
void FakePcsc_SetActiveProtocol(unsigned long protocol);
// How often the card-side entry point Transmit was called.
int FakePcsc_TransmitCount();
void FakePcsc_Reset();
}
