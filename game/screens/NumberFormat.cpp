// Large numbers in groups of three digits and the short million form; packed colours.
#include "game/screens/NumberFormat.h"

#include <cstdio>

#include "engine/foundation/StringTableManager.h"
#include "game/shell/GameStrings.h"

namespace {

const char* MillionWord()
{
    StringTableManager* strings = GetStringTables();
    return strings ? strings->GetString("Common", "MillionShort") : "M";
}

uint32_t PackFraction(float c)
{
    if (c >= 1.0f) return 255;
    if (c <= 0.0f) return 0;
    return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

}  // namespace

std::string FormatLargeNumber(int32_t value, bool shortForm)
{
    // The magnitude of the smallest 32-bit value does not fit 32 bits.
    const long long m = value < 0 ? -static_cast<long long>(value) : value;
    const long long units = m % 1000;
    const long long thousands = (m % 1000000) / 1000;
    const long long millions = (m % 1000000000) / 1000000;
    const long long billions = m / 1000000000;
    char buffer[96];
    if (m < 1000) {
        std::snprintf(buffer, sizeof buffer, "%lld", m);
    } else if (m < 1000000) {
        std::snprintf(buffer, sizeof buffer, "%lld,%03lld", m / 1000, units);
    } else if (m < 1000000000) {
        if (shortForm)
            std::snprintf(buffer, sizeof buffer, "%.2f %s", static_cast<double>(m) / 1e6, MillionWord());
        else
            std::snprintf(buffer, sizeof buffer, "%lld,%03lld,%03lld", millions, thousands, units);
    } else {
        if (shortForm)
            std::snprintf(buffer, sizeof buffer, "%lld,%06.2f %s", billions,
                          static_cast<double>(m % 1000000000) / 1e6, MillionWord());
        else
            std::snprintf(buffer, sizeof buffer, "%lld,%03lld,%03lld,%03lld", billions, millions, thousands, units);
    }
    std::string out = value < 0 ? "-" : "";
    out += buffer;
    return out;
}

uint32_t PackColorFractions(float red, float green, float blue, float alpha)
{
    return (PackFraction(alpha) << 24) | (PackFraction(red) << 16) | (PackFraction(green) << 8) | PackFraction(blue);
}
