// Property buckets copied with a change notice and written into XML documents.
#include "engine/foundation/IXMLPropertyBucket.h"

#include "engine/foundation/XmlText.h"

// Replaces a bucket's entries and raises OnChanged even when the source is the bucket itself, and
// turns entries into XML nodes whose names and texts pass through XmlTextFrom.
IXMLPropertyBucket& IXMLPropertyBucket::CopyFrom(const IXMLPropertyBucket& other)
{
    if (&other != this) m_entries = other.m_entries;
    OnChanged();
    return *this;
}

void IXMLPropertyBucket::WriteXML(pug::xml_node element) const
{
    // A null node handle has nothing to append to.
    if (element.empty()) return;
    for (const auto& entry : m_entries) {
        if (entry.second.empty()) continue;
        const std::string value = XmlTextFrom(entry.second);
        if (entry.first.empty())
            element.append_text(value.c_str());
        else
            element.append_element(XmlTextFrom(entry.first).c_str()).append_text(value.c_str());
    }
}
