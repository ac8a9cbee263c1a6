// The high scores, credits, tutorial browser and help pad drawn offscreen at 1024x768 from their
// shipped packs, on this thread and with a render thread: rows, rolling text, a playing movie and
// a tip picture read back as pixels, and a screenshot of each under the build folder
// ("extras-shots") for review.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/CThread.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/render/CDrawManager.h"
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
#include "engine/ui/IWindowHost.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/classBinkWin.h"
#include "game/content/ContentFactories.h"
#include "game/screens/CCreditsWnd.h"
#include "game/screens/CHelpPadWnd.h"
#include "game/screens/CHighScoresWnd.h"
#include "game/screens/CTutorialEntryWnd.h"
#include "game/screens/CTutorialWnd.h"
#include "game/screens/TutorialList.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameStrings.h"
#include "platform/bink/Bink.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "support/TempDir.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TestPaths.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// The movies' clock, moved on by the test's frame ticks.
uint64_t g_now = 0;
// Handed to the movie player in place of real time. The value is in microseconds and changes only
// in Tick, so which movie frame is due does not depend on how fast the machine draws.
uint64_t MovieClock() { return g_now; }

// Fixed answers for the window layer: the mouse rests in the corner, no wheel or key is active,
// and the screen has the device's size. Posted messages are dropped.
struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return kWidth; }
    int32_t GetScreenHeight() override { return kHeight; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

// Counts frames so that Draw can tell when the render thread has taken up a new tree. The count
// rises before the base class draws, so it marks a frame begun and not a frame finished.
class CountingDrawManager : public CDrawManager {
public:
    HRESULT RenderFrame() override
    {
        ++frames;
        return CDrawManager::RenderFrame();
    }
    // Atomic because the render thread raises it while the test's thread waits on it.
    std::atomic<int> frames{0};
};

// Runs each test twice, with drawing on the test's own thread (false) or on a render thread
// (true). SetUp brings up the device, strings, packs, pictures, movies and root window; tests make
// a screen, send ticks, call Draw and then measure the pixels it read back. In threaded runs the
// device is used here only while the render thread is paused or stopped.
class ExtrasDrawTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        MWin::SetWindowHost(&m_host);
        m_window = bx::d3d9::CreateSdlWindow("extras", kWidth, kHeight, false);
        ASSERT_NE(m_window, nullptr);
        m_manager = new CountingDrawManager;
        SetDrawManager(m_manager);
        if (Threaded()) {
            m_manager->SetThreaded(1);
            m_thread = new CThread(GfxThreadProc, new GfxThreadStart{m_window, kWidth, kHeight, 1, 0});
            SetGfxThread(m_thread);
            // The pause comes before the result is read and holds the render thread still while
            // this thread uses the device for the effect and the fonts below.
            ASSERT_TRUE(m_thread->Pause());
            ASSERT_EQ(GetGfxThreadInitResult(), S_OK);
        } else {
            int32_t windowed = 1, multisample = 0;
            ASSERT_EQ(m_manager->InitializeDevice(m_window, kWidth, kHeight, &windowed, &multisample), S_OK);
        }
        // The renderer and the effect each come with a reference, given back by the two Release
        // calls below once the manager has been given the effect.
        IRenderer* renderer = m_manager->GetRenderer();
        IGFXEffect* effect = nullptr;
        const std::string fx = (bxtest::contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
        ASSERT_EQ(renderer->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0), S_OK);
        ASSERT_EQ(m_manager->InitializeScreenSpaceEffect(effect), S_OK);
        effect->Release();
        renderer->Release();
        ASSERT_GT(m_manager->GetFontManager()->LoadPrivateFonts((bxtest::contentDir() / "fonts").string().c_str(), "*.ttf"), 0);
        if (Threaded()) {
            // This thread has to let go of the device before the render thread resumes and draws
            // with it.
            bx::d3d9::ReleaseDeviceThread(m_manager->GetNativeDevice());
            m_thread->Resume();
        }
        ASSERT_EQ(CreateResourceManager(), S_OK);
        IKVPackManager* packs = nullptr;
        ASSERT_TRUE(CreatePackManager(&packs, true));
        SetGlobalPackManager(packs);
        // Cached layouts and user types are shared by the whole program, so each test begins
        // without those of the one before.
        ClearLayoutCache();
        ClearUserTypes();
        const auto english = bxtest::contentDir() / "Data" / "English";
        for (const char* table : {"HighScoresWnd.str", "CreditsWnd.str", "TutorialWnd.str", "HelpPadWnd.str",
                                  "StatDescriptionText.str", "Common.str"})
            ASSERT_EQ(m_strings.LoadFile((english / table).string().c_str()), S_OK) << table;
        // The program now points at a member of this fixture; TearDown withdraws the pointer
        // before the member is destroyed.
        SetStringTables(&m_strings);
        contenttest::UseFolders(bxtest::contentDir().string(), m_user.str());
        // The rows' packs by name, the loose pictures and the movies, as the game indexes them.
        ASSERT_GE(RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), true), 7);
        ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
        ASSERT_EQ(AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.png"), S_OK);
        InitVideo(nullptr);   // no sound driver: the movies play silent
        AddMovieFolder((bxtest::contentDir() / "Movies").string().c_str(), "*.bik");
        // Set anew for each test, so ticks of an earlier one do not carry over into its movies.
        g_now = 1'000'000;
        BinkSetClock(MovieClock);

        // The root fills the screen, so a control's screen position is also its place in the
        // pixels read back.
        m_root = new MWin(nullptr);
        m_root->SetSize(kWidth, kHeight);
        m_root->CreateDrawRoot();
    }
    void TearDown() override
    {
        DestroyTutorialList();
        ShutdownVideo();
        BinkSetClock(nullptr);
        // The render thread is stopped before any node or device object is released, so nothing
        // can still be drawing from them. A failed stop is only an EXPECT, so the rest of the
        // cleanup still runs.
        if (m_thread) {
            EXPECT_TRUE(m_thread->Stop(1));
            SetGfxThread(nullptr);
            delete m_thread;
            m_thread = nullptr;
        }
        m_manager->ReleaseRootNodes();
        ReleaseTextureTileInputLayout();
        // The device keeps a reference to whatever is bound to it. Unbinding the declaration,
        // buffers and texture lets them go before the device itself does.
        if (IDirect3DDevice9* device = m_manager->GetNativeDevice()) {
            device->SetVertexDeclaration(nullptr);
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetIndices(nullptr);
            device->SetTexture(0, nullptr);
            if (Threaded()) bx::d3d9::ReleaseDeviceThread(device);
        }
        if (m_root) {
            // Children go first, then the root's drawing side, then the root.
            m_root->DeleteAllChildren();
            m_root->ReleaseDrawRoot();
            delete m_root;
        }
        // Deleted windows wait in a list for a while. A delay of 0 makes the flush destroy them
        // now, while the managers they may use still exist; the delay is then set back to 5.
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        SetStringTables(nullptr);
        ClearUserTypes();
        ClearLayoutCache();
        SetGlobalPackManager(nullptr);
        CKVObjectDef::SetImagesFromPack(false);
        // Release returns the references still left, so the loop runs until the shared manager is
        // gone and the next SetUp can create its own.
        if (CResourceManager* m = GetResourceManager())
            while (m->Release() > 0) {
            }
        // The draw manager goes before the window, because its device draws into that window.
        delete m_manager;
        bx::d3d9::DestroySdlWindow(m_window);
        MWin::SetWindowHost(nullptr);
    }
    bool Threaded() const { return GetParam(); }

    // Creates a screen under the root, points it at the shipped pack by full path, loads it and
    // waits for it. An assertion that fails in WaitReady leaves only that function, so the screen
    // is still returned and the failure is recorded.
    template <class Screen>
    Screen* Make(const char* pack)
    {
        auto* screen = new Screen(m_root);
        screen->SetLayoutName((bxtest::contentDir() / "Screens" / (std::string(pack) + ".kvpack")).string().c_str());
        screen->LoadLayout();
        WaitReady(screen);
        return screen;
    }

    // One frame's tick, as the game's frame update sends it.
    void Tick(int milliseconds)
    {
        // The movie clock counts microseconds and the windows take seconds: Tick(34) adds 34,000
        // to the clock and broadcasts 0.034.
        g_now += uint64_t(milliseconds) * 1000;
        classEditFieldWin::BroadcastFrameUpdate(milliseconds / 1000.0f);
    }
    // A screen that waits for its pictures (the render thread loads them) is ready within a bound.
    void WaitReady(classEditFieldWin* screen)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!screen->IsReady() && std::chrono::steady_clock::now() < end) {
            // Without a render thread, pictures load only when this thread draws, so the wait has
            // to draw or it would run into its bound.
            if (!Threaded()) Draw(nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(screen->IsReady());
    }

    // A few frames of the window tree (pictures load meanwhile), read back; the frame is also
    // written as a screenshot under the name.
    void Draw(const char* shot)
    {
        for (int i = 0; i < 4; ++i) {
            // The tree is built anew for each frame. This function's own reference is dropped once
            // the manager has the tree, so the manager alone decides how long it lives.
            CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
            top->AddRef();
            m_root->BuildDrawTree(top);
            m_manager->SetRootNode(top);
            top->Release();
            if (Threaded()) {
                // A frame already under way may still be using the old tree, and the count rises
                // at a frame's start. Waiting for two more starts means that one frame begun after
                // the tree was set has also been finished.
                const int target = m_manager->frames + 2;
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (m_manager->frames < target && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ASSERT_GE(m_manager->frames, target);
            } else {
                m_manager->ClearTarget(0);
                ASSERT_EQ(m_manager->RenderFrame(), S_OK);
            }
        }
        if (Threaded()) {
            // The render thread must stand still while the pixels are copied, since ReadBack uses
            // the device from this thread; afterwards the device is let go and the thread resumes.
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
        // Starting from zeros means that a failed copy reads as an empty screen, so the paint
        // checks fail and do not pass on an older picture.
        m_pixels.assign(size_t(kWidth) * kHeight, 0);
        IDirect3DDevice9* device = m_manager->GetNativeDevice();
        IDirect3DSurface9* target = nullptr;
        ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        // The copy takes the target's size and format because GetRenderTargetData needs both to
        // match, and lies in system memory so that it can be locked.
        ASSERT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
                  D3D_OK);
        if (device->GetRenderTargetData(target, copy) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        uint32_t p = 0;
                        // Rows lie Pitch bytes apart, which may be more than 4 * width, so the row
                        // offset must not be worked out from the width.
                        std::memcpy(&p, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                        // The top byte is dropped, so the cleared background compares equal to 0
                        // whatever its alpha.
                        m_pixels[size_t(y) * kWidth + x] = p & 0x00FFFFFFu;
                    }
                copy->UnlockRect();
            }
            if (shot) {
                const std::filesystem::path dir = std::filesystem::current_path() / "extras-shots";
                std::filesystem::create_directories(dir);
                // The suffix keeps the threaded run from overwriting the other run's screenshot.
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
        // A control that is missing counts as unpainted, so the caller's check fails without a
        // crash.
        if (!control) return 0;
        const POINT at = control->LocalToScreen(0, 0);
        int n = 0;
        // Clipped to the screen, because a control may reach past its edge and the pixel index
        // would then run out of the array. Black pixels count as background.
        for (int y = std::max<int>(0, at.y); y < std::min<int>(kHeight, at.y + control->GetHeight()); ++y)
            for (int x = std::max<int>(0, at.x); x < std::min<int>(kWidth, at.x + control->GetWidth()); ++x)
                n += m_pixels[size_t(y) * kWidth + x] != 0;
        return n;
    }
    // How many pixels of the control are near white (text on the dark backdrop).
    int Bright(MWin* control) const
    {
        int n = 0;
        // All three channels must exceed 180, so white text counts while gold, with its low blue,
        // does not.
        for (uint32_t p : Region(control)) n += ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) > 180 && (p & 0xFF) > 180;
        return n;
    }
    // How many pixels of the control are gold (a text box's border).
    int Gold(MWin* control) const
    {
        int n = 0;
        // Much red, a fair amount of green and little blue: 0xD4AF37 (212, 175, 55) counts, while
        // white fails on its blue.
        for (uint32_t p : Region(control)) n += ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0x90 && (p & 0xFF) < 0x80;
        return n;
    }
    // The control's pixels row by row, clipped to the screen. Two copies taken while the control
    // keeps its place and size can be compared index by index.
    std::vector<uint32_t> Region(MWin* control) const
    {
        std::vector<uint32_t> out;
        const POINT at = control->LocalToScreen(0, 0);
        for (int y = std::max<int>(0, at.y); y < std::min<int>(kHeight, at.y + control->GetHeight()); ++y)
            for (int x = std::max<int>(0, at.x); x < std::min<int>(kWidth, at.x + control->GetWidth()); ++x)
                out.push_back(m_pixels[size_t(y) * kWidth + x]);
        return out;
    }
    static int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int n = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
        return n;
    }
    // Most of the control is painted.
    void ExpectPainted(classEditFieldWin* screen, int index)
    {
        // The control must have more than half of its rectangle painted; pictures may keep some
        // black or transparent parts.
        MWin* control = screen->GetControl(index);
        ASSERT_NE(control, nullptr) << index;
        EXPECT_GT(Painted(control), control->GetWidth() * control->GetHeight() / 2) << control->GetName();
    }

    Host m_host;
    HWND m_window = nullptr;
    CountingDrawManager* m_manager = nullptr;
    // Null in runs without a render thread; TearDown relies on that.
    CThread* m_thread = nullptr;
    MWin* m_root = nullptr;
    StringTableManager m_strings;
    bxtest::TempDir m_user;
    // The last frame read back, row by row as 0x00RRGGBB. It is empty until the first Draw, so the
    // measuring helpers must not be used before one.
    std::vector<uint32_t> m_pixels;
};

TEST_P(ExtrasDrawTest, HighScoresAndHelpPadDrawTheirRowsAndPictures)
{
    auto* scores = Make<CHighScoresWnd>("HighScoreScreen");
    scores->Show();
    ASSERT_EQ(scores->GetList()->GetEntryCount(), 10);
    Draw("high-scores");
    for (int index : {CHighScoresWnd::kListBackground, CHighScoresWnd::kDoneBtn}) ExpectPainted(scores, index);
    // Each of the rows shows its score where the score stands.
    for (CCustomListBoxEntry* row : scores->GetList()->GetEntries())
        EXPECT_GT(Painted(row->GetControl(CHighScoreListEntry::kScore)), 20) << row->GetControl(1)->GetText();
    // Hidden before the pad is drawn, so that the pad's pixels are not mixed with those of the
    // score table.
    scores->Hide(1);

    auto* pad = Make<CHelpPadWnd>("HelpPadWnd");
    // The tip is queued before the pad is shown, and the check below makes sure that the pad then
    // stays open.
    pad->ShowTutorialTip(4);
    pad->Show();
    ASSERT_FALSE(pad->IsHiddenInTree());
    Draw("help-pad");
    MWin* image = pad->GetControl(CHelpPadWnd::kImage);
    ExpectPainted(pad, CHelpPadWnd::kImage);
    // The tip's red roof stands in the middle of the picture.
    const POINT at = image->LocalToScreen(image->GetWidth() / 2, image->GetHeight() / 3);
    const uint32_t roof = m_pixels[size_t(at.y) * kWidth + at.x];
    EXPECT_GT((roof >> 16) & 0xFF, 120u) << std::hex << roof;
    EXPECT_LT(roof & 0xFF, 100u) << std::hex << roof;
}

TEST_P(ExtrasDrawTest, CreditsRollOnFrameTicks)
{
    auto* credits = Make<CCreditsWnd>("CreditWnd");
    credits->SetCreditsFile((bxtest::contentDir() / "Data" / "Credits.txt").string());
    credits->Show();
    MWin* text = credits->GetControl(CCreditsWnd::kCreditText);
    // Frames until the lines, measured on the drawing side, have rolled into view (the bound only
    // catches a hang).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Each round sends ten ticks of 50 ms, half a second of rolling, and then draws. It ends once
    // 200 near-white pixels show that lines are in view.
    do {
        for (int i = 0; i < 10; ++i) Tick(50);
        Draw(nullptr);
    } while (Bright(text) < 200 && std::chrono::steady_clock::now() < end);
    Draw("credits");
    ExpectPainted(credits, CCreditsWnd::kBackBtn);
    // The gold frame stands around the rolling text, clear of its lines.
    const POINT at = text->LocalToScreen(0, 0);
    // How far outside the text control the border is looked for, in pixels on each side.
    constexpr int kMargin = 16;
    int frame = 0;
    for (int y = std::max<int>(0, at.y - kMargin); y < std::min<int>(kHeight, at.y + text->GetHeight() + kMargin); ++y)
        for (int x = std::max<int>(0, at.x - kMargin); x < std::min<int>(kWidth, at.x + text->GetWidth() + kMargin); ++x) {
            // Only the band around the control counts, so gold lettering among the credits cannot
            // pass for the frame.
            const bool inside = x >= at.x && x < at.x + text->GetWidth() && y >= at.y && y < at.y + text->GetHeight();
            const uint32_t p = m_pixels[size_t(y) * kWidth + x];
            if (!inside && ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0x90 && (p & 0xFF) < 0x80) ++frame;
        }
    // A closed border one pixel wide has about twice width plus height pixels, so this asks for at
    // least half of it.
    EXPECT_GT(frame, text->GetWidth() + text->GetHeight()) << "the frame around the text";
    const std::vector<uint32_t> before = Region(text);
    // Twenty ticks of 50 ms, one second of rolling between the two pictures.
    for (int i = 0; i < 20; ++i) Tick(50);
    Draw(nullptr);
    EXPECT_GT(Differences(before, Region(text)), 200);   // the lines moved up
}

TEST_P(ExtrasDrawTest, TutorialBrowserPlaysTheSelectedEntrysMovie)
{
    // The list has to be filled before the browser is made and shown, since its rows come from it.
    InstallContentFactories();
    CreateTutorialList();
    ASSERT_EQ(LoadGenericXMLFile((bxtest::contentDir() / "Data" / "English" / "TutorialEntry.xml").string().c_str(),
                                 nullptr, 0, nullptr),
              S_OK);
    auto* tutorials = Make<CTutorialWnd>("TotorialWnd");
    tutorials->Show();
    CCustomListBox* list = tutorials->GetList();
    ASSERT_GT(list->GetEntryCount(), 3);
    list->SelectEntry(list->GetEntries()[5], 1);   // "Giving Speeches", under the second heading
    classBinkWin* video = tutorials->GetVideo();
    // Selecting the entry must have opened its movie; the ticks below would otherwise have nothing
    // to play.
    ASSERT_NE(video->GetMovie(), nullptr);
    for (int i = 0; i < 3; ++i) Tick(34);
    Draw("tutorials");
    ExpectPainted(tutorials, CTutorialWnd::kList);
    ExpectPainted(tutorials, CTutorialWnd::kVideo);
    MWin* details = tutorials->GetControl(CTutorialWnd::kDetailsText);
    EXPECT_GT(Gold(details), details->GetWidth() + details->GetHeight()) << "the details' box";
    const std::vector<uint32_t> early = Region(video);
    // Twelve ticks of 34 ms move the clock on by 408 ms, after the 102 ms that came before the
    // first picture.
    for (int i = 0; i < 12; ++i) Tick(34);
    Draw(nullptr);
    EXPECT_GT(Differences(early, Region(video)), 100);   // later frames
    // Asks the movie itself as well, since changed pixels alone could have come from something
    // else drawn over the control.
    EXPECT_GT(video->GetMovie()->FrameNum, 2u);
}

}   // namespace

// The shell's side of the popup table, which this program never asks to show anything.
HWND GetMainWindowHandle() { return nullptr; }
void HideAllGameWindows() {}

namespace {

// Runs every test of the fixture once per value. The lambda turns the flag into the test's suffix,
// which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(RenderThread, ExtrasDrawTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "GfxThread" : "MainThread"; });

}   // namespace
