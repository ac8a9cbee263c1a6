// Token replacement, the five-entity XML escaping, case-blind ordering and path trimming of the
// client library's UTF-16 texts.
#pragma once

#include <map>
#include <string>

// Keys ordered by plain comparison of the UTF-16 units; keys are never empty.
using TokenMap = std::map<std::u16string, std::u16string>;

// For each key in map order, replaces every occurrence (exact case) by its value; the search
// resumes behind each inserted value, so a value is never searched again for the same key.
void ReplaceAllTokens(std::u16string& text, const TokenMap& tokens);

// 1 when the text holds "&lt;", "&gt;", "&quot;", "&amp;" or "&apos;" (exact case), else 0.
// Only a test: a text's plain form is its decoded form, and an escaped form is always made
// by escaping it, never picked by this test.
int ContainsXmlEntities(const std::u16string& text);
// out = the text with < > " & ' as their entities (one pass: an entity made is not looked at
// again). out is cleared first.
void EscapeXmlText(const std::u16string& text, std::u16string& out);
// out = the text with each of the five entities as its character (one pass: "&amp;lt;" gives
// "&lt;"); any other '&' stays. out is cleared first.
void UnescapeXmlText(const std::u16string& text, std::u16string& out);

// Case-blind ordering of whole strings; only A-Z and a-z fold together, every other unit
// compares by its value.
bool WStringLessNoCase(const std::u16string& first, const std::u16string& second);
// The same comparison as -1, 0 or 1.
int CompareNoCase(const std::u16string& first, const std::u16string& second);
struct WStringLessNoCaseOrder {
    bool operator()(const std::u16string& a, const std::u16string& b) const { return WStringLessNoCase(a, b); }
};

// Removes one trailing '\' or '/': 1 when it did, else 0.
int RemoveTrailingSlash(std::u16string& path);
