// UTF-16 <-> UTF-8 conversions of the client library: strings, new buffers and arrays of
// buffers. Every buffer handed out is zero-filled over its whole size, comes from malloc and is
// released with free() (FreeStringArray for arrays); the caller owns it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Strings. A null or empty text clears out.
void AssignWideCStringAsUtf8(std::string& out, const char16_t* text);
void AssignUtf8CString(std::u16string& out, const char* text);
// out is cleared first; 1, or 0 when the conversion failed (out stays empty).
int WStringToUtf8String(const std::u16string& in, std::string& out);
// 1 (a null or empty text assigns ""), or 0 with out unchanged when the conversion failed.
int Utf8CStringToWString(const char* text, std::u16string& out);
int Utf8ToWString(const char* text, size_t bytes, std::u16string& out);

// Buffers. A length of 0 means "up to the terminator"; a terminator inside the length ends the
// copy (the rest stays zero).
char16_t* DuplicateWideString(const char16_t* text, size_t length);        // null for null; "" for ""
char* DuplicateNarrowString(const char* text);                              // null for null
// As DuplicateWideString; *outLength (when given) = the characters copied.
char16_t* CopyWStringToWideOut(const char16_t* text, size_t length, int* outLength);
// Null for an empty string (outLength untouched); else size + 1 characters, *outLength = size.
char16_t* WStringToNewWideBuffer(const std::u16string& text, int* outLength);
// UTF-8 buffer (ConvertWideToUtf8's size rule; *outLength is what it reports); null for null,
// "" for "". A conversion that fails still answers a zero-filled buffer.
char* CopyWStringToUtf8Out(const char16_t* text, size_t length, int* outLength);
// Null for an empty string (outLength untouched).
char* WStringToNewUtf8Buffer(const std::u16string& text, int* outLength);
// UTF-16 buffer of the UTF-8 text (bytes 0: up to the terminator); null for null.
char16_t* Utf8ToNewWideBuffer(const char* text, size_t bytes);

// Arrays of buffers.
// *outArray, *outCount = null, 0; then one new buffer per element ("" for an empty one): 1.
// 0 for an empty vector, or when the array cannot be allocated.
int WStringVectorToWideArray(const std::vector<std::u16string>& in, char16_t*** outArray, int* outCount);
// count entries, each converted; a null entry stays null: 1. A count of 0 (or a null input)
// gives 0 and leaves *outArray alone; a failed array allocation leaves it null and gives 0.
int Utf8ArrayToWideArray(const char* const* in, char16_t*** outArray, int count);
int WideArrayToUtf8Array(const char16_t* const* in, char*** outArray, int count);
// Frees every non-null entry, then the array, and nulls *array: 1. A null array or a count of
// 0 frees nothing and gives 0.
int FreeStringArray(char16_t*** array, int count);
int FreeStringArray(char*** array, int count);
// Appends one string per entry (null or empty entries append ""): 1. 0 for a null array or a
// count of 0. out is not cleared first.
int Utf8ArrayToWStringVector(const char* const* in, int count, std::vector<std::u16string>& out);
int WideArrayToWStringVector(std::vector<std::u16string>& out, const char16_t* const* in, int count);
