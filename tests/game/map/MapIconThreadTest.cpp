// The icon manager with and without the render thread: changes made on the main thread reach the
// records through the draw manager's tasks while the main thread keeps reading them, and the
// per-frame update, which places the icons' objects on the main thread, runs beside it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "engine/foundation/CProcessManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/scene/CBXGameObject.h"
#include "engine/scene/CCamera.h"
#include "engine/ui/MWin.h"
#include "game/campaign/classWorld.h"
#include "game/content/CStateMap.h"
#include "game/content/MapFileXML.h"
#include "game/scene/MapEffectServices.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapIconManager.h"
#include "game/map/MapIconKinds.h"
#include "game/shell/CBasicGameShell.h"
#include "game/shell/MapIconTarget.h"
#include "tests/game/map/MapDrawFixture.h"
#include "tests/game/map/MapIconStandIns.h"

namespace {

using maptest::MapDrawFixture;

class MapIconThreadTest : public MapDrawFixture {
protected:
    void SetUp() override
    {
        StartDevice(64, 64);
        icons_ = new CMapIconManager;
        icons_->AddRef();
        InstallMapIconManager(icons_);
    }
    void TearDown() override
    {
        if (icons_) {
            Pump();   // the queued changes hold the manager: let them run first
            InstallMapIconManager(nullptr);
            icons_->Release();
        }
        MapDrawFixture::TearDown();
    }
    CMapIconManager* icons_ = nullptr;
};

MAP_ICON_DATA Icon(int32_t n)
{
    MAP_ICON_DATA icon;
    icon.iconType = IT_DEM_ACTIVIST + n % 23;
    icon.stateIndex = n % 50;
    icon.ownerId = 1000 + n;
    icon.position[0] = static_cast<float>(n % 10) * 3.0f;
    icon.position[1] = static_cast<float>(n / 10) * 3.0f;
    icon.iconId = MakeMapIconId(n, icon.stateIndex, icon.iconType);
    return icon;
}

TEST_P(MapIconThreadTest, ChangesReachTheRecordsWhileTheMainThreadReads)
{
    constexpr int kIcons = 120;
    int64_t seen = 0;
    for (int n = 0; n < kIcons; ++n) {
        ASSERT_TRUE(icons_->AddIcon(Icon(n)));
        // The main thread reads while the render thread may be applying earlier changes.
        MAP_ICON_DATA record;
        if (icons_->FindIconData(Icon(n / 2).iconId, record)) ++seen;
        seen += icons_->FindNearestIcon(1000 + n / 2, -1, (n / 2) % 50) != -1;
        const float origin[3] = {0.0f, 0.0f, -50.0f}, down[3] = {0.0f, 0.0f, 1.0f};
        float hit[3];
        icons_->PickIcon(origin, down, hit);
        icons_->Update(0.016f);
    }
    Pump();
    EXPECT_EQ(icons_->GetIconCount(), kIcons);
    for (int n = 0; n < kIcons; ++n) {
        MAP_ICON_DATA record;
        ASSERT_TRUE(icons_->FindIconData(Icon(n).iconId, record)) << n;
        EXPECT_EQ(record, Icon(n));
    }
    // Selection and its marker go through the same tasks.
    icons_->SelectIcon(Icon(7).iconId);
    Pump();
    EXPECT_NE(icons_->FindSelectionMarker(), -1);
    for (int n = 0; n < kIcons; n += 2) icons_->RemoveIcon(Icon(n).iconId);
    Pump();
    EXPECT_EQ(icons_->GetIconCount(), kIcons / 2 + 1);   // the odd ones and the marker
    EXPECT_EQ(icons_->GetSelectedIcon(), Icon(7).iconId);
    icons_->RemoveIcon(Icon(7).iconId);
    Pump();
    EXPECT_EQ(icons_->GetSelectedIcon(), -1);
    icons_->ClearIcons();
    Pump();
    EXPECT_EQ(icons_->GetIconCount(), 0);
    EXPECT_GE(seen, 0);
}

TEST_P(MapIconThreadTest, AHideAndATurnRightAfterTheAddLandAfterIt)
{
    for (int n = 0; n < 20; ++n) {
        ASSERT_TRUE(icons_->AddIcon(Icon(n)));
        // Asked before the drawing thread has taken the add: they queue behind it.
        EXPECT_TRUE(icons_->SetIconShown(Icon(n).iconId, false));
        EXPECT_TRUE(icons_->SetIconRotation(Icon(n).iconId, 0.5f + static_cast<float>(n)));
    }
    Pump();
    for (int n = 0; n < 20; ++n) {
        MAP_ICON_DATA record;
        ASSERT_TRUE(icons_->FindIconData(Icon(n).iconId, record)) << n;
        EXPECT_FALSE(record.HasFlag0()) << n;
        EXPECT_EQ(record.rotation, 0.5f + static_cast<float>(n)) << n;
    }
    icons_->ClearIcons();
    Pump();
}

// The selection ring's turning starts on the game's thread before the drawing thread has laid
// the ring down: it waits for the ring instead of taking it for gone.
TEST_P(MapIconThreadTest, TheRingTurnsOnceItStandsThoughItsTurningStartedFirst)
{
    CProcessManager processes;
    GetGameShell()->SetProcessManager(&processes);
    ASSERT_TRUE(icons_->AddIcon(Icon(7)));
    Pump();
    std::atomic<bool> held{true};
    auto ticket = std::make_shared<maptest::TaskTicket>();
    if (Threaded()) GetDrawManager()->QueueTask(new maptest::FunctionTask([&] {
        while (held.load()) std::this_thread::yield();
    }, ticket));
    icons_->SelectIcon(Icon(7).iconId);
    processes.UpdateProcesses(100);
    processes.UpdateProcesses(100);
    EXPECT_EQ(processes.GetProcessCount(), 1u);
    held.store(false);
    if (Threaded()) ASSERT_TRUE(Await(*ticket));
    Pump();
    processes.UpdateProcesses(1000);
    Pump();   // the turn, too, lands through a task
    MAP_ICON_DATA ring;
    ASSERT_TRUE(icons_->FindIconData(icons_->FindSelectionMarker(), ring));
    EXPECT_GT(ring.rotation, 1.0f);
    EXPECT_EQ(processes.GetProcessCount(), 1u);
    icons_->ClearIcons();
    Pump();
    processes.UpdateProcesses(16);
    processes.UpdateProcesses(16);
    EXPECT_EQ(processes.GetProcessCount(), 0u);
    GetGameShell()->SetProcessManager(nullptr);
}

TEST_P(MapIconThreadTest, TheFrameUpdatePlacesTheObjectsOnTheGameThread)
{
    MAP_ICON_DATA icon = Icon(23);   // at (9, 6)
    icon.SetUniformScale(0.5f);
    ASSERT_TRUE(icons_->AddIcon(icon));
    Pump();
    auto* object = new CBXGameObject(0, nullptr);
    object->AddRef();   // the test's
    object->AddRef();   // handed to the manager
    icons_->AttachObjectNow(icon.iconId, 1, object);
    // The scene's update on this thread reads the placement right after the manager's update:
    // with the render thread running, it must not be writing the object meanwhile.
    for (int frame = 0; frame < 40; ++frame) {
        icons_->Update(0.016f);
        ASSERT_EQ(object->GetParent(), static_cast<ISceneNode*>(icons_)) << frame;
        EXPECT_FLOAT_EQ(object->position[0], 9.0f) << frame;
        EXPECT_FLOAT_EQ(object->position[1], 6.0f) << frame;
        EXPECT_FLOAT_EQ(object->scale[0], 0.5f * CMapDisplay::GetIconScaleFactor()) << frame;
        object->Update(0.016f);
        D3DXMATRIX local;
        object->GetLocalTransform(&local);
        EXPECT_FLOAT_EQ(local._41, 9.0f) << frame;
    }
    icons_->ClearIcons();
    Pump();
    EXPECT_EQ(object->GetParent(), nullptr);
    object->Release();
}

// Counts the pictures the icon pass hands over; draws nothing.
struct CountingRenderer : IMapIconRenderer {
    void SetParameter(int32_t, int32_t kind, const void*) override
    {
        if (kind == kTexture) pictures.fetch_add(1);
    }
    HRESULT BeginDrawing(int32_t, int32_t) override { return S_OK; }
    void EndDrawing() override {}
    float GetIconScale() override { return 1.0f; }
    std::atomic<int> pictures{0};
};

// Draws the icons' pictures once a pass, until enough were drawn; between its passes the
// drawing thread loads the pictures.
class DrawIconsTask : public CDrawManagerTask {
public:
    DrawIconsTask(CMapIconManager* icons, CountingRenderer* renderer, std::shared_ptr<maptest::TaskTicket> ticket)
        : m_icons(icons), m_renderer(renderer), m_ticket(std::move(ticket)) {}
    const char* GetName() override { return "DrawIconsTask"; }
    void Execute() override
    {
        if (!m_ticket->Enter()) {
            Complete();
            return;
        }
        m_icons->DrawIcons(1);   // the records stand upright
        const bool enough = m_renderer->pictures.load() >= 2000 || std::chrono::steady_clock::now() > m_end;
        m_ticket->Leave(enough);
        if (enough) Complete();
    }

private:
    CMapIconManager* m_icons;
    CountingRenderer* m_renderer;
    std::shared_ptr<maptest::TaskTicket> m_ticket;
    std::chrono::steady_clock::time_point m_end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
};

// The player raises states, zooms and picks on the game's thread, and the map is loaded anew, while
// the drawing thread draws the pictures, which sink in the raised state and take the zoom's size in
// the icon-only mode, and applies the states' icon bits to the map.
TEST_P(MapIconThreadTest, StatesRaisedWhileTheDrawingThreadDrawsThePictures)
{
    if (!Threaded()) GTEST_SKIP() << "one thread draws and raises in turn";
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(bxtest::contentDir());
    CStateMap* map = LoadMap("USA", true);
    ASSERT_TRUE(map);
    ASSERT_TRUE(InitializeWorld());
    GetWorld()->SetStateMap(map);
    ASSERT_EQ(AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.png"), S_OK);
    auto* root = new MWin(nullptr);
    auto* display = static_cast<CMapDisplay*>(CreateMapDisplay(root, nullptr, 40));
    display->LoadMap();
    CountingRenderer renderer;
    SetMapIconRenderer(&renderer);
    for (int n = 0; n < 50; ++n) {
        MAP_ICON_DATA icon = Icon(n);
        icon.iconType = IT_DEM_HQ_LV1;
        icon.iconId = MakeMapIconId(n, icon.stateIndex, icon.iconType);
        ASSERT_TRUE(icons_->AddIcon(icon));
    }
    auto ticket = std::make_shared<maptest::TaskTicket>();
    GetDrawManager()->QueueTask(new DrawIconsTask(icons_, &renderer, ticket));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    g_mapIconOnly = 1;
    CBXCamera* camera = display->GetMapCamera();
    ASSERT_TRUE(camera);
    for (int32_t state = 0; !ticket->Finished() && std::chrono::steady_clock::now() < end; state = (state + 1) % 50) {
        ASSERT_EQ(display->SelectState(state, false), S_OK);
        camera->AddZoom(state % 2 ? 0.05f : -0.05f, true);
        CMapDisplay::SetIconScaleFactor(state % 2 ? 0.96f : 1.0f);
        icons_->UpdateStateData();
        bool extension = false;
        display->PickState(32, 32, &extension);
        // A new campaign's map while the states' icon bits are still on their way.
        if (state % 10 == 0) {
            display->UnloadMap();
            display->LoadMap();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    g_mapIconOnly = 0;
    CMapDisplay::SetIconScaleFactor(1.0f);
    EXPECT_TRUE(Await(*ticket));
    EXPECT_GT(renderer.pictures.load(), 0);
    display->ClearSelection();
    SetMapIconRenderer(nullptr);
    icons_->ClearIcons();
    Pump();
    // The display lets go of the installed manager with its scene; this one is the fixture's.
    InstallMapIconManager(nullptr);
    root->DeleteAllChildren();
    delete root;
    MWin::SetDeletionDelay(0);
    MWin::FlushPendingDeletions();
    MWin::SetDeletionDelay(5);
    InstallMapIconManager(icons_);
    Pump();
    DeleteWorld();
    map->Release();
    std::filesystem::current_path(previous);
}

INSTANTIATE_TEST_SUITE_P(RenderThread, MapIconThreadTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Threaded" : "Direct"; });

}  // namespace
