// The client library's printf-style formatting into strings: the result keeps the terminator
// in its count, and an empty result empties the output.
#pragma once

#include <cstdarg>
#include <string>

// Formats with the Windows wide meaning of the conversions (%s a char16_t text, %S an 8-bit
// text, %I64d a 64-bit number). out receives the text up to its first zero (an empty result
// empties it); the answer is the formatted length + 1. A null format, or a length that cannot
// be counted, gives 0 and leaves out alone. Texts of up to 2,500 characters, terminator
// included, are formatted without heap memory beyond out's own.
int FormatWString(std::u16string& out, const char16_t* format, ...);
int FormatWStringV(std::u16string& out, const char16_t* format, va_list args);
// The 8-bit form with the same rule (printf conversions). The engine's FormatString keeps the
// engine's rule; the library calls this one.
int FormatUtf8String(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
