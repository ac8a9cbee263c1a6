// The content readers' base and its two plain readers.
#include "game/content/CBXXMLData.h"

#include "engine/foundation/CXMLFileCreator.h"

// Keeps a tree of readers in which a parent holds references to its children and a child points
// back without one. Writing runs top down: WriteOwnElement publishes its new element as the output
// element, WriteChildren lets the children add theirs beneath it, and the output is then cleared.
CBXXMLData::CBXXMLData(const char* elementName) : m_elementName(elementName ? elementName : "") {}

CBXXMLData::~CBXXMLData()
{
    for (CBXXMLData* child : m_children) {
        // A child can outlive this reader through someone else's reference, so its back pointer is
        // cut first.
        child->m_parent = nullptr;
        child->Release();
    }
}

int CBXXMLData::AddChild(CBXXMLData* child)
{
    if (!child) return 0;
    child->m_parent = this;
    child->AddRef();
    m_children.push_back(child);
    return 1;
}

int CBXXMLData::Finish()
{
    for (CBXXMLData* child : m_children) child->Finish();
    return 1;
}

int CBXXMLData::Clear()
{
    std::vector<CBXXMLData*> children;
    children.swap(m_children);
    for (CBXXMLData* child : children) {
        child->Clear();
        child->m_parent = nullptr;
        child->Release();
    }
    return 1;
}

int CBXXMLData::WriteChildren(CXMLFileCreator* writer)
{
    int result = 1;
    // A failing child does not stop its later siblings; it only turns the result to 0.
    for (CBXXMLData* child : m_children)
        if (!child->Write(writer)) result = 0;
    return result;
}

void CBXXMLData::WriteLeaves(CXMLFileCreator*, pug::xml_node) {}

int CBXXMLData::WriteOwnElement(CXMLFileCreator* writer)
{
    if (!writer || !writer->HasDocument()) return 0;
    pug::xml_node under = m_parent ? m_parent->GetOutputElement() : pug::xml_node();
    // A parent that has no output element set sends this element to the root.
    if (under.empty()) under = writer->GetRoot();
    m_output = writer->AddElement(m_elementName.c_str(), under);
    if (m_output.empty()) return 0;
    WriteLeaves(writer, m_output);
    int result = WriteChildren(writer);
    m_output = pug::xml_node();
    return result;
}

int CDefaultXMLData::Write(CXMLFileCreator* writer)
{
    if (!writer) return 0;
    // Transparent: the children go where this reader's own element would have gone.
    CBXXMLData* parent = GetParent();
    SetOutputElement(parent ? parent->GetOutputElement() : writer->GetRoot());
    int result = WriteChildren(writer);
    SetOutputElement(pug::xml_node());
    return result;
}
