// Reading a property bucket out of an XML element.
#include "engine/foundation/CXMLPropertyBucketParser.h"

#include "engine/foundation/XmlText.h"

void CXMLPropertyBucketParser::AddAttributes(const pug::xml_node& element)
{
    for (pug::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        if (!a.has_name() || !a.has_value()) continue;
        std::string key = a.name();
        if (QualifyAttributeNames) key = std::string(element.name()) + "|" + key;
        m_target->AddString(BxTextFromXml(key).c_str(), BxTextFromXml(a.value()).c_str());
    }
}

bool CXMLPropertyBucketParser::begin(pug::xml_node& node)
{
    m_target->Clear();
    AddAttributes(node);
    return true;
}

bool CXMLPropertyBucketParser::for_each(pug::xml_node& node)
{
    if (!node.is_element() || !node.has_child_nodes()) return true;
    if (const char* text = node.child_value())
        m_target->AddString(BxTextFromXml(node.name()).c_str(), BxTextFromXml(text).c_str());
    AddAttributes(node);
    return true;
}

bool CXMLPropertyBucketParser::end(pug::xml_node& node)
{
    (void)node;
    m_bucket.OnChanged();
    return true;
}
