// The shared release walk of every QPLFree... export.
#include "client/core/StructRelease.h"

#include "client/core/BlockRegistry.h"
#include "engine/foundation/DebugLog.h"

#include <cstring>

namespace {

// The bytes are copied instead of dereferencing a cast pointer, so the walk needs no particular
// alignment or static type at the offset.
void* LoadPointer(const void* s, size_t offset)
{
    void* p;
    std::memcpy(&p, static_cast<const unsigned char*>(s) + offset, sizeof p);
    return p;
}

void StorePointer(void* s, size_t offset, void* p)
{
    std::memcpy(static_cast<unsigned char*>(s) + offset, &p, sizeof p);
}

uint32_t LoadWord(const void* s, size_t offset)
{
    uint32_t w;
    std::memcpy(&w, static_cast<const unsigned char*>(s) + offset, sizeof w);
    return w;
}

// Frees one block a field points to and nulls the field: true. A foreign block is only
// logged and the field kept: false.
bool ReleaseBlockField(void* s, size_t offset, const char* what)
{
    // A null field counts as success, so running the walk again over a partly released structure
    // passes over what is already gone.
    void* p = LoadPointer(s, offset);
    if (!p)
        return true;
    if (!BlockRegistry::Release(p, what))
        return false;
    StorePointer(s, offset, nullptr);
    return true;
}

// Elements of an array block that may be walked: the count, cut to what the block holds.
size_t WalkableCount(const void* array, size_t count, size_t elementSize, const char* what)
{
    size_t bytes = 0;
    // SIZE_MAX marks an array that is not a live block, which callers must tell apart from 0, a
    // block with no whole element to walk.
    if (BlockRegistry::Query(array, &bytes) != BlockRegistry::State::Live) {
        DebugError("%s: nested array %p is not a live block of the library; left alone", what, array);
        return SIZE_MAX;
    }
    // With 40-byte elements in a 100-byte block, fits is 2, so a count of 3 is cut to 2 and the
    // walk stays inside the block.
    size_t fits = elementSize ? bytes / elementSize : 0;
    if (count > fits) {
        DebugError("%s: count %zu is more than the %zu elements of array %p", what, count, fits, array);
        count = fits;
    }
    return count;
}

// A nested array whose elements hold a foreign pointer is kept, so that pointer stays where
// its owner put it.
bool ReleaseNestedArray(const FieldDesc& f, void* s, const char* what, bool releaseBytes)
{
    void* array = LoadPointer(s, f.offset);
    if (!array)
        return true;
    // Without a nested description the elements hold no pointers, so the count is not needed and
    // the block is released whole.
    size_t count = f.nested ? LoadWord(s, f.countOffset) : 0;
    bool clean = true;
    if (f.nested) {
        count = WalkableCount(array, count, f.nested->size, what);
        if (count == SIZE_MAX)
            return false;
        auto* bytes = static_cast<unsigned char*>(array);
        for (size_t i = 0; i < count; ++i) {
            void* element = bytes + i * f.nested->size;
            // The call stands left of && so that it runs even after an earlier element failed;
            // swapping the operands would skip the remaining elements.
            clean = ReleaseContents(*f.nested, element, f.nested->Limit(element), what, releaseBytes) && clean;
        }
    }
    // The array's own block goes last, and only when every walked element came back clean, because
    // freeing it would lose the foreign pointer still held inside.
    return clean && ReleaseBlockField(s, f.offset, what);
}

} // namespace

// Recurses through nested descriptions, carrying one result upwards: a single foreign pointer at
// any depth makes it false, but the remaining fields are still released.
bool ReleaseContents(const StructDesc& desc, void* s, size_t limit, const char* what, bool releaseBytes)
{
    bool clean = true;
    for (uint16_t i = 0; i < desc.fieldCount; ++i) {
        const FieldDesc& f = desc.fields[i];
        // A field must fit entirely: with limit 24, one at offset 16 of size 8 is handled and one
        // at offset 24 of size 4 ends the walk. Ending at the first misfit relies on the table
        // listing fields by rising offset.
        if (size_t(f.offset) + f.size > limit)
            break; // a field of a later version than the caller's structure
        switch (f.kind) {
        case FieldKind::Bytes:
            // Skipped byte blocks do not count as failures, so the structure or array around them
            // can still be released.
            if (releaseBytes)
                clean = ReleaseBlockField(s, f.offset, what) && clean;
            break;
        case FieldKind::Text:
            clean = ReleaseBlockField(s, f.offset, what) && clean;
            break;
        case FieldKind::WordArray:
        case FieldKind::Array:
            clean = ReleaseNestedArray(f, s, what, releaseBytes) && clean;
            break;
        case FieldKind::Single: {
            void* one = LoadPointer(s, f.offset);
            if (!one)
                break;
            // Asking for one element gives 1 only if the block is live and holds a whole nested
            // structure. SIZE_MAX (not live) and 0 (too small) both leave the pointer in place.
            if (WalkableCount(one, 1, f.nested->size, what) != 1
                || !ReleaseContents(*f.nested, one, f.nested->Limit(one), what, releaseBytes)) {
                clean = false;
                break;
            }
            clean = ReleaseBlockField(s, f.offset, what) && clean;
            break;
        }
        // An embedded structure has no block of its own, so only its contents are released, within
        // the limit its own description gives.
        case FieldKind::Embedded: {
            void* inner = static_cast<unsigned char*>(s) + f.offset;
            size_t innerLimit = f.nested->Limit(inner);
            clean = ReleaseContents(*f.nested, inner, innerLimit, what, releaseBytes) && clean;
            break;
        }
        // The remaining kinds hold plain values, inline characters or pointers that are never
        // released.
        default:
            break;
        }
    }
    return clean;
}

void ClearStructure(const StructDesc& desc, void* s)
{
    if (!desc.extended) {
        std::memset(s, 0, desc.size);
        return;
    }
    // Size must be read before the memset, which wipes it along with the other fields.
    uint32_t declared = LoadWord(s, 0);
    std::memset(s, 0, desc.Limit(s));
    // For a 64-byte description, a Size of 40 clears 40 bytes and stays 40, a Size of 0 clears 64
    // and becomes 64, and a Size of 100 clears only 64 but stays 100.
    uint32_t kept = declared ? declared : desc.size;
    std::memcpy(s, &kept, sizeof kept);
}

int32_t ReleaseStructure(const StructDesc& desc, void* s, ReleaseMode mode, uint32_t flag, const char* what)
{
    if (!s)
        return 0;
    bool freeIt = mode == ReleaseMode::Always || (mode == ReleaseMode::ByFlag && flag != 0);
    BlockRegistry::State state = BlockRegistry::Query(s);
    // A block already released is refused in every mode. Memory the registry does not hold as live
    // is refused only when it would be freed; otherwise it is taken as the caller's own and
    // cleared in place.
    if (state == BlockRegistry::State::Released || (freeIt && state != BlockRegistry::State::Live)) {
        DebugError("%s: %p is not a live block of the library; left alone", what, s);
        return 0;
    }
    if (state == BlockRegistry::State::Live && desc.size > 0) {
        // A live block must hold the full described size, even if an extended structure declares a
        // smaller Size.
        size_t bytes = 0;
        BlockRegistry::Query(s, &bytes);
        if (bytes < desc.size) {
            DebugError("%s: %p is a block of %zu bytes, too small for %s; left alone", what, s, bytes, desc.name);
            return 0;
        }
    }
    if (!ReleaseContents(desc, s, desc.Limit(s), what))
        return 0; // kept as it stands, so the caller still holds its own pointer
    // Freeing comes after the contents are released, since the walk reads its pointers from this
    // very block.
    if (freeIt)
        BlockRegistry::Release(s, what);
    else
        ClearStructure(desc, s);
    return 1;
}

int32_t ReleaseArray(const StructDesc& desc, void* array, size_t count, ReleaseMode mode, uint32_t flag,
                     const char* what, bool clearElements)
{
    if (!array)
        return 0;
    bool freeIt = mode == ReleaseMode::Always || (mode == ReleaseMode::ByFlag && flag != 0);
    size_t bytes = 0;
    BlockRegistry::State state = BlockRegistry::Query(array, &bytes);
    if (state == BlockRegistry::State::Released || (freeIt && state != BlockRegistry::State::Live)) {
        DebugError("%s: %p is not a live block of the library; left alone", what, array);
        return 0;
    }
    // Only a live block has a known length to check against; for the caller's own array the count
    // is used as given.
    if (state == BlockRegistry::State::Live && count > bytes / desc.size) {
        DebugError("%s: count %zu is more than the %zu elements of array %p", what, count, bytes / desc.size, array);
        count = bytes / desc.size;
    }
    auto* elements = static_cast<unsigned char*>(array);
    bool clean = true;
    for (size_t i = 0; i < count; ++i) {
        // Elements lie desc.size apart whatever their Size fields say; a smaller Size shortens the
        // walk within an element, not the step to the next.
        void* element = elements + i * desc.size;
        if (!ReleaseContents(desc, element, desc.Limit(element), what))
            clean = false; // this element keeps the caller's pointer, and so the array stays
        else if (clearElements)
            ClearStructure(desc, element);
    }
    // A 0 here does not mean nothing changed: clean elements before and after the failing one have
    // already been released and, if asked, cleared.
    if (!clean)
        return 0;
    if (freeIt)
        BlockRegistry::Release(array, what);
    return 1;
}
