// printf-style formatting of char16_t formats with the Windows wide meaning of the conversions.
#pragma once

#include <cstdarg>
#include <string>

// Conversions: %s a char16_t text, %S an 8-bit (UTF-8) text, %c a char16_t, %C an 8-bit char,
// %hs an 8-bit text, %ls/%ws a char16_t text; the numeric conversions, flags, widths ('*'
// included), precisions and length modifiers (hh h l ll z j t L I64) as printf; %% a percent.
// Widths and precisions of texts count characters (UTF-16 units for %s). A null text prints
// "(null)". %n is refused (nothing is stored). Returns the number of UTF-8 bytes produced.
int FormatWideToUtf8(std::string& out, const char16_t* format, va_list args);
// The same, producing UTF-16; returns the number of units.
int FormatWideToWide(std::u16string& out, const char16_t* format, va_list args);
int FormatWideV(std::u16string& out, const char16_t* format, ...);
// printf into a std::string (8-bit formats); returns the length, 0 for a null format.
int FormatNarrowToString(std::string& out, const char* format, va_list args);
