// The login dialog drawn offscreen at 1024x768 from its pack: a screenshot of each mode in
// "login-shots" beside the test, and the password field drawn masked (two passwords of one
// length look the same, two names do not).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IRenderer.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/online/CLoginWnd.h"
#include "game/shell/GameStrings.h"
#include "platform/d3d9/SdlWindow.h"
#include "support/TestPaths.h"

namespace {
// Points at the running fixture's string tables and owns nothing. SetUp sets it once the tables
// are loaded, and TearDown puts it back to null before the tables die with the fixture.
StringTableManager* g_tables = nullptr;
}
// The getter and setter for the string tables are defined in this test, so window code that looks
// up text gets exactly the tables SetUp loaded.
StringTableManager* GetStringTables() { return g_tables; }
void SetStringTables(StringTableManager* manager) { g_tables = manager; }

namespace {

// The window, the device, the root window and the readback loops all use this one size, so a
// control's screen position can be used directly as a pixel position.
constexpr int kWidth = 1024, kHeight = 768;

// Feeds the windows fixed input: the pointer rests at 0,0, there is no wheel movement and no
// modifier key, and posted messages are dropped. Frames therefore don't depend on the real mouse
// or keyboard.
struct Host : IWindowHost {
    POINT mouse{0, 0};
    POINT GetMousePosition() override { return mouse; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return kWidth; }
    int32_t GetScreenHeight() override { return kHeight; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

using Pixels = std::vector<uint32_t>;

// Builds a real window, device and login dialog for each test. Draw renders the tree and refreshes
// pixels; Region, Lit and Differences then read only that copy, so they describe the last Draw and
// not any later change to the dialog.
class LoginDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MWin::SetWindowHost(&host);
        window = bx::d3d9::CreateSdlWindow("login", kWidth, kHeight, false);
        ASSERT_NE(window, nullptr);
        manager = new CDrawManager;
        SetDrawManager(manager);
        int32_t windowed = 1, multisample = 0;
        ASSERT_EQ(manager->InitializeDevice(window, kWidth, kHeight, &windowed, &multisample), S_OK);
        renderer = manager->GetRenderer();
        IGFXEffect* effect = nullptr;
        const std::string fx = (bxtest::contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
        ASSERT_EQ(renderer->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0), S_OK);
        ASSERT_EQ(manager->InitializeScreenSpaceEffect(effect), S_OK);
        // Drops the local reference, as the effect has by now been handed to the manager.
        effect->Release();
        ASSERT_GT(manager->GetFontManager()->LoadPrivateFonts((bxtest::contentDir() / "fonts").string().c_str(), "*.ttf"), 0);
        ASSERT_EQ(CreateResourceManager(), S_OK);
        ASSERT_TRUE(CreatePackManager(&packs, true));
        // The pack manager and the string tables must be in place before the dialog is built and
        // its layout loaded below.
        SetGlobalPackManager(packs);
        ClearLayoutCache();
        const auto english = bxtest::contentDir() / "Data" / "English";
        for (const char* table : {"LoginWnd.str", "Errors.str"})
            ASSERT_EQ(strings.LoadFile((english / table).string().c_str()), S_OK) << table;
        SetStringTables(&strings);

        root = new MWin(nullptr);
        root->SetSize(kWidth, kHeight);
        root->CreateDrawRoot();
        LoginServices services;
        services.playerName = [] { return std::string("Network Player"); };
        services.setupGameName = [] { return std::string("Friday Night Race"); };
        services.gamePassword = [] { return std::string("opensesame"); };
        // Supplies a stored user name and password, and returns true to report that there is one.
        services.rememberedLogin = [](std::string& user, std::string& password) {
            user = "remembered";
            password = "secret12";
            return true;
        };
        login = new CLoginWnd(root, services);
        login->SetPrivateGame("10.1.2.3", "Closed Game");
        const std::string pack = (bxtest::contentDir() / "Screens" / "QuorvaneLoginWnd.kvpack").string();
        login->SetLayoutName(pack.c_str());
        login->LoadLayout();
        login->CreateControls();
        // Stops here if the pack gave no records, since the drawing checks would otherwise fail
        // with less telling messages.
        ASSERT_TRUE(login->HasRecords()) << pack;
        shots = std::filesystem::current_path() / "login-shots";
        std::filesystem::create_directories(shots);
    }
    void TearDown() override
    {
        // Capture, focus and the focus lock are static state of MWin, so they are cleared while
        // the windows still exist and can't carry over to a later test.
        MWin::ReleaseCapture();
        MWin::KillFocus();
        if (MWin::GetFocusLock()) MWin::UnlockFocus(MWin::GetFocusLock());
        manager->ReleaseRootNodes();
        ReleaseTextureTileInputLayout();
        // A Direct3D 9 device holds references to whatever is bound to it. Unbinding the
        // declaration, buffers and texture lets them go before the device is torn down.
        if (IDirect3DDevice9* device = manager->GetNativeDevice()) {
            device->SetVertexDeclaration(nullptr);
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetIndices(nullptr);
            device->SetTexture(0, nullptr);
        }
        // root is still null if an assertion stopped SetUp early, because gtest runs TearDown even
        // then. The dialog is a child of root, so it goes with the children and is not deleted by
        // itself.
        if (root) {
            root->DeleteAllChildren();
            root->ReleaseDrawRoot();
            delete root;
        }
        // With no delay, the flush deals with windows queued for deletion now, while the renderer
        // still exists. The delay is then set to 5 for later tests.
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        ClearLayoutCache();
        SetGlobalPackManager(nullptr);
        CKVObjectDef::SetImagesFromPack(false);
        SetStringTables(nullptr);
        // Releases until the count reaches zero, whoever took the references, and stops there so
        // the pointer isn't used after the last one.
        if (CResourceManager* m = GetResourceManager())
            while (m->Release() > 0) {
            }
        if (renderer) renderer->Release();
        delete manager;
        bx::d3d9::DestroySdlWindow(window);
        MWin::SetWindowHost(nullptr);
    }

    // A few frames of the window tree (pictures loading meanwhile show), the back buffer read
    // back and, with a name, kept as that state's screenshot.
    void Draw(const char* shot = nullptr)
    {
        for (int i = 0; i < 3; ++i) {
            CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
            // Holds a reference of our own while the tree is built and handed to the manager, then
            // gives it up.
            top->AddRef();
            root->BuildDrawTree(top);
            manager->SetRootNode(top);
            top->Release();
            // Clearing to 0 is what lets Lit count drawn pixels as the non-zero ones.
            manager->ClearTarget(0);
            ASSERT_EQ(manager->RenderFrame(), S_OK);
        }
        ReadBack();
        if (shot) {
            const std::string path = (shots / (std::string(shot) + ".png")).string();
            ASSERT_EQ(manager->TakeScreenShot(path.c_str(), 3), S_OK);
            GFXImageInfo info{};
            ASSERT_EQ(renderer->GetImageInfoFromFile(path.c_str(), &info), S_OK) << path;
            EXPECT_EQ(info.width, unsigned(kWidth));
            EXPECT_EQ(info.height, unsigned(kHeight));
        }
    }
    void ReadBack()
    {
        // Starts from all zeros, so if the copy or lock fails the frame reads as black and the Lit
        // check in the mode loop fails.
        pixels.assign(size_t(kWidth) * kHeight, 0);
        IDirect3DDevice9* device = manager->GetNativeDevice();
        IDirect3DSurface9* target = nullptr;
        ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        // GetRenderTargetData needs a system-memory surface of the target's own size and format,
        // hence the values taken from desc.
        ASSERT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
                  D3D_OK);
        if (device->GetRenderTargetData(target, copy) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        uint32_t p = 0;
                        // Rows are stepped by Pitch, which is in bytes and may be larger than
                        // kWidth * 4.
                        std::memcpy(&p, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                        // Drops the top byte so that alpha can't make a black pixel count as lit
                        // or two equal colours differ.
                        pixels[size_t(y) * kWidth + x] = p & 0x00FFFFFFu;
                    }
                copy->UnlockRect();
            }
        }
        copy->Release();
        target->Release();
    }
    // The right and bottom edges are exclusive, which is how Region and the label scan loop over
    // them.
    static RECT Rect(MWin* control)
    {
        const POINT at = control->LocalToScreen(0, 0);
        return RECT{at.x, at.y, at.x + control->GetWidth(), at.y + control->GetHeight()};
    }
    // Copies the rectangle row by row, clipped to the screen: left 1000, right 1040 and two rows
    // give 24 * 2 = 48 pixels.
    Pixels Region(const RECT& r) const
    {
        Pixels out;
        for (int y = std::max<int>(0, r.top); y < std::min<int>(kHeight, r.bottom); ++y)
            for (int x = std::max<int>(0, r.left); x < std::min<int>(kWidth, r.right); ++x)
                out.push_back(pixels[size_t(y) * kWidth + x]);
        return out;
    }
    // Counts unequal pixels and adds the difference in size, so regions of 10 and 8 pixels with
    // one mismatch in the first 8 give 3, never a false match.
    static int Differences(const Pixels& a, const Pixels& b)
    {
        int n = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
        return n + int(std::max(a.size(), b.size()) - std::min(a.size(), b.size()));
    }
    int Lit() const { return int(pixels.size() - std::count(pixels.begin(), pixels.end(), 0u)); }

    Host host;
    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    IRenderer* renderer = nullptr;
    IKVPackManager* packs = nullptr;
    StringTableManager strings;
    MWin* root = nullptr;
    CLoginWnd* login = nullptr;
    std::filesystem::path shots;
    // The last frame read back, row by row: pixel x, y is at y * kWidth + x.
    Pixels pixels;
};

TEST_F(LoginDrawTest, EveryModeDrawsAndThePasswordIsMasked)
{
    // Indexed by mode, so it needs one name per mode, in mode order; each also names the
    // screenshot.
    const char* const names[] = {"online", "player-name", "join-private", "host-private", "bridge-login"};
    for (int32_t mode = 0; mode < CLoginWnd::kModeCount; ++mode) {
        SCOPED_TRACE(names[mode]);
        login->Hide(0);
        login->SetMode(mode);
        login->Show();
        Draw(names[mode]);
        // About 2.5% of the 786432 pixels, enough to tell a drawn dialog from an empty frame.
        EXPECT_GT(Lit(), 20000);
        // Each shown button's label sits in the middle of the button.
        for (int32_t control : {CLoginWnd::kCreateButton, CLoginWnd::kLoginButton, CLoginWnd::kBackButton}) {
            MWin* button = login->GetControl(control);
            // Modes differ in the buttons they show; absent or hidden ones have no label to
            // measure.
            if (!button || button->IsHiddenInTree()) continue;
            const RECT r = Rect(button);
            // The box starts inside out, so if no pixel matches, right stays -1, below left, and
            // the assertion after the scan reports a missing label.
            int left = kWidth, right = -1, top = kHeight, bottom = -1;
            // The 6-pixel inset keeps the button's edge out of the measurement.
            for (int y = r.top + 6; y < r.bottom - 6; ++y)
                for (int x = r.left + 6; x < r.right - 6; ++x) {
                    const uint32_t p = pixels[size_t(y) * kWidth + x];
                    // Only near-white pixels count as label: all three colour bytes must be at
                    // least 0xE0. 0xF0E8E4 counts, 0xFFFFC0 does not.
                    if ((p & 0xFF) < 0xE0 || ((p >> 8) & 0xFF) < 0xE0 || ((p >> 16) & 0xFF) < 0xE0) continue;
                    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
                }
            ASSERT_GE(right, left) << control << ": no label drawn";
            // For a button from 400 to 520 the centre is 460; a label spanning 431 to 485 has its
            // centre at 458 and passes, being within 6.
            EXPECT_NEAR((left + right) / 2, (r.left + r.right) / 2, 6) << control << ": the label is not centred";
            EXPECT_NEAR((top + bottom) / 2, (r.top + r.bottom) / 2, 6) << control << ": the label is not centred";
        }
    }
    // Two passwords of one length draw alike; two names of one length do not.
    login->Hide(0);
    login->SetMode(CLoginWnd::kOnline);
    login->Show();
    // Taken once after Show and used for both frames, as only the text changes between them.
    const RECT password = Rect(login->GetControl(CLoginWnd::kPasswordField));
    const RECT user = Rect(login->GetControl(CLoginWnd::kUserField));
    // All the texts are eight characters long, so length can't explain a difference between the
    // frames.
    login->SetEntryText(CLoginWnd::kPasswordField, "abcdefgh", 0);
    login->SetEntryText(CLoginWnd::kUserField, "Aaaaaaaa", 0);
    Draw();
    const Pixels firstPassword = Region(password), firstUser = Region(user);
    login->SetEntryText(CLoginWnd::kPasswordField, "WXYZ@#%&", 0);
    login->SetEntryText(CLoginWnd::kUserField, "WXYZ@#%&", 0);
    Draw("masked");
    EXPECT_EQ(Differences(Region(password), firstPassword), 0);
    // Shows that new text does reach the screen; without it, the password check would also pass if
    // neither field drew anything.
    EXPECT_GT(Differences(Region(user), firstUser), 20);
}

} // namespace
