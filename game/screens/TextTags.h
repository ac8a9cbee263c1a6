// Text tags: "<CandidateName>", "<State>" and the other tag names in string-table texts are
// replaced by the campaign's current values before a text is shown.
#pragma once

#include <string>

// Replaces every "<name>" pair of the text, left to right, by the tag's value (a name that is
// no tag, an empty pair and a tag whose source is missing give "CustomTagNotFound"); a "<"
// without a ">" after it and everything behind it stay. A value is inserted as it stands and
// the search goes on behind it, so a value holding brackets (a candidate named
// "<CandidateName>", typed by a player or received from a peer) never expands again. Returns
// the same string, changed in place.
std::string& ReplaceTextTags(std::string& text);
// The value of one tag name (without its brackets; null allowed), never null. The text stays
// valid until the next call on the same thread.
const char* GetTextTagValue(const char* name);
// The text of a string-table key with its tags replaced ("String Not Found" for a missing key,
// before any tag replacement).
std::string GetTaggedString(const char* table, const char* key);
