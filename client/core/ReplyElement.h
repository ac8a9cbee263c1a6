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

// The fields of an exported structure that may be touched: an extended structure only as far
// as its Size reaches (0 counting as the whole structure, never more than it); a plain one whole.
template <class S>
class ExFields {
public:
    explicit ExFields(S* s) : m_s(s), m_limit(s ? LimitOf(s) : 0) {}

    explicit operator bool() const { return m_s != nullptr; }
    // True when the field (a member of the structure) ends within the limit.
    template <class F>
    bool Fits(const F& field) const
    {
        const auto* base = reinterpret_cast<const unsigned char*>(m_s);
        const auto* at = reinterpret_cast<const unsigned char*>(&field);
        return static_cast<size_t>(at - base) + sizeof(F) <= m_limit;
    }
    template <class F, class V>
    void Set(F& field, V value) const
    {
        if (Fits(field))
            field = static_cast<F>(value);
    }
    template <class C>
    void Text(C*& field, const std::u16string& text) const
    {
        if (Fits(field))
            StoreText(field, text);
    }

private:
    static size_t LimitOf(const S* s)
    {
        if constexpr (requires { s->Size; }) {
            const uint32_t size = s->Size;
            return size == 0 || size > sizeof(S) ? sizeof(S) : size;
        } else {
            return sizeof(S);
        }
    }

    S* m_s;
    size_t m_limit;
};

} // namespace reply
