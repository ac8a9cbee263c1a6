// The tree walker that turns one Table element into store entries.
#include "client/core/CXMLStringTableParser.h"

#include "client/core/StringTableStore.h"
#include "engine/foundation/StringUtils.h"

// The walker calls begin once with the table's node, then for_each for every node below it at any
// depth, so the table name is set before the first entry is stored under it.
bool CXMLStringTableParser::begin(pug::xml_node& node)
{
    if (!node.is_element() || !node.has_child_nodes()) return false;
    const pug::xml_attribute name = node.attribute("Name");
    if (!name.empty()) m_tableName = ToUtf16(name.value());
    return true;
}

bool CXMLStringTableParser::for_each(pug::xml_node& node)
{
    if (node.is_element()) {
        const pug::xml_node first = node.first_child();
        // An element whose first child is another element has no value and stores nothing, but the
        // walk still descends into it.
        if (first.has_value()) m_store.Add(m_tableName, ToUtf16(node.name()), ToUtf16(first.value()));
    }
    return true;
}
