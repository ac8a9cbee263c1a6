// Documents on pugixml, parsed with the data files' text model.
#include "platform/pugxml/XmlParser.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <sstream>
#include <string>
#include <pugixml.hpp>

#include "platform/pugxml/XmlFileAccess.h"

namespace pug {

namespace {

// pugixml's own white-space handling stops at tab, CR, LF and blank; the text model trims
// every character from 1 to 32.
bool isTrimmed(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

// Trims in place; answers whether anything is left.
bool trimValue(pugi::xml_node node)
{
    const char* v = node.value();
    size_t len = std::char_traits<char>::length(v);
    size_t start = 0;
    while (start < len && isTrimmed(v[start])) ++start;
    size_t end = len;
    while (end > start && isTrimmed(v[end - 1])) --end;
    // The value may live inside the parsed buffer: copy before handing it back.
    if (start != 0 || end != len) node.set_value(std::string(v + start, end - start).c_str());
    return end > start;
}

void trimAttributes(pugi::xml_node node)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const char* v = a.value();
        size_t len = std::char_traits<char>::length(v);
        size_t start = 0;
        while (start < len && isTrimmed(v[start])) ++start;
        size_t end = len;
        while (end > start && isTrimmed(v[end - 1])) --end;
        if (start != 0 || end != len) a.set_value(std::string(v + start, end - start).c_str());
    }
}

// pugixml trusts the declaration's encoding (and would read ISO-8859-1 files as Latin-1);
// our 8-bit texts are UTF-8 whatever the declaration says, so only a byte-order mark or the
// byte pattern of a 16/32-bit text switches the encoding.
pugi::xml_encoding guessEncoding(std::string_view text)
{
    if (text.size() >= 2) {
        const unsigned char b0 = static_cast<unsigned char>(text[0]);
        const unsigned char b1 = static_cast<unsigned char>(text[1]);
        if ((b0 == 0xFE && b1 == 0xFF) || (b0 == 0xFF && b1 == 0xFE)) return pugi::encoding_auto;
        if ((b0 == 0 && b1 == '<') || (b0 == '<' && b1 == 0)) return pugi::encoding_auto;
        if (b0 == 0 && b1 == 0) return pugi::encoding_auto;
    }
    return pugi::encoding_utf8;
}

const unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes;

} // namespace

const char* xml_parse_result::description() const
{
    switch (status) {
    case status_ok: return "no error";
    case status_file_not_found: return "file not found";
    case status_io_error: return "file could not be read";
    case status_out_of_memory: return "out of memory";
    case status_malformed: return "malformed XML";
    case status_no_document: return "no document element";
    }
    return "unknown error";
}

namespace {

// Drops what the text model leaves out; with trim, also trims texts and attribute values.
void applyTextModel(xml_node root, bool trim)
{
    pugi::xml_node top(root.internal_object());
    if (!top) return;
    if (trim) trimAttributes(top);
    pugi::xml_node cur = top.first_child();
    while (cur) {
        pugi::xml_node next;
        const pugi::xml_node_type t = cur.type();
        bool removed = false;
        if (t == pugi::node_pcdata || t == pugi::node_cdata) {
            // A text left empty by trimming is white space only: it makes no node. An empty
            // CDATA section was written on purpose and stays.
            if (trim && !trimValue(cur) && t == pugi::node_pcdata) {
                next = cur.next_sibling();
                pugi::xml_node parent = cur.parent();
                parent.remove_child(cur);
                cur = parent;
                removed = true;
            }
        } else if (t == pugi::node_comment || t == pugi::node_pi || t == pugi::node_doctype) {
            next = cur.next_sibling();
            pugi::xml_node parent = cur.parent();
            parent.remove_child(cur);
            cur = parent;
            removed = true;
        } else if (trim) {
            trimAttributes(cur);
        }
        if (removed) {
            if (next) { cur = next; continue; }
        } else if (cur.first_child()) {
            cur = cur.first_child();
            continue;
        } else if (cur.next_sibling()) {
            cur = cur.next_sibling();
            continue;
        }
        // Climb to the next pending sibling.
        while (cur && cur != top && !cur.next_sibling()) cur = cur.parent();
        if (!cur || cur == top) break;
        cur = cur.next_sibling();
    }
}

} // namespace

void apply_text_model(xml_node root) { applyTextModel(root, true); }

xml_parser::xml_parser() : doc_(new pugi::xml_document) {}
xml_parser::~xml_parser() = default;

void xml_parser::reset()
{
    doc_->reset();
    result_ = xml_parse_result();
}

xml_parse_result xml_parser::parse(std::string_view text, text_model model)
{
    doc_->reset();
    result_ = xml_parse_result();
    const bool trim = model == text_trimmed;
    // As written, white space alone in an element is its text; between elements it is layout.
    const unsigned options = kParseOptions | (trim ? 0u : static_cast<unsigned>(pugi::parse_ws_pcdata_single));
    pugi::xml_parse_result r = doc_->load_buffer(text.data(), text.size(), options, guessEncoding(text));
    applyTextModel(document(), trim);
    if (r.status == pugi::status_ok) {
        result_.status = status_ok;
    } else if (r.status == pugi::status_out_of_memory) {
        result_.status = status_out_of_memory;
    } else if (r.status == pugi::status_no_document_element) {
        result_.status = status_no_document;
    } else {
        result_.status = status_malformed;
    }
    result_.offset = r.offset > 0 ? static_cast<size_t>(r.offset) : 0;
    result_.detail = r.description();
    return result_;
}

xml_parse_result xml_parser::parse_file(const char* path)
{
    std::string bytes;
    const int err = read_xml_file(path, bytes);
    if (err != 0) {
        doc_->reset();
        result_ = xml_parse_result();
        result_.status = err == ENOENT ? status_file_not_found : (err == ENOMEM ? status_out_of_memory : status_io_error);
        result_.detail = result_.description();
        return result_;
    }
    return parse(bytes);
}

xml_node xml_parser::document() const
{
    return xml_node(static_cast<const pugi::xml_node&>(*doc_).internal_object());
}

xml_node xml_parser::document_element() const
{
    return xml_node(doc_->document_element().internal_object());
}

void xml_parser::print(std::ostream& out) const
{
    // The tree carries its own declaration when it has one.
    doc_->save(out, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
}

std::string xml_parser::to_string() const
{
    std::ostringstream out;
    print(out);
    return out.str();
}

} // namespace pug
