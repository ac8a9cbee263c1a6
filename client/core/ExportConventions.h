// The rules every export family shares: text arguments and results, list results, and the
// conversions of exported structures between their variants (ExW first on the way out, ExA to
// ExW on the way in), all driven by the structure descriptions.
#pragma once

#include "client/core/StructDesc.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Text arguments: null and "" both give an empty text; UTF-8 that does not convert gives an
// empty text as well.
std::u16string TextArg(const char* text);
std::u16string TextArg(const char16_t* text);

// New library blocks holding a copy of the text (always a block; "" for an empty text).
char16_t* NewTextW(const std::u16string& text);
char16_t* NewTextW(const char16_t* text);          // null reads as ""
char* NewTextA(const std::u16string& text);
char* NewTextA(const char* text);                  // null reads as ""

// Text results: *out = a new block, or null for an empty text; *length (when given) = the
// length without terminator (bytes for A, characters for W). 0 when out is null or the block
// cannot be allocated (*out null then), else 1.
int32_t TextResult(const std::u16string& text, char** out, int32_t* length);
int32_t TextResult(const std::u16string& text, char16_t** out, int32_t* length);

// List results: *outArray, *outCount = null, 0 first; then a zero-filled library array of
// count elements of desc, each extended element's Size set. A count of 0 gives a null array
// and true; false when out pointers are null or the array cannot be allocated.
bool BeginListResult(const StructDesc& desc, size_t count, void** outArray, uint32_t* outCount);

// Copies the fields of src (described by from) into dst (described by to): the fields the two
// share by position (a plain form's fields are its extended form's fields after Size, in the
// same order), numbers as they stand, texts and nested arrays as new library blocks in to's
// text width (a null text gives ""), inline character arrays converted and cut to fit. Neither
// side is read or written past its Size. to must be zero-filled (or hold no library blocks).
// An extended dst keeps a Size that is not 0 and gets its full size otherwise.
void ConvertStructure(const StructDesc& from, const void* src, const StructDesc& to, void* dst);

// As ConvertStructure, pairing the fields by name instead of position: for the forms whose
// field order differs (the plain and basic application data against the full form). Fields
// that only one side has are left alone.
void ConvertStructureByName(const StructDesc& from, const void* src, const StructDesc& to, void* dst);

// The output path of every family: src is the library's ExW form of a result; dst, of the
// variant described by to, receives converted copies. An ExA destination keeps its Size when
// it is not 0, is cleared up to that size (never past its own) and then filled.
void OutputFromExW(const StructDesc& exW, const void* src, const StructDesc& to, void* dst);

// The input path of A exports: fills the library's own ExW form (zero-filled, full Size) from
// the caller's structure of another variant. Release it with ReleaseInputCopy.
void InputToExW(const StructDesc& from, const void* src, const StructDesc& exW, void* dst);
// Releases what InputToExW made (texts and nested arrays); byte blocks and callbacks are the
// caller's and stay.
void ReleaseInputCopy(const StructDesc& exW, void* copy);

// Callback setters: a function pointer that is not null replaces the slot's callback; null
// keeps the earlier one, so a callback cannot be cleared.
template <class Callback>
void SetCallbackSlot(Callback& slot, Callback callback)
{
    if (callback)
        slot = callback;
}
