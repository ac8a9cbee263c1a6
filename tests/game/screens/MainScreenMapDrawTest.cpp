// The main screen over the real map display and the USA map, drawn offscreen at 1280x720: a
// click on a view button recolours the states on the drawn map (the awareness view leaves an
// unknown state grey, the wealth view turns the richest state yellow).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>

#include "engine/render/CDrawManagerNode.h"
#include "engine/scene/CCamera.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/content/MapFileXML.h"
#include "game/content/classCandidateFromFile.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapGraphic.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameFlowServices.h"
#include "platform/d3d9/D3DXTexture.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/game/map/MapDrawFixture.h"
#include "tests/game/screens/ScreenLayouts.h"

// Checks from window to pixel that choosing a map view recolours the states. The definitions just
// below let the screen link without the shell's message boxes and windows. The fixture builds a
// two-player world, a device, a window tree and a loaded map, in that order, since each step uses
// the ones before it. The test then picks a point on the richest state, sends a view button's
// press, reads the state's new mesh colour and compares it with the pixel of a freshly drawn
// frame.
void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }

namespace maptest {
namespace {

// Ignores action-mode requests, so the screen can make them with no game flow behind it.
struct NoFlow : IGameFlowServices {
    void SetWorldActionMode(int32_t) override {}
};

// Gives 0xRRGGBB without alpha, clamping each channel to 0..1 first so that an overshoot cannot
// spill into its neighbour. For example, (1, 1, 0) gives 0xFFFF00 and 0.5 rounds up to 128.
uint32_t Packed(const MapColor& c)
{
    auto b = [](float f) { return static_cast<uint32_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    return b(c[0]) << 16 | b(c[1]) << 8 | b(c[2]);
}

class MainScreenMapDraw : public MapDrawFixture {
protected:
    void SetUp() override
    {
        // Saved before the change of directory: TearDown goes back to it, and the screenshots are
        // written beneath it, not in the content directory.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(bxtest::contentDir());
        map_ = LoadMap("USA", true);
        ASSERT_TRUE(map_);
        SetGameFlowServices(&flow_);
        CreateGame();
        InitializeWorld();
        classWorld* world = GetWorld();
        world->SetStateMap(map_);
        for (int32_t side = 0; side < 2; ++side) {
            // A deque keeps the first definition at its address when the second is added, so the
            // pointer given to CreatePlayer does not dangle.
            classCandidateFromFile& def = defs_.emplace_back();
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetFirstName(side ? "Rita" : "Leo");
            def.SetLastName(side ? "Right" : "Left");
            ASSERT_NE(world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0), nullptr);
        }
        StartDevice(1280, 720);
        ASSERT_EQ(CBXEffectManager::CreateInstance(), 1);
        ASSERT_TRUE(WaitFor([] { return CBXEffectManager::GetInstance()->IsReady(); }));

        root_ = new MWin(nullptr);
        root_->SetSize(1280, 720);
        // The screen's controls as plain windows (its panels are the draw test's); the map under it.
        main_ = new CMainWnd(root_);
        std::vector<const char*> names(CMainWnd::kControlNames, CMainWnd::kControlNames + CMainWnd::kControlCount);
        auto records = std::make_shared<UiObjectRecordList>();
        for (size_t i = 0; i < names.size(); ++i) {
            UiObjectRecord record;
            record.tag = "Plain";
            record.objId = names[i];
            // Columns are 48 apart and rows climb by 4 from y 680: control 17 lands at left 48,
            // top 676. The boxes stay tiny and low to cover little of the map.
            record.left = static_cast<int16_t>((i % 16) * 48);
            record.top = static_cast<int16_t>(680 - (i / 16) * 4);
            record.width = 4;
            record.height = 4;
            records->push_back(record);
        }
        main_->SetLayoutRecords(records);
        main_->SetUsesLayout(1);
        main_->Initialize();
        display_ = static_cast<CMapDisplay*>(CreateMapDisplay(root_, nullptr, 40));
        display_->SetSize(1280, 720);
        display_->Show();
        display_->UpdateDrawCoordinates();
        display_->BuildScene();
        display_->LoadMap();
        graphic_ = display_->GetMapGraphic();
        ASSERT_TRUE(graphic_);
        graphic_->SetTerrainTexture(bxtest::fixture("game/map/fixtures/WhiteTerrain.png").string().c_str());
        // The graphic is filled by tasks on the device's thread: read it there.
        ASSERT_TRUE(WaitFor([&] {
            bool loaded = false;
            // Relies on OnDevice having run the lambda before it returns, because the result comes
            // back through a captured local.
            OnDevice([&] { loaded = graphic_->GetStateGraphicCount() == 51 && !graphic_->GetUnlitBatch(); });
            return loaded;
        }));
        camera_ = display_->GetMapCamera();
        // Smoothing goes off before the single zero-time update, so the view does not depend on
        // elapsed time.
        camera_->SetSmoothing(false, 0.25f);
        camera_->Update(0.0f);
    }
    // Also runs after a SetUp that stopped at a failed assertion, hence the null checks. No
    // assertion lies between making root_ and display_, so a set root_ implies a set display_. The
    // scene and map must go before the children are deleted, because display_ is one of them.
    void TearDown() override
    {
        if (graphic_) graphic_->Release();
        if (root_) {
            display_->ReleaseScene();
            display_->UnloadMap();
            Pump();
            root_->DeleteAllChildren();
            delete root_;
            // A delay of zero lets the flush delete the waiting windows now, while the world still
            // exists; the delay then goes back to 5.
            MWin::SetDeletionDelay(0);
            MWin::FlushPendingDeletions();
            MWin::SetDeletionDelay(5);
        }
        Pump();
        DeleteWorld();
        DestroyGame();
        SetGameFlowServices(nullptr);
        if (map_) map_->Release();
        MapDrawFixture::TearDown();
        std::filesystem::current_path(previous_);
    }

    // One frame of the window tree; the pixel at the point, and a screenshot when named.
    uint32_t FramePixel(POINT at, const char* shot)
    {
        uint32_t pixel = 0;
        Pump();
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        // This reference keeps the tree alive until the device task has drawn it and releases it.
        top->AddRef();
        root_->BuildDrawTree(top);
        Pump();
        camera_->CopyToRenderCopy();
        OnDevice([&] {
            IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
            device->BeginScene();
            Clear(0xFF000000u);
            top->Draw(nullptr);
            device->EndScene();
            pixel = PixelAt(at.x, at.y);
            IDirect3DSurface9* target = nullptr;
            // GetRenderTarget adds a reference to the surface, which the Release after saving
            // gives back.
            device->GetRenderTarget(0, &target);
            const std::filesystem::path dir = previous_ / "main-screen-shots";
            std::filesystem::create_directories(dir);
            D3DXSaveSurfaceToFileA((dir / (std::string(shot) + ".png")).string().c_str(), D3DXIFF_PNG, target, nullptr, nullptr);
            target->Release();
            top->Release();
        });
        return pixel;
    }
    // A view button's press as the toolkit hands it to the screen.
    void ClickView(int32_t control)
    {
        MWin* button = main_->GetControl(control);
        ASSERT_NE(button, nullptr);
        // Calls the callback directly, without a mouse position, so the button's size and place do
        // not matter.
        MWin::CallTargetCallback(button, MWinMsg::Word(MWinMsg::ButtonClicked, button->GetId()), 0, 0);
    }
    // The richest state and a point of its top on screen (an anchor that picks it).
    int32_t RichestOnScreen(POINT* at)
    {
        int32_t best = -1;
        // The strict comparison keeps the lowest index on a tie: wealths 5, 9, 9 choose state 1.
        for (int32_t i = 0; i < map_->GetStateCount(); ++i)
            if (best < 0 || map_->GetState(i)->GetWealth() > map_->GetState(best)->GetWealth()) best = i;
        for (const AnchorPoint& a : map_->GetState(best)->GetAnchorPoints()) {
            D3DXVECTOR2 s;
            camera_->ProjectToScreen(&s, D3DXVECTOR3(a.x, a.y, -1.5f));
            const POINT p{static_cast<LONG>(std::lround(s.x)), static_cast<LONG>(std::lround(s.y))};
            // The point must lie inside the margins and pick this very state, since an anchor may
            // project off screen or onto a neighbour.
            if (p.x > 2 && p.y > 2 && p.x < 1277 && p.y < 670 && display_->PickState(p.x, p.y, nullptr) == best) {
                *at = p;
                return best;
            }
        }
        // No anchor qualified: *at is left unchanged, and the caller must check for the negative
        // result.
        return -1;
    }

    std::filesystem::path previous_;
    NoFlow flow_;
    std::deque<classCandidateFromFile> defs_;
    CStateMap* map_ = nullptr;
    MWin* root_ = nullptr;
    CMainWnd* main_ = nullptr;
    CMapDisplay* display_ = nullptr;
    CMapGraphic* graphic_ = nullptr;
    CBXCamera* camera_ = nullptr;
};

TEST_P(MainScreenMapDraw, AViewButtonRecoloursTheStatesOnTheMap)
{
    POINT at{};
    const int32_t rich = RichestOnScreen(&at);
    ASSERT_GE(rich, 0);
    CState* state = map_->GetState(rich);

    ClickView(CMainWnd::kViewButton2);   // awareness: nobody knows anyone yet, so grey
    // Read after the click, as the view sets this colour; the frame is then held to it within a
    // tolerance of 3.
    const uint32_t grey = Packed(state->GetMeshColor());
    const uint32_t before = FramePixel(at, Threaded() ? "main-screen-map-awareness-threaded" : "main-screen-map-awareness");
    EXPECT_TRUE(Near(before, grey, 3)) << Hex(before) << " vs " << Hex(grey);

    ClickView(CMainWnd::kViewButton4);   // wealth: the richest state is the full yellow
    const uint32_t yellow = Packed(state->GetMeshColor());
    EXPECT_EQ(yellow, 0xFFFF00u);
    const uint32_t after = FramePixel(at, Threaded() ? "main-screen-map-wealth-threaded" : "main-screen-map-wealth");
    EXPECT_TRUE(Near(after, yellow, 3)) << Hex(after) << " vs " << Hex(yellow);
    // Guards against a frame that never changed: the two pixels must differ by more than the
    // tolerance of 40.
    EXPECT_FALSE(Near(after, before, 40)) << Hex(after) << " vs " << Hex(before);
}

// Runs the test with drawing direct (0) and on a render thread (1); the screenshot names differ so
// neither run overwrites the other's.
INSTANTIATE_TEST_SUITE_P(RenderThread, MainScreenMapDraw, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Threaded" : "Direct"; });

} // namespace
} // namespace maptest
