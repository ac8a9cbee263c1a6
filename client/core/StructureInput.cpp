// Caller structures into the library's ExW forms, null texts kept.
#include "client/core/StructureInput.h"

#include "client/core/BlockRegistry.h"
#include "client/core/ExportConventions.h"

#include <algorithm>
#include <cstring>

namespace {

void* LoadPointer(const void* s, size_t offset)
{
    void* p;
    std::memcpy(&p, static_cast<const unsigned char*>(s) + offset, sizeof p);
    return p;
}

uint32_t LoadWord(const void* s)
{
    uint32_t w;
    std::memcpy(&w, s, sizeof w);
    return w;
}

void StoreWord(void* s, uint32_t w) { std::memcpy(s, &w, sizeof w); }

// Texts the source left null become null again (the conversion gave them "").
void NullMissingTexts(const StructDesc& from, const void* src, const StructDesc& to, void* dst)
{
    // Both limits are taken from the structures' own Size fields, so dst must already carry its
    // final or full Size here.
    const size_t srcLimit = from.Limit(src);
    const size_t dstLimit = to.Limit(dst);
    // The two tables are walked in step, each past its own Size field: a plain source starts at 0
    // while the extended target starts at 1. This relies on shared fields having the same order in
    // both.
    for (uint16_t i = from.FirstSharedField(), j = to.FirstSharedField(); i < from.fieldCount && j < to.fieldCount;
         ++i, ++j) {
        const FieldDesc& ff = from.fields[i];
        const FieldDesc& tf = to.fields[j];
        if (size_t(ff.offset) + ff.size > srcLimit || size_t(tf.offset) + tf.size > dstLimit)
            break;
        if (ff.kind != FieldKind::Text || tf.kind != FieldKind::Text || LoadPointer(src, ff.offset))
            continue;
        // The converted text is a block of its own, so it is released before the pointer is
        // overwritten; otherwise nothing would refer to it any more.
        void* made = LoadPointer(dst, tf.offset);
        if (made)
            BlockRegistry::Release(made, "input copy");
        void* none = nullptr;
        std::memcpy(static_cast<unsigned char*>(dst) + tf.offset, &none, sizeof none);
    }
}

} // namespace

void FillExWFromCaller(const StructDesc& from, const void* src, const StructDesc& exW, void* dst)
{
    // The caller must have set dst's Size, or zeroed it to ask for the full form, because it
    // decides how much is cleared and filled.
    const uint32_t declared = LoadWord(dst);
    std::memset(dst, 0, exW.Limit(dst));
    // Size goes back in before the conversion, as later steps measure dst by it.
    StoreWord(dst, declared ? declared : exW.size);
    ConvertStructure(from, src, exW, dst);
    NullMissingTexts(from, src, exW, dst);
}

void MakeInputCopy(const StructDesc& from, const void* src, const StructDesc& exW, void* dst)
{
    // Zeroing everything also makes Size 0, so the fill below works with the full extended form.
    std::memset(dst, 0, exW.size);
    FillExWFromCaller(from, src, exW, dst);
    size_t covered = exW.size;
    if (from.extended) {
        // The two extended forms lay their fields out alike.
        covered = std::min<size_t>(from.Limit(src), exW.size);
    } else if (from.fieldCount < exW.fieldCount) {
        // A plain form ends where the extended form's own fields begin.
        const FieldDesc& last = exW.fields[from.fieldCount];
        // Index fieldCount is the last shared field, not one past it, because Size takes index 0:
        // three plain fields sit at 1 to 3. If that last one has offset 24 and size 8, covered is
        // 32.
        covered = size_t(last.offset) + last.size;
    }
    // Size is lowered only after the fill, so it limits later walks to what the caller supplied
    // without cutting the conversion short.
    StoreWord(dst, static_cast<uint32_t>(covered));
}
