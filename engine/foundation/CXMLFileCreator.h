// Builds an XML document in memory and writes it to a file or into a text.
#pragma once

#include <memory>
#include <string>

#include "engine/foundation/BxChar.h"
#include "platform/pugxml/XmlNode.h"
#include "platform/win32/WinTypes.h"

namespace pug {
class xml_parser;
}

// The document: an optional declaration (version "1.0", the encoding, and standalone="yes" when
// asked for), then the root element (with xmlns when a namespace is given), then whatever
// callers add. Texts and attribute values are escaped when the document is serialized, so any
// value reads back unchanged. Additions under an empty node add nothing and answer the empty
// node.
class CXMLFileCreator {
public:
    // An empty or missing encoding becomes "ISO-8859-1". Without a root name no document is
    // made and every later operation finds nothing to work on.
    CXMLFileCreator(const BXCHAR* rootName, const BXCHAR* encoding = nullptr, const BXCHAR* xmlNamespace = nullptr,
                    bool standalone = false, bool noDeclaration = false);
    // The client library's form: an empty or missing encoding becomes "utf-8"; never a
    // standalone attribute or a namespace (request builders add their own attributes).
    CXMLFileCreator(const BXCHAR* rootName, const BXCHAR* encoding, bool noDeclaration);
    ~CXMLFileCreator();

    // A new element, the last child of the parent (of the root element when the parent is
    // empty).
    pug::xml_node AddElement(const BXCHAR* name, pug::xml_node parent = pug::xml_node());
    // An element holding one text (or CDATA) node; with no name the text goes directly under the
    // parent, which is answered. An empty or missing text adds nothing.
    pug::xml_node AddTextElement(pug::xml_node parent, const BXCHAR* name, const BXCHAR* text,
                                 pug::xml_node_type kind = pug::node_pcdata);
    pug::xml_node AddIntElement(pug::xml_node parent, const BXCHAR* name, int32_t value);   // "%ld"
    // Adds the attribute to the node's first child element of that name, or to the node itself
    // when the child name is empty; nothing when there is no such child or the name or value
    // is missing.
    bool AddAttributeText(pug::xml_node node, const BXCHAR* childName, const BXCHAR* attributeName,
                          const BXCHAR* text);
    // Typed values as one text node: "%ld" (-1 and 4294967295 both give "-1"), "%I64d",
    // "%0.4f" and "true"/"false" (any non-zero value is true). They answer the new element.
    pug::xml_node AddLongElement(pug::xml_node parent, const BXCHAR* name, int32_t value);
    pug::xml_node AddInt64Element(pug::xml_node parent, const BXCHAR* name, int64_t value);
    pug::xml_node AddFloatElement(pug::xml_node parent, const BXCHAR* name, float value);
    pug::xml_node AddBoolElement(pug::xml_node parent, const BXCHAR* name, int value);
    bool AddIntAttribute(pug::xml_node node, const BXCHAR* childName, const BXCHAR* attributeName, int32_t value);
    bool AddIntAttribute(pug::xml_node node, const BXCHAR* attributeName, int32_t value);
    bool AddAttribute(pug::xml_node node, const BXCHAR* attributeName, const BXCHAR* text);
    // "true" when the value is exactly 1, "false" otherwise.
    bool AddBoolAttribute(pug::xml_node node, const BXCHAR* attributeName, int value);

    // E_FAIL without a document, for an empty path, for an existing file when overwriting is not
    // allowed (the file is left alone), or when the file does not open ("File %s failed to
    // open" to the time-stamped debugger output).
    HRESULT SaveToFile(const BXCHAR* path, bool overwrite);
    // The library's form: always replaces an existing file.
    HRESULT SaveToFile(const BXCHAR* path) { return SaveToFile(path, true); }
    // Appends the serialized document to the text; E_FAIL without a document or when the text
    // is still empty.
    HRESULT WriteToString(BXString& text);

    bool HasDocument() const { return m_doc != nullptr; }
    pug::xml_node GetDocumentNode() const { return m_docNode; }
    pug::xml_node GetRoot() const { return m_root; }
    // A second handle for callers that keep adding below one element (the root at first).
    pug::xml_node GetCurrent() const { return m_current; }
    void SetCurrent(pug::xml_node node) { m_current = node; }
    const BXString& GetPath() const { return m_path; }

    CXMLFileCreator(const CXMLFileCreator&) = delete;
    CXMLFileCreator& operator=(const CXMLFileCreator&) = delete;

private:
    BXString m_path;
    BXString m_rootName;
    BXString m_encoding;
    BXString m_namespace;
    std::unique_ptr<pug::xml_parser> m_doc;   // owns the tree the handles below point into
    pug::xml_node m_docNode;
    pug::xml_node m_root;
    pug::xml_node m_current;
};
