// The request document of one web-service operation.
#include "client/core/RequestDocument.h"

// Builds the XML request of one operation on top of the file creator and renders it as text. The
// constructor derives both root names: "Disconnect" gives QPLDisconnectRequest and
// QPLDisconnectResponse, and only the request name takes the suffix. The adders resolve their
// parent through Parent, and Group returns a node that can be passed as parent to nest further
// elements. m_writer is constructed from m_requestName, so the name must stay declared before it.
RequestDocument::RequestDocument(const std::u16string& operation, const char16_t* rootSuffix)
    : m_requestName(u"QPL" + operation + u"Request" + (rootSuffix ? rootSuffix : u"")),
      m_responseName(u"QPL" + operation + u"Response"),
      m_writer(m_requestName.c_str(), u"utf-8", false)
{
    m_writer.AddAttribute(m_writer.GetRoot(), u"xmlns:xsi", u"http://www.w3.org/2001/XMLSchema-instance");
    m_writer.AddAttribute(m_writer.GetRoot(), u"xmlns:xsdi", u"http://www.w3.org/2001/XMLSchema");
}

void RequestDocument::Text(const char16_t* name, const std::u16string& value, pug::xml_node parent)
{
    if (!value.empty())
        m_writer.AddTextElement(Parent(parent), name, value.c_str());
}

void RequestDocument::Cdata(const char16_t* name, const std::u16string& value, pug::xml_node parent)
{
    if (!value.empty())
        m_writer.AddTextElement(Parent(parent), name, value.c_str(), pug::node_cdata);
}

void RequestDocument::Long(const char16_t* name, int32_t value, pug::xml_node parent)
{
    m_writer.AddLongElement(Parent(parent), name, value);
}

void RequestDocument::Int64(const char16_t* name, int64_t value, pug::xml_node parent)
{
    m_writer.AddInt64Element(Parent(parent), name, value);
}

void RequestDocument::Float(const char16_t* name, float value, pug::xml_node parent)
{
    m_writer.AddFloatElement(Parent(parent), name, value);
}

void RequestDocument::Bool(const char16_t* name, bool value, pug::xml_node parent)
{
    m_writer.AddBoolElement(Parent(parent), name, value ? 1 : 0);
}

pug::xml_node RequestDocument::Group(const char16_t* name, pug::xml_node parent)
{
    return m_writer.AddElement(name, Parent(parent));
}

bool RequestDocument::Serialize(std::u16string& out)
{
    out.clear();
    // A successful write that produced no text still counts as failure, so true guarantees a
    // non-empty out.
    return m_writer.WriteToString(out) == S_OK && !out.empty();
}
