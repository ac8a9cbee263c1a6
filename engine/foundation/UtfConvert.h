// UTF-8 <-> UTF-16 transcoding of counted texts: to UTF-16 through the platform's code-page
// functions, to UTF-8 in one pass of its own.
#pragma once

#include <cstddef>
#include <string>

// Invalid sequences (bad UTF-8 bytes, lone surrogates) become U+FFFD; false only when the
// platform refused the conversion.
bool TranscodeUtf8ToUtf16(const char* text, size_t bytes, std::u16string& out);
bool TranscodeUtf16ToUtf8(const char16_t* text, size_t units, std::string& out);
