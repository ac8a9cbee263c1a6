// The Microsoft C run-time helpers: case-blind comparisons, path splitting, folder calls,
// integer texts and the bounded string functions.
#include "platform/win32/CrtCompat.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/Files.h"
#include "platform/win32/PathResolver.h"

namespace {

// Supplies Microsoft run-time functions on top of POSIX and the C++ library. Private helpers do
// the shared work of writing numbers and of splitting and joining paths, and the public names add
// argument checks and result codes. _mkdir, _rmdir, _chdir and _access first resolve the given
// path through bx::path, then make the POSIX call on the resolved name. The bounded copy and
// append functions measure before writing and empty the destination when the text does not fit,
// unless truncation was asked for. Formatting that measures first does so on a copy of the
// argument list, since a pass consumes it.
int Lower(int c)
{
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// No size is passed, so the caller's buffer must hold the digits (up to 64 in radix 2), a sign and
// the terminator. A radix outside 2 to 36 gives an empty string.
char* ToText(unsigned long long magnitude, bool negative, char* buffer, int radix)
{
    if (!buffer) return buffer;
    if (radix < 2 || radix > 36) {
        buffer[0] = 0;
        return buffer;
    }
    char digits[72];
    int n = 0;
    // Digits come out lowest first and are reversed below: 26 in radix 16 yields "a", then "1",
    // and is written as "1a". Testing at the end makes zero print as "0".
    do {
        int d = static_cast<int>(magnitude % static_cast<unsigned>(radix));
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude);
    char* out = buffer;
    if (negative) *out++ = '-';
    while (n) *out++ = digits[--n];
    *out = 0;
    return buffer;
}

char* SignedToText(long long value, char* buffer, int radix, unsigned bits)
{
    // Subtracting in unsigned arithmetic also works for the smallest long long, whose positive
    // counterpart does not fit the signed type.
    if (radix == 10 && value < 0) return ToText(0ull - static_cast<unsigned long long>(value), true, buffer, radix);
    // Other radixes show the two's complement of the value's own width, as the run time does.
    unsigned long long mask = bits >= 64 ? ~0ull : ((1ull << bits) - 1);
    // The int -1 arrives widened to 64 one-bits; the 32-bit mask cuts it to ffffffff in radix 16.
    return ToText(static_cast<unsigned long long>(value) & mask, false, buffer, radix);
}

// Copies [begin, end), cut to size - 1 characters, and terminates it. A null out skips the piece,
// and begin equal to end gives an empty string.
size_t CopyPiece(char* out, size_t size, const char* begin, const char* end)
{
    if (!out) return 0;
    size_t n = static_cast<size_t>(end - begin);
    if (size && n >= size) n = size - 1;
    std::memcpy(out, begin, n);
    out[n] = 0;
    return n;
}

// "C:\data\map.v2.bin" splits into "C:", "\data\", "map.v2" and ".bin". The separators stay with
// the folder and the dot with the extension, so the uncut pieces joined end to end give the path
// again.
void Split(const char* path, char* drive, size_t driveSize, char* dir, size_t dirSize, char* fname, size_t fnameSize,
           char* ext, size_t extSize)
{
    const char* p = path;
    if (p[0] && p[1] == ':') {
        CopyPiece(drive, driveSize, p, p + 2);
        p += 2;
    } else {
        CopyPiece(drive, driveSize, p, p);
    }
    const char* lastSlash = nullptr;
    for (const char* q = p; *q; ++q)
        if (*q == '\\' || *q == '/') lastSlash = q;
    const char* nameStart = lastSlash ? lastSlash + 1 : p;
    CopyPiece(dir, dirSize, p, nameStart);
    const char* end = nameStart + std::strlen(nameStart);
    // Searched only after the last slash, so a dot in a folder's name does not start an extension.
    // The last dot wins; without one the extension is empty.
    const char* dot = std::strrchr(nameStart, '.');
    if (!dot) dot = end;
    CopyPiece(fname, fnameSize, nameStart, dot);
    CopyPiece(ext, extSize, dot, end);
}

// Adds the punctuation that is missing: "C", "a", "b" and "txt" give "C:a\b.txt". Only the first
// letter of drive is used, and null or empty parts are skipped.
std::string Join(const char* drive, const char* dir, const char* fname, const char* ext)
{
    std::string path;
    if (drive && drive[0]) {
        path += drive[0];
        path += ':';
    }
    if (dir && dir[0]) {
        path += dir;
        char last = path.back();
        if (last != '\\' && last != '/') path += '\\';
    }
    if (fname) path += fname;
    if (ext && ext[0]) {
        if (ext[0] != '.') path += '.';
        path += ext;
    }
    return path;
}

} // namespace

// Only ASCII letters are folded, whatever the locale. Reading as unsigned char puts bytes from
// 0x80 up after ASCII. When one string ends first, its zero differs from the other's character and
// ends the loop.
int _stricmp(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        int cx = Lower(*x), cy = Lower(*y);
        if (cx != cy || cx == 0) return cx - cy;
    }
}

// Stops after count bytes at the latest; a count of 0 reports equality without reading either
// string.
int _strnicmp(const char* a, const char* b, size_t count)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    for (size_t i = 0; i < count; ++i, ++x, ++y) {
        int cx = Lower(*x), cy = Lower(*y);
        if (cx != cy || cx == 0) return cx - cy;
    }
    return 0;
}

int _strcmpi(const char* a, const char* b)
{
    return _stricmp(a, b);
}

int _mbsicmp(const unsigned char* a, const unsigned char* b)
{
    return bx::path::CompareNoCase(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
}

int _mbsnicmp(const unsigned char* a, const unsigned char* b, size_t count)
{
    // count is in characters: find the byte length of the first `count` characters of each.
    auto bytesOf = [count](const unsigned char* s) {
        // A character is a lead byte plus the continuation bytes (10xxxxxx) after it: with a count
        // of 2, "éab" measures 3 bytes.
        size_t i = 0, chars = 0;
        while (s[i] && chars < count) {
            ++i;
            while ((s[i] & 0xC0) == 0x80) ++i;
            ++chars;
        }
        return i;
    };
    size_t na = bytesOf(a), nb = bytesOf(b);
    // Each text is cut at its own byte length, since equal character counts may differ in bytes;
    // the copies also supply the terminators.
    std::string x(reinterpret_cast<const char*>(a), na), y(reinterpret_cast<const char*>(b), nb);
    return bx::path::CompareNoCase(x.c_str(), y.c_str());
}

int _wcsicmp(const char16_t* a, const char16_t* b)
{
    for (;; ++a, ++b) {
        char32_t x = bx::path::FoldLower(*a), y = bx::path::FoldLower(*b);
        // char32_t is unsigned, so a subtraction could wrap; the order is given as -1, 0 or 1
        // instead.
        if (x != y || x == 0) return x < y ? -1 : (x > y ? 1 : 0);
    }
}

// Changes the text in place and returns it; null comes back as null. Bytes outside a to z stay as
// they are, which keeps multi-byte UTF-8 characters whole.
char* _strupr(char* text)
{
    for (char* p = text; p && *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
    return text;
}

char* _strlwr(char* text)
{
    for (char* p = text; p && *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p + 32);
    return text;
}

char* _strrev(char* text)
{
    if (!text) return text;
    size_t n = std::strlen(text);
    // Swaps inward from both ends; with an odd length the middle byte stays put.
    for (size_t i = 0; i < n / 2; ++i) std::swap(text[i], text[n - 1 - i]);
    return text;
}

// The copy comes from malloc, so the caller releases it with free.
char* _strdup(const char* text)
{
    return text ? strdup(text) : nullptr;
}

// A null path splits as an empty one. Outputs must have the _MAX_ sizes, and longer pieces are cut
// without notice, unlike in _splitpath_s.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext)
{
    if (!path) path = "";
    Split(path, drive, _MAX_DRIVE, dir, _MAX_DIR, fname, _MAX_FNAME, ext, _MAX_EXT);
}

errno_t _splitpath_s(const char* path, char* drive, size_t driveSize, char* dir, size_t dirSize, char* fname,
                     size_t fnameSize, char* ext, size_t extSize)
{
    if (!path || (drive && !driveSize) || (dir && !dirSize) || (fname && !fnameSize) || (ext && !extSize))
        return EINVAL;
    // Pieces that do not fit are an error, with every output emptied, as the run time does.
    char d[_MAX_PATH], f[_MAX_PATH], n[_MAX_PATH], e[_MAX_PATH];
    // With the path shorter than _MAX_PATH each piece fits its scratch array, so Split cuts
    // nothing and the lengths compared below are the true ones.
    if (std::strlen(path) >= _MAX_PATH) return ERANGE;
    Split(path, d, sizeof d, f, sizeof f, n, sizeof n, e, sizeof e);
    const char* pieces[] = {d, f, n, e};
    char* outputs[] = {drive, dir, fname, ext};
    size_t sizes[] = {driveSize, dirSize, fnameSize, extSize};
    for (int i = 0; i < 4; ++i) {
        // All four pieces are checked before any is copied out, so the caller gets either the full
        // set or empty strings.
        if (outputs[i] && std::strlen(pieces[i]) >= sizes[i]) {
            for (int k = 0; k < 4; ++k)
                if (outputs[k]) outputs[k][0] = 0;
            return ERANGE;
        }
    }
    for (int i = 0; i < 4; ++i)
        if (outputs[i]) std::strcpy(outputs[i], pieces[i]);
    return 0;
}

// There is no size argument: path must have room for the joined text and its terminator.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext)
{
    if (!path) return;
    std::string joined = Join(drive, dir, fname, ext);
    std::memcpy(path, joined.c_str(), joined.size() + 1);
}

errno_t _makepath_s(char* path, size_t size, const char* drive, const char* dir, const char* fname, const char* ext)
{
    if (!path || size == 0) return EINVAL;
    std::string joined = Join(drive, dir, fname, ext);
    // The + 1 is the terminator: a joined text of 10 characters needs a size of at least 11.
    if (joined.size() + 1 > size) {
        path[0] = 0;
        return ERANGE;
    }
    std::memcpy(path, joined.c_str(), joined.size() + 1);
    return 0;
}

char* _fullpath(char* absolute, const char* relative, size_t size)
{
    if (!relative) return nullptr;
    DWORD needed = GetFullPathNameA(relative, 0, nullptr, nullptr);
    if (needed == 0) return nullptr;
    // A null buffer asks for one to be allocated; the caller then owns it and releases it with
    // free.
    if (!absolute) {
        absolute = static_cast<char*>(std::malloc(needed));
        if (!absolute) return nullptr;
        size = needed;
    }
    if (needed > size) return nullptr;
    GetFullPathNameA(relative, static_cast<DWORD>(size), absolute, nullptr);
    return absolute;
}

int _mkdir(const char* path)
{
    std::string resolved;
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    // Looked up first so that an existing name reports EEXIST; a path that cannot be resolved for
    // creation reports ENOENT.
    if (bx::path::ResolveExisting(path, resolved)) {
        errno = EEXIST;
        return -1;
    }
    if (!bx::path::ResolveForCreate(path, resolved)) {
        errno = ENOENT;
        return -1;
    }
    // The process's umask removes permission bits from 0777.
    return mkdir(resolved.c_str(), 0777);
}

int _rmdir(const char* path)
{
    std::string resolved;
    if (!path || !bx::path::ResolveExisting(path, resolved)) {
        errno = ENOENT;
        return -1;
    }
    return rmdir(resolved.c_str());
}

int _chdir(const char* path)
{
    std::string resolved;
    if (!path || !bx::path::ResolveExisting(path, resolved)) {
        errno = ENOENT;
        return -1;
    }
    return chdir(resolved.c_str());
}

char* _getcwd(char* buffer, int size)
{
    // Relies on glibc's extension: a null buffer makes getcwd allocate the result, as large as
    // needed when the size is 0. The caller frees it.
    if (!buffer) return getcwd(nullptr, size > 0 ? static_cast<size_t>(size) : 0);
    return size > 0 ? getcwd(buffer, static_cast<size_t>(size)) : nullptr;
}

int _unlink(const char* path)
{
    return bx_remove(path);
}

int _access(const char* path, int mode)
{
    std::string resolved;
    if (!path || !bx::path::ResolveExisting(path, resolved)) {
        errno = ENOENT;
        return -1;
    }
    // F_OK is 0, so mode 0 only asks whether the path exists; 2 adds writing, 4 reading, and 6
    // requires both.
    int how = F_OK;
    if (mode & 2) how |= W_OK;
    if (mode & 4) how |= R_OK;
    return access(resolved.c_str(), how);
}

char* _itoa(int value, char* buffer, int radix)
{
    return SignedToText(value, buffer, radix, 32);
}

char* _ltoa(int32_t value, char* buffer, int radix)
{
    return SignedToText(value, buffer, radix, 32);
}

char* _ultoa(uint32_t value, char* buffer, int radix)
{
    return ToText(value, false, buffer, radix);
}

char* _i64toa(long long value, char* buffer, int radix)
{
    return SignedToText(value, buffer, radix, 64);
}

char* _ui64toa(unsigned long long value, char* buffer, int radix)
{
    return ToText(value, false, buffer, radix);
}

// Reads leading blanks, a sign and digits and stops at the first other character, so "12ab" gives
// 12. Text without a number gives 0, and values out of range are clamped to the limits of long
// long.
long long _atoi64(const char* text)
{
    return text ? std::strtoll(text, nullptr, 10) : 0;
}

// The measured length picks one of three results. With a count of 4, "abc" is written with its
// terminator and gives 3, "abcd" fills the buffer without one and gives 4, and "abcde" leaves
// "abcd" unterminated and gives -1. Callers must therefore add a terminator themselves whenever
// the result is -1 or equals count.
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) return -1;
    if (static_cast<size_t>(needed) > count) {
        // Windows fills the buffer without a terminator and answers -1.
        if (count > 0) {
            // Formatted into a full-size temporary because std::vsnprintf would spend the buffer's
            // last byte on a terminator.
            std::string text(static_cast<size_t>(needed) + 1, '\0');
            std::vsnprintf(text.data(), text.size(), format, args);
            std::memcpy(buffer, text.data(), count);
        }
        return -1;
    }
    if (static_cast<size_t>(needed) == count) {
        std::string text(static_cast<size_t>(needed) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        std::memcpy(buffer, text.data(), count);   // fits exactly: no room for the terminator
        return needed;
    }
    return std::vsnprintf(buffer, count, format, args);
}

int _snprintf(char* buffer, size_t count, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = _vsnprintf(buffer, count, format, args);
    va_end(args);
    return result;
}

// Answers the length without the terminator. It works on a copy, so the caller can still format
// with the same args.
int _vscprintf(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int result = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    return result;
}

int _scprintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    return result;
}

errno_t strcpy_s(char* dest, size_t size, const char* src)
{
    if (!dest || size == 0) return EINVAL;
    if (!src) {
        dest[0] = 0;
        return EINVAL;
    }
    size_t n = std::strlen(src);
    // The terminator needs a place too: four characters in a size of 4 are refused, and dest is
    // left empty.
    if (n >= size) {
        dest[0] = 0;
        return ERANGE;
    }
    std::memcpy(dest, src, n + 1);
    return 0;
}

errno_t strcat_s(char* dest, size_t size, const char* src)
{
    if (!dest || size == 0) return EINVAL;
    if (!src) {
        dest[0] = 0;
        return EINVAL;
    }
    size_t have = strnlen(dest, size);
    if (have == size) {
        dest[0] = 0;
        return EINVAL;   // the destination was not terminated
    }
    size_t n = std::strlen(src);
    // With 3 characters present and 4 to add, a size of 7 is refused and 8 is just enough. On
    // refusal the text already in dest is dropped as well.
    if (have + n >= size) {
        dest[0] = 0;
        return ERANGE;
    }
    std::memcpy(dest + have, src, n + 1);
    return 0;
}

errno_t strncpy_s(char* dest, size_t size, const char* src, size_t count)
{
    if (!dest || size == 0) return EINVAL;
    if (!src) {
        dest[0] = 0;
        return count == 0 ? 0 : EINVAL;
    }
    // With _TRUNCATE, looking at size characters is enough to tell whether the text fits.
    // Otherwise src is read for at most count characters and need not be terminated.
    size_t n = strnlen(src, count == _TRUNCATE ? size : count);
    // With a size of 4 and "abcdef", _TRUNCATE leaves "abc" and returns STRUNCATE; a count of 3
    // also leaves "abc" but returns 0, and a count of 4 empties dest and returns ERANGE.
    if (count == _TRUNCATE && n >= size) {
        std::memcpy(dest, src, size - 1);
        dest[size - 1] = 0;
        return STRUNCATE;
    }
    if (n >= size) {
        dest[0] = 0;
        return ERANGE;
    }
    std::memcpy(dest, src, n);
    dest[n] = 0;
    return 0;
}

errno_t strncat_s(char* dest, size_t size, const char* src, size_t count)
{
    if (!dest || size == 0) return EINVAL;
    size_t have = strnlen(dest, size);
    if (have == size) {
        dest[0] = 0;
        return EINVAL;
    }
    if (!src) {
        dest[0] = 0;
        return count == 0 ? 0 : EINVAL;
    }
    // Includes the terminator's place and is at least 1, because have == size was turned away
    // above.
    size_t room = size - have;
    size_t n = strnlen(src, count == _TRUNCATE ? room : count);
    if (count == _TRUNCATE && n >= room) {
        // With a size of 6 and "abc" present, room is 3: two more characters are added and the
        // terminator lands at index 5.
        std::memcpy(dest + have, src, room - 1);
        dest[size - 1] = 0;
        return STRUNCATE;
    }
    if (n >= room) {
        dest[0] = 0;
        return ERANGE;
    }
    std::memcpy(dest + have, src, n);
    dest[have + n] = 0;
    return 0;
}

int vsprintf_s(char* dest, size_t size, const char* format, va_list args)
{
    if (!dest || size == 0 || !format) return -1;
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Unlike _vsnprintf, text that does not fit is not left cut: dest becomes empty and the result
    // is -1.
    if (needed < 0 || static_cast<size_t>(needed) >= size) {
        dest[0] = 0;
        return -1;
    }
    return std::vsnprintf(dest, size, format, args);
}

int sprintf_s(char* dest, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = vsprintf_s(dest, size, format, args);
    va_end(args);
    return result;
}

int _snprintf_s(char* dest, size_t size, size_t count, const char* format, ...)
{
    // Tested before va_start, so this early return owes no va_end.
    if (!dest || size == 0 || !format) return -1;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    int result;
    // The limit counts characters without the terminator. With a size of 4, a count of 2 cuts
    // "abc" to "ab" and gives -1, and _TRUNCATE cuts "abcdef" to "abc". A count of 10 with
    // "abcdef" takes the last branch and empties dest, since neither the count nor _TRUNCATE
    // allows cutting to the buffer.
    size_t limit = count == _TRUNCATE ? size - 1 : count;
    if (needed < 0) {
        dest[0] = 0;
        result = -1;
    } else if (static_cast<size_t>(needed) <= limit && static_cast<size_t>(needed) < size) {
        result = std::vsnprintf(dest, size, format, args);
    } else if (count == _TRUNCATE || limit < size) {
        // Cut to the limit (or the buffer), terminated; -1 tells that it was cut.
        size_t keep = std::min(limit, size - 1);
        std::string text(static_cast<size_t>(needed) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        std::memcpy(dest, text.data(), keep);
        dest[keep] = 0;
        result = -1;
    } else {
        dest[0] = 0;
        result = -1;
    }
    va_end(args);
    return result;
}
