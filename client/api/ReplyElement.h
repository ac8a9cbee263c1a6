// Reading one reply element through its property bucket, and the new text blocks the record
// converters store in exported structures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/IXMLPropertyBucket.h"
#include "platform/pugxml/XmlNode.h"

namespace reply {

// Fills the bucket with the element's attributes and the texts of every element below it
// (the first of a repeated name wins on lookup). An empty node leaves the bucket empty.
void FillBucket(pug::xml_node element, IXMLPropertyBucket& bucket);

// The lookups every reader uses. Text: the stored text, or "" when the name is absent.
std::u16string Text(const IXMLPropertyBucket& bucket, const char16_t* name);
// Signed decimal (leading blanks and a sign, stops at the first other character, values past
// 32 bits clamped); the default when the name is absent.
int32_t Int(const IXMLPropertyBucket& bucket, const char16_t* name, int32_t defaultValue = 0);
int64_t Int64(const IXMLPropertyBucket& bucket, const char16_t* name, int64_t defaultValue = 0);
// 1 when the text begins with 'T', 't' or '1', else 0; the default when absent or empty.
int32_t Truth(const IXMLPropertyBucket& bucket, const char16_t* name, int32_t defaultValue = 0);
bool Has(const IXMLPropertyBucket& bucket, const char16_t* name);

// The children named item of the element's child named list, in document order; none when
// the list element is absent. Only direct children count at both levels.
std::vector<pug::xml_node> ListItems(pug::xml_node element, const char* list, const char* item);

// A new library block holding the text (UTF-8 or UTF-16 by the slot's width); "" for an
// empty text, never null unless memory ran out.
void StoreText(char*& slot, const std::u16string& text);
void StoreText(char16_t*& slot, const std::u16string& text);

// A new zero-filled library array of count structures of type T, each Size set to
// sizeof(T); null for a count of 0 when nullForEmpty, and null when memory ran out.
void* NewExArray(size_t count, size_t elementSize, bool nullForEmpty);
template <class T>
T* NewExArray(size_t count, bool nullForEmpty)
{
    return static_cast<T*>(NewExArray(count, sizeof(T), nullForEmpty));
}

} // namespace reply
