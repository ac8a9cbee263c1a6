// The Windows base types, result codes and small structures, with Linux widths fixed.
// long is 64-bit here: a Windows LONG is int32_t and never a C++ long.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using ULONG = uint32_t;
using USHORT = uint16_t;
using UCHAR = uint8_t;
using LONG = int32_t;
using INT = int32_t;
using SHORT = int16_t;
using BOOL = int32_t;
using BOOLEAN = uint8_t;
using FLOAT = float;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using DWORD64 = uint64_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using SIZE_T = size_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HRESULT = int32_t;
using CHAR = char;
using WCHAR = char16_t;
using TCHAR = char;

using LPVOID = void*;
using LPCVOID = const void*;
using PVOID = void*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = char16_t*;
using LPCWSTR = const char16_t*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;
using LPBOOL = BOOL*;
using PLONG = LONG*;
using LPWORD = WORD*;
using PBYTE = BYTE*;
using LPINT = INT*;
using LPUINT = UINT*;
using LPCCH = const char*;
using LPCWCH = const char16_t*;
using LPCH = char*;
using LPWCH = char16_t*;
using LPTSTR = char*;
using LPCTSTR = const char*;

struct Win32Object;               // every kernel object behind a HANDLE
using HANDLE = void*;
using HWND = struct HWND__*;
using HINSTANCE = struct HINSTANCE__*;
using HMODULE = HINSTANCE;
using HKEY = struct HKEY__*;
using HDC = struct HDC__*;
using HICON = struct HICON__*;
using HCURSOR = struct HCURSOR__*;
using HMENU = struct HMENU__*;
using HBRUSH = struct HBRUSH__*;
using HFONT = struct HFONT__*;
using HBITMAP = struct HBITMAP__*;
using HMONITOR = struct HMONITOR__*;
using HGLOBAL = void*;
using ATOM = WORD;
using LPHANDLE = HANDLE*;
using PHANDLE = HANDLE*;
using PHKEY = HKEY*;
using HLOCAL = void*;
using FARPROC = void (*)();

// Calling conventions mean nothing on x86-64 Linux; callers keep writing them.
#ifndef WINAPI
#define WINAPI
#endif
#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef APIENTRY
#define APIENTRY
#endif
#ifndef __stdcall
#define __stdcall
#endif
#ifndef __cdecl
#define __cdecl
#endif
#ifndef CONST
#define CONST const
#endif
#ifndef VOID
#define VOID void
#endif

struct SECURITY_ATTRIBUTES {      // accepted and ignored: Linux objects here are per-user
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using PSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// All bits set, not null, so a handle compared with nullptr alone does not reveal this value.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu

// Both arguments are cut to a byte before they are joined, so stray high bits cannot reach the
// other half: MAKEWORD(0x102, 3) gives 0x0302.
#define MAKEWORD(a, b) (static_cast<WORD>((static_cast<BYTE>(a)) | (static_cast<WORD>(static_cast<BYTE>(b)) << 8)))
// The high half is widened to DWORD before the shift, so a set top bit does not overflow an int:
// MAKELONG(1, 0x8000) gives 0x80000001, a negative LONG.
#define MAKELONG(a, b) (static_cast<LONG>((static_cast<WORD>(a)) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
// Takes bits 16 to 31 even of a 64-bit value. A negative LPARAM such as -0x10000 therefore gives
// 0xFFFF, and the upper 32 bits play no part.
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xff))

// HRESULT values callers test.
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
// The failure codes have the top bit set, so the cast to the 32-bit signed HRESULT makes them
// negative, which is what SUCCEEDED and FAILED test.
#define E_FAIL ((HRESULT)0x80004005u)
#define E_INVALIDARG ((HRESULT)0x80070057u)
#define E_OUTOFMEMORY ((HRESULT)0x8007000Eu)
#define E_POINTER ((HRESULT)0x80004003u)
#define E_ABORT ((HRESULT)0x80004004u)
#define E_NOTIMPL ((HRESULT)0x80004001u)
#define E_NOINTERFACE ((HRESULT)0x80004002u)
#define E_UNEXPECTED ((HRESULT)0x8000FFFFu)
#define E_ACCESSDENIED ((HRESULT)0x80070005u)
// Tests the sign alone, so S_FALSE (1) counts as success too; compare with S_OK where the
// difference matters.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
// The parts are joined without masks, so fac and code must fit their fields: MAKE_HRESULT(1, 7, 5)
// gives 0x80070005, the value of E_ACCESSDENIED.
#define MAKE_HRESULT(sev, fac, code) ((HRESULT)(((uint32_t)(sev) << 31) | ((uint32_t)(fac) << 16) | ((uint32_t)(code))))
// Zero and values that are already negative pass through unchanged, so applying it twice does no
// harm. A positive code keeps its low 16 bits under facility 7: 5 becomes 0x80070005. The argument
// is evaluated twice and must have no side effects.
#define HRESULT_FROM_WIN32(x) ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x) & 0x0000FFFF) | (7 << 16) | 0x80000000)))

struct RECT { LONG left, top, right, bottom; };
struct POINT { LONG x, y; };
struct SIZE { LONG cx, cy; };
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;

// The members add up to 16 bytes (4 + 2 + 2 + 8) with no padding, so the structure matches the
// binary layout of a GUID.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const GUID&;
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i) if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

struct SYSTEMTIME {
    WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;
// Two 32-bit halves, so its alignment is 4 rather than 8. Join them through ULARGE_INTEGER instead
// of reading the structure through a 64-bit pointer.
struct FILETIME { DWORD dwLowDateTime, dwHighDateTime; };
using LPFILETIME = FILETIME*;
using PFILETIME = FILETIME*;
// The three views share the same 8 bytes. LowPart comes first because x86-64 is little-endian: a
// QuadPart of 0x100000002 reads as LowPart 2 and HighPart 1. HighPart is signed, so it carries the
// sign of QuadPart.
union LARGE_INTEGER {
    struct { DWORD LowPart; LONG HighPart; };   // anonymous, as callers write li.LowPart
    struct { DWORD LowPart; LONG HighPart; } u;
    LONGLONG QuadPart;
};
union ULARGE_INTEGER {
    struct { DWORD LowPart; DWORD HighPart; };
    struct { DWORD LowPart; DWORD HighPart; } u;
    ULONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;
using PULARGE_INTEGER = ULARGE_INTEGER*;
