// printf-style formatting of char16_t formats: %s is a 16-bit text, %S an 8-bit text.
#include "engine/foundation/WideFormat.h"

#include "engine/foundation/UtfConvert.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Formats char16_t formats by parsing them here and leaving only the digits to the C library.
// FormatCore reads each conversion into a Spec, takes the matching argument, and sends numbers to
// AppendNumber, which rebuilds a narrow format for snprintf, and texts and characters to
// AppendPadded, which applies width and precision itself. The wide entry points all end in
// FormatCore, working on a copy of the argument list; FormatNarrowToString bypasses it and uses
// vsnprintf directly. Arguments must match the conversions in type and order, since va_arg cannot
// check them.
enum class Length { None, hh, h, l, ll, z, j, t, L, w };

// A width or precision of -1 means not given, which differs from 0: "%.0f" prints no decimals,
// "%f" prints six. The flags are kept as written for snprintf, and leftAlign repeats '-' for the
// text path, which does not read them.
struct Spec {
    std::string flags;
    bool leftAlign = false;
    int width = -1;
    int precision = -1;
    Length length = Length::None;
};

// None and w give no text, so a conversion carrying them is printed with the plain int or double
// form.
std::string LengthText(Length length)
{
    switch (length) {
    case Length::hh: return "hh";
    case Length::h: return "h";
    case Length::l: return "l";
    case Length::ll: return "ll";
    case Length::z: return "z";
    case Length::j: return "j";
    case Length::t: return "t";
    case Length::L: return "L";
    default: return "";
    }
}

// Rebuilds the conversion with '*' already replaced by its value: flag '-', width 8, precision 3,
// ll and 'd' give "%-8.3lld". The length is a separate parameter because the caller may choose
// another than the one parsed.
std::string NarrowSpec(const Spec& spec, Length length, char conversion)
{
    std::string s = "%" + spec.flags;
    if (spec.width >= 0) s += std::to_string(spec.width);
    if (spec.precision >= 0) s += "." + std::to_string(spec.precision);
    s += LengthText(length);
    s += conversion;
    return s;
}

// T must be the type that the length and conversion stand for, as the value goes through
// snprintf's variable arguments.
template <class T>
void AppendNumber(std::u16string& out, const Spec& spec, Length length, char conversion, T value)
{
    const std::string format = NarrowSpec(spec, length, conversion);
    char small[128];
    const int n = std::snprintf(small, sizeof small, format.c_str(), value);
    if (n < 0) return;
    std::string text;
    // snprintf returns the full length without the terminator, so 127 still fits the buffer and
    // 128 does not. "%200d" returns 200 and is printed again into 201 bytes.
    if (static_cast<size_t>(n) < sizeof small) {
        text.assign(small, static_cast<size_t>(n));
    } else {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::snprintf(big.data(), big.size(), format.c_str(), value);
        text.assign(big.data(), static_cast<size_t>(n));
    }
    // The step through unsigned char prevents sign extension where char is signed: byte 0xE9 would
    // otherwise become 0xFFE9.
    for (char c : text) out.push_back(static_cast<unsigned char>(c));
}

// Precision cuts first and the width is measured on what remains, both in UTF-16 units: "%6.3s"
// with "hello" gives three spaces and "hel". Padding is made of spaces, even with the '0' flag.
void AppendPadded(std::u16string& out, const Spec& spec, const char16_t* text, size_t units)
{
    if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < units) units = static_cast<size_t>(spec.precision);
    const size_t pad = (spec.width > 0 && static_cast<size_t>(spec.width) > units) ? static_cast<size_t>(spec.width) - units : 0;
    if (!spec.leftAlign) out.append(pad, u' ');
    out.append(text, units);
    if (spec.leftAlign) out.append(pad, u' ');
}

void AppendWideText(std::u16string& out, const Spec& spec, const char16_t* text)
{
    if (!text) text = u"(null)";
    size_t units = 0;
    // With a precision, look no further than it (the text need not be terminated).
    while ((spec.precision < 0 || units < static_cast<size_t>(spec.precision)) && text[units]) ++units;
    AppendPadded(out, spec, text, units);
}

// The precision is applied after transcoding and so counts UTF-16 units, not bytes. The text must
// therefore be terminated even when a precision is given.
void AppendNarrowText(std::u16string& out, const Spec& spec, const char* text)
{
    if (!text) text = "(null)";
    size_t bytes = 0;
    while (text[bytes]) ++bytes;
    std::u16string wide;
    TranscodeUtf8ToUtf16(text, bytes, wide);
    AppendPadded(out, spec, wide.data(), wide.size());
}

// Clears out first, so neither the format nor a text argument may point into it. The argument list
// is used up; callers pass a copy.
int FormatCore(std::u16string& out, const char16_t* format, va_list args)
{
    out.clear();
    if (!format) return 0;
    const char16_t* p = format;
    while (*p) {
        if (*p != u'%') {
            out.push_back(*p++);
            continue;
        }
        // Remembers the '%' so that an unknown or unfinished conversion can be copied to the
        // output from there.
        const char16_t* start = p++;
        if (*p == u'%') {
            out.push_back(u'%');
            ++p;
            continue;
        }
        Spec spec;
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') {
            if (*p == u'-') spec.leftAlign = true;
            spec.flags.push_back(static_cast<char>(*p));
            ++p;
        }
        if (*p == u'*') {
            int w = va_arg(args, int);
            // A negative '*' width means left alignment in the absolute width: -8 acts like "-8"
            // in the format. INT32_MIN has no positive counterpart in int and becomes 0.
            if (w < 0) {
                spec.leftAlign = true;
                spec.flags.push_back('-');
                w = (w == INT32_MIN) ? 0 : -w;
            }
            spec.width = w;
            ++p;
        } else {
            while (*p >= u'0' && *p <= u'9') {
                spec.width = (spec.width < 0 ? 0 : spec.width);
                // Growth stops once the value reaches 100000, which keeps it from overflowing;
                // further digits are still skipped. "1234567" yields 123456.
                if (spec.width < 100000) spec.width = spec.width * 10 + (*p - u'0');
                ++p;
            }
        }
        if (*p == u'.') {
            ++p;
            // A '.' without digits means precision 0, as in printf.
            spec.precision = 0;
            if (*p == u'*') {
                const int prec = va_arg(args, int);
                // A negative '*' precision counts as not given.
                spec.precision = prec < 0 ? -1 : prec;
                ++p;
            } else {
                while (*p >= u'0' && *p <= u'9') {
                    if (spec.precision < 100000) spec.precision = spec.precision * 10 + (*p - u'0');
                    ++p;
                }
            }
        }
        switch (*p) {
        case u'h':
            ++p;
            if (*p == u'h') { spec.length = Length::hh; ++p; } else spec.length = Length::h;
            break;
        case u'l':
            ++p;
            if (*p == u'l') { spec.length = Length::ll; ++p; } else spec.length = Length::l;
            break;
        case u'z': spec.length = Length::z; ++p; break;
        case u'j': spec.length = Length::j; ++p; break;
        case u't': spec.length = Length::t; ++p; break;
        case u'L': spec.length = Length::L; ++p; break;
        case u'w': spec.length = Length::w; ++p; break;
        case u'I':
            // "I64" reads as ll and "I32" as plain int. Checking p[1] before p[2] keeps the
            // look-ahead from passing the terminator. Any other 'I' is not consumed and becomes
            // the conversion itself, so "%Id" comes out unchanged.
            if (p[1] == u'6' && p[2] == u'4') { spec.length = Length::ll; p += 3; }
            else if (p[1] == u'3' && p[2] == u'2') { spec.length = Length::None; p += 3; }
            break;
        default: break;
        }
        const char16_t conversion = *p;
        if (conversion == 0) {
            // A format that ends inside a conversion: keep the text as it stands.
            out.append(start, static_cast<size_t>(p - start));
            break;
        }
        ++p;
        switch (conversion) {
        case u'd':
        case u'i': {
            const char c = static_cast<char>(conversion);
            switch (spec.length) {
            case Length::l: AppendNumber(out, spec, Length::l, c, va_arg(args, long)); break;
            case Length::ll: AppendNumber(out, spec, Length::ll, c, va_arg(args, long long)); break;
            case Length::z: AppendNumber(out, spec, Length::z, c, va_arg(args, ptrdiff_t)); break;
            case Length::j: AppendNumber(out, spec, Length::j, c, va_arg(args, intmax_t)); break;
            case Length::t: AppendNumber(out, spec, Length::t, c, va_arg(args, ptrdiff_t)); break;
            // char and short arguments arrive promoted to int, so int is what must be fetched; the
            // hh or h in the rebuilt format narrows the value again, and 300 with "%hhd" prints
            // 44.
            case Length::hh: AppendNumber(out, spec, Length::hh, c, va_arg(args, int)); break;
            case Length::h: AppendNumber(out, spec, Length::h, c, va_arg(args, int)); break;
            default: AppendNumber(out, spec, Length::None, c, va_arg(args, int)); break;
            }
            break;
        }
        case u'u':
        case u'o':
        case u'x':
        case u'X': {
            const char c = static_cast<char>(conversion);
            switch (spec.length) {
            case Length::l: AppendNumber(out, spec, Length::l, c, va_arg(args, unsigned long)); break;
            case Length::ll: AppendNumber(out, spec, Length::ll, c, va_arg(args, unsigned long long)); break;
            case Length::z: AppendNumber(out, spec, Length::z, c, va_arg(args, size_t)); break;
            case Length::j: AppendNumber(out, spec, Length::j, c, va_arg(args, uintmax_t)); break;
            case Length::t: AppendNumber(out, spec, Length::t, c, va_arg(args, size_t)); break;
            case Length::hh: AppendNumber(out, spec, Length::hh, c, va_arg(args, unsigned)); break;
            case Length::h: AppendNumber(out, spec, Length::h, c, va_arg(args, unsigned)); break;
            default: AppendNumber(out, spec, Length::None, c, va_arg(args, unsigned)); break;
            }
            break;
        }
        case u'e': case u'E': case u'f': case u'F': case u'g': case u'G': case u'a': case u'A': {
            const char c = static_cast<char>(conversion);
            if (spec.length == Length::L) AppendNumber(out, spec, Length::L, c, va_arg(args, long double));
            else AppendNumber(out, spec, Length::None, c, va_arg(args, double));
            break;
        }
        case u'p':
            AppendNumber(out, spec, Length::None, 'p', va_arg(args, void*));
            break;
        case u'c':
        case u'C': {
            const int value = va_arg(args, int);
            // An h swaps the two meanings: "%c" and "%hC" take a 16-bit unit, "%C" and "%hc" an
            // 8-bit character.
            const bool narrow = (conversion == u'C') != (spec.length == Length::h);
            char16_t ch;
            if (narrow) {
                std::u16string w;
                const char b = static_cast<char>(value);
                TranscodeUtf8ToUtf16(&b, 1, w);
                // One byte is transcoded alone, so ASCII passes through and a byte from 0x80 up,
                // being no complete sequence, gives U+FFFD. The '?' appears only when the
                // conversion is refused.
                ch = w.empty() ? u'?' : w[0];
            } else {
                ch = static_cast<char16_t>(value);
            }
            Spec charSpec = spec;
            // Precision has no meaning for a character; kept, "%.0c" would print nothing. A value
            // of 0 is appended as a real unit and counts in the result.
            charSpec.precision = -1;
            AppendPadded(out, charSpec, &ch, 1);
            break;
        }
        case u's':
            if (spec.length == Length::h) AppendNarrowText(out, spec, va_arg(args, const char*));
            else AppendWideText(out, spec, va_arg(args, const char16_t*));
            break;
        case u'S':
            if (spec.length == Length::l || spec.length == Length::w) AppendWideText(out, spec, va_arg(args, const char16_t*));
            else AppendNarrowText(out, spec, va_arg(args, const char*));
            break;
        // The pointer is still taken from the list, so that the conversions after it read their
        // own arguments.
        case u'n':
            // Never store through a pointer taken from the arguments.
            (void)va_arg(args, void*);
            break;
        default:
            // Unknown conversion: written as it stands, nothing consumed.
            out.append(start, static_cast<size_t>(p - start));
            break;
        }
    }
    return static_cast<int>(out.size());
}

}  // namespace

int FormatWideToWide(std::u16string& out, const char16_t* format, va_list args)
{
    // A va_list handed to a function that reads it cannot be used further by the caller; the copy
    // leaves args ready for another pass.
    va_list copy;
    va_copy(copy, args);
    const int n = FormatCore(out, format, copy);
    va_end(copy);
    return n;
}

// The result counts UTF-8 bytes, not UTF-16 units: a single U+00E9 in the output counts as 2.
int FormatWideToUtf8(std::string& out, const char16_t* format, va_list args)
{
    std::u16string wide;
    FormatWideToWide(wide, format, args);
    TranscodeUtf16ToUtf8(wide.data(), wide.size(), out);
    return static_cast<int>(out.size());
}

int FormatWideV(std::u16string& out, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = FormatWideToWide(out, format, args);
    va_end(args);
    return n;
}

int FormatNarrowToString(std::string& out, const char* format, va_list args)
{
    out.clear();
    if (!format) return 0;
    va_list copy;
    va_copy(copy, args);
    char small[512];
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    // Covers both an empty result and a vsnprintf error; out is already empty.
    if (n <= 0) return 0;
    if (static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
        return n;
    }
    out.resize(static_cast<size_t>(n));
    // The first pass used up its copy, so the second needs a fresh one.
    va_list again;
    va_copy(again, args);
    // The size includes the terminator, which lands on the string's own closing zero at position
    // n. A result of 512 bytes is the shortest to come this way.
    std::vsnprintf(out.data(), static_cast<size_t>(n) + 1, format, again);
    va_end(again);
    return n;
}
