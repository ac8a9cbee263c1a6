// The command line rebuilt from the arguments the kernel kept for the process.
#include "platform/win32/CommandLine.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Rebuilds the process's command line from /proc/self/cmdline and hands it out as UTF-8 and as
// UTF-16. The first call to either getter builds both texts in a function-local static; later
// calls return pointers into that same object. The narrow text is assembled first and the wide one
// converted from it, so both have the same quoting and order. If the file cannot be opened, both
// are empty.
struct CommandLineTexts {
    std::string narrow;
    std::u16string wide;
};

// The lead byte sets how many bytes are taken. One that fits no case, or whose sequence is cut off
// by the end of the text, gives U+FFFD and advances one byte.
std::u16string Utf8ToUtf16(const std::string& in)
{
    std::u16string out;
    for (size_t i = 0; i < in.size();) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        uint32_t code = 0xFFFD;
        size_t length = 1;
        if (c < 0x80) {
            code = c;
        } else if ((c >> 5) == 6 && i + 1 < in.size()) {
            code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(in[i + 1]) & 0x3Fu);
            length = 2;
        } else if ((c >> 4) == 14 && i + 2 < in.size()) {
            code = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(in[i + 1]) & 0x3Fu) << 6) |
                   (static_cast<unsigned char>(in[i + 2]) & 0x3Fu);
            length = 3;
        } else if ((c >> 3) == 30 && i + 3 < in.size()) {
            code = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(in[i + 1]) & 0x3Fu) << 12) |
                   ((static_cast<unsigned char>(in[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(in[i + 3]) & 0x3Fu);
            length = 4;
        }
        if (code >= 0x10000 && code <= 0x10FFFF) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code > 0xFFFF ? 0xFFFD : code));
        }
        i += length;
    }
    return out;
}

const CommandLineTexts& Texts()
{
    // The language runs this initializer once, even when several threads make the first call
    // together.
    static const CommandLineTexts texts = [] {
        CommandLineTexts made;
        std::string argument;
        bool first = true;
        auto append = [&]() {
            // The arguments a, b c and an empty one become: a "b c" "".
            if (!first) made.narrow += ' ';
            first = false;
            if (argument.empty() || argument.find(' ') != std::string::npos)
                made.narrow += '"' + argument + '"';
            else
                made.narrow += argument;
            argument.clear();
        };
        if (FILE* file = std::fopen("/proc/self/cmdline", "rb")) {
            int c = 0;
            bool pending = false;
            while ((c = std::fgetc(file)) != EOF) {
                // Each argument ends in a zero byte, so two in a row mean an empty argument, which
                // is still appended.
                if (c == 0) {
                    append();
                    pending = false;
                } else {
                    argument.push_back(static_cast<char>(c));
                    pending = true;
                }
            }
            // Catches a last argument that had no zero byte after it.
            if (pending) append();
            std::fclose(file);
        }
        made.wide = Utf8ToUtf16(made.narrow);
        return made;
    }();
    return texts;
}

} // namespace

LPCSTR GetCommandLineA()
{
    return Texts().narrow.c_str();
}

LPCWSTR GetCommandLineW()
{
    return Texts().wide.c_str();
}
