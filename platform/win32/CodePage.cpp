// UTF-8 <-> UTF-16 conversions with Windows' argument and result rules.
#include "platform/win32/CodePage.h"

#include <cstring>

#include "platform/win32/Errors.h"

namespace {

// Converts text between UTF-8 and UTF-16 one code point at a time and wraps that in the Windows
// calls. Utf8To16 and Utf16To8 do the work: with a null output they only count, so callers run
// them once to measure and again to write. The two Windows conversions check arguments, then
// flags, then the validity of the text, then the buffer size, and set a last-error code for each
// failure. The whole-string helpers use the same pair without strict checking, so malformed text
// becomes replacement characters instead of an error.
constexpr char32_t kReplacement = 0xFFFD;

// A page outside this list, CP_UTF7 included, makes both Windows conversions fail with
// ERROR_INVALID_PARAMETER.
bool IsUtf8CodePage(UINT codePage)
{
    return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_MACCP || codePage == CP_THREAD_ACP ||
           codePage == CP_UTF8;
}

// Decodes one code point at text[i] (i < length); returns false for an invalid sequence,
// advancing i past its maximal invalid part (at least one byte).
bool DecodeUtf8(const unsigned char* text, size_t length, size_t& i, char32_t& out)
{
    unsigned char c = text[i];
    if (c < 0x80) {
        out = c;
        ++i;
        return true;
    }
    int extra;
    char32_t value;
    // These bounds apply to the first continuation byte only; some lead bytes narrow them below.
    // E0 80 80, for instance, is refused because 80 is under A0.
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 could only begin overlong forms, so two-byte leads start at C2. C3 A9 decodes as
    // (0x03 << 6) | 0x29 = U+00E9.
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        value = c & 0x0F;
        if (c == 0xE0) low = 0xA0;        // no overlong forms
        if (c == 0xED) high = 0x9F;       // no encoded surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        value = c & 0x07;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;       // nothing above U+10FFFF
    } else {
        ++i;
        return false;
    }
    size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= length) {
            i = j;
            return false;
        }
        unsigned char b = text[j];
        unsigned char lo = k == 0 ? low : 0x80, hi = k == 0 ? high : 0xBF;
        // The offending byte is not consumed, since it may begin the next character: E2 82 41
        // gives one invalid sequence and then "A".
        if (b < lo || b > hi) {
            i = j;
            return false;
        }
        value = (value << 6) | (b & 0x3F);
    }
    i = j;
    out = value;
    return true;
}

// Needs room for four bytes in out and a code point no higher than U+10FFFF. U+20AC becomes E2 82
// AC.
size_t EncodeUtf8(char32_t c, char* out)
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// Converts; `out` may be null to count. Returns false on an invalid sequence when strict.
bool Utf8To16(const unsigned char* text, size_t length, bool strict, char16_t* out, size_t& count)
{
    count = 0;
    size_t i = 0;
    while (i < length) {
        char32_t c;
        if (!DecodeUtf8(text, length, i, c)) {
            if (strict) return false;
            c = kReplacement;
        }
        // Above U+FFFF two units are needed. U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D
        // give D83D and its low ten bits 0x200 give DE00.
        if (c >= 0x10000) {
            if (out) {
                out[count] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                out[count + 1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
            count += 2;
        } else {
            if (out) out[count] = static_cast<char16_t>(c);
            ++count;
        }
    }
    return true;
}

bool Utf16To8(const char16_t* text, size_t length, bool strict, char* out, size_t& count)
{
    count = 0;
    for (size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        // A high surrogate counts as a pair only with a low one right after it; one at the very
        // end of the text falls to the next branch as unpaired. D83D DE00 gives back U+1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (strict) return false;
            c = kReplacement;   // an unpaired surrogate
        }
        char buffer[4];
        size_t n = EncodeUtf8(c, buffer);
        if (out) std::memcpy(out + count, buffer, n);
        count += n;
    }
    return true;
}

} // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH text, int textLength, LPWSTR wide, int wideSize)
{
    // Zero is not a valid source length, and source and destination may not be the same buffer, as
    // the output would overwrite input not yet read.
    if (!IsUtf8CodePage(codePage) || !text || textLength == 0 || textLength < -1 || wideSize < 0 ||
        (wideSize > 0 && !wide) || (wide && static_cast<const void*>(wide) == static_cast<const void*>(text))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD allowed = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : (MB_ERR_INVALID_CHARS | MB_PRECOMPOSED);
    // MB_PRECOMPOSED is accepted for the other page names but refused for CP_UTF8 itself.
    if (flags & ~allowed) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // With -1, "ab" gives 3 units including the terminator; with an explicit length of 2 it gives
    // 2 and the output is not terminated.
    size_t length = textLength == -1 ? std::strlen(text) + 1 : static_cast<size_t>(textLength);
    const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t needed;
    if (!Utf8To16(bytes, length, strict, nullptr, needed)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    // A size query comes after the validity pass, so in strict mode it also fails on malformed
    // text.
    if (wideSize == 0) return static_cast<int>(needed);
    // Compared before anything is written, so a buffer that is too small is left untouched.
    if (needed > static_cast<size_t>(wideSize)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    Utf8To16(bytes, length, strict, wide, needed);
    return static_cast<int>(needed);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH wide, int wideLength, LPSTR text, int textSize,
                        LPCCH defaultChar, LPBOOL usedDefaultChar)
{
    // The default-character arguments must be null for each accepted page, not just for CP_UTF8.
    if (!IsUtf8CodePage(codePage) || !wide || wideLength == 0 || wideLength < -1 || textSize < 0 ||
        (textSize > 0 && !text) || defaultChar || usedDefaultChar ||
        (text && static_cast<const void*>(wide) == static_cast<const void*>(text))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD allowed = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS
                                        : (WC_ERR_INVALID_CHARS | WC_COMPOSITECHECK | WC_NO_BEST_FIT_CHARS);
    if (flags & ~allowed) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // Counted by hand because wcslen works on wchar_t, which is wider than char16_t on Linux.
    size_t length = 0;
    if (wideLength == -1) {
        while (wide[length]) ++length;
        ++length;
    } else {
        length = static_cast<size_t>(wideLength);
    }
    const bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
    size_t needed;
    if (!Utf16To8(wide, length, strict, nullptr, needed)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    if (textSize == 0) return static_cast<int>(needed);
    if (needed > static_cast<size_t>(textSize)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    Utf16To8(wide, length, strict, text, needed);
    return static_cast<int>(needed);
}

UINT GetACP()
{
    return CP_UTF8;
}

UINT GetOEMCP()
{
    return CP_UTF8;
}

// Null gives an empty string. The terminator is left out of the count, since the string object
// keeps its own.
std::u16string Utf8ToUtf16(const char* text)
{
    std::u16string out;
    if (!text) return out;
    size_t length = std::strlen(text), needed;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    Utf8To16(bytes, length, false, nullptr, needed);
    out.resize(needed);
    Utf8To16(bytes, length, false, out.data(), needed);
    return out;
}

std::string Utf16ToUtf8(const char16_t* text)
{
    std::string out;
    if (!text) return out;
    size_t length = 0, needed;
    while (text[length]) ++length;
    Utf16To8(text, length, false, nullptr, needed);
    out.resize(needed);
    Utf16To8(text, length, false, out.data(), needed);
    return out;
}

int lstrlenA(LPCSTR text)
{
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

// Counts UTF-16 units, not characters: a surrogate pair adds two. Null counts as 0.
int lstrlenW(LPCWSTR text)
{
    if (!text) return 0;
    int length = 0;
    while (text[length]) ++length;
    return length;
}
