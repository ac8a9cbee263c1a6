// The posting window and the authorisation notice drawn offscreen at 1024x768 from their packs:
// the snapshot sits centred in the picture's layout box, each posting state and each notice text
// looks as it should, clicks and typing synthesised; every state's frame is kept as a PNG in
// "social_window_shots" beside the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXTexture.h"
#include "engine/render/IRenderer.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/EntryField.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/online/FacebookPopupWnd.h"
#include "game/online/FacebookShellOperations.h"
#include "game/online/PostToFacebookWnd.h"
#include "game/shell/GameStrings.h"
#include "platform/d3d9/SdlWindow.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "tests/game/screens/ScreenPixels.h"

// The program's string tables (the shell factory's) stand in here.
namespace {
// Borrowed, not owned. The fixture points it at its own strings member in SetUp and sets it back
// to null in TearDown, before that member is destroyed.
StringTableManager* g_tables = nullptr;
}
StringTableManager* GetStringTables() { return g_tables; }
void SetStringTables(StringTableManager* manager) { g_tables = manager; }

namespace {

// The native window, the device, the root window and the host's answers share this size. The pixel
// helpers index a frame as y * kWidth + x, so the back buffer has to match it.
constexpr int kWidth = 1024, kHeight = 768;
// The snapshot's smallest picture at this display (256 wide, a quarter of 1024 * 3 / 4 high),
// in a colour nothing else of the windows uses.
constexpr int kShotWidth = 256, kShotHeight = 192;
// The top byte is zero because ReadBack masks alpha away. WriteSnapshot stores 0xFFE01090 in the
// file, and the frame then compares as 0x00E01090.
constexpr uint32_t kShotColour = 0x00E01090u;

// Stands in for the main window. The wheel and the modifier keys stay at zero and messages posted
// to the main window are dropped, so the tests drive input by the mouse field and routed messages.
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

// Runs both windows on a real device with real packs, fonts and string tables. A test changes a
// window's state, calls Draw, and then judges the colours that ReadBack left in pixels, so any
// look at pixels without a new Draw sees the previous frame.
class SocialWindowsDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the first window exists and cleared as the last step of TearDown, so the host
        // is there for the whole life of the window tree.
        MWin::SetWindowHost(&host);
        window = bx::d3d9::CreateSdlWindow("social windows", kWidth, kHeight, false);
        ASSERT_NE(window, nullptr);
        manager = new CDrawManager;
        SetDrawManager(manager);
        // Windowed, without multisampling. ReadBack needs the latter, since Direct3D 9 refuses
        // GetRenderTargetData on a multisampled target.
        int32_t windowed = 1, multisample = 0;
        ASSERT_EQ(manager->InitializeDevice(window, kWidth, kHeight, &windowed, &multisample), S_OK);
        renderer = manager->GetRenderer();
        IGFXEffect* effect = nullptr;
        const std::string fx = (bxtest::contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
        ASSERT_EQ(renderer->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0), S_OK);
        ASSERT_EQ(manager->InitializeScreenSpaceEffect(effect), S_OK);
        effect->Release();
        // At least one font has to load; the later comparisons of titles and buttons depend on
        // drawn text.
        ASSERT_GT(manager->GetFontManager()->LoadPrivateFonts((bxtest::contentDir() / "fonts").string().c_str(), "*.ttf"), 0);
        ASSERT_EQ(CreateResourceManager(), S_OK);
        // Needs the renderer to make the texture and the resource manager to read it back, so it
        // comes after both.
        WriteSnapshot();
        ASSERT_TRUE(CreatePackManager(&packs, true));
        SetGlobalPackManager(packs);
        // Cleared here and again in TearDown, so no layout is carried from one test into another.
        ClearLayoutCache();

        const auto english = bxtest::contentDir() / "Data" / "English";
        ASSERT_EQ(strings.LoadFile((english / "PostToFacebookWnd.str").string().c_str()), S_OK);
        ASSERT_EQ(strings.LoadFile((english / "FacebookPopupWnd.str").string().c_str()), S_OK);
        SetStringTables(&strings);

        root = new MWin(nullptr);
        root->SetSize(kWidth, kHeight);
        root->CreateDrawRoot();
        // The shell's two hooks become plain records: processes go to the manager below and popup
        // numbers to a list. No test in this class updates that manager; TearDown empties it.
        ops = std::make_unique<FacebookShellOperations>(
            &client, [this](SmartPtr<CProcess> p) { processes.Attach(p); }, [this](int kind) { popups.push_back(kind); },
            dir.str());
        // The posting window needs ops when it is built and ops needs both windows, so ops is made
        // first and gets the windows afterwards through SetWindows.
        post = new PostToFacebookWnd(root, ops.get());
        notice = new FacebookPopupWnd(root);
        ops->SetWindows(post, notice);
        // The order matters: the pack's path is set, then the layout is loaded, then the controls
        // are made from it. The path comes from the window's own name, so a renamed window needs a
        // renamed pack.
        for (classEditFieldWin* w : {static_cast<classEditFieldWin*>(post), static_cast<classEditFieldWin*>(notice)}) {
            const std::string pack = (bxtest::contentDir() / "Screens" / (std::string(w->GetName()) + ".kvpack")).string();
            w->SetLayoutName(pack.c_str());
            w->LoadLayout();
            w->CreateControls();
            ASSERT_TRUE(w->HasRecords()) << pack;
        }
        shots = std::filesystem::current_path() / "social_window_shots";
        std::filesystem::create_directories(shots);
    }
    void TearDown() override
    {
        // Processes go first, while the windows and ops they may point at still exist.
        processes.RemoveAll(true);
        // Capture, focus and the focus lock are static state of MWin. They are given up before the
        // windows go, so none of them refers to a deleted window.
        MWin::ReleaseCapture();
        MWin::KillFocus();
        if (MWin::GetFocusLock()) MWin::UnlockFocus(MWin::GetFocusLock());
        if (snapshot) snapshot->Release();
        manager->ReleaseRootNodes();
        ReleaseTextureTileInputLayout();
        // A Direct3D 9 device keeps references to whatever is bound to it. Unbinding the
        // declaration, buffers and texture lets those resources go before the renderer and the
        // device are released.
        if (IDirect3DDevice9* device = manager->GetNativeDevice()) {
            device->SetVertexDeclaration(nullptr);
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetIndices(nullptr);
            device->SetTexture(0, nullptr);
        }
        // The root may still be null when SetUp stopped early. Otherwise the children go first,
        // then the draw root they were drawn under, then the root itself.
        if (root) {
            root->DeleteAllChildren();
            root->ReleaseDrawRoot();
            delete root;
        }
        // With a delay of 0 the flush can delete the waiting windows at once instead of leaving
        // them to a later test; the delay is then set to 5 again.
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        ClearLayoutCache();
        SetGlobalPackManager(nullptr);
        // A static setting, switched off so that it doesn't reach the tests that run after this
        // one.
        CKVObjectDef::SetImagesFromPack(false);
        SetStringTables(nullptr);
        // Drops references until Release reports none left, so the next test's
        // CreateResourceManager starts afresh.
        if (CResourceManager* m = GetResourceManager())
            while (m->Release() > 0) {
            }
        // The renderer and the draw manager go before the native window they were set up on.
        if (renderer) renderer->Release();
        delete manager;
        bx::d3d9::DestroySdlWindow(window);
        MWin::SetWindowHost(nullptr);
    }

    // The snapshot as a file of one colour, read through the resource manager as the game's
    // pictures are.
    void WriteSnapshot()
    {
        // The folder below the temporary directory mirrors the resource name asked for at the end,
        // "Gfx/Shots/Candidate.png".
        const auto folder = dir.path() / "Gfx" / "Shots";
        std::filesystem::create_directories(folder);
        IGFXTexture* texture = nullptr;
        ASSERT_EQ(renderer->CreateTexture(&texture, kShotWidth, kShotHeight, 1, 21, 0), S_OK);
        GFXLockedRect locked{};
        ASSERT_EQ(texture->LockRect(GFXMAP_WRITE, 0, &locked, nullptr), S_OK);
        const uint32_t argb = 0xFF000000u | kShotColour;
        // Rows step by the locked pitch, which may be wider than 4 * 256 bytes; pixel (3, 2) lies
        // at 2 * pitch + 12.
        for (int y = 0; y < kShotHeight; ++y)
            for (int x = 0; x < kShotWidth; ++x) std::memcpy(static_cast<char*>(locked.bits) + y * locked.pitch + 4 * x, &argb, 4);
        texture->UnlockRect(0);
        ASSERT_EQ(renderer->SaveTextureToFile((folder / "Candidate.png").string().c_str(), texture, 3), S_OK);
        texture->Release();
        ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
        ASSERT_EQ(AddResourceFolder((dir.path() / "Gfx").string().c_str(), "*.png"), S_OK);
        // This reference belongs to the fixture and is released in TearDown.
        snapshot = GetResourceManager()->GetTexture("Gfx/Shots/Candidate.png", true, false, true, 1);
        ASSERT_NE(snapshot, nullptr);
    }

    // A few frames of the window tree (pictures loading meanwhile show), the back buffer read
    // back and, with a name, kept as that state's screenshot.
    void Draw(const char* shot = nullptr)
    {
        for (int i = 0; i < 3; ++i) {
            // A new node tree is built for each frame. The fixture's own reference covers the time
            // until SetRootNode has been given the tree, and is dropped right after.
            CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
            top->AddRef();
            root->BuildDrawTree(top);
            manager->SetRootNode(top);
            top->Release();
            // Black is what Lit counts as empty, so another clear colour would break the checks
            // that a closed window leaves nothing behind.
            manager->ClearTarget(0);
            ASSERT_EQ(manager->RenderFrame(), S_OK);
        }
        ReadBack();
        if (shot) {
            const std::string path = (shots / (std::string(shot) + ".png")).string();
            ASSERT_EQ(manager->TakeScreenShot(path.c_str(), 3), S_OK);
            // Reading the file's header back proves that the screenshot was written and has the
            // full size of the frame.
            GFXImageInfo info{};
            ASSERT_EQ(renderer->GetImageInfoFromFile(path.c_str(), &info), S_OK) << path;
            EXPECT_EQ(info.width, unsigned(kWidth));
            EXPECT_EQ(info.height, unsigned(kHeight));
        }
    }
    void ReadBack()
    {
        // Sized for a whole frame before anything can return early, so the helpers can index it in
        // any case.
        pixels.assign(size_t(kWidth) * kHeight, 0);
        IDirect3DDevice9* device = manager->GetNativeDevice();
        IDirect3DSurface9* target = nullptr;
        // GetRenderTarget adds a reference to the surface, which is why it is released at the end.
        ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        // GetRenderTargetData copies only into a system-memory surface of the same size and
        // format, so the copy takes both from the target's description.
        ASSERT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
                  D3D_OK);
        if (device->GetRenderTargetData(target, copy) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        uint32_t p = 0;
                        std::memcpy(&p, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                        // Alpha is cut off, so 0xFFE01090 becomes 0x00E01090 and colours compare
                        // by red, green and blue alone.
                        pixels[size_t(y) * kWidth + x] = p & 0x00FFFFFFu;
                    }
                copy->UnlockRect();
            }
        }
        copy->Release();
        target->Release();
    }
    // Screen coordinates with right and bottom exclusive, as Region expects them: a control at x
    // 100 that is 80 wide gives 100 to 180.
    static RECT Rect(MWin* control)
    {
        const POINT at = control->LocalToScreen(0, 0);
        return RECT{at.x, at.y, at.x + control->GetWidth(), at.y + control->GetHeight()};
    }
    // Copies the part of the last frame inside the rectangle, row by row, so it can be compared
    // after later draws. The rectangle is clipped to the screen: left -5 and right 10 give columns
    // 0 to 9.
    Pixels Region(const RECT& r) const
    {
        Pixels out;
        for (int y = std::max<int>(0, r.top); y < std::min<int>(kHeight, r.bottom); ++y)
            for (int x = std::max<int>(0, r.left); x < std::min<int>(kWidth, r.right); ++x)
                out.push_back(pixels[size_t(y) * kWidth + x]);
        return out;
    }
    // Counts unequal pixels and adds the difference in size, so regions of unlike size can't pass
    // as equal. With 100 and 90 pixels, 3 of the shared ones unequal, the result is 13.
    static int Differences(const Pixels& a, const Pixels& b)
    {
        int n = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
        return n + int(std::max(a.size(), b.size()) - std::min(a.size(), b.size()));
    }
    // Pixels other than the black the frame was cleared to.
    int Lit() const { return int(pixels.size() - std::count(pixels.begin(), pixels.end(), 0u)); }
    // The smallest rectangle holding every pixel of the colour (empty when none shows).
    RECT Bounds(uint32_t colour) const
    {
        // Starts inside out so that the first match sets all four sides. One match at (10, 20)
        // gives {10, 20, 11, 21}; without a match right stays 0, which the first test relies on.
        RECT r{kWidth, kHeight, 0, 0};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (pixels[size_t(y) * kWidth + x] == colour) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
    // Sends the whole sequence of a click through the root, so the window tree itself has to find
    // the control under the point. The host's mouse is moved too, so a polled position agrees with
    // the messages.
    void Click(classEditFieldWin* w, int control)
    {
        const RECT r = Rect(w->GetControl(control));
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        host.mouse = {x, y};
        for (uint32_t code : {MWinMsg::MouseMove, MWinMsg::LeftDown, MWinMsg::LeftUp, MWinMsg::LeftClick})
            MWin::RouteInputMessage(root, MWinMsg::Word(code), 0, MWinMsg::PackPoint(x, y));
        // The pointer leaves, so no hover look stays on what was clicked.
        host.mouse = {2, 2};
        MWin::RouteInputMessage(root, MWinMsg::Word(MWinMsg::MouseMove), 0, MWinMsg::PackPoint(2, 2));
    }
    // The characters carry no position; they go to whatever holds the focus, so click into a field
    // first. The cast keeps bytes above 127 from turning negative.
    void Type(const std::string& text)
    {
        for (char c : text)
            MWin::RouteInputMessage(root, MWinMsg::Word(MWinMsg::Character), static_cast<unsigned char>(c), 0);
    }
    bool Shown(classEditFieldWin* w) { return !(w->GetFlags() & MWinFlag::Hidden); }

    Host host;
    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    IRenderer* renderer = nullptr;
    bxtest::TempDir dir;
    IKVPackManager* packs = nullptr;
    StringTableManager strings;
    CTextureWrapper* snapshot = nullptr;
    MWin* root = nullptr;
    FacebookClient client;   // no application identity: nothing reaches a network
    CProcessManager processes;
    std::vector<int> popups;
    // Declared after the client, the process manager and the popup list, so it is destroyed before
    // the things it points at and its callbacks use.
    std::unique_ptr<FacebookShellOperations> ops;
    // Both windows are children of root and go with DeleteAllChildren; the fixture doesn't delete
    // them itself.
    PostToFacebookWnd* post = nullptr;
    FacebookPopupWnd* notice = nullptr;
    std::filesystem::path shots;
    Pixels pixels;
};

TEST_F(SocialWindowsDrawTest, TheSnapshotShowsCentredInThePicturesBox)
{
    MWin* image = post->GetControl(PostToFacebookWnd::kImage);
    post->Show();
    const RECT box = Rect(image);
    // The layout's box must be more than 128 pixels wide, so that its middle is taken from a real
    // picture area and not from a collapsed control.
    ASSERT_GT(box.right - box.left, kShotWidth / 2);
    Draw();
    EXPECT_EQ(Bounds(kShotColour).right, 0) << "nothing shows the snapshot's colour before it is given";

    // The same picture fills all four places, so the colour shows whichever of them the window
    // picks to draw.
    post->SetPictures(snapshot, snapshot, snapshot, snapshot);
    Draw("post_picture");
    const RECT shown = Bounds(kShotColour);
    // Drawn whole at its own size, its middle on the box's middle (a pixel of rounding).
    EXPECT_EQ(shown.right - shown.left, kShotWidth);
    EXPECT_EQ(shown.bottom - shown.top, kShotHeight);
    // Dividing by 2.0 keeps half pixels: edges 101 and 358 have their middle at 229.5.
    EXPECT_NEAR((shown.left + shown.right) / 2.0, (box.left + box.right) / 2.0, 1.0);
    EXPECT_NEAR((shown.top + shown.bottom) / 2.0, (box.top + box.bottom) / 2.0, 1.0);
    const int area = kShotWidth * kShotHeight;
    // The picture has 256 * 192 = 49152 pixels and more than 48168 must have the exact colour,
    // which leaves a little room for blended edges.
    EXPECT_GT(int(std::count(pixels.begin(), pixels.end(), kShotColour)), area * 98 / 100) << "a solid picture";
}

TEST_F(SocialWindowsDrawTest, EachPostingStateAndEachNoticeTextLooksItsOwn)
{
    post->SetPictures(snapshot, snapshot, snapshot, snapshot);
    post->Show();
    // The rectangles are taken once, with the window shown, and reused for all states, so the
    // regions compared below line up pixel for pixel.
    const RECT title = Rect(post->GetControl(PostToFacebookWnd::kTitle));
    const RECT button = Rect(post->GetControl(PostToFacebookWnd::kPost));
    const RECT cancel = Rect(post->GetControl(PostToFacebookWnd::kCancel));
    const RECT message = Rect(post->GetControl(PostToFacebookWnd::kMessage));

    // The posting states: the title's text is every state's own; Post and Cancel look locked in
    // 1-3 alike; 4 says retry; a post (5) closes the window.
    std::map<int, Pixels> titles, buttons, cancels;
    for (int state = PostToFacebookWnd::kReady; state <= PostToFacebookWnd::kFailed; ++state) {
        SCOPED_TRACE(state);
        post->SetPostState(state);
        Draw(("post_state_" + std::to_string(state)).c_str());
        titles[state] = Region(title);
        buttons[state] = Region(button);
        cancels[state] = Region(cancel);
        EXPECT_GT(std::count(pixels.begin(), pixels.end(), kShotColour), 0) << "the snapshot shows in every state";
    }
    // All ten pairs of titles are compared. More than 30 pixels must differ, so a few stray edge
    // pixels don't count as another text.
    for (int a = 0; a <= 4; ++a)
        for (int b = a + 1; b <= 4; ++b) EXPECT_GT(Differences(titles[a], titles[b]), 30) << a << " " << b;
    // One changed pixel is enough here, because the button still says Post in these states and
    // just its locked look differs. Among themselves the three locked states must match exactly.
    for (int locked : {1, 2, 3}) {
        EXPECT_GT(Differences(buttons[0], buttons[locked]), 0) << locked;
        EXPECT_GT(Differences(cancels[0], cancels[locked]), 0) << locked;
        EXPECT_EQ(Differences(buttons[1], buttons[locked]), 0) << locked;
    }
    EXPECT_GT(Differences(buttons[0], buttons[4]), 30) << "Post and its retry read apart";
    // Cancel is unlocked again after a failure and must look precisely as it does in state 0.
    EXPECT_EQ(Differences(cancels[0], cancels[4]), 0);

    post->SetPostState(PostToFacebookWnd::kReady);
    Draw();
    EXPECT_EQ(Differences(titles[0], Region(title)), 0) << "state 0 again looks as it did";
    post->SetPostState(PostToFacebookWnd::kPosted);
    Draw("post_state_5");
    EXPECT_FALSE(Shown(post));
    // The notice hasn't been shown yet, so with the posting window closed the whole frame must be
    // black.
    EXPECT_EQ(Lit(), 0) << "nothing of the window stays on the screen";

    // The next showing: state 0 with the placeholder. A click into the field clears it and
    // typing shows; Cancel closes the window.
    post->Show();
    Draw();
    const Pixels placeholder = Region(message);
    EXPECT_EQ(Differences(titles[0], Region(title)), 0);
    Click(post, PostToFacebookWnd::kMessage);
    Draw();
    const Pixels cleared = Region(message);
    EXPECT_GT(Differences(placeholder, cleared), 30);
    // Counts light pixels to show that clearing the text left the field's box drawn; more than
    // half of the region has to be light.
    int light = 0;   // the emptied field's parchment box
    for (uint32_t p : cleared) light += screenpixels::IsLight(p);
    EXPECT_GT(light, int(cleared.size()) / 2) << "the message field's box";
    Type("Four more years");
    Draw("post_typed");
    EXPECT_GT(Differences(cleared, Region(message)), 30);
    MWin::KillFocus();
    Click(post, PostToFacebookWnd::kCancel);
    Draw();
    EXPECT_FALSE(Shown(post));
    EXPECT_EQ(Lit(), 0);

    // The notice: its title, then the time-out text; its Cancel closes it.
    notice->Show();
    Draw("notice_title");
    const RECT noticeTitle = Rect(notice->GetControl(FacebookPopupWnd::kTitle));
    const Pixels asked = Region(noticeTitle);
    EXPECT_GT(Lit(), 300 * 100) << "the notice's panel";
    // Called on ops directly, because this client has no identity and so no authorisation of its
    // own that could time out.
    ops->OnFacebookAuthorizationTimeout();
    Draw("notice_timeout");
    EXPECT_GT(Differences(asked, Region(noticeTitle)), 30);
    Click(notice, FacebookPopupWnd::kButton);
    Draw("notice_closed");
    EXPECT_FALSE(Shown(notice));
    EXPECT_EQ(Lit(), 0);
}

} // namespace
