// Large numbers in groups of three digits, the short million form and packed colours.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "game/screens/NumberFormat.h"

namespace {

TEST(NumberFormat, LongAndShortForms)
{
    struct Case { int64_t value; bool shortForm; const char* text; };
    // Without string tables the million word is "M".
    const Case cases[] = {
        {0, false, "0"},
        {999, false, "999"},
        {1000, false, "1,000"},
        {-1500, false, "-1,500"},
        {1234567, false, "1,234,567"},
        {1234567, true, "1.23 M"},
        {999999, true, "999,999"},
        {1234567890, false, "1,234,567,890"},
        {1234567890, true, "1,234.57 M"},
        {-2000, false, "-2,000"},
        {INT_MIN, false, "-2,147,483,648"},
        {1000000005, false, "1,000,000,005"},
        // Wealth in thousands times 1000 passes 32 bits.
        {2000000LL * 1000, false, "2,000,000,000"},
        {123928LL * 1000, true, "123.93 M"},
        {5000000000LL, true, "5,000.00 M"},
        {INT64_MIN, false, "-9,223,372,036,854,775,808"},
        {INT64_MAX, true, "9,223,372,036,854.78 M"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatLargeNumber(c.value, c.shortForm), c.text) << c.value;
}

TEST(NumberFormat, ColourFractionsPackClampedAndRounded)
{
    EXPECT_EQ(PackColorFractions(1.2f, -0.1f, 0.5f, 1.0f), 0xFFFF0080u);
    EXPECT_EQ(PackColorFractions(0.0f, 1.0f, 0.0f, 0.0f), 0x0000FF00u);
    // A colour read from a broken file: what is not a number packs as nothing.
    EXPECT_EQ(PackColorFractions(NAN, 1.0f, -NAN, NAN), 0x0000FF00u);
    EXPECT_EQ(PackColorFractions(INFINITY, -INFINITY, 0.5f, 1.0f), 0xFFFF0080u);
}

}  // namespace
