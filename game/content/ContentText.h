// Small text rules shared by the content readers: case-blind names, leading integers, upper
// case, party names and line breaks.
#pragma once

#include <cstdint>
#include <string>

namespace content {

// Element, attribute and fixed-value names compare without regard to letter case.
bool SameName(const char* a, const char* b);
// The leading decimal integer of a text (atol's reading); 0 for a null text or none.
int32_t LeadingInt(const char* text);
// The text in upper case (ASCII letters; other bytes kept).
std::string Upper(const char* text);
// Party index of "LEFT"/"0", "RIGHT"/"1", "INDY"/"2" (letter case ignored), or -1.
int32_t PartyFromText(const char* text);
// Every '|' replaced by a line break.
std::string PipesToLineBreaks(const char* text);
// Every line break replaced by '|' (the written form of a display text).
std::string LineBreaksToPipes(const std::string& text);

} // namespace content
