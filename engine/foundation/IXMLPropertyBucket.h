// A property bucket that can be copied with a change notice and written as XML elements.
#pragma once

#include "engine/foundation/CPropertyBucket.h"
#include "platform/pugxml/XmlNode.h"

class IXMLPropertyBucket : public CPropertyBucket {
public:
    IXMLPropertyBucket() = default;
    IXMLPropertyBucket(const IXMLPropertyBucket& other) : CPropertyBucket(other) {}   // no change notice
    ~IXMLPropertyBucket() override = default;

    // Replaces the entries by the other bucket's (unless it is this one), then OnChanged.
    virtual IXMLPropertyBucket& CopyFrom(const IXMLPropertyBucket& other);
    IXMLPropertyBucket& operator=(const IXMLPropertyBucket& other) { return CopyFrom(other); }
    virtual void OnChanged() {}
    virtual void OnReset() {}
    // Each entry in key order as a child element named by the key holding the text; entries
    // with an empty text are left out; an entry with an empty key is text of the element itself.
    virtual void WriteXML(pug::xml_node element) const;
};
