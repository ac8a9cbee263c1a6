// Reading a property bucket out of an XML element.
#include "engine/foundation/CXMLPropertyBucketParser.h"

#include "engine/foundation/XmlText.h"

#include <string>

namespace {

// A text element's value is all of its character data: a writer splits a text holding "]]>"
// into several CDATA sections, and entity-free text can sit beside them. An element with
// element children keeps its first text, as before.
std::string LeafText(const pug::xml_node& element, const char* first)
{
    std::string text;
    for (pug::xml_node n = element.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pug::node_pcdata || n.type() == pug::node_cdata)
            text += n.value();
        else if (n.is_element())
            return first;
    }
    return text;
}

} // namespace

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
        m_target->AddString(BxTextFromXml(node.name()).c_str(), BxTextFromXml(LeafText(node, text)).c_str());
    AddAttributes(node);
    return true;
}

bool CXMLPropertyBucketParser::end(pug::xml_node& node)
{
    (void)node;
    m_bucket.OnChanged();
    return true;
}
