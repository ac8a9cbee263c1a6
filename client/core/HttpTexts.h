// Readable texts for the transport's error codes and for HTTP status codes.
#pragma once

#include <cstdint>
#include <string>

// The system's text for the code when it has one, else the built-in one-line description of a
// Windows or WinHTTP code, else "WinHTTP function returned error code %lu".
void GetWinHttpErrorText(uint32_t code, std::u16string& text);
// The one-line description of a known status; any other status leaves the text unchanged.
void GetHttpStatusText(uint32_t status, std::u16string& text);
