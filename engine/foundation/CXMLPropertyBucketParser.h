// Fills a property bucket from an XML element: the texts of the elements below it and the
// attributes of all of them.
#pragma once

#include "engine/foundation/IXMLPropertyBucket.h"
#include "platform/pugxml/XmlTreeWalker.h"

// Run it with the kit's traverse on an element (for example "GameSpecificData"): the start
// empties the target and adds the element's attributes; every element below that holds
// something adds (name, text) when its first child is text, then its attributes; elements
// without children add nothing. Repeated names give repeated entries (the first one wins on
// lookup).
class CXMLPropertyBucketParser : public pug::xml_tree_walker {
public:
    explicit CXMLPropertyBucketParser(IXMLPropertyBucket* target = nullptr)
        : m_target(target ? target : &m_bucket) {}

    bool begin(pug::xml_node& node) override;
    bool for_each(pug::xml_node& node) override;
    bool end(pug::xml_node& node) override;

    IXMLPropertyBucket& GetBucket() { return m_bucket; }

    // When true, attributes are keyed "element|attribute".
    bool QualifyAttributeNames = false;

    CXMLPropertyBucketParser(const CXMLPropertyBucketParser&) = delete;
    CXMLPropertyBucketParser& operator=(const CXMLPropertyBucketParser&) = delete;

private:
    void AddAttributes(const pug::xml_node& element);

    IXMLPropertyBucket* m_target;
    IXMLPropertyBucket m_bucket;
};
