// The shared set-up of the campaign screens' offscreen draw tests.
#include "tests/game/screens/CampaignScreenDraw.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/foundation/CThread.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerTask.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IRenderer.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "engine/ui/classEditFieldWin.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TestPaths.h"

namespace screendraw {

namespace {
// A render thread's frames: each clears the target first and is counted.
class ClearingDrawManager : public CDrawManager {
public:
    // The count goes up only after the base class has returned, so whoever sees a new number knows
    // that frame is finished. Draw relies on this when it waits.
    HRESULT RenderFrame() override
    {
        ClearTarget(0);
        const HRESULT hr = CDrawManager::RenderFrame();
        ++frames;
        return hr;
    }
    // Atomic because the render thread raises it while Draw polls it from the test's thread.
    std::atomic<int> frames{0};
};
}  // namespace

// Builds the fixture from the bottom up: window, device, effect and fonts, resources and layout
// packs, strings, game and world, and last the root window. A failed ASSERT leaves only this
// function, so the calling test must check for a fatal failure itself before it goes on.
void CampaignScreenDraw::StartScreens(std::initializer_list<const char*> tables, const char* shotFolder, int issues,
                                      bool displayNames)
{
    m_shotFolder = shotFolder;
    MWin::SetWindowHost(&m_host);
    m_window = bx::d3d9::CreateSdlWindow("main screen", kWidth, kHeight, false);
    ASSERT_NE(m_window, nullptr);
    // Draw casts the manager to ClearingDrawManager whenever there is a render thread, so this
    // choice and the creation of the thread must hang on the same flag.
    m_manager = m_renderThread ? new ClearingDrawManager : new CDrawManager;
    SetDrawManager(m_manager);
    if (m_renderThread) {
        m_manager->SetThreaded(1);
        m_thread = new CThread(GfxThreadProc, new GfxThreadStart{m_window, kWidth, kHeight, 1, 0});
        SetGfxThread(m_thread);
        // The thread is paused before its start-up result is read and stays so until the effect
        // and the fonts are in place, since this thread works on the manager meanwhile.
        ASSERT_TRUE(m_thread->Pause());
        ASSERT_EQ(GetGfxThreadInitResult(), S_OK);
    } else {
        int32_t windowed = 1, multisample = 0;
        ASSERT_EQ(m_manager->InitializeDevice(m_window, kWidth, kHeight, &windowed, &multisample), S_OK);
    }
    IRenderer* renderer = m_manager->GetRenderer();
    IGFXEffect* effect = nullptr;
    const std::string fx = (bxtest::contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
    ASSERT_EQ(renderer->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0), S_OK);
    ASSERT_EQ(m_manager->InitializeScreenSpaceEffect(effect), S_OK);
    effect->Release();
    renderer->Release();
    ASSERT_GT(m_manager->GetFontManager()->LoadPrivateFonts((bxtest::contentDir() / "fonts").string().c_str(), "*.ttf"), 0);
    if (m_thread) {
        // This thread has used the device during the pause and gives it up before the render
        // thread goes on. Draw keeps the same order after reading back.
        bx::d3d9::ReleaseDeviceThread(m_manager->GetNativeDevice());
        m_thread->Resume();
    }
    ASSERT_EQ(CreateResourceManager(), S_OK);
    IKVPackManager* packs = nullptr;
    ASSERT_TRUE(CreatePackManager(&packs, true));
    SetGlobalPackManager(packs);
    ClearLayoutCache();
    ClearUserTypes();
    RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), false);
    // The loose pictures (logos) as the game indexes them.
    ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
    ASSERT_EQ(AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.png"), S_OK);
    const auto english = bxtest::contentDir() / "Data" / "English";
    for (const char* table : tables)
        ASSERT_EQ(m_strings.LoadFile((english / table).string().c_str()), S_OK) << table;
    // The global points into this fixture, so TearDown has to clear it before the string table
    // goes away.
    standins::g_strings = &m_strings;

    SetGameFlowServices(&m_flow);
    CreateGame();
    InitializeWorld();
    classWorld* world = GetWorld();
    world->ResetCampaign();
    auto* scenario = new CScenario();
    // Holds a reference of its own while the colours are set and the world takes the scenario
    // over; the Release below then gives it up.
    scenario->AddRef();
    scenario->SetPartyColor(0, MapColor{0.15f, 0.30f, 0.85f, 1.0f});
    scenario->SetPartyColor(1, MapColor{0.85f, 0.15f, 0.15f, 1.0f});
    scenario->SetPartyColor(2, MapColor{0.55f, 0.35f, 0.70f, 1.0f});
    world->SetScenario(scenario);
    scenario->Release();
    auto* map = new TestStateMap();
    m_ohio = new TestState("Ohio", 1000, 40, 45, 15, 18);
    map->AddState(m_ohio);
    // Gives the issues differing but repeatable values. For i = 7 the name is "ISSUE7", the third
    // argument 13 and the last 7 % 5 - 2 = 0; the last one cycles through -2 to 2.
    for (int i = 0; i < issues; ++i) {
        auto* issue =
            map->AddIssue(new TestIssue(("ISSUE" + std::to_string(i)).c_str(), false, 20 - i, static_cast<int16_t>(i % 5 - 2)));
        if (displayNames) issue->SetDisplay(("Issue " + std::to_string(i)).c_str());
    }
    world->SetStateMap(map);
    for (int32_t side = 0; side < 2; ++side) {
        // The definition is kept in m_defs instead of on the stack, because CreatePlayer is given
        // its address.
        classCandidateFromFile& def = m_defs.emplace_back();
        def.SetKey(side ? "Righty" : "Lefty");
        def.SetFirstName(side ? "Rita" : "Leo");
        def.SetLastName(side ? "Right" : "Left");
        def.SetStamina(6);
        def.SetPoliticalParty(side);
        ASSERT_NE(world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0), nullptr);
    }
    world->SetCurrentWeek(3);
    world->SetLastWeek(20);

    m_root = new MWin(nullptr);
    m_root->SetSize(kWidth, kHeight);
    m_root->CreateDrawRoot();
}

// The render thread goes first, so no frame is being drawn while nodes, windows and resources are
// taken down. After that windows go before the world, and resources before the draw manager.
void CampaignScreenDraw::TearDown()
{
    if (m_thread) {
        EXPECT_TRUE(m_thread->Stop(1));
        SetGfxThread(nullptr);
        delete m_thread;
        m_thread = nullptr;
    }
    m_manager->ReleaseRootNodes();
    ReleaseTextureTileInputLayout();
    if (IDirect3DDevice9* device = m_manager->GetNativeDevice()) {
        // A Direct3D 9 device holds references to whatever is bound to it. Unbinding lets the
        // declaration, buffers and texture go when their owners release them.
        device->SetVertexDeclaration(nullptr);
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
        device->SetTexture(0, nullptr);
        if (m_renderThread) bx::d3d9::ReleaseDeviceThread(device);
    }
    if (m_root) {
        m_root->DeleteAllChildren();
        m_root->ReleaseDrawRoot();
        delete m_root;
    }
    // With the delay at 0 the flush deals with the waiting windows now, while the world and the
    // game still exist. The delay is static, so it is set to 5 again for the tests that follow.
    MWin::SetDeletionDelay(0);
    MWin::FlushPendingDeletions();
    MWin::SetDeletionDelay(5);
    if (classWorld* world = GetWorld()) {
        // The world's scenario and map are not let go by deleting the world.
        world->ResetCampaign();
        world->SetScenario(nullptr);
        world->SetStateMap(nullptr);
    }
    DeleteWorld();
    DestroyGame();
    SetGameFlowServices(nullptr);
    standins::g_strings = nullptr;
    ClearUserTypes();
    ClearLayoutCache();
    SetGlobalPackManager(nullptr);
    CKVObjectDef::SetImagesFromPack(false);
    // Releases until the count reaches zero, whoever still held a reference. The pointer must not
    // be used after the loop.
    if (CResourceManager* m = GetResourceManager())
        while (m->Release() > 0) {
        }
    // The device was created on this window, so the manager goes before the window is destroyed.
    delete m_manager;
    bx::d3d9::DestroySdlWindow(m_window);
    MWin::SetWindowHost(nullptr);
}

void CampaignScreenDraw::Draw(const char* shot)
{
    for (int i = 0; i < 4; ++i) {
        // A fresh tree is built for each pass. The reference taken here only bridges the time
        // until the manager has the tree as its root.
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        m_root->BuildDrawTree(top);
        m_manager->SetRootNode(top);
        top->Release();
        if (m_thread) {
            // Two whole frames of this tree.
            auto* counting = static_cast<ClearingDrawManager*>(m_manager);
            // A frame may already be under way with the old tree when the root changes. With 10
            // frames counted, the 11th may be that one, but the 12th began afterwards, so waiting
            // for 12 ensures the new tree was drawn.
            const int target = counting->frames + 2;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (counting->frames < target && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_GE(counting->frames, target);
        } else {
            m_manager->ClearTarget(0);
            ASSERT_EQ(m_manager->RenderFrame(), S_OK);
        }
    }
    // The render thread must stand still while ReadBack uses the device from here. A failed ASSERT
    // in ReadBack returns only from ReadBack, so the Resume below is still reached.
    if (m_thread) {
        ASSERT_TRUE(m_thread->Pause());
    }
    ReadBack(shot);
    if (m_thread) {
        bx::d3d9::ReleaseDeviceThread(m_manager->GetNativeDevice());
        m_thread->Resume();
    }
}

// Waits up to 30 seconds for the manager's tasks to run out. Without a render thread this thread
// executes the passes itself; with one it sends probes until one of them finds the lists empty.
void CampaignScreenDraw::RunTasks()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    if (!m_thread) {
        while (m_manager->GetPendingTaskCount() + m_manager->GetActiveTaskCount() > 0 &&
               std::chrono::steady_clock::now() < end)
            m_manager->ExecuteTaskPass();
        return;
    }
    // The task lists belong to the render thread: a task of its own looks at them there.
    class Probe : public CDrawManagerTask {
    public:
        void Execute() override
        {
            CDrawManager* manager = GetDrawManager();
            // The probe is itself an active task while it runs, so one active task still means
            // idle. The result is stored before Complete, so it is final once IsDone turns true.
            idle = manager->GetPendingTaskCount() == 0 && manager->GetActiveTaskCount() <= 1;
            Complete();
        }
        std::atomic<bool> idle{false};
    };
    bool idle = false;
    while (!idle && std::chrono::steady_clock::now() < end) {
        auto* probe = new Probe;
        // This reference keeps the probe alive for reading its result after the render thread is
        // done with it.
        probe->AddRef();
        m_manager->QueueTask(probe);
        while (!probe->IsDone() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        idle = probe->IsDone() && probe->idle;
        probe->Release();
    }
    EXPECT_TRUE(idle) << "the render thread's tasks never finished";
}

// Fills m_pixels for Painted and saves the picture. The pixels are zeroed first, so if the copy or
// the lock fails every control counts as unpainted and no old picture is mistaken for the new one.
void CampaignScreenDraw::ReadBack(const char* shot)
{
    m_pixels.assign(size_t(kWidth) * kHeight, 0);
    IDirect3DDevice9* device = m_manager->GetNativeDevice();
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    // A render target in video memory cannot in general be locked, so its data goes through a
    // system memory surface, which GetRenderTargetData requires to have the same size and format.
    ASSERT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    if (device->GetRenderTargetData(target, copy) == D3D_OK) {
        D3DLOCKED_RECT locked{};
        if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    uint32_t p = 0;
                    // Rows are found by the pitch, which may be larger than the width times four.
                    // The copy assumes four bytes a pixel.
                    std::memcpy(&p, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                    // The top byte is masked off, so black is 0 whatever that byte holds:
                    // 0xFF000000 becomes 0 and 0xFF102030 becomes 0x102030.
                    m_pixels[size_t(y) * kWidth + x] = p & 0x00FFFFFFu;
                }
            copy->UnlockRect();
        }
        const std::filesystem::path dir = std::filesystem::current_path() / m_shotFolder;
        std::filesystem::create_directories(dir);
        const std::string file = (dir / (std::string(shot) + (m_renderThread ? "-gfxthread" : "") + ".png")).string();
        EXPECT_EQ(D3DXSaveSurfaceToFileA(file.c_str(), D3DXIFF_PNG, copy, nullptr, nullptr), D3D_OK) << file;
    }
    copy->Release();
    target->Release();
}

// Counts pixels that are not black within the control's rectangle in the last picture read, so
// Draw must have run before. The rectangle is clipped to the screen: a control 50 wide at x = -10
// is counted over columns 0 to 39. Anything drawn on top of the control counts as well.
int CampaignScreenDraw::Painted(const MWin* control) const
{
    const POINT at = control->LocalToScreen(0, 0);
    int n = 0;
    for (int y = std::max<int>(0, at.y); y < std::min<int>(kHeight, at.y + control->GetHeight()); ++y)
        for (int x = std::max<int>(0, at.x); x < std::min<int>(kWidth, at.x + control->GetWidth()); ++x)
            n += m_pixels[size_t(y) * kWidth + x] != 0;
    return n;
}

bool CampaignScreenDraw::Ready(classEditFieldWin* window)
{
    window->LoadLayout();
    return window->HasRecords() && window->IsReady();
}

// More than half of the window's full area must be painted: a 100 by 40 window needs at least 2001
// pixels. Parts outside the screen count towards the area but cannot be painted.
void CampaignScreenDraw::ExpectPainted(const MWin* window)
{
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(window->IsHiddenInTree());
    EXPECT_GT(Painted(window), window->GetWidth() * window->GetHeight() / 2) << window->GetName();
}

}  // namespace screendraw
