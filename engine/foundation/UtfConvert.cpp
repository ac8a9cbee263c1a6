// UTF-8 <-> UTF-16 transcoding of counted texts.
#include "engine/foundation/UtfConvert.h"

#include "platform/win32/CodePage.h"

#include <climits>
#include <cstdint>

bool TranscodeUtf8ToUtf16(const char* text, size_t bytes, std::u16string& out)
{
    out.clear();
    if (bytes == 0) return true;
    if (!text || bytes > static_cast<size_t>(INT_MAX)) return false;
    // A record's texts are read one by one and are mostly ASCII: those are widened in one pass.
    // Every UTF-8 byte gives at most one UTF-16 unit, so the rest converts into room for `bytes`
    // units with one call instead of a count and a conversion.
    out.resize(bytes);
    size_t ascii = 0;
    while (ascii < bytes && static_cast<unsigned char>(text[ascii]) < 0x80) {
        out[ascii] = static_cast<char16_t>(text[ascii]);
        ++ascii;
    }
    if (ascii == bytes) return true;
    const int done = MultiByteToWideChar(CP_UTF8, 0, text + ascii, static_cast<int>(bytes - ascii),
                                         reinterpret_cast<LPWSTR>(out.data() + ascii), static_cast<int>(bytes - ascii));
    if (done <= 0) {
        out.clear();
        return false;
    }
    out.resize(ascii + static_cast<size_t>(done));
    return true;
}

bool TranscodeUtf16ToUtf8(const char16_t* text, size_t units, std::string& out)
{
    out.clear();
    if (units == 0) return true;
    if (!text || units > static_cast<size_t>(INT_MAX)) return false;
    // One pass into room for the worst case (three bytes a unit; a pair takes four for two):
    // record documents are converted whole, and counting first doubled the cost.
    out.resize(units * 3);
    char* o = out.data();
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = text[i];
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            continue;
        }
        if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            const bool paired = c <= 0xDBFF && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
            if (paired) {
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[++i]) - 0xDC00);
                *o++ = static_cast<char>(0xF0 | (c >> 18));
                *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                *o++ = static_cast<char>(0x80 | (c & 0x3F));
                continue;
            }
            c = 0xFFFD;   // a lone surrogate
        }
        *o++ = static_cast<char>(0xE0 | (c >> 12));
        *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return true;
}
