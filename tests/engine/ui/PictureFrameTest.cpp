// Picture frames with a painter on an offscreen device: a picture file or graphic applied once,
// again only when forced.
#include <gtest/gtest.h>

#include "engine/ui/CTexturePainter.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/ui/classEFFrame.h"
#include "tests/engine/render/ResourceFixture.h"

namespace {

// Gives each test a frame with a painter and a frame alpha of 40, then detects repeated work
// through a marker colour. A test sets 0xFF010203 on the painter and sets the picture again: if
// the marker survives, nothing was applied, and if it is gone, the picture was applied anew. The
// frame is deleted before the base fixture is torn down.
class PictureFrameTest : public bxtest::ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        frame_ = new classEFFrame(nullptr);
        frame_->SetSize(30, 20);
        auto* painter = new CTexturePainter;
        painter->SetName("frame");
        frame_->SetPainter(painter);
        frame_->SetFrameAlpha(40);
    }
    void TearDown() override
    {
        delete frame_;
        ResourceTest::TearDown();
    }
    // The colour of the frame's normal picture.
    uint32_t Colour()
    {
        // GetColour answers for the current state, so state 1 is selected first and stays selected
        // afterwards.
        frame_->GetPainter()->SetState(1);
        return frame_->GetPainter()->GetColour();
    }
    classEFFrame* frame_ = nullptr;
};

TEST_F(PictureFrameTest, SamePictureFileAppliedOnce)
{
    frame_->SetPictureFrame("Gfx/UI/Button.png");
    // Runs a few task passes before the texture is asked for.
    for (int i = 0; i < 3; ++i) manager_->ExecuteTaskPass();
    CTextureWrapper* texture = frame_->GetPainter()->GetStateTexture(1);
    ASSERT_NE(texture, nullptr);
    // GetStateTexture added a reference for the caller.
    texture->Release();
    // Alpha is the top byte of the colour.
    EXPECT_EQ(Colour() >> 24, 40u);                           // the frame's alpha
    frame_->GetPainter()->SetCurrentStateColour(0xFF010203);
    frame_->SetPictureFrame("Gfx/UI/Button.png");             // the same name: nothing made again
    EXPECT_EQ(Colour(), 0xFF010203u);
    frame_->SetPictureFrame(static_cast<const char*>(nullptr));
    EXPECT_EQ(frame_->GetPainter()->GetStateTexture(1), nullptr);
}

TEST_F(PictureFrameTest, GraphicAgainOnlyWhenForced)
{
    CTextureWrapper* texture = resources_->GetTexture("Gfx/UI/Button.png", true, false, true, 0);
    ASSERT_NE(texture, nullptr);
    frame_->SetPictureFrame(texture, 0);
    EXPECT_EQ(frame_->GetPictureName(), texture->GetPath());
    frame_->GetPainter()->SetCurrentStateColour(0xFF010203);
    frame_->SetPictureFrame(texture, 0);
    EXPECT_EQ(Colour(), 0xFF010203u);
    frame_->SetPictureFrame(texture, 1);
    // Forcing replaces the marker, and the alpha goes from 0xFF back to the frame's 40.
    EXPECT_NE(Colour(), 0xFF010203u);
    EXPECT_EQ(Colour() >> 24, 40u);
    texture->Release();
}

}   // namespace
