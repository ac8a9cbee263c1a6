// The creator's backdrop view over the shipped backdrop and candidates, drawn with and without
// the render thread: picking opens the editor page of the part under the mouse, knocking pushes
// every head on the ray (never a body), the wheel moves between the zoom stops. Mouse input goes
// through the window tree.
#include "tests/game/candidate/CandidateSceneSupport.h"

#include <string>
#include <vector>

#include "engine/ui/ControlFactory.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/MWin.h"
#include "game/candidate/CCandidateEditorViewWindow.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateGraphic.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateSetupScene.h"
#include "game/candidate/CCandidateWnd.h"
#include "game/content/CCandidateFileList.h"
#include "tests/game/candidate/QuietEditor.h"

namespace bxtest {
namespace {

// Sends mouse messages through a root window to a backdrop view laid over a built title scene,
// then reads the outcome from the figures and from an editor that records page requests. SetUp
// builds the scene, makes the windows and runs frames until title figures 0 and 1 are ready. A
// test casts rays to find a pixel over the wanted part, presses there and compares Knocked() or
// the recorded parts. Pushes and parts stay until cleared, so a test clears them between steps.
// Each test runs twice, once per bool parameter.
class PickEditor : public creatortest::QuietEditor {
public:
    using QuietEditor::QuietEditor;
    // Records the request in place of opening a page, one entry per call, so a test sees both
    // which part was asked for and how often.
    void ShowPageForPart(int32_t part) override { parts.push_back(part); }
    std::vector<int32_t> parts;
};

struct WheelHost : IWindowHost {
    // Set this before a wheel message is sent: Mouse passes zero beside the packed point, so the
    // wheel amount has to come from here.
    int16_t delta = 0;
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return delta; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 320; }
    int32_t GetScreenHeight() override { return 240; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

class EditorViewTest : public CandidateSceneTest {
protected:
    void SetUp() override
    {
        CandidateSceneTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the code below would run on a half-made fixture.
        if (HasFatalFailure()) return;
        CCandidateFileList::Create();
        for (const char* name : {"AmbroseTellerman", "Archie", "DesmondWhitlock", "GarrisonThale"})
            ASSERT_EQ(CCandidateFileList::Get()->LoadCandidateFile(
                          (contentDir() / "Data" / "English" / (std::string(name) + ".candidatexml")).string().c_str()),
                      1);
        setup_ = dynamic_cast<CCandidateSetupScene*>(GetCandidateScene(0));
        ASSERT_NE(setup_, nullptr);
        shown_ = setup_;
        prefs_->WriteString("SetupOptions", "CandidateName", "AmbroseTellerman");
        setup_->SetCamera("Cam_Title", 0.0f, 0);
        setup_->Build();
        // The windows are made only after the scene stops naming a camera, since FindPoint later
        // casts its rays through this scene's camera.
        ASSERT_TRUE(SceneFramesUntil([this] { return setup_->GetCameraName().empty(); }));
        GiveViewport();
        // host_ is a member of the fixture and the window code keeps a pointer to it, so TearDown
        // has to clear the host before the fixture goes.
        MWin::SetWindowHost(&host_);
        root_ = new MWin(nullptr);
        root_->SetSize(kWidth, kHeight);
        root_->Show();
        editor_ = new PickEditor(root_);
        SetCandidateWnd(editor_);
        // Made the way a layout makes it.
        RegisterCandidateEditorViewWindow();
        const UserWindowType* type = FindUserType("CandidateEditorViewWindow");
        ASSERT_NE(type, nullptr);
        view_ = dynamic_cast<CCandidateEditorViewWindow*>(type->create(root_, nullptr, 77));
        ASSERT_NE(view_, nullptr);
        EXPECT_EQ(view_->GetId(), 77);
        // The view covers the whole root from its corner, so a pixel found by FindPoint in the
        // scene can be passed to Mouse with no offset.
        view_->SetPosition(0, 0);
        view_->SetSize(kWidth, kHeight);
        ASSERT_EQ(view_->AttachScene(setup_->GetScene(), nullptr, nullptr), S_OK);
        // Figures become ready over several frames. Only 0 and 1 are awaited, the two title
        // figures that the knocking test picks and moves.
        ASSERT_TRUE(SceneFramesUntil([this] {
            for (int32_t i = 0; i < 2; ++i)
                if (!FigureReady(setup_->GetTitleNode(i))) return false;
            return true;
        }));
    }
    void TearDown() override
    {
        // The global editor pointer is cleared first, because the editor is a child of root_ and
        // is deleted with the other children just below.
        SetCandidateWnd(nullptr);
        // A window leaves its children to whoever made them.
        if (root_) root_->DeleteAllChildren();
        delete root_;
        MWin::SetWindowHost(nullptr);
        ClearUserTypes();
        if (setup_) setup_->Release();
        ReleaseCandidateScenes();
        CCandidateFileList::Destroy();
        CandidateSceneTest::TearDown();
    }
    // A screen point whose ray hits the part of graphic index, or (-1, -1).
    POINT FindPoint(int32_t index, const std::vector<int32_t>& parts)
    {
        CCamera* camera = setup_->GetScene()->GetCamera();
        // Steps of two pixels cut the rays to a quarter of the screen's pixels, at the price that
        // a part one pixel wide can be missed. Rows run from the top, so the answer is the topmost
        // hit on this grid.
        for (int32_t y = 0; y < static_cast<int32_t>(kHeight); y += 2)
            for (int32_t x = 0; x < static_cast<int32_t>(kWidth); x += 2) {
                D3DXVECTOR3 origin, direction, unit;
                camera->GetScreenRay(x, y, &origin, &direction);
                // The ray direction may have any length, and PickPart is given a unit vector both
                // here and in the tests.
                D3DXVec3Normalize(&unit, &direction);
                const int32_t part = setup_->PickPart(index, origin, unit);
                for (int32_t p : parts)
                    if (p == part) return {x, y};
            }
        return {-1, -1};
    }
    CCandidateGraphic* Figure(int32_t index)
    {
        ISceneNode* node = index == CCandidateSetupScene::kPedestalIndex ? setup_->GetCandidateNode() : setup_->GetTitleNode(index);
        // Neither cast is checked at run time, so the index must name a node that really is a
        // candidate graphic.
        return static_cast<CCandidateGraphic*>(static_cast<CSceneNode*>(node));
    }
    // Which graphics were knocked since the pushes were cleared.
    std::vector<int32_t> Knocked()
    {
        std::vector<int32_t> out;
        // Only title figures are asked. A push on the pedestal figure would not show here, and
        // neither would a purely vertical one, since y is not compared.
        for (int32_t i = 0; i < CCandidateSetupScene::kTitleCount; ++i) {
            D3DXVECTOR3 a;
            Figure(i)->GetBobAcceleration(&a);
            if (a.x != 0.0f || a.z != 0.0f) out.push_back(i);
        }
        return out;
    }
    void ClearPushes()
    {
        for (int32_t i = 0; i < CCandidateSetupScene::kTitleCount; ++i) Figure(i)->SetBobAcceleration(D3DXVECTOR3(0, 0, 0));
    }
    // A press and its release (the model view holds the mouse between them).
    void Press(uint32_t down, POINT at)
    {
        Mouse(down, at);
        // Anything other than LeftDown is released as the right button, so pass only LeftDown or
        // RightDown.
        Mouse(down == MWinMsg::LeftDown ? MWinMsg::LeftUp : MWinMsg::RightUp, at);
    }
    LRESULT Mouse(uint32_t code, POINT at)
    {
        return MWin::RouteInputMessage(root_, MWinMsg::Word(code), 0, MWinMsg::PackPoint(at.x, at.y));
    }

    CCandidateSetupScene* setup_ = nullptr;
    WheelHost host_;
    MWin* root_ = nullptr;
    PickEditor* editor_ = nullptr;
    CCandidateEditorViewWindow* view_ = nullptr;
};

// The stages build on each other: figure 1 stays where it is moved, and the pedestal figure later
// takes the saved transform of figure 0.
TEST_P(EditorViewTest, KnockingPushesEveryHeadOnTheRayButNoBody)
{
    view_->SetKnocking(1);
    // The test takes part 1 as the head and part 0 as the torso. A miss answers x = -1, which the
    // assertion below catches.
    const POINT head = FindPoint(0, {1});
    ASSERT_GE(head.x, 0) << "a head of the line-up is in view";
    const POINT torso = FindPoint(0, {0});
    ASSERT_GE(torso.x, 0);

    ClearPushes();
    Press(MWinMsg::LeftDown, torso);
    EXPECT_TRUE(Knocked().empty()) << "a click on a body knocks nothing";

    ClearPushes();
    Press(MWinMsg::LeftDown, head);
    // Exactly one figure is expected, which also shows that no other title head lies on this ray
    // before figure 1 is moved onto it.
    EXPECT_EQ(Knocked(), (std::vector<int32_t>{0}));

    // A second figure stood further along the same ray: both heads are knocked.
    CCamera* camera = setup_->GetScene()->GetCamera();
    D3DXVECTOR3 origin, direction, unit;
    camera->GetScreenRay(head.x, head.y, &origin, &direction);
    D3DXVec3Normalize(&unit, &direction);
    D3DXMATRIX first, behind;
    setup_->GetTitleNode(0)->GetLocalTransform(&first);
    behind = first;
    // Row 4 of a Direct3D matrix holds the translation. Figure 1 gets figure 0's transform shifted
    // 6 units along the unit ray, so a point at distance t on the ray moves to t + 6 and is still
    // on it.
    behind._41 += unit.x * 6.0f;
    behind._42 += unit.y * 6.0f;
    behind._43 += unit.z * 6.0f;
    setup_->GetTitleNode(1)->SetLocalTransform(&behind);
    SceneFrame();
    // Checks the setup before the press: if the ray missed figure 1, the two-head result below
    // would fail for the wrong reason.
    ASSERT_NE(setup_->PickPart(1, origin, unit), CCandidateSetupScene::kNoPart);
    ClearPushes();
    Press(MWinMsg::LeftDown, head);
    EXPECT_EQ(Knocked(), (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(editor_->parts.empty()) << "knocking picks nothing";

    // The right button knocks only with right knocking on.
    ClearPushes();
    Press(MWinMsg::RightDown, head);
    EXPECT_TRUE(Knocked().empty());
    view_->SetRightKnocking(1);
    Press(MWinMsg::RightDown, head);
    EXPECT_EQ(Knocked(), (std::vector<int32_t>{0, 1}));

    // Picking on turns knocking off; picking the pedestal figure (stood where the first title
    // figure is) opens its page and knocks nothing; empty space picks nothing.
    view_->SetPicking(1);
    EXPECT_EQ(view_->IsKnocking(), 0);
    view_->SetPicking(0);
    EXPECT_EQ(view_->IsKnocking(), 0) << "turning picking off leaves knocking off";
    view_->SetPicking(1);
    CCandidateConfig* config = GetCandidateConfigFromFile("GenericMale");
    ASSERT_NE(config, nullptr);
    setup_->SetConfig(config, 0);
    // The lookup gave us a reference, which is returned once the scene has been handed the
    // configuration.
    config->Release();
    setup_->RebuildCandidate();
    ASSERT_TRUE(SceneFramesUntil([this] { return FigureReady(setup_->GetCandidateNode()); }));
    setup_->GetCandidateNode()->SetLocalTransform(&first);
    // The pedestal figure now shares figure 0's transform, so figure 0 is hidden to keep it from
    // standing in the same place.
    setup_->GetTitleNode(0)->SetHidden(true);
    SceneFrame();
    // The pixel is searched again because this figure is built from another configuration and its
    // head need not cover the old one.
    const POINT pedestalHead = FindPoint(CCandidateSetupScene::kPedestalIndex, {1});
    ASSERT_GE(pedestalHead.x, 0);
    ClearPushes();
    Press(MWinMsg::LeftDown, pedestalHead);
    EXPECT_EQ(editor_->parts, (std::vector<int32_t>{1}));
    EXPECT_TRUE(Knocked().empty());
    editor_->parts.clear();
    Press(MWinMsg::LeftDown, POINT{1, 1});
    EXPECT_TRUE(editor_->parts.empty());
    view_->SetKnocking(1);
    EXPECT_EQ(view_->IsPicking(), 0);
}

// Checks the levels reached from the starting level 1, including what happens at both ends of the
// range.
TEST_P(EditorViewTest, WheelMovesBetweenTheZoomStops)
{
    // Each step waits until the zoom equals its target exactly, so the next wheel message starts
    // from rest and not from the middle of a move.
    const auto settle = [this] {
        return SceneFramesUntil([this] { return setup_->GetZoom() == setup_->GetZoomTarget(); });
    };
    const POINT middle{static_cast<LONG>(kWidth / 2), static_cast<LONG>(kHeight / 2)};
    host_.delta = 120;
    Mouse(MWinMsg::Wheel, middle);
    EXPECT_EQ(setup_->GetZoomLevel(), 1) << "without wheel zoom nothing moves";
    view_->SetWheelZoom(1);
    // From level 1 the steps go 2, 2, 1, 0, 0, 1, 0: levels stop at 2 and at 0 without wrapping. A
    // delta of 0 moves down just as -120 does, as the fourth and last steps show.
    const struct {
        int16_t delta;
        int32_t level;
    } steps[] = {{120, 2}, {120, 2}, {-120, 1}, {0, 0}, {-120, 0}, {120, 1}, {0, 0}};
    for (const auto& s : steps) {
        host_.delta = s.delta;
        Mouse(MWinMsg::Wheel, middle);
        EXPECT_EQ(setup_->GetZoomLevel(), s.level) << s.delta << " " << setup_->GetZoom() << " " << setup_->GetZoomTarget();
        ASSERT_TRUE(settle());
    }
}

INSTANTIATE_TEST_SUITE_P(Rendering, EditorViewTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Direct"; });

}   // namespace
}   // namespace bxtest
