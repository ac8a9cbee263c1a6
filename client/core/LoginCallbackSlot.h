// The application's login callback: one slot for the whole library, called on the thread that
// ran the login with 1 after a successful login and 0 after a failed one.
#pragma once

#include <cstdint>

using QPLLoginCallback = void (*)(int32_t loggedIn);

// A null callback empties the slot.
void SetLoginCallback(QPLLoginCallback callback);
QPLLoginCallback GetLoginCallback();
// Calls the callback when one is set.
void InvokeLoginCallback(int32_t loggedIn);
