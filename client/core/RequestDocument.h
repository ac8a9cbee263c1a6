// One request document of the web service: declaration, root "QPL<operation>Request" with its
// two namespace attributes, and elements written by value kind. Empty texts add nothing;
// numbers and truth values are always written.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/CXMLFileCreator.h"

class RequestDocument {
public:
    // The operation's name as in "Disconnect"; rootSuffix is appended to the request root
    // (KickPlayer's trailing blank).
    explicit RequestDocument(const std::u16string& operation, const char16_t* rootSuffix = u"");

    const std::u16string& RequestName() const { return m_requestName; }
    const std::u16string& ResponseName() const { return m_responseName; }

    // Each adds the element under parent (the root when empty).
    void Text(const char16_t* name, const std::u16string& value, pug::xml_node parent = pug::xml_node());
    void Cdata(const char16_t* name, const std::u16string& value, pug::xml_node parent = pug::xml_node());
    void Long(const char16_t* name, int32_t value, pug::xml_node parent = pug::xml_node());     // "%ld"
    void Int64(const char16_t* name, int64_t value, pug::xml_node parent = pug::xml_node());
    void Float(const char16_t* name, float value, pug::xml_node parent = pug::xml_node());
    void Bool(const char16_t* name, bool value, pug::xml_node parent = pug::xml_node());
    pug::xml_node Group(const char16_t* name, pug::xml_node parent = pug::xml_node());

    // The document as text; false when it could not be written.
    bool Serialize(std::u16string& out);

    RequestDocument(const RequestDocument&) = delete;
    RequestDocument& operator=(const RequestDocument&) = delete;

private:
    pug::xml_node Parent(pug::xml_node parent) const { return parent.empty() ? m_writer.GetRoot() : parent; }

    std::u16string m_requestName;
    std::u16string m_responseName;
    CXMLFileCreator m_writer;
};
