// The XML writer: a pugxml document built by callers, serialized through Boost Iostreams.
#include "engine/foundation/CXMLFileCreator.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <boost/iostreams/device/back_inserter.hpp>
#include <boost/iostreams/filtering_stream.hpp>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/XmlText.h"
#include "platform/pugxml/XmlParser.h"
#include "platform/win32/PathResolver.h"

namespace {

// Builds a pugxml tree in memory and serializes it only when it is saved or appended to a string.
// The constructor adds the declaration and the root element; the node handles point into the tree
// that m_doc owns, so they must not be used after this object is gone. The typed element adders
// turn their value into text and end in AddTextElement, and the attribute adders end in
// AddAttribute, so the checks for empty nodes and missing text sit in those two methods.
std::string FormatInt(int32_t value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%" PRId32, value);
    return buffer;
}

bool IsEmptyText(const BXCHAR* text) { return !text || !*text; }

// Widens one character at a time by a plain cast, which is right only for 7-bit text such as the
// digits, signs and points passed here.
BXString FromAscii(const char* text)
{
    BXString out;
    for (; *text; ++text) out.push_back(static_cast<BXCHAR>(*text));
    return out;
}

} // namespace

CXMLFileCreator::CXMLFileCreator(const BXCHAR* rootName, const BXCHAR* encoding, const BXCHAR* xmlNamespace,
                                 bool standalone, bool noDeclaration)
    : m_rootName(rootName ? rootName : BXTEXT("")),
      m_encoding(IsEmptyText(encoding) ? BXTEXT("ISO-8859-1") : encoding),
      m_namespace(xmlNamespace ? xmlNamespace : BXTEXT(""))
{
    // m_doc stays null here, which SaveToFile and WriteToString test, and the node handles stay
    // empty.
    if (m_rootName.empty()) return;
    m_doc = std::make_unique<pug::xml_parser>();
    m_docNode = m_doc->document();
    if (!noDeclaration) {
        // Appended before the root element because nodes are written in tree order and a
        // declaration has to come first.
        pug::xml_node decl = m_docNode.append_child(pug::node_declaration);
        decl.set_name("xml");
        decl.append_attribute("version", "1.0");
        decl.append_attribute("encoding", XmlTextFrom(m_encoding).c_str());
        if (standalone) decl.append_attribute("standalone", "yes");
    }
    m_root = m_docNode.append_element(XmlTextFrom(m_rootName).c_str());
    if (!m_namespace.empty()) m_root.append_attribute("xmlns", XmlTextFrom(m_namespace).c_str());
    m_current = m_root;
}

// The default encoding is chosen before delegating, so the ISO-8859-1 fallback of the other
// constructor is not reached.
CXMLFileCreator::CXMLFileCreator(const BXCHAR* rootName, const BXCHAR* encoding, bool noDeclaration)
    : CXMLFileCreator(rootName, IsEmptyText(encoding) ? BXTEXT("utf-8") : encoding, nullptr, false, noDeclaration)
{
}

// Defined here because the header only forward-declares pug::xml_parser, and unique_ptr needs the
// complete type to delete it.
CXMLFileCreator::~CXMLFileCreator() = default;

pug::xml_node CXMLFileCreator::AddElement(const BXCHAR* name, pug::xml_node parent)
{
    // Only this method falls back to the root; AddTextElement adds nothing under an empty parent.
    if (parent.empty()) parent = m_root;
    return parent.append_element(XmlTextFrom(name).c_str());
}

pug::xml_node CXMLFileCreator::AddTextElement(pug::xml_node parent, const BXCHAR* name, const BXCHAR* text,
                                              pug::xml_node_type kind)
{
    // Tested before the element is made, so an empty text leaves no empty element behind.
    if (IsEmptyText(text) || parent.empty()) return pug::xml_node();
    const std::string value = XmlTextFrom(text);
    pug::xml_node holder = IsEmptyText(name) ? parent : parent.append_element(XmlTextFrom(name).c_str());
    if (holder.empty()) return holder;
    if (kind == pug::node_cdata)
        holder.append_cdata(value.c_str());
    else
        holder.append_text(value.c_str());
    return holder;
}

pug::xml_node CXMLFileCreator::AddIntElement(pug::xml_node parent, const BXCHAR* name, int32_t value)
{
    const BXString text = BxTextFromXml(FormatInt(value));
    return AddTextElement(parent, name, text.c_str());
}

pug::xml_node CXMLFileCreator::AddLongElement(pug::xml_node parent, const BXCHAR* name, int32_t value)
{
    return AddIntElement(parent, name, value);
}

pug::xml_node CXMLFileCreator::AddInt64Element(pug::xml_node parent, const BXCHAR* name, int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters and the terminator.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%" PRId64, value);
    return AddTextElement(parent, name, FromAscii(buffer).c_str());
}

pug::xml_node CXMLFileCreator::AddFloatElement(pug::xml_node parent, const BXCHAR* name, float value)
{
    // "%0.4f" with a full stop whatever the process locale says: the service reads it.
    char buffer[400] = {};   // room for the widest finite double in fixed notation
    // to_chars writes no terminator, so one byte is held back for it. A value of 2.5 becomes
    // "2.5000".
    const auto done = std::to_chars(buffer, buffer + sizeof buffer - 1, static_cast<double>(value),
                                    std::chars_format::fixed, 4);
    *done.ptr = '\0';
    return AddTextElement(parent, name, FromAscii(buffer).c_str());
}

pug::xml_node CXMLFileCreator::AddBoolElement(pug::xml_node parent, const BXCHAR* name, int value)
{
    return AddTextElement(parent, name, value != 0 ? BXTEXT("true") : BXTEXT("false"));
}

bool CXMLFileCreator::AddAttributeText(pug::xml_node node, const BXCHAR* childName, const BXCHAR* attributeName,
                                       const BXCHAR* text)
{
    // A child that is not found leaves node empty, and AddAttribute then answers false.
    if (!IsEmptyText(childName)) node = node.child(XmlTextFrom(childName).c_str());
    return AddAttribute(node, attributeName, text);
}

bool CXMLFileCreator::AddIntAttribute(pug::xml_node node, const BXCHAR* childName, const BXCHAR* attributeName,
                                      int32_t value)
{
    const BXString text = BxTextFromXml(FormatInt(value));
    return AddAttributeText(node, childName, attributeName, text.c_str());
}

bool CXMLFileCreator::AddIntAttribute(pug::xml_node node, const BXCHAR* attributeName, int32_t value)
{
    const BXString text = BxTextFromXml(FormatInt(value));
    return AddAttribute(node, attributeName, text.c_str());
}

bool CXMLFileCreator::AddAttribute(pug::xml_node node, const BXCHAR* attributeName, const BXCHAR* text)
{
    // Only a null value is refused: an empty one still makes an attribute, unlike an empty text in
    // AddTextElement.
    if (node.empty() || IsEmptyText(attributeName) || !text) return false;
    return !node.append_attribute(XmlTextFrom(attributeName).c_str(), XmlTextFrom(text).c_str()).empty();
}

bool CXMLFileCreator::AddBoolAttribute(pug::xml_node node, const BXCHAR* attributeName, int value)
{
    // A value of 2 gives "false" here but "true" in AddBoolElement.
    return AddAttribute(node, attributeName, value == 1 ? BXTEXT("true") : BXTEXT("false"));
}

HRESULT CXMLFileCreator::SaveToFile(const BXCHAR* path, bool overwrite)
{
    if (!m_doc) return E_FAIL;
    const std::string file = XmlTextFrom(path);
    if (!file.empty() && !overwrite && bx_exists(file.c_str())) return E_FAIL;
    // Set after the overwrite check and before the open: a refused overwrite keeps the earlier
    // path, while an empty path or a failed open still replaces it.
    m_path = path ? path : BXTEXT("");
    if (file.empty()) return E_FAIL;

    FILE* f = bx_fopen(file.c_str(), "wb");
    if (!f) {
        TimeStampedDebugMessage("File %s failed to open", file.c_str());
        return E_FAIL;
    }
    const std::string text = m_doc->to_string();
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Closing flushes buffered data, so a write error may show up only here. It runs even after a
    // short write, so the handle is not leaked.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        TimeStampedDebugMessage("File %s could not be written", file.c_str());
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CXMLFileCreator::WriteToString(BXString& text)
{
    if (!m_doc) return E_FAIL;
    std::string utf8;
    {
        // The inner scope destroys the stream before utf8 is read, so no output is left in its
        // buffers.
        boost::iostreams::filtering_ostream out;
        out.push(boost::iostreams::back_inserter(utf8));
        m_doc->print(out);
        out.flush();
    }
    text += BxTextFromXml(utf8);
    return text.empty() ? E_FAIL : S_OK;
}
