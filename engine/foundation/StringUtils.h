// Formatted text, UTF-8/UTF-16 conversion, case and white space, hashing, integers and colours.
#pragma once

#include "engine/foundation/BxChar.h"
#include "engine/foundation/DebugLog.h"     // BX_PRINTF_FORMAT
#include "platform/win32/WinTypes.h"

#include <cstdarg>
#include <map>
#include <string>
#include <vector>

// Formatting. Heap texts come from malloc (zeroed) and are released with free().
// Frees *out when set; stores a new text of the formatted length + 1 bytes, or null when the
// format is null or the text empty. Returns the length.
int FormatToHeap(char** out, const char* format, va_list args);
int FormatToHeapV(char** out, const char* format, ...) BX_PRINTF_FORMAT(2, 3);
// out = the formatted text; unchanged (and 0 returned) for a null format or an empty result.
// An argument may be out's own text.
int FormatString(std::string& out, const char* format, ...) BX_PRINTF_FORMAT(2, 3);
void AssignStringOrClear(std::string& s, const char* text);
void AssignStringIfNotEmpty(std::string& s, const char* text);

// Conversions, UTF-8 on the 8-bit side. *out (malloc, freed here first when set) holds
// max(converted length, count) + 1 zeroed units; *length (when given) = that size - 1.
// An empty input gives a fresh empty text and true. count is in input units.
bool ConvertWideToUtf8(const char16_t* text, unsigned count, char** out, int* length);
bool ConvertUtf8ToWide(const char* text, unsigned count, char16_t** out, int* length);
bool Utf8ToWideString(const std::string& in, std::u16string& out);
// count 0 means the whole (zero-terminated) text; a null or empty text clears out.
bool WideToUtf8String(const char16_t* text, int count, std::string& out);
bool WideToString(std::string& out, const char16_t* text, int count);
// Convenience forms for the build-width texts.
std::string ToUtf8(const char16_t* text);
std::string ToUtf8(const char* text);
std::u16string ToUtf16(const char* text);
std::u16string ToUtf16(const char16_t* text);
// UTF-8 to the build's own width: a copy in the 8-bit build, UTF-16 in the 16-bit one.
BXString ToBxString(const std::string& utf8);

// Characters and case.
bool IsWhiteSpace(int c);                    // tab, line feed, carriage return, space, zero
void ToUpperCopy(std::string& out, const std::string& in);
void ToLowerCopy(std::string& out, const std::string& in);
bool IsPrintableLocaleChar(int code);
const char* GetCurrentLocaleName();
// The string tables' text clean-up: escapes \n \r \t, runs of blanks, trailing blanks before
// line breaks and indentation after them. dst holds length bytes.
void NormaliseTableText(const char* src, char* dst, unsigned length, unsigned* written);
// Replaces every occurrence of each key by its value (in order's order when given, else in key
// order); the search continues after each inserted value.
void ReplaceVariables(std::string& text, const std::map<std::string, std::string>& values,
                      const std::vector<std::string>* order);

// Hashing.
// h = (upper(c) + h * 32) mod 33,554,393 over signed characters; length 0: the whole text.
uint32_t HashStringNoCase(const char* text, unsigned length);
// 32-bit FNV-1 (multiply, then XOR).
uint32_t HashStringFnv1(const char* text);

// Integers and colours.
// Bases 2 to 16, lower-case digits, '-' only in base 10; another base gives an empty text.
// buffer needs 34 bytes for base 2.
char* IntegerToText(int value, char* buffer, int base);
void SplitColor(unsigned argb, unsigned char* red, unsigned char* green, unsigned char* blue,
                unsigned char* alpha);
