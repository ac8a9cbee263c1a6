// Giving back what the library handed out: one walk over a structure's description releases
// its texts, byte blocks and nested arrays, then the structure or array is cleared or freed.
#pragma once

#include "client/core/StructDesc.h"

#include <cstddef>
#include <cstdint>

// Releases every library block that s holds (texts, byte blocks, nested arrays element by
// element, embedded structures), reading no field past limit bytes; released pointers become
// null. A pointer that is not a live block of the library is logged and left as it stands,
// with the nested array or structure that holds it: the answer is then false.
// releaseBytes false leaves byte blocks (the caller's, in the library's copies of inputs).
bool ReleaseContents(const StructDesc& desc, void* s, size_t limit, const char* what, bool releaseBytes = true);

// Zero-fills s; an extended structure keeps its Size field (or gets its full size when Size
// was 0). Never clears more than the structure's own size, whatever Size says.
void ClearStructure(const StructDesc& desc, void* s);

// What happens to the structure or array itself after its contents are released.
enum class ReleaseMode {
    ByFlag,   // flag not 0: freed; 0: kept and cleared
    Always,   // always freed
    Never,    // always kept and cleared (the caller's own structure)
};

// The general rule for one structure: 0 for null, or for a pointer the library gave out and
// got back already, or when the structure is to be freed but is not a live block of the
// library (nothing is touched then). Else its contents are released; when one of its pointer
// fields is not the library's the structure is kept as it stands (its library blocks released
// and nulled): 0. Else it is freed or cleared as mode and flag say: 1.
int32_t ReleaseStructure(const StructDesc& desc, void* s, ReleaseMode mode, uint32_t flag, const char* what);

// The general rule for an array of count elements. The count is cut to the elements that fit
// in the block when the array is a library block. clearElements false leaves the released
// elements as they are (texts nulled only). An element holding a foreign pointer is kept as
// it stands, and the array with it: 0.
int32_t ReleaseArray(const StructDesc& desc, void* array, size_t count, ReleaseMode mode, uint32_t flag,
                     const char* what, bool clearElements = true);
