// Large numbers in groups of three digits and the short million form; packed colours.
#include "game/screens/NumberFormat.h"

#include <cstdio>
#include <string>

#include "engine/foundation/StringTableManager.h"
#include "game/shell/GameStrings.h"

namespace {

const char* MillionWord()
{
    StringTableManager* strings = GetStringTables();
    return strings ? strings->GetString("Common", "MillionShort") : "M";
}

// Commas between groups of three digits.
std::string GroupDigits(const std::string& digits)
{
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

uint32_t PackFraction(float c)
{
    if (c >= 1.0f) return 255;
    if (!(c > 0.0f)) return 0;   // NaN too: it has no byte
    return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

}  // namespace

std::string FormatLargeNumber(int64_t value, bool shortForm)
{
    // The magnitude of the smallest 64-bit value does not fit a signed 64-bit number.
    const unsigned long long m = value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string out = value < 0 ? "-" : "";
    if (m < 1000000 || !shortForm) return out + GroupDigits(std::to_string(m));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(m) / 1e6);
    const std::string text = buffer;
    const size_t dot = text.find('.');
    return out + GroupDigits(text.substr(0, dot)) + text.substr(dot) + " " + MillionWord();
}

uint32_t PackColorFractions(float red, float green, float blue, float alpha)
{
    return (PackFraction(alpha) << 24) | (PackFraction(red) << 16) | (PackFraction(green) << 8) | PackFraction(blue);
}
