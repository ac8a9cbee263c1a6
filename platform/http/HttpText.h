// UTF-16 <-> UTF-8 for the HTTP layer's texts (invalid sequences become U+FFFD).
#pragma once

#include <string>

namespace bxhttp {

std::string ToUtf8(const char16_t* text, size_t length);
std::string ToUtf8(const char16_t* text);
std::u16string ToUtf16(const std::string& text);
// The length of a terminated UTF-16 text.
size_t WideLength(const char16_t* text);

} // namespace bxhttp
