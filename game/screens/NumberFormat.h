// Money and other large numbers as the screens show them: groups of three digits, or a short
// form in millions.
#pragma once

#include <cstdint>
#include <string>

// "1,234,567" (long form) or "1.23 <MillionShort>" (short form, for a million and more); a
// negative value is preceded by "-". 64 bits: dollar amounts (thousands x 1000) pass 32 bits.
std::string FormatLargeNumber(int64_t value, bool shortForm);
// A colour of four fractions packed as 0xAARRGGBB (each fraction clamped to 0..1, rounded).
uint32_t PackColorFractions(float red, float green, float blue, float alpha);
