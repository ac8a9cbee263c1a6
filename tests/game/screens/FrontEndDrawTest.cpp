// The front end's screens drawn offscreen at 1024x768 from their shipped packs, on this thread
// and with a render thread: each screen's controls show where they stand, and one screenshot per
// screen state is written under the build folder ("front-end-shots") for review.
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
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CLoadingWnd.h"
#include "game/screens/CMainMenu.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CWorldSetupWnd.h"
#include "game/shell/GameStrings.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "support/TempDir.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/game/screens/ScreenPixels.h"
#include "tests/support/TestPaths.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// Gives the windows fixed answers: the pointer rests at the corner, no wheel or modifier keys, and
// a screen the size of the test's window. Messages posted to the main window are dropped.
struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return kWidth; }
    int32_t GetScreenHeight() override { return kHeight; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

class CountingDrawManager : public CDrawManager {
public:
    HRESULT RenderFrame() override
    {
        // Counted before the drawing, so a count of n says that frame n has begun and, with one
        // thread rendering, that frame n - 1 has returned. Draw's wait depends on this.
        ++frames;
        return CDrawManager::RenderFrame();
    }
    // Atomic because the render thread raises it while the test's thread polls it.
    std::atomic<int> frames{0};
};

// Runs the same drawing in two modes. Without a render thread the test renders its own frames.
// With one, the thread renders continuously, and the test touches the device only while that
// thread is paused or stopped, letting go of the device before it resumes the thread.
class FrontEndDrawTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        MWin::SetWindowHost(&m_host);
        m_window = bx::d3d9::CreateSdlWindow("front end", kWidth, kHeight, false);
        ASSERT_NE(m_window, nullptr);
        m_manager = new CountingDrawManager;
        SetDrawManager(m_manager);
        if (Threaded()) {
            m_manager->SetThreaded(1);
            m_thread = new CThread(GfxThreadProc, new GfxThreadStart{m_window, kWidth, kHeight, 1, 0});
            SetGfxThread(m_thread);
            // The thread sets up the device itself. Its result is read after the pause, and the
            // thread stays paused while the effect and fonts are loaded from here.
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
            // This thread must give up the device before the render thread runs again.
            bx::d3d9::ReleaseDeviceThread(m_manager->GetNativeDevice());
            m_thread->Resume();
        }
        ASSERT_EQ(CreateResourceManager(), S_OK);
        IKVPackManager* packs = nullptr;
        ASSERT_TRUE(CreatePackManager(&packs, true));
        SetGlobalPackManager(packs);
        // Layouts and user types are kept globally, so both are emptied here and again in TearDown
        // to keep one run's state out of the next.
        ClearLayoutCache();
        ClearUserTypes();
        const auto english = bxtest::contentDir() / "Data" / "English";
        for (const char* table : {"TitleScreenWnd.str", "WorldSetupScreen.str", "StatDescriptionText.str",
                                  "GameSetupWnd.str", "MessageBox.str"})
            ASSERT_EQ(m_strings.LoadFile((english / table).string().c_str()), S_OK) << table;
        // The global tables point at a member of the fixture, so TearDown has to take the pointer
        // back before the fixture goes.
        SetStringTables(&m_strings);
        // Content is read from the shipped folder, while the user folder is a temporary one, so
        // the player's real folder isn't involved.
        contenttest::UseFolders(bxtest::contentDir().string(), m_user.str());

        m_root = new MWin(nullptr);
        m_root->SetSize(kWidth, kHeight);
        m_root->CreateDrawRoot();
    }
    void TearDown() override
    {
        // The thread goes first: nothing may be rendering while the nodes, the bound resources and
        // the windows are taken down.
        if (m_thread) {
            EXPECT_TRUE(m_thread->Stop(1));
            SetGfxThread(nullptr);
            delete m_thread;
            m_thread = nullptr;
        }
        m_manager->ReleaseRootNodes();
        ReleaseTextureTileInputLayout();
        if (IDirect3DDevice9* device = m_manager->GetNativeDevice()) {
            // A Direct3D 9 device holds references to what is bound to it. Unbinding lets those
            // resources go before the device does.
            device->SetVertexDeclaration(nullptr);
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetIndices(nullptr);
            device->SetTexture(0, nullptr);
            if (Threaded()) bx::d3d9::ReleaseDeviceThread(device);
        }
        if (m_root) {
            // Deletes the screens that Make created, as they are children of the root.
            m_root->DeleteAllChildren();
            m_root->ReleaseDrawRoot();
            delete m_root;
        }
        // With no delay, the flush destroys the windows still waiting for deletion now, while the
        // strings, layouts and packs they may use are still in place. The delay is then set to 5
        // again.
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        SetStringTables(nullptr);
        ClearUserTypes();
        ClearLayoutCache();
        SetGlobalPackManager(nullptr);
        CKVObjectDef::SetImagesFromPack(false);
        // Releases until the count reaches zero, whoever still holds a reference, so that the
        // manager is gone before the draw manager is deleted.
        if (CResourceManager* m = GetResourceManager())
            while (m->Release() > 0) {
            }
        // The draw manager is deleted before the window that its device was created on.
        delete m_manager;
        bx::d3d9::DestroySdlWindow(m_window);
        MWin::SetWindowHost(nullptr);
    }
    bool Threaded() const { return GetParam(); }

    // Builds a screen under the root, which owns it from then on. The layout name has to be set
    // before LoadLayout reads it. A screen that isn't ready is reported, but still returned.
    template <class Screen>
    Screen* Make(const char* pack)
    {
        auto* screen = new Screen(m_root);
        screen->SetLayoutName((bxtest::contentDir() / "Screens" / (std::string(pack) + ".kvpack")).string().c_str());
        screen->LoadLayout();
        EXPECT_TRUE(screen->IsReady()) << pack;
        return screen;
    }

    // A few frames of the window tree (pictures load meanwhile), read back; the frame is also
    // written as a screenshot under the name.
    void Draw(const char* shot)
    {
        // Several passes, because a picture that is still loading in the first can appear in a
        // later one. Each pass builds a fresh tree from the windows' current state.
        for (int i = 0; i < 4; ++i) {
            CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
            // Holds the node during building and handover; the matching Release follows once the
            // manager has been given it.
            top->AddRef();
            m_root->BuildDrawTree(top);
            m_manager->SetRootNode(top);
            top->Release();
            if (Threaded()) {
                // Two more frames, because the one in progress may still use the previous tree. If
                // the count is 7, frame 8 begins after the new root was set, and a count of 9
                // shows that frame 8 has finished.
                const int target = m_manager->frames + 2;
                // The deadline turns a stuck render thread into a failed assertion instead of an
                // endless wait.
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (m_manager->frames < target && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // A failed assertion leaves only Draw, not the test: the caller goes on with the
                // pixels of the previous shot.
                ASSERT_GE(m_manager->frames, target);
            } else {
                // The painted counts take zero as background, so leftovers of the previous frame
                // must be cleared before drawing.
                m_manager->ClearTarget(0);
                ASSERT_EQ(m_manager->RenderFrame(), S_OK);
            }
        }
        if (Threaded()) {
            // Reading back needs the device on this thread with no frame under way.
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
        // Cleared first, so that a failed copy leaves an empty frame, which fails the painted
        // checks, and not the previous picture, which could pass them.
        m_pixels.assign(size_t(kWidth) * kHeight, 0);
        IDirect3DDevice9* device = m_manager->GetNativeDevice();
        IDirect3DSurface9* target = nullptr;
        ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        // GetRenderTargetData copies only into a system-memory surface of the same size and format
        // as the target.
        ASSERT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
                  D3D_OK);
        if (device->GetRenderTargetData(target, copy) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        uint32_t p = 0;
                        // Rows are stepped by Pitch, which may be more than width * 4. The code
                        // takes four bytes per pixel.
                        std::memcpy(&p, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                        // Drops the top byte, so opaque black counts as background: 0xFF000000
                        // becomes 0, and 0xFF102030 becomes 0x102030.
                        m_pixels[size_t(y) * kWidth + x] = p & 0x00FFFFFFu;
                    }
                copy->UnlockRect();
            }
            if (shot) {
                const std::filesystem::path dir = std::filesystem::current_path() / "front-end-shots";
                std::filesystem::create_directories(dir);
                // The suffix keeps the two modes from overwriting each other's pictures.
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
        // A missing control counts as unpainted, so callers comparing against a minimum fail
        // without a crash.
        if (!control) return 0;
        const POINT at = control->LocalToScreen(0, 0);
        int n = 0;
        // The rectangle is clipped to the frame: a control at x = -10 with a width of 50 is read
        // over columns 0 to 39. Whatever was drawn there counts, including a backdrop behind the
        // control, and pure black doesn't.
        for (int y = std::max<int>(0, at.y); y < std::min<int>(kHeight, at.y + control->GetHeight()); ++y)
            for (int x = std::max<int>(0, at.x); x < std::min<int>(kWidth, at.x + control->GetWidth()); ++x)
                n += m_pixels[size_t(y) * kWidth + x] != 0;
        return n;
    }
    // Copies the control's pixels row by row, clipped as in Painted. As long as the control keeps
    // its place and size, two copies match index by index. The control must not be null.
    std::vector<uint32_t> Region(MWin* control) const
    {
        std::vector<uint32_t> out;
        const POINT at = control->LocalToScreen(0, 0);
        for (int y = std::max<int>(0, at.y); y < std::min<int>(kHeight, at.y + control->GetHeight()); ++y)
            for (int x = std::max<int>(0, at.x); x < std::min<int>(kWidth, at.x + control->GetWidth()); ++x)
                out.push_back(m_pixels[size_t(y) * kWidth + x]);
        return out;
    }
    // Counts positions whose colour differs at all, over the shorter length if the sizes differ.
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
    // How many pixels along the middle row of the control's rectangle are light (all channels
    // above 0xC0).
    int Light(MWin* control) const
    {
        return screenpixels::LightAcrossMiddle(m_pixels, kWidth, kHeight, control);
    }
    // Most of the control is painted.
    void ExpectPainted(classEditFieldWin* screen, int index)
    {
        MWin* control = screen->GetControl(index);
        ASSERT_NE(control, nullptr) << index;
        // Measured against the full, unclipped area, so parts off the screen count as unpainted. A
        // control of 100 by 40 needs more than 2000 painted pixels.
        EXPECT_GT(Painted(control), control->GetWidth() * control->GetHeight() / 2) << control->GetName();
    }

    Host m_host;
    HWND m_window = nullptr;
    CountingDrawManager* m_manager = nullptr;
    CThread* m_thread = nullptr;
    MWin* m_root = nullptr;
    StringTableManager m_strings;
    bxtest::TempDir m_user;
    // The last frame read back, row by row from the top, one value per pixel with the top byte
    // zero. Painted, Region and the other counters read this, so they describe the latest Draw.
    std::vector<uint32_t> m_pixels;
};

// The screens share one root, so each of the first three is hidden before the next is made;
// otherwise its pixels could satisfy the next one's checks.
TEST_P(FrontEndDrawTest, EveryScreenDrawsItsControls)
{
    CMainMenu* menu = Make<CMainMenu>("TitleScreenWnd");
    menu->Show();
    Draw("title-menu");
    for (int index : {CMainMenu::kResume, CMainMenu::kNewCampaign, CMainMenu::kQuit}) ExpectPainted(menu, index);
    menu->Hide();

    CWorldSetupWnd* setup = Make<CWorldSetupWnd>("WorldSetupWnd");
    setup->Show();
    Draw("world-setup");
    // (The setting pictures are loose files found through the installation's file index, which
    // this program has not built.)
    for (int index : {CWorldSetupWnd::kCreate, CWorldSetupWnd::kBack, CWorldSetupWnd::kDifficultySlider})
        ExpectPainted(setup, index);
    // Of 786432 pixels, more than 707788 must be painted.
    EXPECT_GT(PaintedScreen(), kWidth * kHeight * 9 / 10) << "the backdrop covers the screen";
    // The name fields' boxes and the scenario text's panel are light on the dark backdrop.
    for (int index : {CWorldSetupWnd::kPlayerNameValue, CWorldSetupWnd::kGameNameValue,
                      CWorldSetupWnd::kScenarioDescription})
        EXPECT_GT(Light(setup->GetControl(index)), 0) << index;
    setup->Hide(1);

    CLoadingWnd* loading = Make<CLoadingWnd>("LoadingWnd");
    auto* own = new classCandidateFromFile;
    auto* rival = new classCandidateFromFile;
    // The test holds its own references until the end, so the candidates stay alive after the
    // screen is told to drop them.
    own->AddRef();
    rival->AddRef();
    own->SetLastName("Finch");
    own->SetPoliticalParty(1);
    rival->SetLastName("Harcastle");
    loading->SetFirstCandidate(own);
    loading->SetSecondCandidate(rival);
    loading->Show();
    Draw("loading");
    for (int index : {CLoadingWnd::kBannerBack1, CLoadingWnd::kBannerBack2, CLoadingWnd::kVersusGraphic})
        ExpectPainted(loading, index);
    MWin* versus = loading->GetControl(CLoadingWnd::kVersusGraphic);
    // Kept as a copy, because the next Draw overwrites m_pixels.
    const std::vector<uint32_t> withVersus = Region(versus);
    loading->SetFirstCandidate(nullptr);
    loading->SetSecondCandidate(nullptr);
    loading->Refresh();
    Draw("loading-restored");
    // Without candidates the versus graphic must look different: more than an eighth of its area
    // has to change, so a few stray pixels aren't enough.
    EXPECT_GT(Differences(withVersus, Region(versus)), versus->GetWidth() * versus->GetHeight() / 8);
    loading->Hide(1);
    own->Release();
    rival->Release();

    CMessageBox* box = Make<CMessageBox>("MessageBox");
    box->SetContent("Delete the candidate?", "Candidates", CMessageBox::kYesNo, 2);
    box->Show();
    Draw("message-box-question");
    for (int index : {CMessageBox::kYesBtn, CMessageBox::kNoBtn, CMessageBox::kIconPictureBox}) ExpectPainted(box, index);
    MWin* no = box->GetControl(CMessageBox::kNoBtn);
    const std::vector<uint32_t> withNo = Region(no);
    // The same box is given new content while it is still shown, so the check covers the switch
    // from two buttons to one without hiding it in between.
    box->SetContent("Saved.", "Save", CMessageBox::kOk, 1);
    Draw("message-box-notice");
    EXPECT_GT(Differences(withNo, Region(no)), no->GetWidth() * no->GetHeight() / 8);   // the No button went
    // The single button of the notice is expected in the place of the Yes button.
    ExpectPainted(box, CMessageBox::kYesBtn);
}

// Runs the test once per mode; the parameter is what Threaded() returns.
INSTANTIATE_TEST_SUITE_P(RenderThread, FrontEndDrawTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "GfxThread" : "MainThread"; });

}   // namespace
