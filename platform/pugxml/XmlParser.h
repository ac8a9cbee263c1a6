// An XML document: parsed from a file or a text with the data files' text model, or built
// by a writer, and serialized.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/pugxml/XmlNode.h"
#include "platform/pugxml/XmlTreeWalker.h"

namespace pugi {
class xml_document;
}

namespace pug {

enum xml_parse_status {
    status_ok,
    status_file_not_found,   // no file at the path
    status_io_error,         // the file exists but could not be read
    status_out_of_memory,
    status_malformed,        // the text is not well-formed XML (the tree holds what was read)
    status_no_document       // parsed, but no element at all
};

struct xml_parse_result {
    xml_parse_status status = status_ok;
    size_t offset = 0;                  // byte offset of the error in the text
    const char* detail = "";            // the parser's own description of the error

    explicit operator bool() const { return status == status_ok; }
    const char* description() const;    // a short English text for logs
};

// Owns one document tree. The text model of every parse:
// - comments, processing instructions, the declaration and the document type are dropped;
// - character data that is only white space makes no node;
// - texts, CDATA sections and attribute values lose their leading and trailing characters
//   with codes 1 to 32 (a text left empty by that makes no node either);
// - the five predefined entities (and numeric character references) are decoded;
// - the text is read as UTF-8 unless it starts with a UTF-16 or UTF-32 byte-order mark,
//   whatever encoding its declaration names (8-bit texts are UTF-8 on this system).
// A text that is not well-formed leaves in the tree what was read before the error.
//
// Records that carry a player's own texts are parsed with their texts as written instead:
// texts, CDATA sections and attribute values keep every character, and white space that is an
// element's only content is its text; white space between elements still makes no node.
enum text_model { text_trimmed, text_as_written };

class xml_parser {
public:
    xml_parser();
    ~xml_parser();
    xml_parser(const xml_parser&) = delete;
    xml_parser& operator=(const xml_parser&) = delete;

    // Parse a text (replacing the current tree).
    xml_parse_result parse(std::string_view text, text_model model = text_trimmed);
    // Parse a file, found through the platform's path resolver.
    xml_parse_result parse_file(const char* path);
    // Forget the tree: an empty document remains.
    void reset();

    xml_node document() const;           // the document node
    xml_node document_element() const;   // its first element child (empty when none)

    // Serializes the whole document as UTF-8 (texts and attribute values escaped).
    void print(std::ostream& out) const;
    std::string to_string() const;

    const xml_parse_result& result() const { return result_; }

private:
    std::unique_ptr<pugi::xml_document> doc_;
    xml_parse_result result_;
};

// Trims a parsed tree to the text model above: used by xml_parser after every parse, and
// open to callers that fill a pugixml tree some other way.
void apply_text_model(xml_node root);

} // namespace pug
