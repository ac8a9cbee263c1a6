// Caller structures into the library's ExW forms for the game and player conversions: a null
// text stays null, and an extended source limits the copy by its own Size.
#pragma once

#include "client/core/StructDesc.h"

// dst (of exW) is zero-filled over its Size (0: its full size), keeps that Size (the full size
// for 0) and receives src's shared fields, neither side past its Size. Texts become new blocks
// in UTF-16; a null source text leaves the field null.
void FillExWFromCaller(const StructDesc& from, const void* src, const StructDesc& exW, void* dst);

// A temporary ExW form of src for an input into a record: filled as above, then its Size cut to
// where src ends (an extended src's Size; a plain src's last field), so that the record keeps
// the values of the fields src does not have.
// Release it with ReleaseInputCopy.
void MakeInputCopy(const StructDesc& from, const void* src, const StructDesc& exW, void* dst);
