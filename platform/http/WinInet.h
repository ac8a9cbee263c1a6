// WinINet's connection check and the calls of a plain request (open, connect, request, send,
// read), beside the WinHTTP subset and on it: WinINet handles are the layer's WinHTTP handles.
#pragma once

#include "platform/http/WinHttp.h"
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

// InternetOpen access types; the pre-configured setting is the layer's default proxy (none).
#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3
#define INTERNET_SERVICE_HTTP 3
// HttpOpenRequest flags (no cookies are kept and no authentication is tried here in any case).
#define INTERNET_FLAG_RELOAD 0x80000000
#define INTERNET_FLAG_SECURE 0x00800000
#define INTERNET_FLAG_NO_COOKIES 0x00080000
#define INTERNET_FLAG_NO_AUTH 0x00040000
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018

// Always ERROR_SUCCESS: there is no dial-up connection to attempt.
DWORD InternetAttemptConnect(DWORD reserved);
HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags);
// INTERNET_SERVICE_HTTP only; credentials never go this way. Either gives null with
// ERROR_INVALID_PARAMETER.
HINTERNET InternetConnectA(HINTERNET internet, LPCSTR serverName, INTERNET_PORT serverPort, LPCSTR userName,
                           LPCSTR password, DWORD service, DWORD flags, DWORD_PTR context);
// INTERNET_FLAG_SECURE makes it an HTTPS request with the layer's certificate checks.
HINTERNET HttpOpenRequestA(HINTERNET connect, LPCSTR verb, LPCSTR objectName, LPCSTR version, LPCSTR referrer,
                           LPCSTR* acceptTypes, DWORD flags, DWORD_PTR context);
// Sends the request with its body and waits for the reply's headers.
BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength);
BOOL InternetQueryDataAvailable(HINTERNET request, LPDWORD available, DWORD flags, DWORD_PTR context);
// *read 0 means the body ended.
BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD toRead, LPDWORD read);
BOOL InternetCloseHandle(HINTERNET handle);
