// The generic XML loader: builds data-definition objects from the elements of a data file.
#pragma once

#include <string>
#include <vector>

#include "engine/foundation/BxChar.h"
#include "engine/foundation/CDataDefObject.h"
#include "platform/pugxml/XmlTreeWalker.h"
#include "platform/win32/WinTypes.h"

// Walks one element's subtree. Container elements become objects through the data-definition
// factory; a leaf element (one whose first child is text) and every attribute go to the object
// that is open at that point of the walk. Each stack entry remembers the depth of the element
// that opened it, so leaving an element always closes exactly what it opened: an element the
// factory does not know opens the enclosing object again, and its texts and attributes reach
// that object.
class CGenericXMLWalker : public pug::xml_tree_walker {
public:
    // A parent becomes the bottom of the stack (with a reference of its own); the output list,
    // when given, receives every object created with a reference.
    CGenericXMLWalker(CDataDefObject* parent, CDataDefObjectList* output);
    ~CGenericXMLWalker() override;   // releases the current object and everything left on the stack

    // The file named when an element is passed over.
    void SetFileName(const std::string& file) { m_file = file; }

    bool begin(pug::xml_node& node) override;
    bool for_each(pug::xml_node& node) override;
    bool end(pug::xml_node& node) override;

    CGenericXMLWalker(const CGenericXMLWalker&) = delete;
    CGenericXMLWalker& operator=(const CGenericXMLWalker&) = delete;

private:
    struct Entry {
        CDataDefObject* object;   // may be null: an element opened with nothing to fill
        int depth;                // depth of the element that opened it (0: the walk's start)
    };

    void Push(CDataDefObject* object, int depth);   // takes over one reference
    void PopTo(int depth);                          // closes entries opened at depth or deeper
    CDataDefObject* Top() const { return m_stack.empty() ? nullptr : m_stack.back().object; }
    CDataDefObject* Create(pug::xml_node& element, CDataDefObject* parent);
    void DeliverAttributes(pug::xml_node& element, CDataDefObject* target);

    CDataDefObject* m_current = nullptr;
    std::vector<Entry> m_stack;
    int m_lastDepth = -1;
    CDataDefObjectList* m_output;
    std::string m_file;
};

// Reads one data file and builds objects from its top-level elements (those without a
// "NoParse" attribute). Objects are stamped with the path and the from-mods flag; with no
// output list they survive only where the factory's registries keep them. The checksum text,
// when given, receives the document's data checksum.
// E_INVALIDARG when there is no file; E_FAIL, logged and with nothing created, when the file
// cannot be read or is not well-formed XML; 0 on success.
HRESULT LoadGenericXMLFile(const BXCHAR* path, CDataDefObjectList* output, int fromMods, BXString* checksum);

// The element names the loader passes over (their descendants are still visited).
bool IsSkippedDataElement(const pug::xml_node& element);
