// Formatted text, UTF-8/UTF-16 conversion, case and white space, hashing, integers and colours.
#include "engine/foundation/StringUtils.h"

#include "engine/foundation/UtfConvert.h"

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <mutex>

// ---- formatting ----

int FormatToHeap(char** out, const char* format, va_list args)
{
    if (!out) return 0;
    // The old text is released before anything is formatted, so *out is null on each early return
    // below, and neither the format nor an argument may point into that old text.
    if (*out) {
        std::free(*out);
        *out = nullptr;
    }
    if (!format) return 0;
    // vsnprintf uses up the va_list it is given, so the measuring pass and the writing pass each
    // work on their own copy of args. The measuring pass has no buffer and yields just the length.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // Covers both an encoding error (negative) and an empty result (0); either way *out stays
    // null.
    if (length <= 0) return 0;
    char* text = static_cast<char*>(std::calloc(static_cast<size_t>(length) + 1, 1));
    if (!text) return 0;
    va_list again;
    va_copy(again, args);
    std::vsnprintf(text, static_cast<size_t>(length) + 1, format, again);
    va_end(again);
    *out = text;
    return length;
}

int FormatToHeapV(char** out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = FormatToHeap(out, format, args);
    va_end(args);
    return n;
}

int FormatString(std::string& out, const char* format, ...)
{
    char* text = nullptr;
    va_list args;
    va_start(args, format);
    const int n = FormatToHeap(&text, format, args);
    va_end(args);
    // The text is complete in its own heap block before out is touched, which is why an argument
    // may point into out. An empty or failed result skips the assignment.
    if (n > 0 && text) out.assign(text, static_cast<size_t>(n));
    std::free(text);
    return n;
}

void AssignStringOrClear(std::string& s, const char* text)
{
    if (text && *text) s = text;
    else s.clear();
}

void AssignStringIfNotEmpty(std::string& s, const char* text)
{
    if (text && *text) s = text;
}

// ---- conversions ----

namespace {
template <class Unit>
bool StoreConverted(const std::basic_string<Unit>& converted, unsigned count, Unit** out, int* length)
{
    // Two UTF-8 bytes that convert to one UTF-16 unit give size 3 and a reported length of 2, so
    // *length can exceed the length of the text itself. The zeroed block supplies both the padding
    // and the terminator.
    const size_t size = (converted.size() > count ? converted.size() : count) + 1;
    Unit* buffer = static_cast<Unit*>(std::calloc(size, sizeof(Unit)));
    if (!buffer) return false;
    std::memcpy(buffer, converted.data(), converted.size() * sizeof(Unit));
    *out = buffer;
    if (length) *length = static_cast<int>(size - 1);
    return true;
}

template <class Unit>
bool StoreEmpty(Unit** out, int* length)
{
    Unit* buffer = static_cast<Unit*>(std::calloc(1, sizeof(Unit)));
    if (!buffer) return false;
    *out = buffer;
    if (length) *length = 0;
    return true;
}

template <class Unit>
size_t UnitLength(const Unit* text)
{
    size_t n = 0;
    if (text) while (text[n]) ++n;
    return n;
}
}  // namespace

bool ConvertWideToUtf8(const char16_t* text, unsigned count, char** out, int* length)
{
    if (!out) return false;
    std::free(*out);
    *out = nullptr;
    if (!text || count == 0 || !*text) return StoreEmpty(out, length);
    std::string converted;
    // A failed conversion returns with *out null and *length untouched.
    if (!TranscodeUtf16ToUtf8(text, count, converted)) return false;
    return StoreConverted(converted, count, out, length);
}

bool ConvertUtf8ToWide(const char* text, unsigned count, char16_t** out, int* length)
{
    if (!out) return false;
    std::free(*out);
    *out = nullptr;
    if (!text || count == 0 || !*text) return StoreEmpty(out, length);
    std::u16string converted;
    if (!TranscodeUtf8ToUtf16(text, count, converted)) return false;
    return StoreConverted(converted, count, out, length);
}

bool Utf8ToWideString(const std::string& in, std::u16string& out)
{
    return TranscodeUtf8ToUtf16(in.data(), in.size(), out);
}

bool WideToUtf8String(const char16_t* text, int count, std::string& out)
{
    // Null and a negative count are failures, while a text starting with a zero is a valid empty
    // one. All three clear out, but just the last returns true.
    if (!text || !*text || count < 0) {
        out.clear();
        return text != nullptr && count >= 0;
    }
    const size_t units = count == 0 ? UnitLength(text) : static_cast<size_t>(count);
    return TranscodeUtf16ToUtf8(text, units, out);
}

bool WideToString(std::string& out, const char16_t* text, int count)
{
    return WideToUtf8String(text, count, out);
}

std::string ToUtf8(const char16_t* text)
{
    std::string out;
    if (text) TranscodeUtf16ToUtf8(text, UnitLength(text), out);
    return out;
}

std::string ToUtf8(const char* text)
{
    return text ? std::string(text) : std::string();
}

std::u16string ToUtf16(const char* text)
{
    std::u16string out;
    if (text) TranscodeUtf8ToUtf16(text, UnitLength(text), out);
    return out;
}

std::u16string ToUtf16(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

BXString ToBxString(const std::string& utf8)
{
#if BX_WIDE
    return ToUtf16(utf8.c_str());
#else
    return utf8;
#endif
}

// ---- characters and case ----

bool IsWhiteSpace(int c)
{
    // Zero counts as white space, so a loop that skips white space must test for the end of the
    // text itself.
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == 0;
}

void ToUpperCopy(std::string& out, const std::string& in)
{
    // out and in may be the same string: the resize then changes nothing, and each byte is read
    // before it is overwritten.
    out.resize(in.size());
    // toupper is defined for unsigned char values and EOF, hence the cast: a char above 127 could
    // otherwise arrive as a negative number.
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(in[i])));
}

void ToLowerCopy(std::string& out, const std::string& in)
{
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(in[i])));
}

namespace {
std::mutex g_localeMutex;
std::string g_localeName;
}  // namespace

const char* GetCurrentLocaleName()
{
    std::lock_guard<std::mutex> guard(g_localeMutex);
    // The locale is queried once and its name kept, so a later setlocale does not show here. Since
    // the stored name is not reassigned after that, the returned pointer stays valid once the lock
    // is released.
    if (g_localeName.empty()) {
        const char* name = std::setlocale(LC_ALL, nullptr);
        g_localeName = name ? name : "C";
    }
    return g_localeName.c_str();
}

bool IsPrintableLocaleChar(int code)
{
    // Keeps the code within what isprint accepts and what fits in one char for the locale test
    // below.
    if (code < 32 || code > 255) return false;
    if (std::isprint(code)) return true;
    // The std::locale constructor throws when it does not know the name; the character then counts
    // as not printable.
    try {
        const std::locale loc(GetCurrentLocaleName());
        return std::isprint(static_cast<char>(code), loc);
    } catch (...) {
        return false;
    }
}

void NormaliseTableText(const char* src, char* dst, unsigned length, unsigned* written)
{
    if (!dst || length == 0) {
        if (written) *written = 0;
        return;
    }
    if (!src) {
        dst[0] = 0;
        if (written) *written = 0;
        return;
    }
    const unsigned srcLength = static_cast<unsigned>(std::strlen(src));
    const unsigned limit = srcLength < length ? srcLength : length;
    if (limit == 0) {
        dst[0] = 0;
        if (written) *written = 0;
        return;
    }
    // o: index of the last character written; lastReal: the last character written by a
    // line break or an ordinary (non-tab) character.
    unsigned o = 0;
    unsigned lastReal = 0;
    // Starting with one character already copied lets the loop look back at src[i - 1] and dst[o]
    // without a bounds check.
    dst[0] = src[0];
    auto isBlankOrTab = [](char c) { return c == ' ' || c == '\t'; };
    auto put = [&](char c) {
        if (o + 1 < length) dst[++o] = c;
    };
    unsigned i = 1;
    while (i < limit) {
        const char c = src[i];
        if (c == '\\' && i + 1 < limit) {
            const char next = src[i + 1];
            // An escape takes the place of a blank written just before it, and a line-break escape
            // also swallows the blanks after it: 'a', blank, "\n", blank, 'b' becomes 'a', line
            // feed, 'b'.
            const bool overwriteBlank = dst[o] == ' ';
            char out = '\\';
            unsigned consumed = 1;
            if (next == 'n' || next == 'r') {
                out = next == 'n' ? '\n' : '\r';
                consumed = 2;
                while (i + consumed < limit && isBlankOrTab(src[i + consumed])) ++consumed;
            } else if (next == 't') {
                out = '\t';
                consumed = 2;
            }
            // Escapes never move the remembered last real character.
            if (overwriteBlank) dst[o] = out;
            else put(out);
            i += consumed;
            continue;
        }
        if (c == ' ') {
            // A run that starts with a space shrinks to one character: one or two blanks become a
            // space, three or more become a tab. None of these moves lastReal, so a line break can
            // still drop them.
            unsigned n = 0;
            while (i + n < limit && isBlankOrTab(src[i + n])) ++n;
            if (n == 1) {
                put(' ');
                i += 1;
            } else if (n == 2) {
                put(' ');
                i += 2;
            } else {
                put('\t');
                i += n;
            }
            continue;
        }
        if (c == '\n') {
            // Going back to lastReal drops the blanks before the break. For "ab", two spaces, line
            // feed, o is 2 at the blank and returns to 1, so the line feed lands at index 2, right
            // after 'b'.
            if (isBlankOrTab(src[i - 1])) o = lastReal;
            put('\n');
            lastReal = o;
            ++i;
            while (i < limit && isBlankOrTab(src[i])) ++i;
            continue;
        }
        put(c);
        if (c != '\t') lastReal = o;
        ++i;
    }
    if (o + 1 < length) dst[o + 1] = 0;
    else dst[length - 1] = 0;
    if (written) *written = o + 1;
}

void ReplaceVariables(std::string& text, const std::map<std::string, std::string>& values,
                      const std::vector<std::string>* order)
{
    auto replaceAll = [&text](const std::string& key, const std::string& value) {
        // find matches an empty key at every position, so the loop would insert values without
        // end.
        if (key.empty()) return;
        size_t pos = 0;
        while ((pos = text.find(key, pos)) != std::string::npos) {
            text.replace(pos, key.size(), value);
            // Stepping over the inserted value keeps a value that contains its own key, such as
            // "a" replaced by "aa", from being replaced again for ever.
            pos += value.size();
        }
    };
    // Keys run one after another over the whole text, so a later key also matches inside values
    // inserted earlier: with A to B, then B to C, "A" ends as "C". With an order given, keys
    // missing from it are not replaced, and names without a value are skipped.
    if (order) {
        for (const std::string& key : *order) {
            auto it = values.find(key);
            if (it != values.end()) replaceAll(it->first, it->second);
        }
    } else {
        for (const auto& [key, value] : values) replaceAll(key, value);
    }
}

// ---- hashing ----

uint32_t HashStringNoCase(const char* text, unsigned length)
{
    if (!text) return 0;
    // Never past the terminator, even when the length given is longer than the text.
    const size_t n = length ? strnlen(text, length) : std::strlen(text);
    uint32_t h = 0;
    for (size_t i = 0; i < n; ++i) {
        // Bytes above 127 count as negative numbers and wrap when made unsigned; reading them as
        // unsigned would change the hash of non-ASCII texts.
        int c = static_cast<signed char>(text[i]);
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        // h stays below 33554393, so h * 32 stays below 2^30 and fits in 32 bits. "ab" gives 65
        // for 'A', then 66 + 65 * 32 = 2146.
        h = (static_cast<uint32_t>(c) + h * 32u) % 33554393u;
    }
    return h;
}

uint32_t HashStringFnv1(const char* text)
{
    uint32_t h = 2166136261u;
    // Null hashes like the empty text, to the starting value.
    if (!text) return h;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        h *= 16777619u;
        h ^= *p;
    }
    return h;
}

// ---- integers and colours ----

char* IntegerToText(int value, char* buffer, int base)
{
    if (!buffer) return buffer;
    buffer[0] = 0;
    if (base < 2 || base > 16) return buffer;
    static const char digits[] = "0123456789abcdef";
    // Negating as unsigned also handles the smallest int, whose magnitude 2147483648 does not fit
    // in an int.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    char reversed[40];
    int n = 0;
    // Digits come out lowest first and are reversed below: 26 in base 16 yields 'a', then '1', and
    // ends as "1a". The body runs at least once, so zero gives "0".
    do {
        reversed[n++] = digits[magnitude % static_cast<unsigned>(base)];
        magnitude /= static_cast<unsigned>(base);
    } while (magnitude);
    int o = 0;
    if (value < 0 && base == 10) buffer[o++] = '-';
    while (n > 0) buffer[o++] = reversed[--n];
    buffer[o] = 0;
    return buffer;
}

// Each cast keeps the low eight bits after the shift: 0x80FF4020 gives alpha 0x80, red 0xFF, green
// 0x40, blue 0x20. Channels passed as null are skipped.
void SplitColor(unsigned argb, unsigned char* red, unsigned char* green, unsigned char* blue, unsigned char* alpha)
{
    if (red) *red = static_cast<unsigned char>(argb >> 16);
    if (green) *green = static_cast<unsigned char>(argb >> 8);
    if (blue) *blue = static_cast<unsigned char>(argb);
    if (alpha) *alpha = static_cast<unsigned char>(argb >> 24);
}
