// Reply element lookups and the converters' text blocks.
#include "client/core/ReplyElement.h"

#include <cstring>

#include "client/core/BlockRegistry.h"
#include "client/core/ExportConventions.h"
#include "engine/foundation/CXMLPropertyBucketParser.h"

namespace reply {

// Turns a reply element into a property bucket, answers typed lookups on it, and builds the
// library blocks that converters store in exported structures. A reader fills the bucket first and
// then asks it by name, while ListItems walks the XML itself to collect repeated items. Clearing
// the bucket before the empty-element test keeps values of an earlier element from surfacing in
// later lookups.
void FillBucket(pug::xml_node element, IXMLPropertyBucket& bucket)
{
    bucket.Clear();
    if (!element)
        return;
    CXMLPropertyBucketParser parser(&bucket);
    element.traverse(parser);
}

std::u16string Text(const IXMLPropertyBucket& bucket, const char16_t* name)
{
    // The null default marks an absent name; a std::u16string must not be built from a null
    // pointer.
    const char16_t* text = bucket.GetString(name, nullptr);
    return text ? std::u16string(text) : std::u16string();
}

int32_t Int(const IXMLPropertyBucket& bucket, const char16_t* name, int32_t defaultValue)
{
    return bucket.GetInt(name, defaultValue);
}

int64_t Int64(const IXMLPropertyBucket& bucket, const char16_t* name, int64_t defaultValue)
{
    return bucket.GetInt64(name, defaultValue);
}

int32_t Truth(const IXMLPropertyBucket& bucket, const char16_t* name, int32_t defaultValue)
{
    return bucket.GetBool(name, defaultValue != 0) ? 1 : 0;
}

bool Has(const IXMLPropertyBucket& bucket, const char16_t* name)
{
    return bucket.HasProperty(name);
}

std::vector<pug::xml_node> ListItems(pug::xml_node element, const char* list, const char* item)
{
    std::vector<pug::xml_node> items;
    if (!element)
        return items;
    const pug::xml_node holder = element.child(list);
    if (!holder)
        return items;
    for (pug::xml_node n = holder.first_child(); n; n = n.next_sibling())
        if (n.is_element() && n.has_name(item))
            items.push_back(n);
    return items;
}

void StoreText(char*& slot, const std::u16string& text)
{
    slot = NewTextA(text);
}

void StoreText(char16_t*& slot, const std::u16string& text)
{
    slot = NewTextW(text);
}

void* NewExArray(size_t count, size_t elementSize, bool nullForEmpty)
{
    if (count == 0 && nullForEmpty)
        return nullptr;
    auto* array = static_cast<unsigned char*>(AllocateArray(count, elementSize));
    if (!array)
        return nullptr;
    const uint32_t size = static_cast<uint32_t>(elementSize);
    // Size is written as the first four bytes of each element, so T must begin with it. With 2
    // elements of 24 bytes, the value 24 lands at offsets 0 and 24.
    for (size_t i = 0; i < count; ++i)
        std::memcpy(array + i * elementSize, &size, sizeof size);
    return array;
}

} // namespace reply
