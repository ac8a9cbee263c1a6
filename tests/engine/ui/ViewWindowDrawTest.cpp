// 3-D view windows drawn offscreen without the render thread: a view in a corner draws its
// scene over its background only inside its rectangle, later windows get the whole screen
// back, the effect engine's post-process changes the view's pixels and its parameters reach the
// effect, and a layout builds both kinds of view through the control factory.
#include <gtest/gtest.h>

#include "engine/render/CTextureWrapper.h"
#include "engine/scene/CDXSASEngine.h"
#include "engine/scene/CScene.h"
#include "engine/ui/CBackgroundNode.h"
#include "engine/ui/CModelViewWindowNode.h"
#include "engine/ui/CSceneViewWindow.h"
#include "engine/ui/UiObjectRecord.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/ui/ViewWindowDrawFixture.h"

namespace bxtest {
namespace {

constexpr uint32_t kSky = 0x336699u;   // the views' clear colour

bool Red(uint32_t p) { return p == 0xFF0000u; }
bool Blue(uint32_t p) { return p == 0x0000FFu; }
bool Green(uint32_t p) { return ((p >> 8) & 0xFF) > 200 && (p >> 16) < 60 && (p & 0xFF) < 60; }
bool NotBlack(uint32_t p) { return p != 0; }
bool Near(uint32_t pixel, uint32_t expected, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int((pixel >> shift) & 0xFF), b = int((expected >> shift) & 0xFF);
        if (a - b > tolerance || b - a > tolerance) return false;
    }
    return true;
}

class ViewDrawTest : public ViewWindowDrawTest {
protected:
    // A scene view at the rectangle with the sky, the background over the top half of the view
    // (its rectangle is in screen pixels, mapped onto the view) and a green wire box.
    CSceneViewWindow* View(int x, int y, int width, int height, bool withBox = true)
    {
        auto* view = new CSceneViewWindow(root_);
        view->SetPosition(int16_t(x), int16_t(y));
        view->SetSize(int16_t(width), int16_t(height));
        view->SetAutoRotateEnabled(0);
        view->Show();
        view->UpdateDrawCoordinates();
        view->GetScene()->SetClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        background_ = new CBackgroundNode;
        background_->SetTexture(RECT{0, 0, kWidth, kHeight / 2}, PicturePath("halves").c_str());
        EXPECT_EQ(view->AddSceneNode(background_, nullptr), S_OK);
        if (withBox) {
            auto* box = new BoxNode(D3DXVECTOR3(-30, -30, -30), D3DXVECTOR3(30, 30, 30), 0.0f, 1.0f, 0.0f);
            EXPECT_EQ(view->AddSceneNode(box, nullptr), S_OK);
        }
        return view;
    }
    CBackgroundNode* background_ = nullptr;
};

TEST_F(ViewDrawTest, ACornerViewDrawsOnlyInsideItsRectangleAndLaterWindowsHaveTheWholeScreen)
{
    // Pictures load at the render thread's next pass: a still-loading one draws nothing.
    manager_->SetThreaded(1);
    View(0, 0, 256, 192);
    manager_->SetThreaded(0);
    EXPECT_FALSE(background_->GetTexture()->IsLoaded());
    EXPECT_EQ(background_->Render(nullptr), E_FAIL);
    PictureWindow(512, 384, 128, 96, "yellow");
    Frame();

    const RECT view{0, 0, 256, 192};
    EXPECT_TRUE(Red(At(200, 8))) << std::hex << At(200, 8);
    EXPECT_TRUE(Blue(At(200, 85))) << std::hex << At(200, 85);
    EXPECT_GT(Count(RECT{0, 100, 256, 192}, [](uint32_t p) { return p == kSky; }), 10000);
    EXPECT_GT(Count(view, Green), 50);
    // Nothing of the view outside it: the screen is black but for the later window, which is
    // drawn at its own place with the full-screen viewport.
    EXPECT_EQ(Count(RECT{256, 0, kWidth, kHeight}, NotBlack) + Count(RECT{0, 192, 256, kHeight}, NotBlack),
              128 * 96);
    EXPECT_EQ(At(576, 432), 0xFFFF00u);
    EXPECT_EQ(At(511, 383), 0u);
    D3DVIEWPORT9 after{};
    ASSERT_EQ(manager_->GetViewport(&after), S_OK);
    EXPECT_EQ(after.Width, static_cast<DWORD>(kWidth));
    EXPECT_EQ(after.Height, static_cast<DWORD>(kHeight));
}

TEST_F(ViewDrawTest, TheViewFollowsItsWindowAndItsNodeCarriesTheViewport)
{
    CSceneViewWindow* view = View(0, 0, 256, 192);
    Frame();
    view->SetPosition(700, 500);
    view->UpdateDrawCoordinates();
    Frame();
    auto* node = dynamic_cast<CModelViewWindowNode*>(view->GetNode());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetViewport().X, 700u);
    EXPECT_EQ(node->GetViewport().Y, 500u);
    EXPECT_EQ(node->GetViewport().Width, 256u);
    EXPECT_EQ(Count(RECT{0, 0, 256, 192}, NotBlack), 0);
    EXPECT_TRUE(Red(At(900, 508))) << std::hex << At(900, 508);
    EXPECT_EQ(At(900, 680), kSky);
    // Hidden, it draws nothing at all.
    view->Hide(0);
    Frame();
    EXPECT_EQ(Count(RECT{0, 0, kWidth, kHeight}, NotBlack), 0);
}

TEST_F(ViewDrawTest, APostEffectChangesTheViewAndItsParametersReachTheEffect)
{
    LogCapture log;
    CSceneViewWindow* view = View(0, 0, kWidth, kHeight, false);
    CEffectWrapper* invert = Effect("invert.fx");
    ASSERT_EQ(view->AddDXSASEffect(invert, "Invert", 1), S_OK) << log.Read();
    invert->Release();
    CDXSASEngine* engine = view->GetDXSASEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetResourcePath(), "gfx/");
    Frame();
    EXPECT_EQ(engine->GetEnabledEffectCount(), 1);
    EXPECT_EQ(At(512, 20), 0x00FFFFu);              // red inverted
    EXPECT_EQ(At(512, 600), 0xFFFFFFu - kSky);       // the sky inverted

    ASSERT_EQ(view->EnableDXSASEffect("Invert", 0), S_OK);
    Frame();
    EXPECT_EQ(engine->GetEnabledEffectCount(), 0);
    EXPECT_EQ(At(512, 20), 0xFF0000u);
    EXPECT_EQ(At(512, 600), kSky);

    // The loop's count through its UI name: 1/8 red and index/16 green per pass.
    CEffectWrapper* loop = Effect("loop.fx");
    ASSERT_EQ(view->AddDXSASEffect(loop, "Loop", 1), S_OK);
    loop->Release();
    for (const auto& [count, pixel] : {std::pair{1, 0x201000u}, std::pair{3, 0x606000u}}) {
        ASSERT_EQ(view->SetDXSASEffectUIParameterValueInt("Loop", "Count", count), S_OK);
        Frame();
        EXPECT_TRUE(Near(At(512, 384), pixel, 3)) << count << " " << std::hex << At(512, 384);
    }
    engine->Release();
    EXPECT_EQ(CountOf(log.Read(), "CMainMapViewWindow"), 0u) << log.Read();
}

// A view in a corner with a post-process: the effect's result fills the view's rectangle, and
// nothing of it lands outside; later windows still get the whole screen.
TEST_F(ViewDrawTest, ACornerViewsPostEffectStaysInsideItsRectangle)
{
    CSceneViewWindow* view = View(256, 192, 512, 384, false);
    CEffectWrapper* invert = Effect("invert.fx");
    ASSERT_EQ(view->AddDXSASEffect(invert, "Invert", 1), S_OK);
    invert->Release();
    PictureWindow(0, 640, 128, 96, "yellow");
    Frame();
    EXPECT_EQ(At(512, 200), 0x00FFFFu);                  // red inverted, at the view's top
    EXPECT_EQ(At(512, 560), 0xFFFFFFu - kSky);            // the sky inverted, at its bottom
    EXPECT_EQ(At(256, 575), 0xFFFFFFu - kSky);            // its corners
    EXPECT_EQ(At(767, 575), 0xFFFFFFu - kSky);
    const long outside = Count(RECT{0, 0, kWidth, 192}, NotBlack) + Count(RECT{0, 576, kWidth, kHeight}, NotBlack) +
                         Count(RECT{0, 192, 256, 576}, NotBlack) + Count(RECT{768, 192, kWidth, 576}, NotBlack);
    EXPECT_EQ(outside, 128 * 96);   // the later window alone
    EXPECT_EQ(At(64, 688), 0xFFFF00u);
    D3DVIEWPORT9 after{};
    ASSERT_EQ(manager_->GetViewport(&after), S_OK);
    EXPECT_EQ(after.Width, static_cast<DWORD>(kWidth));
}

TEST_F(ViewDrawTest, ALayoutBuildsBothViewsThroughTheFactoryAndDrawsThem)
{
    auto* screen = new classEditFieldWin(root_);
    screen->SetSize(kWidth, kHeight);
    screen->SetUsesLayout(1);
    auto records = std::make_shared<UiObjectRecordList>();
    const struct {
        const char* name;
        int32_t type, left;
    } rows[] = {{"Model", 39, 0}, {"Scene", 40, 512}};
    for (const auto& row : rows) {
        UiObjectRecord record;
        record.objId = row.name;
        record.type = row.type;
        record.left = row.left;
        record.top = 0;
        record.width = 256;
        record.height = 192;
        records->push_back(record);
    }
    screen->SetLayoutRecords(records);
    screen->SetControlName("Model", 0);
    screen->SetControlName("Scene", 1);
    ASSERT_EQ(screen->CreateControls(), 2u);
    auto* model = dynamic_cast<CModelViewWindow*>(screen->GetControl(0));
    auto* scene = dynamic_cast<CSceneViewWindow*>(screen->GetControl(1));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(dynamic_cast<CSceneViewWindow*>(model), nullptr);
    EXPECT_EQ(model->GetType(), 39u);
    EXPECT_EQ(scene->GetType(), 40u);
    EXPECT_STREQ(scene->GetName(), "Scene");
    EXPECT_NE(model->GetId(), scene->GetId());
    screen->Show();
    model->Show();
    scene->Show();
    screen->UpdateDrawCoordinates();
    model->GetScene()->SetClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    scene->GetScene()->SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    Frame();
    EXPECT_EQ(Count(RECT{0, 0, 256, 192}, Red), 256 * 192);
    EXPECT_EQ(Count(RECT{512, 0, 768, 192}, Blue), 256 * 192);
    EXPECT_EQ(Count(RECT{0, 192, kWidth, kHeight}, NotBlack), 0);
    EXPECT_EQ(Count(RECT{256, 0, 512, 192}, NotBlack), 0);
}

} // namespace
} // namespace bxtest
