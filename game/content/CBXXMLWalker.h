// The content walker: turns the container elements of a content file into readers and hands
// leaf elements and attributes to the reader that is current.
#pragma once

#include <vector>

#include "platform/pugxml/XmlTreeWalker.h"

class CBXXMLData;

// The reader factory: a reader for the element (with one reference for the caller when there is
// no parent; owned by the parent otherwise), the parent itself for a transparent element, or
// null.
using ContentReaderFactory = CBXXMLData* (*)(const char* elementName, const char* internalName,
                                             CBXXMLData* parent);

// Walks one element's subtree. A container element opens a reader (through the factory) that
// stays open until the walk leaves the element; a leaf element (first child is text) and
// attributes go to the reader open at that point. Each open reader remembers the depth of the
// element that opened it, so leaving an element closes exactly what it opened, also when its
// children were passed over. The stack holds no references.
class CBXXMLWalker : public pug::xml_tree_walker {
public:
    // Readers nest a few levels in every content file; a file nesting deeper than this is not
    // content, and a container beyond it is read as transparent (logged once per walk), so
    // that finishing, clearing and writing the readers stay within a small stack.
    static constexpr size_t kMaxReaderDepth = 64;

    explicit CBXXMLWalker(ContentReaderFactory factory) : m_factory(factory) {}

    // Makes the reader the bottom of the stack (the walked element's own reader).
    void Push(CBXXMLData* reader) { m_stack.push_back({reader, 0}); }

    bool begin(pug::xml_node& node) override;
    bool for_each(pug::xml_node& node) override;
    bool end(pug::xml_node& node) override { (void)node; return true; }

    CBXXMLData* GetCurrent() const { return m_current; }

    // Elements that are passed over (their children are still visited).
    static bool IsSkipped(const pug::xml_node& element);

private:
    struct Entry {
        CBXXMLData* reader;
        int depth;   // depth of the element that opened it (0: the walked element)
    };

    CBXXMLData* Top() const { return m_stack.empty() ? nullptr : m_stack.back().reader; }
    void DeliverAttributes(const pug::xml_node& element);

    ContentReaderFactory m_factory;
    CBXXMLData* m_current = nullptr;
    std::vector<Entry> m_stack;
    int m_lastDepth = -1;
    bool m_depthLogged = false;
};
