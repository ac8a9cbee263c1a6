// The Microsoft C run-time helpers that callers use beside the standard library: case-blind
// comparisons, in-place case changes, path splitting and joining, folder calls, integer
// texts and the bounded ("_s") string functions.
#pragma once

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdint>

#include "platform/win32/WinTypes.h"

#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256
#define _TRUNCATE (static_cast<size_t>(-1))

using errno_t = int;

// Case-blind comparisons of 8-bit texts (ASCII letters), like strcasecmp.
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);
inline int stricmp(const char* a, const char* b) { return _stricmp(a, b); }
inline int strnicmp(const char* a, const char* b, size_t count) { return _strnicmp(a, b, count); }
int _strcmpi(const char* a, const char* b);
// Multibyte-aware (UTF-8 here) case-blind comparison: letters beyond ASCII fold too.
int _mbsicmp(const unsigned char* a, const unsigned char* b);
int _mbsnicmp(const unsigned char* a, const unsigned char* b, size_t count);
inline int _mbsicmp(const char* a, const char* b)
{
    return _mbsicmp(reinterpret_cast<const unsigned char*>(a), reinterpret_cast<const unsigned char*>(b));
}
int _wcsicmp(const char16_t* a, const char16_t* b);

// In place; returns the text.
char* _strupr(char* text);
char* _strlwr(char* text);
char* _strrev(char* text);
char* _strdup(const char* text);

// Path pieces, Windows rules: drive "X:", folder up to and including the last '\' or '/',
// name, extension from the last '.' of the name (with the dot). Any output may be null.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
errno_t _splitpath_s(const char* path, char* drive, size_t driveSize, char* dir, size_t dirSize, char* fname,
                     size_t fnameSize, char* ext, size_t extSize);
// Joins them: a separator '\' is added after a folder that lacks one, a '.' before an
// extension that lacks one.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);
errno_t _makepath_s(char* path, size_t size, const char* drive, const char* dir, const char* fname, const char* ext);
// The absolute form of a path (GetFullPathNameA); null when it does not fit.
char* _fullpath(char* absolute, const char* relative, size_t size);

// Folders and files through the path resolver. 0 on success, -1 with errno.
int _mkdir(const char* path);
int _rmdir(const char* path);
int _chdir(const char* path);
char* _getcwd(char* buffer, int size);
int _unlink(const char* path);
// mode 0 exists, 2 write, 4 read, 6 both.
int _access(const char* path, int mode);

// Integers and texts. Radix 2..36; negative values get '-' only in radix 10. A Windows long is
// 32 bits wide, so _ltoa and _ultoa take 32-bit values (-1 in radix 16 is "ffffffff").
char* _itoa(int value, char* buffer, int radix);
char* _ltoa(int32_t value, char* buffer, int radix);
char* _ultoa(uint32_t value, char* buffer, int radix);
char* _i64toa(long long value, char* buffer, int radix);
char* _ui64toa(unsigned long long value, char* buffer, int radix);
long long _atoi64(const char* text);

// Bounded printing. _snprintf/_vsnprintf: Windows' rules: -1 when the text does not fit, and
// then no terminator is added; otherwise the length.
int _snprintf(char* buffer, size_t count, const char* format, ...) __attribute__((format(printf, 3, 4)));
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);
int _vscprintf(const char* format, va_list args);
int _scprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The "_s" family: EINVAL for null pointers or size 0, ERANGE when the text does not fit
// (the destination then becomes ""), except strncpy_s with _TRUNCATE, which cuts the text
// and returns STRUNCATE. sprintf_s returns the length, or -1 (destination "") when too long.
#define STRUNCATE 80
errno_t strcpy_s(char* dest, size_t size, const char* src);
errno_t strcat_s(char* dest, size_t size, const char* src);
errno_t strncpy_s(char* dest, size_t size, const char* src, size_t count);
errno_t strncat_s(char* dest, size_t size, const char* src, size_t count);
int sprintf_s(char* dest, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int vsprintf_s(char* dest, size_t size, const char* format, va_list args);
int _snprintf_s(char* dest, size_t size, size_t count, const char* format, ...) __attribute__((format(printf, 4, 5)));
template <size_t N> errno_t strcpy_s(char (&dest)[N], const char* src) { return strcpy_s(dest, N, src); }
template <size_t N> errno_t strcat_s(char (&dest)[N], const char* src) { return strcat_s(dest, N, src); }
template <size_t N> errno_t strncpy_s(char (&dest)[N], const char* src, size_t count) { return strncpy_s(dest, N, src, count); }
template <size_t N> int sprintf_s(char (&dest)[N], const char* format, ...) __attribute__((format(printf, 2, 3)));
template <size_t N> int sprintf_s(char (&dest)[N], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = vsprintf_s(dest, N, format, args);
    va_end(args);
    return result;
}
