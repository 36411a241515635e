#pragma once

// Control entry points of the stand-in PC/SC library, for tests. The
// library plays readers and cards on demand and logs the calls that matter
// ("establish:N", "list:N", "release:N", "cancel:N", "status:NAME").
extern "C" {
void FakePcsc_Reset();
// The bytes the next transmissions return (status word included), and the
// result code they return.
void FakePcsc_SetTransmitAnswer(const unsigned char* bytes, unsigned long length, long result);
// The protocol a connection reports as active.
void FakePcsc_SetActiveProtocol(unsigned long protocol);
int FakePcsc_TransmitCount();
// The readers the service lists, one name a line.
void FakePcsc_SetReaders(const char* names);
// The event state (and ATR) a status query of one reader reports.
void FakePcsc_SetReaderState(const char* name, unsigned long eventState, const unsigned char* atr,
                             unsigned long atrLength);
// 0: the plug-and-play pseudo-reader never reports a change to a query that
// does not wait (pcsc-lite 1.9); 1: it reports the reader count in the upper
// 16 bits of its state, as later versions do.
void FakePcsc_SetPnpMode(int mode);
// The next count listings fail with the code: their sizing calls (no buffer,
// listingCall 0), or the calls that fill the buffer (listingCall 1).
void FakePcsc_FailListings(long code, int count, int listingCall);
// A card of the virtual card tool (a card file, a CardKind) put into the
// reader: its answer to reset, and the answers of its applet to every
// transmission to that reader. Returns 0 when the card file cannot be read.
int FakePcsc_InsertCard(const char* reader, const char* cardFile, int kind);
// The card leaves its reader: now, or after so many more transmissions.
void FakePcsc_PullCard();
void FakePcsc_PullCardAfter(int transmits);
// The next transmissions to the played card fail with the code.
void FakePcsc_FailCardTransmits(int count, long code);
// The transactions begun, and the transmissions made outside any.
void FakePcsc_TransactionCounts(int* begun, int* transmitsOutside);
// The call log, one entry a line; returns its length.
unsigned long FakePcsc_Log(char* buffer, unsigned long size);
void FakePcsc_ClearLog();
}
