// The options screen and the save and load screen drawn offscreen at 1024x768 from their shipped
// packs, from the title menu and in a game, on this thread and with a render thread: the rows,
// buttons and saved games show where they stand, and a screenshot per state is written under the
// build folder ("options-shots") for review.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/CThread.h"
#include "engine/foundation/FileIndex.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IRenderer.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/COptionsEntryWnd.h"
#include "game/screens/COptionsWnd.h"
#include "game/screens/CSaveLoadEntryWnd.h"
#include "game/screens/CSaveLoadWnd.h"
#include "game/screens/OptionsServices.h"
#include "game/shell/GameScreens.h"
#include "game/shell/GameStrings.h"
#include "game/shell/MilestoneEvents.h"
#include "game/shell/SaveGameManager.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "support/TempDir.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/game/screens/ScreenPixels.h"
#include "tests/support/TestPaths.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return kWidth; }
    int32_t GetScreenHeight() override { return kHeight; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

// A frame draws over what the last one left (the game's scenes clear their own targets), and
// the back buffer keeps its pixels across frames: every frame here starts from black, on
// whichever thread draws it. Otherwise a frame the render thread drew from an older tree, before
// the newest one arrived, would leave its windows behind.
class CountingDrawManager : public CDrawManager {
public:
    HRESULT RenderFrame() override
    {
        ++frames;
        ClearTarget(0);
        return CDrawManager::RenderFrame();
    }
    std::atomic<int> frames{0};
};

class OptionsDrawTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        MWin::SetWindowHost(&m_host);
        m_window = bx::d3d9::CreateSdlWindow("options", kWidth, kHeight, false);
        ASSERT_NE(m_window, nullptr);
        m_manager = new CountingDrawManager;
        SetDrawManager(m_manager);
        if (Threaded()) {
            m_manager->SetThreaded(1);
            m_thread = new CThread(GfxThreadProc, new GfxThreadStart{m_window, kWidth, kHeight, 1, 0});
            SetGfxThread(m_thread);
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
        if (Threaded()) {
            bx::d3d9::ReleaseDeviceThread(m_manager->GetNativeDevice());
            m_thread->Resume();
        }
        ASSERT_EQ(CreateResourceManager(), S_OK);
        // Loose pictures named "./gfx/..." (the save icon) resolve through the graphics index, as
        // the shell builds it.
        ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
        ASSERT_EQ(AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.png"), S_OK);
        IKVPackManager* packs = nullptr;
        ASSERT_TRUE(CreatePackManager(&packs, true));
        SetGlobalPackManager(packs);
        ClearLayoutCache();
        ClearUserTypes();
        const auto english = bxtest::contentDir() / "Data" / "English";
        for (const char* table : {"OptionsWnd.str", "SaveLoadWnd.str", "SaveLoadConfigsWnd.str", "SaveGame.str",
                                  "MessageBox.str"})
            ASSERT_EQ(m_strings.LoadFile((english / table).string().c_str()), S_OK) << table;
        SetStringTables(&m_strings);
        contenttest::UseFolders(bxtest::contentDir().string(), m_user.str());

        m_root = new MWin(nullptr);
        m_root->SetSize(kWidth, kHeight);
        m_root->CreateDrawRoot();
    }
    void TearDown() override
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
            device->SetVertexDeclaration(nullptr);
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetIndices(nullptr);
            device->SetTexture(0, nullptr);
            if (Threaded()) bx::d3d9::ReleaseDeviceThread(device);
        }
        if (m_root) {
            m_root->DeleteAllChildren();
            m_root->ReleaseDrawRoot();
            delete m_root;
        }
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        SetStringTables(nullptr);
        ClearUserTypes();
        ClearLayoutCache();
        SetGlobalPackManager(nullptr);
        CKVObjectDef::SetImagesFromPack(false);
        if (CResourceManager* m = GetResourceManager())
            while (m->Release() > 0) {
            }
        delete m_manager;
        bx::d3d9::DestroySdlWindow(m_window);
        MWin::SetWindowHost(nullptr);
    }
    bool Threaded() const { return GetParam(); }

    template <class Screen>
    Screen* Make(const char* pack)
    {
        auto* screen = new Screen(m_root);
        screen->SetLayoutName((bxtest::contentDir() / "Screens" / (std::string(pack) + ".kvpack")).string().c_str());
        screen->LoadLayout();
        // The options screen waits for its rows' pictures, which the frames load.
        for (int i = 0; i < 200 && !screen->IsReady(); ++i) Draw(nullptr);
        EXPECT_TRUE(screen->IsReady()) << pack;
        return screen;
    }

    // A few frames of the window tree (pictures load meanwhile), read back; the frame is also
    // written as a screenshot under the name.
    void Draw(const char* shot)
    {
        for (int i = 0; i < 4; ++i) {
            CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
            top->AddRef();
            m_root->BuildDrawTree(top);
            m_manager->SetRootNode(top);
            top->Release();
            if (Threaded()) {
                const int target = m_manager->frames + 2;
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (m_manager->frames < target && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ASSERT_GE(m_manager->frames, target);
            } else {
                ASSERT_EQ(m_manager->RenderFrame(), S_OK);
            }
        }
        if (Threaded()) {
            ASSERT_TRUE(m_thread->Pause());
        }
        ReadBack(shot);
        if (Threaded()) {
            bx::d3d9::ReleaseDeviceThread(m_manager->GetNativeDevice());
            m_thread->Resume();
        }
    }
    void ReadBack(const char* shot)
    {
        m_pixels.assign(size_t(kWidth) * kHeight, 0);
        IDirect3DDevice9* device = m_manager->GetNativeDevice();
        IDirect3DSurface9* target = nullptr;
        ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        ASSERT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
                  D3D_OK);
        if (device->GetRenderTargetData(target, copy) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        uint32_t p = 0;
                        std::memcpy(&p, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                        m_pixels[size_t(y) * kWidth + x] = p & 0x00FFFFFFu;
                    }
                copy->UnlockRect();
            }
            if (shot) {
                const std::filesystem::path dir = std::filesystem::current_path() / "options-shots";
                std::filesystem::create_directories(dir);
                const std::string file = (dir / (std::string(shot) + (Threaded() ? "-gfxthread" : "") + ".png")).string();
                EXPECT_EQ(D3DXSaveSurfaceToFileA(file.c_str(), D3DXIFF_PNG, copy, nullptr, nullptr), D3D_OK) << file;
            }
        }
        copy->Release();
        target->Release();
    }
    // How many pixels of the control's rectangle are not the cleared background.
    int Painted(MWin* control) const
    {
        if (!control) return 0;
        const POINT at = control->LocalToScreen(0, 0);
        int n = 0;
        for (int y = std::max<int>(0, at.y); y < std::min<int>(kHeight, at.y + control->GetHeight()); ++y)
            for (int x = std::max<int>(0, at.x); x < std::min<int>(kWidth, at.x + control->GetWidth()); ++x)
                n += m_pixels[size_t(y) * kWidth + x] != 0;
        return n;
    }
    std::vector<uint32_t> Region(MWin* control) const
    {
        std::vector<uint32_t> out;
        const POINT at = control->LocalToScreen(0, 0);
        for (int y = std::max<int>(0, at.y); y < std::min<int>(kHeight, at.y + control->GetHeight()); ++y)
            for (int x = std::max<int>(0, at.x); x < std::min<int>(kWidth, at.x + control->GetWidth()); ++x)
                out.push_back(m_pixels[size_t(y) * kWidth + x]);
        return out;
    }
    // How many pixels along the middle row of the control's rectangle are light (all channels
    // above 0xC0).
    int Light(MWin* control) const
    {
        return screenpixels::LightAcrossMiddle(m_pixels, kWidth, kHeight, control);
    }
    // How many pixels of the control's rectangle are markedly blue (the bullets' navy face).
    int Navy(MWin* control) const
    {
        int n = 0;
        for (uint32_t p : Region(control)) n += (p & 0xFF) > ((p >> 16) & 0xFF) + 0x40;
        return n;
    }
    // Every pixel of the control's rectangle alike: nothing drawn there.
    bool Uniform(MWin* control) const
    {
        const std::vector<uint32_t> pixels = Region(control);
        for (uint32_t p : pixels)
            if (p != pixels.front()) return false;
        return !pixels.empty();
    }
    static int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int n = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
        return n;
    }
    // How many pixels of the whole frame are not the cleared background: a screen's backdrop
    // covers whatever was shown before it.
    int PaintedScreen() const
    {
        int n = 0;
        for (uint32_t p : m_pixels) n += p != 0;
        return n;
    }
    // Most of the control is painted.
    void ExpectPainted(classEditFieldWin* screen, int index)
    {
        MWin* control = screen->GetControl(index);
        ASSERT_NE(control, nullptr) << index;
        EXPECT_GT(Painted(control), control->GetWidth() * control->GetHeight() / 2) << control->GetName();
    }

    Host m_host;
    HWND m_window = nullptr;
    CountingDrawManager* m_manager = nullptr;
    CThread* m_thread = nullptr;
    MWin* m_root = nullptr;
    StringTableManager m_strings;
    bxtest::TempDir m_user;
    std::vector<uint32_t> m_pixels;
};

TEST_P(OptionsDrawTest, BothScreensFromTheTitleMenuAndInAGame)
{
    // The row and list-row packs as the game's file index finds them; a preferences file; the
    // options' outside services answering fixed values; a save folder of three saves.
    for (const char* pack : {"OptionsSectionEntry", "OptionsSliderEntry", "OptionsSpinnerEntry", "OptionsYesNoEntry",
                             "SaveLoadConfigEntry"}) {
        std::string key = std::string("screens/") + pack + ".kvpack";
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string path = (bxtest::contentDir() / "Screens" / (std::string(pack) + ".kvpack")).string();
        GetGlobalFileIndex().AddFile(key.c_str(), path.c_str(), 0, true);
    }
    const std::string prefsPath = (m_user / "Prefs.ini").string();
    std::ofstream(prefsPath) << "[Video]\nDisplayWidth=1024\nDisplayHeight=768\n";
    PrefsFile prefs(prefsPath.c_str(), false);
    contenttest::SetPreferences(&prefs);
    OptionsServices& services = GetOptionsServices();
    services.displayModes = []() { return std::vector<GFXResolution>{{800, 600}, {1024, 768}, {1280, 720}}; };
    services.maxMultisample = []() { return 8; };
    services.moveCamera = nullptr;
    services.cameraMoving = []() { return false; };
    SaveGameManager saves;
    std::filesystem::create_directories(m_user / "Saves");
    saves.SetFolder((m_user / "Saves").string().c_str());
    saves.SetExtension(".BX3Save");
    for (const char* name : {"Spring Offensive", "Iowa Gamble", "Final Push"})
        std::ofstream(m_user / "Saves" / (std::string(name) + ".BX3Save"), std::ios::binary) << std::string(1500, 'x');
    SetSaveGameManager(&saves);
    InitializeWorld();
    CreateGame();
    CreateMilestoneEvents();
    SignalMilestone(Milestone::GameWindowsCreated);

    // From the title menu: only Back.
    MWin* menu = new MWin(m_root);
    SetGameScreen(GameScreen::MainMenu, menu);
    SetOptionsReturnWindow(menu);
    auto* options = Make<COptionsWnd>("OptionsWnd");
    options->Show();
    Draw("options-from-title");
    for (int column : {COptionsWnd::kColumn1, COptionsWnd::kColumn2, COptionsWnd::kColumn3}) ExpectPainted(options, column);
    ExpectPainted(options, COptionsWnd::kBack);
    EXPECT_TRUE(Uniform(options->GetControl(COptionsWnd::kQuickSave)));   // not drawn
    // Every row is drawn where it stands in its column.
    for (int id : {COptionsWnd::kResolution, COptionsWnd::kMusicVolume, COptionsWnd::kBobbling}) {
        MWin* row = options->GetRow(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_GT(Painted(row), row->GetWidth() * row->GetHeight() / 4) << id;
        MWin* bullet = static_cast<COptionsEntryWnd*>(row)->GetControl(0);   // each kind of row's bullet comes first
        EXPECT_GT(Navy(bullet), bullet->GetWidth() * bullet->GetHeight() / 4) << "the bullet of row " << id;
    }
    // Ticking a box changes its pixels.
    auto* bobbling = options->GetRow(COptionsWnd::kBobbling);
    MWin* noBox = bobbling->GetControl(6);
    const std::vector<uint32_t> before = Region(noBox);
    options->SetYesNoValue(COptionsWnd::kBobbling, 0, 0);
    Draw(nullptr);
    EXPECT_GT(Differences(before, Region(noBox)), noBox->GetWidth() * noBox->GetHeight() / 8);

    // In a game: the menu's four buttons.
    SetOptionsReturnWindow(nullptr);
    GetGame()->SetCampaignRunning(1);
    options->Hide(1);
    options->Show();
    Draw("options-in-game");
    EXPECT_TRUE(options->GetControl(COptionsWnd::kBack)->IsHiddenInTree());
    for (int index : {COptionsWnd::kQuickSave, COptionsWnd::kSaveLoad, COptionsWnd::kMainMenu, COptionsWnd::kDone})
        ExpectPainted(options, index);
    EXPECT_TRUE(Uniform(options->GetControl(COptionsWnd::kBack)));
    options->Hide(1);

    // The save and load screen from the title menu, then in a game.
    auto* screen = Make<CSaveLoadWnd>("SaveLoadWnd");
    GetGame()->SetCampaignRunning(0);
    screen->Show();
    Draw("save-load-from-title");
    ASSERT_EQ(screen->GetList()->GetEntryCount(), 3);
    for (int index : {CSaveLoadWnd::kList, CSaveLoadWnd::kLoad, CSaveLoadWnd::kBack}) ExpectPainted(screen, index);
    EXPECT_GT(PaintedScreen(), kWidth * kHeight * 9 / 10) << "the backdrop covers the screen";
    EXPECT_GT(Light(screen->GetControl(CSaveLoadWnd::kName)), 0) << "the name field's box";
    for (CCustomListBoxEntry* row : screen->GetList()->GetEntries()) {
        EXPECT_GT(Painted(row->GetControl(CSaveLoadEntryWnd::kName)), 0);
        // The save icon: its navy body, which the row's own look does not have.
        MWin* icon = row->GetControl(CSaveLoadEntryWnd::kImage);
        ASSERT_NE(icon, nullptr);
        int navy = 0;
        for (uint32_t p : Region(icon)) navy += (p & 0xFF) > ((p >> 16) & 0xFF) + 40;
        EXPECT_GT(navy, icon->GetWidth() * icon->GetHeight() / 8);
    }
    screen->Hide(1);
    GetGame()->SetCampaignRunning(1);
    GetGame()->SetWeekEndFlag(1, 1);
    GetWorld()->SetLastWeek(20);
    screen->Show();
    Draw("save-load-in-game");
    ExpectPainted(screen, CSaveLoadWnd::kSave);

    GetGame()->SetCampaignRunning(0);
    m_root->DeleteAllChildren();
    SetSaveGameManager(nullptr);
    contenttest::SetPreferences(nullptr);
    ResetOptionsServices();
    ForgetGameScreens();
    CloseMilestoneEvents();
    DestroyGame();
    DeleteWorld();
}

INSTANTIATE_TEST_SUITE_P(RenderThread, OptionsDrawTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "GfxThread" : "MainThread"; });

}   // namespace
