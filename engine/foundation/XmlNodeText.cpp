// Serializing nodes through Boost Iostreams, and reading single values out of parsed replies.
#include "engine/foundation/XmlNodeText.h"

#include <cstdio>
#include <string>
#include <boost/iostreams/device/back_inserter.hpp>
#include <boost/iostreams/filtering_stream.hpp>

#include "engine/foundation/XmlText.h"
#include "platform/win32/PathResolver.h"

// Prints a node tree into memory through a Boost filtering stream and hands the UTF-8 result to a
// string or a file; in the other direction it reads one element's text or number out of a tree.
// Names, paths and texts cross between the build's strings and UTF-8 through the XmlText helpers.
// The integer reader builds on the text reader, so both find elements by the same rule.
bool WriteNodeToString(BXString& out, pug::xml_node node)
{
    std::string utf8;
    {
        boost::iostreams::filtering_ostream stream;
        stream.push(boost::iostreams::back_inserter(utf8));
        node.print(stream);
        stream.flush();
    }
    out += BxTextFromXml(utf8);
    return !out.empty();
}

bool WriteNodeToFile(const BXCHAR* path, pug::xml_node node)
{
    const std::string file = XmlTextFrom(path);
    if (file.empty()) return false;
    FILE* f = bx_fopen(file.c_str(), "wb");
    if (!f) return false;
    std::string text;
    {
        // The inner scope destroys the stream before text is read, so that nothing is left in its
        // buffers.
        boost::iostreams::filtering_ostream stream;
        stream.push(boost::iostreams::back_inserter(text));
        node.print(stream);
        stream.flush();
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first so that the file is closed even after a short write, and its own failure
    // counts too.
    return (std::fclose(f) == 0) && written;
}

bool GetChildElementText(pug::xml_node node, const BXCHAR* name, BXString& out)
{
    out.clear();
    if (!name || !*name) return false;
    const std::string key = XmlTextFrom(name);
    const pug::xml_node element = node.first_element_by_name(key.c_str());
    pug::xml_node piece = element.first_child();
    if (!piece.has_value()) return false;
    // A writer splits a CDATA value holding "]]>" into adjacent sections: read them as one.
    std::string text;
    for (; piece.has_value(); piece = piece.next_sibling()) text += piece.value();
    out = BxTextFromXml(text);
    return true;
}

bool GetChildElementInt(pug::xml_node node, const BXCHAR* name, int32_t& value)
{
    BXString text;
    if (!GetChildElementText(node, name, text)) return false;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t magnitude = 0;
    // Below zero one more is allowed. Clamping at each digit keeps the next step far inside 64
    // bits: -3000000000 stops at 2147483648, which negates to the lowest int32_t.
    const int64_t limit = negative ? int64_t{INT32_MAX} + 1 : INT32_MAX;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit) magnitude = limit;   // keep reading digits; the value stays clamped
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}
