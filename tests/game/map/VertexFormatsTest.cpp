// The game's vertex formats: element lists whose offsets and sizes add up to each stride.
#include <gtest/gtest.h>

#include "game/map/VertexFormats.h"

namespace {

// Walks the three elements of vertex formats 0 and 1 with a running byte offset, so each must
// start where the one before ended and the last must end at the stride; FormatBytes gives the
// sizes, and its -1 for an unlisted format throws the sum off.
int32_t FormatBytes(int32_t format)
{
    switch (format) {
    case GFXEF_FLOAT2: return 8;
    case GFXEF_FLOAT3: return 12;
    case GFXEF_COLOR: return 4;
    default: return -1;
    }
}

TEST(VertexFormats, ElementsFillEachStrideExactly)
{
    const struct {
        int32_t stride;
        int32_t usages[3];
    } expected[2] = {{32, {GFXDU_POSITION, GFXDU_NORMAL, GFXDU_TEXCOORD}},
                     {24, {GFXDU_POSITION, GFXDU_COLOR, GFXDU_TEXCOORD}}};
    for (int32_t format = 0; format < 2; ++format) {
        ASSERT_EQ(GetInputLayoutElementCount(format), 3);
        EXPECT_EQ(LookupVertexFormatEntry(format), expected[format].stride);
        const GFXInputElement* elements = GetInputLayoutElements(format);
        int32_t offset = 0;
        for (int32_t i = 0; i < 3; ++i) {
            const GFXInputElement& e = elements[i];
            EXPECT_EQ(e.usage, expected[format].usages[i]) << format << "/" << i;
            EXPECT_EQ(e.usageIndex, 0);
            EXPECT_EQ(e.stream, 0);
            EXPECT_EQ(e.offset, offset) << format << "/" << i;
            EXPECT_EQ(e.method, 0);
            EXPECT_EQ(e.perVertex, 1);
            EXPECT_EQ(e.stepRate, 0);
            // Three of the listed sizes make 32 only as 12, 12 and 8 in some order, so one wrong
            // format breaks the total below.
            offset += FormatBytes(e.format);
        }
        EXPECT_EQ(offset, expected[format].stride);
    }
}

} // namespace
