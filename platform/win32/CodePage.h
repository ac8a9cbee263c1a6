// Code pages: 8-bit texts are UTF-8 (CP_ACP, CP_OEMCP and CP_THREAD_ACP all mean UTF-8 here),
// 16-bit texts are UTF-16 in char16_t.
#pragma once

#include "platform/win32/WinTypes.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_COMPOSITECHECK 0x00000200
#define WC_NO_BEST_FIT_CHARS 0x00000400
#define WC_ERR_INVALID_CHARS 0x00000080

// Windows' rules: a source length of -1 takes the text up to and including its terminator
// (which then counts in the result); a destination size of 0 asks for the size needed.
// Returns the units written (or needed); 0 on failure with ERROR_INSUFFICIENT_BUFFER,
// ERROR_INVALID_PARAMETER, ERROR_INVALID_FLAGS or (with the ERR_INVALID_CHARS flag)
// ERROR_NO_UNICODE_TRANSLATION. Without that flag, invalid input becomes U+FFFD.
// The default-character arguments of WideCharToMultiByte must be null for UTF-8, as on Windows.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH text, int textLength, LPWSTR wide, int wideSize);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH wide, int wideLength, LPSTR text, int textSize,
                        LPCCH defaultChar, LPBOOL usedDefaultChar);

UINT GetACP();
UINT GetOEMCP();

// Conveniences of this layer: whole-string conversions (invalid input becomes U+FFFD).
#include <string>
std::u16string Utf8ToUtf16(const char* text);
std::string Utf16ToUtf8(const char16_t* text);

// lstrlen family.
int lstrlenA(LPCSTR text);
int lstrlenW(LPCWSTR text);
