// Completion tokens: a record's second word names an event of this process through a small
// table, never by its handle (handles are 64-bit here, and a peer's value means nothing).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/WinTypes.h"

// Keeps a reference to the event and returns a nonzero token for it (0 for a null or
// invalid event). The caller may close its own handle afterwards.
uint32_t RegisterCompletionEvent(HANDLE event);

// Signals the event of a token and forgets the token. False (nothing signalled) for 0 and for
// a token this process does not hold.
bool SignalCompletionEvent(uint32_t token);

// Forgets a token without signalling it.
void ForgetCompletionEvent(uint32_t token);

// Zeroes the token of a record received from the network (a peer's token names nothing
// here). Records shorter than the header are left alone.
void ClearCompletionToken(uint8_t* record, size_t size);
