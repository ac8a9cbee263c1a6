// Field access of the exported structures for the records' conversions: a field is read or
// written only when the structure's Size reaches its end, and texts and id arrays leave as
// new library blocks that the release exports give back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace exported {

// The bytes of s that may be touched: its Size, 0 counting as the whole structure, never more.
template <class S>
size_t Limit(const S* s)
{
    const uint32_t size = s->Size;
    return size == 0 || size > sizeof(S) ? sizeof(S) : size;
}

// A new block holding the text ("" for an empty one); null only when memory is out.
char16_t* NewTextW(const std::u16string& text);
// The text in UTF-8 as a new block ("" for an empty one); null when it does not convert.
char* NewTextA(const std::u16string& text);
// A new block holding the ids; null for none (or when memory is out).
uint32_t* NewWordArray(const std::vector<int32_t>& ids);

} // namespace exported

// True when field F of structure type S ends within limit bytes.
#define BX_FIELD_FITS(S, F, limit) (offsetof(S, F) + sizeof(S::F) <= (limit))
