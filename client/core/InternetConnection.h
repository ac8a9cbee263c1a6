// The library's internet connection test, as the client calls it (an export of the library).
#pragma once

#include <cstdint>

// Non-zero when the library's internet connection test succeeds, else 0.
extern "C" int32_t QPLVerifyInternetConnected();
