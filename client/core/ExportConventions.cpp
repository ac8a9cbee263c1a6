// The shared conventions of the exports, over the structure descriptions.
#include "client/core/ExportConventions.h"

#include "client/core/BlockRegistry.h"
#include "client/core/StructRelease.h"
#include "client/core/TextConversion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Copies exported structures between their narrow, wide, plain and extended variants, and hands
// texts and lists to callers as new library blocks. OutputFromExW and InputToExW ready the
// destination, then ConvertStructure pairs the fields and passes each pair to ConvertField, which
// calls back into ConvertStructure for nested structures. Texts pass through UTF-16 between
// reading and writing, whatever the two widths are. An input copy made by InputToExW has to be
// given back through ReleaseInputCopy.
size_t WideLength(const char16_t* text)
{
    return text ? std::char_traits<char16_t>::length(text) : 0;
}

std::string ToUtf8(const std::u16string& text)
{
    std::string out;
    WStringToUtf8String(text, out);
    return out;
}

// The extra element is not written here: the terminator relies on AllocateArray giving zero-filled
// memory. A length of 0 therefore still yields a block that reads as "".
char16_t* NewWideBlock(const char16_t* text, size_t length)
{
    auto* block = static_cast<char16_t*>(AllocateArray(length + 1, sizeof(char16_t)));
    if (block && length)
        std::memcpy(block, text, length * sizeof(char16_t));
    return block;
}

char* NewNarrowBlock(const char* text, size_t length)
{
    auto* block = static_cast<char*>(AllocateArray(length + 1, 1));
    if (block && length)
        std::memcpy(block, text, length);
    return block;
}

// Fields are reached by byte offset, so memcpy is used in place of a cast pointer; it needs
// neither alignment nor a matching C++ type at that address.
void* LoadPointer(const void* s, size_t offset)
{
    void* p;
    std::memcpy(&p, static_cast<const unsigned char*>(s) + offset, sizeof p);
    return p;
}

void StorePointer(void* s, size_t offset, const void* p)
{
    std::memcpy(static_cast<unsigned char*>(s) + offset, &p, sizeof p);
}

uint32_t LoadWord(const void* s, size_t offset)
{
    uint32_t w;
    std::memcpy(&w, static_cast<const unsigned char*>(s) + offset, sizeof w);
    return w;
}

void StoreWord(void* s, size_t offset, uint32_t w)
{
    std::memcpy(static_cast<unsigned char*>(s) + offset, &w, sizeof w);
}

// The text a field of src points to, in UTF-16.
std::u16string ReadText(const void* p, bool wide)
{
    return wide ? TextArg(static_cast<const char16_t*>(p)) : TextArg(static_cast<const char*>(p));
}

// An inline character array read up to its terminator or its end.
std::u16string ReadChars(const unsigned char* at, size_t bytes, bool wide)
{
    if (wide) {
        // An odd last byte is ignored. With 8 bytes holding 'a', 'b', 0, 'x', n is 4 and the
        // resize below cuts the text to "ab"; without a zero all 4 characters are kept.
        size_t n = bytes / sizeof(char16_t);
        std::u16string out(n, u'\0');
        std::memcpy(out.data(), at, n * sizeof(char16_t));
        out.resize(std::find(out.begin(), out.end(), u'\0') - out.begin());
        return out;
    }
    const char* text = reinterpret_cast<const char*>(at);
    // The search is bounded by the array, so a text that fills it without a terminator is still
    // read correctly.
    size_t n = std::find(text, text + bytes, '\0') - text;
    std::u16string out;
    Utf8ToWString(text, n, out);
    return out;
}

// Writes a text into an inline array, cut to fit; terminated when there is room.
void WriteChars(unsigned char* at, size_t bytes, bool wide, const std::u16string& text)
{
    // Clearing first supplies the terminator and wipes old content behind a shorter text. A
    // 10-byte wide array takes 5 characters: "abcd" ends in a zero, "abcde" fills it with none.
    std::memset(at, 0, bytes);
    if (wide) {
        size_t n = std::min(text.size(), bytes / sizeof(char16_t));
        std::memcpy(at, text.data(), n * sizeof(char16_t));
        return;
    }
    std::string narrow = ToUtf8(text);
    std::memcpy(at, narrow.data(), std::min(narrow.size(), bytes));
}

void* NewTextBlock(const std::u16string& text, bool wide)
{
    return wide ? static_cast<void*>(NewTextW(text)) : static_cast<void*>(NewTextA(text));
}

// An extended structure that is zero-filled gets its full size.
void PrepareDestination(const StructDesc& to, void* dst)
{
    if (to.extended && LoadWord(dst, 0) == 0)
        StoreWord(dst, 0, to.size);
}

void* NewStructArray(const StructDesc& desc, size_t count)
{
    auto* array = static_cast<unsigned char*>(AllocateArray(count, desc.size));
    // Each element's Size is set even when nothing is converted into it afterwards, since
    // BeginListResult hands the array out as it stands.
    if (array && desc.extended)
        for (size_t i = 0; i < count; ++i)
            StoreWord(array + i * desc.size, 0, desc.size);
    return array;
}

// Both callers check that the two kinds match and that both fields lie within their structure's
// limit; nothing here checks again. A pointer field of dst is overwritten without release, so it
// must not own a block yet.
void ConvertField(const FieldDesc& ff, const StructDesc& from, const void* src, const FieldDesc& tf,
                  const StructDesc& to, void* dst)
{
    const auto* in = static_cast<const unsigned char*>(src) + ff.offset;
    auto* out = static_cast<unsigned char*>(dst) + tf.offset;
    switch (ff.kind) {
    case FieldKind::Size:
        // The destination keeps its own Size, because the source's describes a different layout.
        break;
    case FieldKind::Word:
    case FieldKind::Int64:
    case FieldKind::Pointer:
    case FieldKind::Bytes:
        // The smaller size bounds the copy on both sides. Pointers are copied as they stand, so
        // source and destination then refer to the same memory.
        std::memcpy(out, in, std::min(ff.size, tf.size));
        break;
    case FieldKind::Text:
        StorePointer(dst, tf.offset, NewTextBlock(ReadText(LoadPointer(src, ff.offset), from.wide), to.wide));
        break;
    case FieldKind::Chars:
        WriteChars(out, tf.size, to.wide, ReadChars(in, ff.size, from.wide));
        break;
    case FieldKind::WordArray: {
        const void* words = LoadPointer(src, ff.offset);
        uint32_t count = LoadWord(src, ff.countOffset);
        // Leaves the destination pointer as it was, which is null in a zero-filled structure.
        if (!words || !count)
            break;
        void* copy = AllocateArray(count, sizeof(uint32_t));
        if (copy)
            std::memcpy(copy, words, size_t(count) * sizeof(uint32_t));
        // Stored even when the allocation failed, so the field is then null.
        StorePointer(dst, tf.offset, copy);
        break;
    }
    case FieldKind::Array: {
        const auto* elements = static_cast<const unsigned char*>(LoadPointer(src, ff.offset));
        uint32_t count = LoadWord(src, ff.countOffset);
        if (!elements)
            break;
        auto* copy = static_cast<unsigned char*>(NewStructArray(*tf.nested, count));
        // The two sides step by their own element sizes. If the source element has 12 bytes and
        // the destination element 16, element 2 is read at offset 24 and written at offset 32.
        if (copy)
            for (uint32_t i = 0; i < count; ++i)
                ConvertStructure(*ff.nested, elements + size_t(i) * ff.nested->size, *tf.nested,
                                 copy + size_t(i) * tf.nested->size);
        StorePointer(dst, tf.offset, copy);
        break;
    }
    case FieldKind::Single: {
        const void* one = LoadPointer(src, ff.offset);
        if (!one)
            break;
        // An array of one, so that an extended structure gets its Size the same way as list
        // elements do.
        void* copy = NewStructArray(*tf.nested, 1);
        if (copy)
            ConvertStructure(*ff.nested, one, *tf.nested, copy);
        StorePointer(dst, tf.offset, copy);
        break;
    }
    case FieldKind::Embedded:
        // The nested structure lies inside its parent, so it is converted in place and no block is
        // made.
        ConvertStructure(*ff.nested, in, *tf.nested, out);
        break;
    }
}

} // namespace

std::u16string TextArg(const char* text)
{
    std::u16string out;
    // Null and "" skip the conversion; a failed one is cleared so that no partial text gets out.
    if (text && *text && !Utf8CStringToWString(text, out))
        out.clear();
    return out;
}

std::u16string TextArg(const char16_t* text)
{
    return text ? std::u16string(text, WideLength(text)) : std::u16string();
}

char16_t* NewTextW(const std::u16string& text) { return NewWideBlock(text.data(), text.size()); }
char16_t* NewTextW(const char16_t* text) { return NewWideBlock(text, WideLength(text)); }
char* NewTextA(const std::u16string& text)
{
    std::string narrow = ToUtf8(text);
    return NewNarrowBlock(narrow.data(), narrow.size());
}
char* NewTextA(const char* text) { return NewNarrowBlock(text, text ? std::strlen(text) : 0); }

int32_t TextResult(const std::u16string& text, char** out, int32_t* length)
{
    if (!out)
        return 0;
    *out = nullptr;
    std::string narrow = ToUtf8(text);
    // Every length out-parameter, signed or not, holds 0 to INT32_MAX: the same value either way.
    if (narrow.size() > size_t(INT32_MAX))
        return 0;
    // Set before the empty check, so an empty text reports length 0 with a null block and still
    // succeeds. It is also already set if the allocation below fails.
    if (length)
        *length = int32_t(narrow.size());
    if (narrow.empty())
        return 1;
    *out = NewNarrowBlock(narrow.data(), narrow.size());
    return *out ? 1 : 0;
}

int32_t TextResult(const std::u16string& text, char16_t** out, int32_t* length)
{
    if (!out)
        return 0;
    *out = nullptr;
    // The length is reported as int32_t, so a longer text is refused before length is touched.
    if (text.size() > size_t(INT32_MAX))
        return 0;
    if (length)
        *length = int32_t(text.size());
    if (text.empty())
        return 1;
    *out = NewTextW(text);
    return *out ? 1 : 0;
}

bool BeginListResult(const StructDesc& desc, size_t count, void** outArray, uint32_t* outCount)
{
    if (!outArray || !outCount)
        return false;
    *outArray = nullptr;
    *outCount = 0;
    if (count == 0)
        return true;
    // The count leaves as 32 bits; a larger one is refused, not truncated.
    if (count > UINT32_MAX)
        return false;
    // The outputs are filled only once the array exists, so a failure leaves them at null and 0.
    void* array = NewStructArray(desc, count);
    if (!array)
        return false;
    *outArray = array;
    *outCount = uint32_t(count);
    return true;
}

void ConvertStructure(const StructDesc& from, const void* src, const StructDesc& to, void* dst)
{
    // Must come before to.Limit reads dst, so that the limit is taken from the completed Size.
    PrepareDestination(to, dst);
    size_t srcLimit = from.Limit(src);
    size_t dstLimit = to.Limit(dst);
    // The two indexes may start at different numbers, as only extended forms have a leading Size,
    // but they advance together and so stay on the same shared field.
    for (uint16_t i = from.FirstSharedField(), j = to.FirstSharedField(); i < from.fieldCount && j < to.fieldCount;
         ++i, ++j) {
        const FieldDesc& ff = from.fields[i];
        const FieldDesc& tf = to.fields[j];
        // The first field that does not fit ends the copy. With a source limit of 20, a field at
        // offset 16 of 8 bytes ends at 24, so it and the fields after it are left alone.
        if (size_t(ff.offset) + ff.size > srcLimit || size_t(tf.offset) + tf.size > dstLimit)
            break;
        // A pair of different kinds is skipped without shifting the pairs behind it.
        if (ff.kind == tf.kind)
            ConvertField(ff, from, src, tf, to, dst);
    }
}

void ConvertStructureByName(const StructDesc& from, const void* src, const StructDesc& to, void* dst)
{
    PrepareDestination(to, dst);
    size_t srcLimit = from.Limit(src);
    size_t dstLimit = to.Limit(dst);
    for (uint16_t j = to.FirstSharedField(); j < to.fieldCount; ++j) {
        const FieldDesc& tf = to.fields[j];
        // Running out of destination ends the whole copy, whereas a source field past its limit,
        // tested below, skips just that field.
        if (size_t(tf.offset) + tf.size > dstLimit)
            break;
        for (uint16_t i = from.FirstSharedField(); i < from.fieldCount; ++i) {
            const FieldDesc& ff = from.fields[i];
            if (std::strcmp(ff.name, tf.name) != 0)
                continue;
            if (size_t(ff.offset) + ff.size <= srcLimit && ff.kind == tf.kind)
                ConvertField(ff, from, src, tf, to, dst);
            // Names are compared exactly and the first match ends the search, even if it could not
            // be copied.
            break;
        }
    }
}

void OutputFromExW(const StructDesc& exW, const void* src, const StructDesc& to, void* dst)
{
    if (to.extended) {
        // Read before the memset, which wipes Size too. A declared 40 clears at most 40 bytes and
        // is then put back; a declared 0 becomes the full size.
        uint32_t declared = LoadWord(dst, 0);
        std::memset(dst, 0, to.Limit(dst));
        StoreWord(dst, 0, declared ? declared : to.size);
    } else {
        std::memset(dst, 0, to.size);
    }
    ConvertStructure(exW, src, to, dst);
}

void InputToExW(const StructDesc& from, const void* src, const StructDesc& exW, void* dst)
{
    // Fields that the source lacks or does not reach stay null, so ReleaseInputCopy finds no stray
    // pointers in them.
    std::memset(dst, 0, exW.size);
    StoreWord(dst, 0, exW.size);
    ConvertStructure(from, src, exW, dst);
}

void ReleaseInputCopy(const StructDesc& exW, void* copy)
{
    // Pointers that ConvertField copied unchanged still belong to the caller, so just the texts
    // and nested arrays made for the copy are given back.
    ReleaseContents(exW, copy, exW.size, "input copy", false);
}
