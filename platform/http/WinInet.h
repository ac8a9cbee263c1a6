// WinINet's connection check, beside the WinHTTP subset.
#pragma once

#include "platform/win32/WinTypes.h"

#define FLAG_ICC_FORCE_CONNECTION 0x00000001
#define ERROR_INTERNET_CANNOT_CONNECT 12029
#define ERROR_INTERNET_INVALID_URL 12005
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007
#define ERROR_INTERNET_TIMEOUT 12002

// Opens (and closes) a TCP connection to the URL's host and port (80 or 443 by its scheme when
// the URL names none), within the layer's check time-out. TRUE when it connected; FALSE with
// the error as the last error. Without FLAG_ICC_FORCE_CONNECTION the check is the same; a null
// URL (ask about "the" Internet) gives FALSE with ERROR_INVALID_PARAMETER.
BOOL InternetCheckConnectionW(LPCWSTR url, DWORD flags, DWORD reserved);
BOOL InternetCheckConnectionA(LPCSTR url, DWORD flags, DWORD reserved);

// This layer's own setting: how long a check may take, in milliseconds (30000 by default).
void BxHttpSetConnectionCheckTimeout(int milliseconds);
