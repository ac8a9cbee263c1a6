// UTF-16 <-> UTF-8 conversions of the HTTP layer, lenient: what does not decode becomes U+FFFD.
#include "platform/http/HttpText.h"

namespace bxhttp {

namespace {

// Writes one code point in 1 to 4 bytes, the lead byte telling the count: U+20AC becomes E2 82 AC.
// The caller must have replaced surrogates already, as they are not checked here.
void PutUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

size_t WideLength(const char16_t* text)
{
    size_t n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

// Takes an explicit length, so zero units inside the text are converted too. Null gives an empty
// string.
std::string ToUtf8(const char16_t* text, size_t length)
{
    std::string out;
    if (!text)
        return out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        // The test on i + 1 keeps a high surrogate at the very end from reading past the text; it
        // falls to the next branch and becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra ++i consumes the
            // second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        PutUtf8(out, c);
    }
    return out;
}

std::string ToUtf8(const char16_t* text)
{
    return ToUtf8(text, WideLength(text));
}

std::u16string ToUtf16(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        char32_t c = 0;
        size_t extra = 0;
        char32_t min = 0;
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            // C0 and C1 could only start overlong forms, and F5 and above would pass U+10FFFF, so
            // they are refused along with stray continuation bytes.
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1F; extra = 1; min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F; extra = 2; min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07; extra = 3; min = 0x10000;
        } else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // k ends at extra + 1 only if each continuation byte was present. E2 82 41 stops at k = 2,
        // giving one U+FFFD, and 41 is then read as a letter of its own.
        size_t k = 1;
        for (; k <= extra && i + k < n && (s[i + k] & 0xC0) == 0x80; ++k)
            c = (c << 6) | (s[i + k] & 0x3F);
        // min catches overlong forms: E0 80 80 decodes to 0, below 0x800. Encoded surrogates such
        // as ED A0 80 are refused too, so the output has no unpaired halves.
        if (k <= extra || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += u'\uFFFD';
            i += k;   // the lead byte and the continuation bytes that belonged to it
            continue;
        }
        i += k;
        if (c >= 0x10000) {
            // Splits the 20 bits left into two halves: 0x1F600 becomes 0xF600, then D83D and DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

} // namespace bxhttp
