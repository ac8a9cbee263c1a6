// The sample screen drawn offscreen at 1024x768 from its pack, on this thread and with a render
// thread: every control's normal picture shows where the control is, captions show in their
// fonts, and routed hover and press, and disabling, change what a button shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/CThread.h"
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
#include "engine/ui/classEditFieldWin.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/support/TestPaths.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// Stands in for the real mouse and main window. The pointer rests at (0, 0) and posted messages
// are dropped, so the input in these tests is what they route themselves.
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
        // Counted before the frame is drawn, so the count says how many frames have started, not
        // finished. Draw relies on this. The counter is atomic because the render thread raises it
        // while the test thread reads it.
        ++frames;
        return CDrawManager::RenderFrame();
    }
    std::atomic<int> frames{0};
};

// Has the shape RegisterUserType expects. It lets the layout's TickerWnd be built as a plain
// window that carries the id it was given.
MWin* MakePlain(MWin* parent, MemManager*, uint16_t id)
{
    auto* window = new MWin(parent);
    window->SetId(id);
    return window;
}

class SampleScreenDrawTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        MWin::SetWindowHost(&m_host);
        m_window = bx::d3d9::CreateSdlWindow("sample screen", kWidth, kHeight, false);
        ASSERT_NE(m_window, nullptr);
        m_manager = new CountingDrawManager;
        // Installed globally before the render thread starts, because the start data passed to
        // that thread holds the window and the size but not the manager.
        SetDrawManager(m_manager);
        if (Threaded()) {
            // Making the device on a loaded machine under a sanitizer can outlast the default wait.
            m_savedWaitLimit = CThread::GetWaitLimit();
            CThread::SetWaitLimit(60000);
            m_manager->SetThreaded(1);
            m_thread = new CThread(GfxThreadProc, new GfxThreadStart{m_window, kWidth, kHeight, 1, 0});
            SetGfxThread(m_thread);
            // The render thread stays paused from here until Resume below, while this thread loads
            // the effect and the fonts through the same manager.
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
        // Gives back the reference from CreateEffectFromFile, and the next line the one from
        // GetRenderer.
        effect->Release();
        renderer->Release();
        ASSERT_GT(m_manager->GetFontManager()->LoadPrivateFonts((bxtest::contentDir() / "fonts").string().c_str(), "*.ttf"), 0);
        if (Threaded()) {
            // This thread lets go of the device before the render thread goes on with it. Draw
            // does the same after reading a frame back.
            bx::d3d9::ReleaseDeviceThread(m_manager->GetNativeDevice());
            m_thread->Resume();
        }
        ASSERT_EQ(CreateResourceManager(), S_OK);
        IKVPackManager* packs = nullptr;
        ASSERT_TRUE(CreatePackManager(&packs, true));
        SetGlobalPackManager(packs);
        // Cached layouts and user types outlive a single test. They are cleared before TickerWnd
        // is registered, since clearing afterwards would remove it again.
        ClearLayoutCache();
        ClearUserTypes();
        RegisterUserType("TickerWnd", MakePlain);

        m_root = new MWin(nullptr);
        m_root->SetSize(kWidth, kHeight);
        m_root->CreateDrawRoot();
        m_screen = new classEditFieldWin(m_root);
        m_screen->SetLayoutName(bxtest::fixture("engine/ui/layouts/SampleScreen.kvpack").string().c_str());
        m_screen->SetUsesLayout(1);
        m_screen->LoadLayout();
        const UiObjectRecordList* records = m_screen->GetLayoutRecords();
        ASSERT_NE(records, nullptr);
        // Each control name is bound to the index of its record. Control() depends on this when it
        // finds a record by name and passes the same index to GetControl. The records exist only
        // after LoadLayout, and the names are set before CreateControls.
        for (size_t i = 0; i < records->size(); ++i) m_screen->SetControlName((*records)[i].objId.c_str(), static_cast<int32_t>(i));
        m_screen->CreateControls();
        m_screen->Show();
    }
    void TearDown() override
    {
        if (m_thread) {
            // The render thread is stopped before anything it draws is released. The old wait
            // limit returns only after that, so stopping still has the longer limit.
            EXPECT_TRUE(m_thread->Stop(1));
            SetGfxThread(nullptr);
            delete m_thread;
            m_thread = nullptr;
            CThread::SetWaitLimit(m_savedWaitLimit);
        }
        m_manager->ReleaseRootNodes();
        ReleaseTextureTileInputLayout();
        if (IDirect3DDevice9* device = m_manager->GetNativeDevice()) {
            // A Direct3D 9 device holds references to what is bound to it. Unbinding lets those
            // resources go before the device's owner is deleted.
            device->SetVertexDeclaration(nullptr);
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetIndices(nullptr);
            device->SetTexture(0, nullptr);
            if (Threaded()) bx::d3d9::ReleaseDeviceThread(device);
        }
        if (m_root) {
            // Children go first, then the draw root, then the window itself, while the draw
            // manager still exists.
            m_root->DeleteAllChildren();
            m_root->ReleaseDrawRoot();
            delete m_root;
        }
        // With a delay of 0 the flush can delete the waiting windows at once, before the managers
        // below are taken down. Afterwards the delay is set to 5 for later tests.
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        ClearUserTypes();
        ClearLayoutCache();
        SetGlobalPackManager(nullptr);
        CKVObjectDef::SetImagesFromPack(false);
        // Release returns the remaining count, so the loop drops all outstanding references and
        // the next test can create its own resource manager.
        if (CResourceManager* m = GetResourceManager())
            while (m->Release() > 0) {
            }
        // The draw manager goes before the window, since its device was made for that window.
        delete m_manager;
        bx::d3d9::DestroySdlWindow(m_window);
        MWin::SetWindowHost(nullptr);
    }
    bool Threaded() const { return GetParam(); }

    // Returns null for a name that is not among the records. It relies on the name-to-index
    // binding made in SetUp.
    MWin* Control(const char* name)
    {
        const UiObjectRecordList* records = m_screen->GetLayoutRecords();
        for (size_t i = 0; i < records->size(); ++i)
            if ((*records)[i].objId == name) return m_screen->GetControl(static_cast<int32_t>(i));
        return nullptr;
    }

    // A frame of the window tree (a few, so that pictures loading meanwhile show), read back.
    void Draw(int frames = 3)
    {
        for (int i = 0; i < frames; ++i) {
            // A new tree is built on each pass, so it shows the controls as they are now. The
            // reference taken here keeps the node alive until it has been handed to the manager.
            CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
            top->AddRef();
            m_root->BuildDrawTree(top);
            m_manager->SetRootNode(top);
            top->Release();
            // Frames are counted when they start. If the count is 10 after the new root is set,
            // frame 10 may still be drawing the old tree; frame 11 starts later, and the start of
            // frame 12 shows that 11 is done. The 30-second limit turns a stalled render thread
            // into a failure instead of a hang.
            if (Threaded()) {
                // The render thread draws what it was given: wait for two of its frames.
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
        // Paused so that no frame is being drawn while the render target is copied.
        if (Threaded()) ASSERT_TRUE(m_thread->Pause());
        ReadBack();
        if (Threaded()) {
            bx::d3d9::ReleaseDeviceThread(m_manager->GetNativeDevice());
            m_thread->Resume();
        }
    }
    void ReadBack()
    {
        // Starts from zeros, so a copy that fails leaves black pixels and not those of the
        // previous frame.
        m_pixels.assign(size_t(kWidth) * kHeight, 0);
        IDirect3DDevice9* device = m_manager->GetNativeDevice();
        IDirect3DSurface9* target = nullptr;
        ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        // GetRenderTargetData requires a system memory surface of the same size and format as the
        // target.
        ASSERT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
                  D3D_OK);
        if (device->GetRenderTargetData(target, copy) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        uint32_t p = 0;
                        // Rows may be padded, so a row is found by Pitch and not by width times 4.
                        std::memcpy(&p, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                        // The top byte is cleared so that alpha cannot count as a difference
                        // between two frames.
                        m_pixels[size_t(y) * kWidth + x] = p & 0x00FFFFFFu;
                    }
                copy->UnlockRect();
            }
        }
        copy->Release();
        target->Release();
    }
    std::vector<uint32_t> Region(const RECT& r) const
    {
        // Clipped to the screen and listed row by row. A rectangle partly off the screen gives
        // fewer pixels, and one wholly outside gives none.
        std::vector<uint32_t> out;
        for (int y = std::max<int>(0, r.top); y < std::min<int>(kHeight, r.bottom); ++y)
            for (int x = std::max<int>(0, r.left); x < std::min<int>(kWidth, r.right); ++x)
                out.push_back(m_pixels[size_t(y) * kWidth + x]);
        return out;
    }
    static int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int n = 0;
        // Compares pixels by position up to the shorter length, so two empty regions count as
        // equal.
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
        return n;
    }
    RECT Rect(MWin* control) const
    {
        const POINT at = control->LocalToScreen(0, 0);
        // Right and bottom lie one past the last pixel, as the loops in Region expect.
        return RECT{at.x, at.y, at.x + control->GetWidth(), at.y + control->GetHeight()};
    }

    Host m_host;
    HWND m_window = nullptr;
    CountingDrawManager* m_manager = nullptr;
    CThread* m_thread = nullptr;
    unsigned long m_savedWaitLimit = 10000;
    MWin* m_root = nullptr;
    classEditFieldWin* m_screen = nullptr;
    // The last frame read back, as 0xRRGGBB values in rows of kWidth. Region sees changes to the
    // controls only after another Draw.
    std::vector<uint32_t> m_pixels;
};

TEST_P(SampleScreenDrawTest, PicturesTextsAndLooksOfTheControls)
{
    // Each control with a normal picture shows it: its rectangle changes when it is hidden.
    // (Picture frames and slide shows take their pictures at run time; text fields, labels and
    // formatted texts have no normal picture, only their other looks.)
    for (const char* name : {"OkButton", "CancelButton", "MusicCheck", "LongField", "UlongField", "FloatField", "StateList",
                             "Volume", "Progress", "PartyCombo", "Momentum", "IssueList", "CardGrid", "TurnSpinner"}) {
        MWin* control = Control(name);
        ASSERT_NE(control, nullptr) << name;
        Draw();
        const std::vector<uint32_t> shown = Region(Rect(control));
        // The picture is compared with what lies behind it. More than a sixteenth of the area must
        // change: a control of 96 by 96 needs over 576 differing pixels.
        control->Hide(0);
        Draw();
        EXPECT_GT(Differences(shown, Region(Rect(control))), control->GetWidth() * control->GetHeight() / 16) << name;
        // Shown again before the next control is tested, so that each is compared on an otherwise
        // complete screen.
        control->Show();
    }
    // Captions: the title's text draws in its font.
    MWin* title = Control("Title");
    // The empty caption is the baseline, so the difference below comes from the text and not from
    // the title's background.
    title->SetText("");
    Draw();
    const std::vector<uint32_t> blank = Region(Rect(title));
    title->SetText("Ballotrix Campaign");
    Draw();
    EXPECT_GT(Differences(blank, Region(Rect(title))), 30);

    // A button's looks through the router: hover, press, and disabled.
    MWin* ok = Control("OkButton");
    const RECT r = Rect(ok);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    Draw();
    const std::vector<uint32_t> normal = Region(r);
    MWin::RouteInputMessage(m_root, MWinMsg::Word(MWinMsg::MouseMove), 0, MWinMsg::PackPoint(cx, cy));
    Draw();
    const std::vector<uint32_t> hover = Region(r);
    EXPECT_GT(Differences(normal, hover), 0);
    // The pointer is already over the button, so the pressed look is compared with the hover look
    // and must differ from that, not merely from the normal one.
    MWin::RouteInputMessage(m_root, MWinMsg::Word(MWinMsg::LeftDown), 0, MWinMsg::PackPoint(cx, cy));
    Draw();
    const std::vector<uint32_t> pressed = Region(r);
    EXPECT_GT(Differences(hover, pressed), 0);
    MWin::RouteInputMessage(m_root, MWinMsg::Word(MWinMsg::LeftUp), 0, MWinMsg::PackPoint(cx, cy));
    // Moves the pointer to (2, 384), at the left edge of the screen, to end the hover. The button
    // must then match its first picture exactly.
    MWin::RouteInputMessage(m_root, MWinMsg::Word(MWinMsg::MouseMove), 0, MWinMsg::PackPoint(2, kHeight / 2));
    Draw();
    EXPECT_EQ(Differences(normal, Region(r)), 0);
    ok->SetDisabled(1, 1);
    Draw();
    EXPECT_GT(Differences(normal, Region(r)), 0);
    ok->SetDisabled(0, 0);
    // Capture and focus lock are static in MWin and would outlast this test's windows, so both are
    // cleared while the windows still exist.
    MWin::ReleaseCapture();
    if (MWin::GetFocusLock()) MWin::UnlockFocus(MWin::GetFocusLock());
}

// The title's font gives a gold "255,220,120": its strokes read back gold, never with red and
// blue exchanged (a light blue).
TEST_P(SampleScreenDrawTest, CaptionsDrawInTheirLayoutColour)
{
    MWin* title = Control("Title");
    ASSERT_NE(title, nullptr);
    title->SetText("BALLOTRIX");
    Draw();
    // True when each of the three colour bytes is within 12 of the wanted one. 0xFAD870 is near
    // 0xFFDC78, with distances 5, 4 and 8. The casts to int keep the subtraction from wrapping
    // round.
    auto near = [](uint32_t p, uint32_t want) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((p >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 12) return false;
        return true;
    };
    int gold = 0, swapped = 0;
    for (uint32_t p : Region(Rect(title))) {
        gold += near(p, 0xFFDC78);
        // The same gold with red and blue exchanged. The two reds, 0xFF and 0x78, are 135 apart,
        // so no pixel can count for both colours.
        swapped += near(p, 0x78DCFF);
    }
    EXPECT_GT(gold, 40);
    EXPECT_EQ(swapped, 0);
}

// Supplies the readable ending of each test's name in place of an index. The framework accepts
// only letters, digits and underscores here.
std::string RunName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "GfxThread" : "MainThread"; }

// The thread sanitizer's run only draws with the render thread: drawing on this thread alone has
// nothing for it to check and takes minutes under it.
#if defined(__SANITIZE_THREAD__)
INSTANTIATE_TEST_SUITE_P(RenderThread, SampleScreenDrawTest, ::testing::Values(true), RunName);
#else
INSTANTIATE_TEST_SUITE_P(RenderThread, SampleScreenDrawTest, ::testing::Values(false, true), RunName);
#endif

}   // namespace
