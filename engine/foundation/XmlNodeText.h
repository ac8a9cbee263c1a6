// A node of an XML tree as a text or a file, and single values read out of a parsed reply.
#pragma once

#include <cstdint>

#include "engine/foundation/BxChar.h"
#include "platform/pugxml/XmlNode.h"

// Appends the serialized node and everything below it (the declaration first for a document
// node) to out; true when out is not empty afterwards.
bool WriteNodeToString(BXString& out, pug::xml_node node);
// Writes the serialized node to the file, replacing it; false when the file does not open or
// cannot be written. Nothing is logged.
bool WriteNodeToFile(const BXCHAR* path, pug::xml_node node);

// The first element of that name anywhere below the node (depth first, document order). When
// its first child carries a value, out receives it, joined with the values of the character
// data (text or CDATA) that directly follows it, and the answer is true; otherwise out is
// empty and the answer false.
bool GetChildElementText(pug::xml_node node, const BXCHAR* name, BXString& out);
// The same text read as a signed decimal: leading blanks and a sign are taken, reading stops at
// the first other character, no digits give 0, values past 32 bits give the nearest limit.
// value is left alone when the text is not found.
bool GetChildElementInt(pug::xml_node node, const BXCHAR* name, int32_t& value);
