// Reading helpers shared by the library's player and game records: text to number and truth
// value, element texts, property buckets built from an element, and the caps on what a record
// takes from outside documents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/CPropertyBucket.h"
#include "platform/pugxml/XmlNode.h"
#include "platform/pugxml/XmlParser.h"

namespace records {

// Caps on what one document may give a record; entries past them are dropped with a log line.
constexpr size_t kMaxDocumentChars = 4u * 1024u * 1024u;   // larger texts are not parsed
constexpr size_t kMaxListEntries = 4096;                  // specialty items, familiarity, notes
constexpr size_t kMaxConnectionEntries = 256;             // connection entries of one player
constexpr size_t kMaxGamePlayers = 256;                   // players of one game document
constexpr size_t kMaxBucketEntries = 1024;                // distinct names taken from one element

// Signed decimal in the manner of wcstol base 10: leading white space and one sign, reading
// stops at the first non-digit, no digits give 0, values past 32 bits give the nearest limit.
int32_t ParseLong(const std::u16string& text);
// 1 when the first character is 'T', 't' or '1', else 0 (the empty text gives 0).
int32_t ParseTruth(const std::u16string& text);

// The element's text: its leading character-data children joined (a writer splits CDATA that
// holds "]]>"); empty when its first child carries no value.
std::u16string ElementText(pug::xml_node element);

// Fills the bucket with (name, text) of every element below the node that has a text, first
// occurrence in document order only; with attributes, then the attributes of the node and of
// those elements, for names no element gave. Subtrees of elements whose name is in
// skip are not entered. Walks without recursion.
void BuildBucket(pug::xml_node node, CPropertyBucket& bucket, const std::vector<const char*>& skip = {},
                 bool attributes = false);

// Every element of that name below the node (document order, not below a match), up to
// limit; the walk stops there and *cut reports whether more were left.
std::vector<pug::xml_node> FindElements(pug::xml_node node, const char* name, size_t limit, bool* cut = nullptr);

// The first element of each name below the node (document order, any depth), found in one
// walk; an empty handle for a name not found.
std::vector<pug::xml_node> FindFirstElements(pug::xml_node node, const std::vector<const char*>& names);

// Parses a UTF-16 document into the parser with its texts as written (nothing trimmed); false
// (with a log line naming the caller) when it is larger than kMaxDocumentChars or not well-formed.
bool ParseDocument(const std::u16string& text, pug::xml_parser& parser, const char16_t* caller);

// The first entry of every key of the bucket, in the bucket's key order.
void ForEachFirstEntry(const CPropertyBucket& bucket,
                       const std::function<void(const std::u16string&, const std::u16string&)>& visit);

} // namespace records
