// Cutting UTF-8 text to a byte limit without splitting a character: texts from files, peers and
// the online service are bounded before they reach fixed fields and windows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The length of the longest prefix of at most `limit` bytes that ends on a character boundary.
inline size_t Utf8CutLength(std::string_view text, size_t limit)
{
    if (text.size() <= limit) return text.size();
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

// 'text' cut in place to at most `limit` bytes on a character boundary.
inline void CutUtf8(std::string& text, size_t limit) { text.resize(Utf8CutLength(text, limit)); }

// A copy of 'text' cut to at most `limit` bytes on a character boundary.
inline std::string Utf8Prefix(std::string_view text, size_t limit)
{
    return std::string(text.substr(0, Utf8CutLength(text, limit)));
}
