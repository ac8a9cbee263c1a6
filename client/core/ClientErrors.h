// The client's error numbers: the transport's failures and the service's ResponseCode mapped
// into one number (0 success, -1 a failure neither table knows).
#pragma once

#include <cstdint>

// Windows or WinHTTP error code of the transport -> client number.
int MapHttpLibraryError(uint32_t code);
// The service's ResponseCode -> client number.
int MapServerResponseCode(int32_t code);
