// The content walker.
#include "game/content/CBXXMLWalker.h"

#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "game/content/CBXXMLData.h"

namespace {

// Keeps a stack of open readers in step with the walk. The bottom reader comes from Push or from
// the factory in begin; for_each then pops the readers of elements the walk has left and sorts the
// element into skipped, empty, text leaf or container.
const char* InternalNameOf(const pug::xml_node& element)
{
    pug::xml_attribute attr = element.attribute("InternalName");
    return attr.empty() ? "" : attr.value();
}

} // namespace

bool CBXXMLWalker::IsSkipped(const pug::xml_node& element)
{
    return element.has_attribute("NoParse") || element.has_name("Ignore") || element.has_name("Translate");
}

bool CBXXMLWalker::begin(pug::xml_node& node)
{
    if (!node.has_child_nodes()) return false;
    if (!m_stack.empty()) {
        m_current = Top();
    } else if (m_factory) {
        CBXXMLData* reader = m_factory(node.name(), InternalNameOf(node), nullptr);
        if (reader) {
            m_current = reader;
            m_stack.push_back({reader, 0});
        }
    }
    m_lastDepth = depth();
    return true;
}

void CBXXMLWalker::DeliverAttributes(const pug::xml_node& element)
{
    m_current = Top();
    if (!m_current) return;
    for (pug::xml_attribute attr = element.first_attribute(); attr; attr = attr.next_attribute()) {
        if (!attr.has_name() || !attr.has_value()) continue;
        m_current->SetAttribute(element.name(), attr.name(), attr.value());
    }
}

bool CBXXMLWalker::for_each(pug::xml_node& node)
{
    if (!node.is_element()) return true;
    // With entries at depths 0, 1 and 2, an element at depth 1 pops the last two.
    const int level = depth();

    // Leaving elements closes what they opened; the walked element's own reader stays.
    while (m_stack.size() > 1 && m_stack.back().depth >= level) m_stack.pop_back();
    m_lastDepth = level;
    m_current = Top();

    // Tested after the pop, so children of a skipped element meet the reader that encloses it.
    if (IsSkipped(node)) return true;

    if (!node.has_child_nodes()) {
        DeliverAttributes(node);
        return true;
    }
    // Only the first child decides: an element that starts with text is a leaf even if elements
    // follow.
    if (node.first_child().has_value()) {
        if (m_current) {
            m_current->SetElement(node.name(), node.child_value());
            DeliverAttributes(node);
        }
        return true;
    }
    if (m_factory) {
        CBXXMLData* reader = nullptr;
        if (m_stack.size() < kMaxReaderDepth) {
            reader = m_factory(node.name(), InternalNameOf(node), m_current);
        } else {
            if (!m_depthLogged) DebugMessage("Content elements nested too deeply at <%s>; read as transparent", node.name());
            m_depthLogged = true;
            reader = m_current;
        }
        // A transparent element pushes the current reader a second time; a null reader leaves the
        // top as it is.
        if (reader) m_stack.push_back({reader, level});
    }
    // Runs after the push, so a container's attributes reach its own new reader.
    DeliverAttributes(node);
    return true;
}
