// State-picture geometry on the CPU: styles and their normalisation, framed and tiled spans,
// cropping, mirroring, rotation, the half-pixel shift, the strip and the buffer keys.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/CTextureWrapper.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/ui/CTextureStateData.h"
#include "tests/engine/foundation/FoundationTestLog.h"

namespace {

using Span = CTextureStateData::Span;

// A picture of the given size (a blank texture of exactly that size: no device needed).
class StateDataTest : public ::testing::Test {
protected:
    void SetUp() override { data_ = MakeData(50, 40); }
    void TearDown() override
    {
        for (CTextureStateData* d : made_) d->Release();
        for (CTextureWrapper* t : textures_) t->Release();
    }
    CTextureStateData* MakeData(int32_t width, int32_t height)
    {
        auto* texture = new CTextureWrapper;
        texture->AddRef();
        texture->SetCreationParameters(width, height, 1, 21, 0, 1);
        texture->ComputeUVScale();
        textures_.push_back(texture);
        auto* data = new CTextureStateData;
        data->AddRef();
        data->SetName("button_state_1");
        data->SetTexture(texture);
        made_.push_back(data);
        return data;
    }
    int32_t Build(CTextureStateData* d, RECT r, const int32_t* insets, float angle, uint32_t style)
    {
        return d->Build(r, insets, angle, style, nullptr, nullptr);
    }
    std::vector<Span> XSpans(CTextureStateData* d)
    {
        std::vector<Span> xs, ys;
        d->CalcCoordinates(&xs, &ys);
        return xs;
    }

    CTextureStateData* data_ = nullptr;
    std::vector<CTextureStateData*> made_;
    std::vector<CTextureWrapper*> textures_;
};

TEST_F(StateDataTest, StylesAreNormalisedAndCountTheStrip)
{
    const int32_t insets[4] = {10, 5, 10, 5};
    struct Case {
        uint32_t style;
        const int32_t* insets;
        float angle;
        RECT rect;
        uint32_t expectedStyle;
        int32_t cells;
    } cases[] = {
        {0, nullptr, 0.0f, {0, 0, 80, 60}, 0x1, 1},                      // style 0 is a single quad
        {0x2, nullptr, 0.0f, {0, 0, 80, 60}, 0x1, 1},                    // framed without insets
        {0x2, insets, 0.0f, {0, 0, 80, 60}, 0x2, 9},                     // three by three cells
        {0x2, insets, 0.0f, {0, 0, 50, 40}, 0x2, 1},                     // its own size: one quad
        {0x4, insets, 0.0f, {0, 0, 100, 40}, 0x4, 5},                    // tiled across, one row
        {0x1, nullptr, 6.2831855f, {0, 0, 80, 60}, 0x1, 1},              // 2 pi: not rotated
        {0x1, nullptr, 0.5f, {0, 0, 80, 60}, 0x9, 1},
        {0x9, nullptr, 0.0f, {0, 0, 80, 60}, 0x1, 1},                    // the angle decides
    };
    for (const Case& c : cases) {
        const int32_t count = Build(data_, c.rect, c.insets, c.angle, c.style);
        EXPECT_EQ(data_->GetStyle(), c.expectedStyle) << c.style;
        EXPECT_EQ(count, 6 * c.cells - 4) << c.style;
        std::vector<TextureTileVertex> v;
        std::vector<uint16_t> i;
        data_->MakeGeometry(&v, &i);
        EXPECT_EQ(v.size(), size_t(4 * c.cells));
        EXPECT_EQ(i.size(), size_t(6 * c.cells - 2));   // a strip: primitives + 2 indices
    }
}

TEST_F(StateDataTest, TiledMiddleRepeatsAndTheLastPieceIsCut)
{
    // 100 wide, borders 10, picture 50 wide: a 30-pixel middle, 80 / 30 rounded up = 3 pieces.
    const int32_t insets[4] = {10, 0, 10, 0};
    Build(data_, RECT{0, 0, 100, 40}, insets, 0.0f, 0x4);
    const std::vector<Span> xs = XSpans(data_);
    ASSERT_EQ(xs.size(), 5u);
    const float widths[5] = {10, 30, 30, 20, 10};
    for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(xs[k].p1 - xs[k].p0, widths[k]) << k;
    EXPECT_FLOAT_EQ(xs[1].t0, 0.2f);
    EXPECT_FLOAT_EQ(xs[1].t1, 0.8f);
    EXPECT_FLOAT_EQ(xs[3].t1, 0.2f + 0.6f * 20.0f / 30.0f);   // shortened in proportion
    EXPECT_FLOAT_EQ(xs[4].t0, 0.8f);
    EXPECT_FLOAT_EQ(xs[4].t1, 1.0f);

    // Borders that cover the picture: the whole picture repeats, the last copy cut.
    const int32_t wide[4] = {25, 0, 25, 0};
    Build(data_, RECT{0, 0, 120, 40}, wide, 0.0f, 0x4);
    const std::vector<Span> whole = XSpans(data_);
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_FLOAT_EQ(whole[2].p1 - whole[2].p0, 20.0f);
    EXPECT_FLOAT_EQ(whole[2].t1, 0.4f);
}

TEST_F(StateDataTest, FramedCroppedMirroredAndRotatedCoordinates)
{
    const int32_t insets[4] = {10, 5, 10, 5};
    Build(data_, RECT{0, 0, 80, 60}, insets, 0.0f, 0x2);
    std::vector<Span> xs = XSpans(data_);
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_FLOAT_EQ(xs[1].p0, 10.0f);
    EXPECT_FLOAT_EQ(xs[1].p1, 70.0f);
    EXPECT_FLOAT_EQ(xs[1].t0, 0.2f);
    EXPECT_FLOAT_EQ(xs[1].t1, 0.8f);
    // Narrower than the picture: cut, not squeezed.
    Build(data_, RECT{0, 0, 30, 60}, insets, 0.0f, 0x2);
    xs = XSpans(data_);
    ASSERT_EQ(xs.size(), 1u);
    EXPECT_FLOAT_EQ(xs[0].t1, 0.6f);
    // Single quads crop only with the crop bits.
    Build(data_, RECT{0, 0, 30, 60}, nullptr, 0.0f, 0x1);
    EXPECT_FLOAT_EQ(XSpans(data_)[0].t1, 1.0f);
    Build(data_, RECT{0, 0, 30, 20}, insets, 0.0f, 0x60);
    std::vector<Span> ys;
    data_->CalcCoordinates(&xs, &ys);
    EXPECT_FLOAT_EQ(xs[0].t1, 0.6f);
    EXPECT_FLOAT_EQ(ys[0].t1, 0.5f);

    // Mirrored: left and right exchanged; every corner half a pixel up and left.
    std::vector<TextureTileVertex> v;
    std::vector<uint16_t> i;
    Build(data_, RECT{10, 20, 60, 60}, nullptr, 0.0f, 0x11);
    data_->MakeGeometry(&v, &i);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].x, 9.5f);
    EXPECT_FLOAT_EQ(v[0].y, 19.5f);
    EXPECT_FLOAT_EQ(v[0].u, 1.0f);
    EXPECT_FLOAT_EQ(v[1].u, 0.0f);
    EXPECT_FLOAT_EQ(v[3].x, 59.5f);

    // A quarter turn about the cell's centre (35, 40).
    Build(data_, RECT{10, 20, 60, 60}, nullptr, float(M_PI / 2), 0x1);
    data_->MakeGeometry(&v, &i);
    EXPECT_NEAR(v[0].x, 35.0f + 20.0f - 0.5f, 1e-4);
    EXPECT_NEAR(v[0].y, 40.0f - 25.0f - 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(v[0].u, 0.0f);
}

TEST_F(StateDataTest, UnhandledStyleKeysColoursAndNoTexture)
{
    bxtest::LogCapture log;
    const int32_t insets[4] = {1, 1, 1, 1};
    EXPECT_EQ(Build(data_, RECT{0, 0, 80, 60}, insets, 0.0f, 0x10), 0);   // mirrored, but drawn how?
    EXPECT_NE(log.Read().find("CTextureStateData::CalcCoordinates - Unhandled type!"), std::string::npos);

    // Keys: each object's own number, and the rectangle and style, make them differ.
    CTextureStateData* other = MakeData(50, 40);
    Build(data_, RECT{0, 0, 80, 60}, nullptr, 0.0f, 0x1);
    Build(other, RECT{0, 0, 80, 60}, nullptr, 0.0f, 0x1);
    const std::string first = data_->GetBufferKey();
    EXPECT_NE(first, other->GetBufferKey());
    Build(data_, RECT{1, 0, 81, 60}, nullptr, 0.0f, 0x1);
    EXPECT_NE(data_->GetBufferKey(), first);
    Build(data_, RECT{0, 0, 80, 60}, nullptr, 0.0f, 0x21);
    EXPECT_NE(data_->GetBufferKey(), first);
    EXPECT_EQ(data_->GetName().rfind("button_state_1_", 0), 0u);

    data_->SetColor(2.0f, -1.0f, 0.5f, 0.25f);
    EXPECT_EQ(data_->GetColorARGB(), 0x40FF0080u);
    data_->SetColorRGB(0, 0, 1);
    EXPECT_EQ(data_->GetColorARGB(), 0x400000FFu);
    EXPECT_TRUE(data_->HasTextureName(""));   // a blank texture has no name
    EXPECT_EQ(data_->LoadTexture("", ""), S_OK);

    data_->Reset();
    EXPECT_EQ(data_->GetColorARGB(), 0xFFFFFFFFu);
    CTextureWrapper* none = data_->GetTexture();
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(Build(data_, RECT{0, 0, 10, 10}, nullptr, 0.0f, 0x1), 0);
}

} // namespace
