// The generic XML loader and its tree walker.
#include "engine/foundation/CGenericXMLWalker.h"

#include <cstring>

#include "engine/foundation/CDataHashWalker.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/XmlText.h"
#include "platform/pugxml/XmlParser.h"
#include "platform/win32/Files.h"

namespace {

// Builds data-definition objects from a parsed XML file. LoadGenericXMLFile asks the factory for
// an object for each top-level element it accepts, then sends a walker through that element's
// subtree. The walker creates nested objects and passes texts and attributes to SetElement of the
// object open at that point. Its stack owns one reference per non-null entry, and m_current owns
// another. New objects join the list as they are created, and the loader stamps them once the
// walks are done.
BXString InternalNameOf(const pug::xml_node& element)
{
    return BxTextFromXml(element.attribute("InternalName").value());
}

} // namespace

// The attribute counts by its presence alone, so NoParse="0" skips an element too.
bool IsSkippedDataElement(const pug::xml_node& element)
{
    return element.has_attribute("NoParse") || element.has_name("Ignore") || element.has_name("Translate");
}

// The added reference is the one PopTo gives back, so the caller keeps its own. With a null parent
// the stack starts empty and begin fills it.
CGenericXMLWalker::CGenericXMLWalker(CDataDefObject* parent, CDataDefObjectList* output) : m_output(output)
{
    if (parent) {
        parent->AddRef();
        Push(parent, 0);
    }
}

CGenericXMLWalker::~CGenericXMLWalker()
{
    if (m_current) m_current->Release();
    PopTo(-1);
}

void CGenericXMLWalker::Push(CDataDefObject* object, int depth) { m_stack.push_back({object, depth}); }

// Closes from the top down: with entries at depths 0, 1, 2 and 3, PopTo(2) leaves 0 and 1.
void CGenericXMLWalker::PopTo(int depth)
{
    while (!m_stack.empty() && m_stack.back().depth >= depth) {
        CDataDefObject* object = m_stack.back().object;
        m_stack.pop_back();
        if (object) object->Release();
    }
}

CDataDefObject* CGenericXMLWalker::Create(pug::xml_node& element, CDataDefObject* parent)
{
    DataDefObjectFactory factory = GetDataDefObjectFactory();
    if (!factory) return nullptr;
    const BXString name = BxTextFromXml(element.name());
    const BXString internalName = InternalNameOf(element);
    CDataDefObject* object = factory(name.c_str(), internalName.c_str(), parent);
    if (object && m_output) {
        // The list needs its own reference, because the factory's goes to the stack and is
        // released when the entry closes.
        object->AddRef();
        m_output->push_back(object);
    }
    return object;
}

void CGenericXMLWalker::DeliverAttributes(pug::xml_node& element, CDataDefObject* target)
{
    if (!target) return;
    for (pug::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        if (!a.has_name() || !a.has_value()) continue;
        const BXString name = BxTextFromXml(a.name());
        const BXString value = BxTextFromXml(a.value());
        target->SetElement(name.c_str(), value.c_str());
    }
}

bool CGenericXMLWalker::begin(pug::xml_node& node)
{
    const pug::xml_node_type type = node.type();
    if ((type != pug::node_element && type != pug::node_pcdata) || !node.has_child_nodes()) return false;
    // Without a parent the start node itself is offered to the factory; a null result is still
    // pushed as the bottom entry.
    if (m_stack.empty()) {
        CDataDefObject* object = Create(node, nullptr);
        Push(object, 0);
    }
    if (m_current) m_current->Release();
    m_current = Top();
    if (m_current) m_current->AddRef();
    m_lastDepth = depth();
    return true;
}

bool CGenericXMLWalker::for_each(pug::xml_node& node)
{
    if (!node.is_element()) return true;
    // Returning before PopTo does no harm: a childless element opens nothing, and the next element
    // with children closes what is left.
    if (!node.has_child_nodes()) {
        // Its attributes reach no object: say so, or a self-closing entry is lost without a word.
        if (node.first_attribute() && !IsSkippedDataElement(node))
            DebugMessage("WARNING: LoadGenericXMLFile: the element <%s> in %s has attributes and no children; it is "
                         "passed over",
                         node.name(), m_file.c_str());
        return true;
    }

    // Reaching an element closes what its earlier siblings and their descendants opened (a
    // skipped one too, so its children never reach a sibling's object); the walk's own start
    // (depth 0) stays.
    const int d = depth();
    // If a depth 1 element opened an entry and its child one at depth 2, the next depth 1 element
    // with children closes both.
    PopTo(d);
    m_lastDepth = d;
    if (IsSkippedDataElement(node)) return true;

    // Taken after the pop and before the push, so m_current is the enclosing object for the rest
    // of this visit.
    if (m_current) m_current->Release();
    m_current = Top();
    if (m_current) m_current->AddRef();

    // A Speed element holding the text 5 calls SetElement("Speed", "5") on the enclosing object
    // and pushes no entry.
    if (const char* text = node.child_value()) {
        if (m_current) {
            const BXString name = BxTextFromXml(node.name());
            const BXString value = BxTextFromXml(text);
            m_current->SetElement(name.c_str(), value.c_str());
        }
    } else {
        CDataDefObject* object = Create(node, m_current);
        // The enclosing object gets a second stack entry, and PopTo will release a reference for
        // each.
        if (!object && m_current) {
            // Unknown container: its contents belong to the enclosing object.
            m_current->AddRef();
            object = m_current;
        }
        Push(object, d);
    }
    // For a container this is the entry just pushed; for a leaf it is still the enclosing object.
    DeliverAttributes(node, Top());

    if (m_current) {
        m_current->Release();
        m_current = nullptr;
    }
    return true;
}

bool CGenericXMLWalker::end(pug::xml_node& node)
{
    (void)node;
    return true;
}

HRESULT LoadGenericXMLFile(const BXCHAR* path, CDataDefObjectList* output, int fromMods, BXString* checksum)
{
    const std::string file = XmlTextFrom(path);
    if (file.empty() || !PathFileExistsA(file.c_str())) return E_INVALIDARG;

    pug::xml_parser parser;
    const pug::xml_parse_result result = parser.parse_file(file.c_str());
    if (!result) {
        DebugMessage("LoadGenericXMLFile: cannot load %s: %s (%s, byte %zu)", file.c_str(), result.description(),
                     result.detail, result.offset);
        return E_FAIL;
    }
    // Reached only after a successful parse, so a failed load leaves the caller's checksum text as
    // it was.
    if (checksum) ComputeDocumentHash(parser.document(), *checksum);

    CDataDefObjectList temporary;
    CDataDefObjectList* list = output ? output : &temporary;
    // A caller's list may already hold objects; with 5 in it, stamping starts at index 5 and
    // leaves those alone.
    const size_t firstNew = list->size();

    for (pug::xml_node top = parser.document().first_child(); top; top = top.next_sibling()) {
        if (!top.is_element() || top.has_attribute("NoParse")) continue;
        CDataDefObject* object = nullptr;
        if (DataDefObjectFactory factory = GetDataDefObjectFactory()) {
            const BXString name = BxTextFromXml(top.name());
            const BXString internalName = InternalNameOf(top);
            object = factory(name.c_str(), internalName.c_str(), nullptr);
        }
        if (object) {
            object->AddRef();
            list->push_back(object);
        }
        {
            CGenericXMLWalker walker(object, list);
            walker.SetFileName(file);
            top.traverse(walker);
        }
        if (object) object->Release();
    }

    for (size_t i = firstNew; i < list->size(); ++i) {
        (*list)[i]->SetSourceFile(path);
        (*list)[i]->SetFromMods(fromMods);
    }
    // Gives back the list's references; with an output list they pass to the caller instead.
    if (!output)
        for (CDataDefObject* object : temporary) object->Release();
    return S_OK;
}
