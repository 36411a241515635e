#pragma once

// Control entry points of the stand-in PC/SC library, for tests. The
// library plays readers and cards on demand and logs the calls that matter
// ("establish:N", "list:N", "release:N", "cancel:N", "status:NAME", and the
// reader acted on: "connect:NAME", "disconnect:NAME", "reconnect:NAME",
// "begin:NAME" for a transaction).
//
// As pcscd does, a status query of a reader holding a card adds
// SCARD_STATE_INUSE while a shared connection to it is open, or
// SCARD_STATE_EXCLUSIVE for an exclusive one; direct connections do not
// count. A connection is open until it is disconnected or the context it
// was made in is released.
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
// The event state (and ATR) a status query of one reader reports, with the
// flags of its open connections added when it holds a card.
void FakePcsc_SetReaderState(const char* name, unsigned long eventState, const unsigned char* atr,
                             unsigned long atrLength);
// 0: the plug-and-play pseudo-reader never reports a change to a query that
// does not wait (pcsc-lite 1.9); 1: it reports the reader count in the upper
// 16 bits of its state, as later versions do.
void FakePcsc_SetPnpMode(int mode);
// The next count listings fail with the code: their sizing calls (no buffer,
// listingCall 0), or the calls that fill the buffer (listingCall 1).
void FakePcsc_FailListings(long code, int count, int listingCall);
// The reader is plugged in right after the next sizing call of a listing,
// before the call that fills the buffer.
void FakePcsc_PlugInAfterSizing(const char* name);
// The service stops: every context made so far answers the code from now on,
// also once the service runs again, and its connections are gone; no context
// can be made (SCARD_E_NO_SERVICE) until the service starts. The handle 0,
// which no context has, answers SCARD_E_INVALID_HANDLE.
void FakePcsc_StopService(long code);
void FakePcsc_StartService();
// A card of the virtual card tool (a card file, a CardKind) put into the
// reader: its answer to reset, and the answers of its applet to every
// transmission to that reader. A card already played into that reader is
// taken out for it; cards in other readers stay. Returns 0 when the card
// file cannot be read.
int FakePcsc_InsertCard(const char* reader, const char* cardFile, int kind);
// Every played card leaves its reader.
void FakePcsc_PullCard();
// The card in the reader leaves it: the played card, or else the card that
// SetReaderState put there.
void FakePcsc_PullCardFrom(const char* reader);
// The card inserted last leaves after so many more transmissions to it.
void FakePcsc_PullCardAfter(int transmits);
// The next transmissions to the card inserted last fail with the code (set
// before any card is inserted, they wait for the first one).
void FakePcsc_FailCardTransmits(int count, long code);
// While on, a transmission to a played card waits, as to a reader that
// hangs: until the hang is switched off (then it is answered) or that card
// leaves (then SCARD_W_REMOVED_CARD). Other calls go on meanwhile; Reset
// switches it off.
void FakePcsc_HangTransmits(int on);
// Every transmission takes so many milliseconds more, as a slow card line
// does; other calls go on meanwhile.
void FakePcsc_SetTransmitDelay(int milliseconds);
// The transactions begun, and the transmissions made outside any.
void FakePcsc_TransactionCounts(int* begun, int* transmitsOutside);
// The call log, one entry a line; returns its length.
unsigned long FakePcsc_Log(char* buffer, unsigned long size);
void FakePcsc_ClearLog();
}
