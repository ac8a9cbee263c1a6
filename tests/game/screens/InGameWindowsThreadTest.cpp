// The in-game windows over the small campaign world, drawn by the game's draw manager with and
// without its render thread at 1280x720 from their shipped packs, and pressed with SDL mouse
// events through the Windows layer, the shell's input and the window tree: the announcement of an
// endorsement draws, its Done button (clicked as a player clicks) closes it, the chat balloons
// keep drawing their lines. A screenshot per frame goes to "in-game-thread-shots".
#include <gtest/gtest.h>
#include <SDL.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFontManager.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IRenderer.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/InterestGroup.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CAnnounceActivistWnd.h"
#include "game/screens/CChatBalloonWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/shell/CBXShell.h"
#include "game/shell/CBasicGameShell.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameScreens.h"
#include "platform/d3d9/D3DXGdi.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/win32/Windows.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/game/map/MapDrawFixture.h"
#include "tests/game/shell/ShellWindowForget.h"

// These definitions take the place of the game's own at link time, so the game's versions cannot
// be linked into the same binary. A message box queued while a case runs is dropped, there is no
// main window handle, and the map icon mode is 0.
void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

namespace maptest {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

// The same two constants size the root window, the device, the native window and the readback.
// Window coordinates, mouse coordinates and pixel indices therefore agree without scaling;
// changing the size in one place alone would break Click and Painted.
struct ScreenHost : bxtest::TestHost {
    int32_t GetScreenWidth() override { return kWidth; }
    int32_t GetScreenHeight() override { return kHeight; }
};

struct NoFlow : IGameFlowServices {
    void SetWorldActionMode(int32_t) override {}
};

// Drains the queue and returns when it is empty, without blocking. Events pushed by Move and Click
// reach the shell's window procedure during this call, so each push has to be followed by it
// before a result is checked.
void PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Each case runs once per parameter, drawing with and without the render thread. Work that touches
// the device goes through OnDevice, while the windows are built and clicked on the test's own
// thread.
class InGameWindowsThread : public MapDrawFixture {
protected:
    void SetUp() override
    {
        // The first window without a parent has to become the root of the tree. If another root
        // were still registered from an earlier case, the windows would hang in the wrong tree, so
        // the case stops here.
        root_ = new MWin(nullptr);
        ASSERT_EQ(MWin::GetRootWindow(), root_);
        root_->SetSize(kWidth, kHeight);
        MWin::SetWindowHost(&host_);
        StartDevice(kWidth, kHeight);
        ASSERT_EQ(AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.png"), S_OK);
        // An ASSERT inside the lambda would leave the lambda and not SetUp, so the outcomes are
        // kept in members and checked once OnDevice has returned.
        OnDevice([&] {
            CDrawManager* manager = GetDrawManager();
            IRenderer* renderer = manager->GetRenderer();
            IGFXEffect* effect = nullptr;
            const std::string fx = (bxtest::contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
            effectMade_ = renderer->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0) == S_OK &&
                          manager->InitializeScreenSpaceEffect(effect) == S_OK;
            // The local reference is dropped whether or not the initialization succeeded. The null
            // check covers a failed creation, after which the && has skipped
            // InitializeScreenSpaceEffect.
            if (effect) effect->Release();
            renderer->Release();
            fonts_ = manager->GetFontManager()->LoadPrivateFonts((bxtest::contentDir() / "fonts").string().c_str(), "*.ttf");
        });
        ASSERT_TRUE(effectMade_);
        ASSERT_GT(fonts_, 0);
        ASSERT_TRUE(CreatePackManager(&packs_, true));
        SetGlobalPackManager(packs_);
        // Layouts and user types are kept globally, so they are cleared before the packs are
        // registered and again in TearDown; one case must not build its windows from another's
        // entries.
        ClearLayoutCache();
        ClearUserTypes();
        RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), false);
        const auto english = bxtest::contentDir() / "Data" / "English";
        for (const char* table : {"Common.str", "AnnounceActivistWnd.str"})
            ASSERT_EQ(strings_.LoadFile((english / table).string().c_str()), S_OK) << table;
        // A global pointer to a member of this fixture: TearDown sets it back to null before
        // strings_ is destroyed.
        standins::g_strings = &strings_;

        SetGameFlowServices(&flow_);
        CreateGame();
        InitializeWorld();
        classWorld* world = GetWorld();
        world->ResetCampaign();
        auto* scenario = new CScenario();
        scenario->AddRef();
        auto* steel = new CSpecialInterest();
        steel->AddRef();
        steel->SetTag("Steel");
        steel->SetTitle("Steel and Rail");
        steel->SetDescription("The mills and the yards.");
        steel->SetImage("gfx/Endorsements/SteelAndRail.png");
        steel->SetHolder(0);
        // The key is the one the test later hands to ShowEndorsement. No Release follows, so the
        // reference taken by AddRef above stays with the map entry.
        scenario->Endorsements()["Steel"] = steel;
        world->SetScenario(scenario);
        scenario->Release();
        auto* map = new TestStateMap();
        map->AddState(new TestState("Ohio", 1000, 40, 40, 20, 18));
        world->SetStateMap(map);
        for (int32_t side = 0; side < 2; ++side) {
            // A deque does not move its elements when it grows at the end, so the address given to
            // CreatePlayer for side 0 stays valid when side 1 is added. A vector could reallocate
            // and leave it dangling.
            classCandidateFromFile& def = defs_.emplace_back();
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetFirstName(side ? "Rita" : "Leo");
            def.SetLastName(side ? "Right" : "Left");
            ASSERT_NE(world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0), nullptr);
        }

        // The shell's window: SDL's events for it go through the Windows layer to the shell.
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = ShellWindowProc;
        wc.lpszClassName = "BxInGameWindowsThread";
        RegisterClassExA(&wc);   // a later case finds the class registered
        // A popup window has no border or caption, so its client area is the full 1280x720 and,
        // placed at 0,0, its client coordinates equal the window tree's.
        input_ = CreateWindowExA(0, "BxInGameWindowsThread", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(input_, nullptr);
        // Move and Click address their events by this SDL window's id, so that they are delivered
        // to the shell's window.
        sdl_ = bx::win32::GetDisplayWindow(input_);
        ASSERT_NE(sdl_, nullptr);
    }

    void TearDown() override
    {
        // TearDown also runs when an ASSERT has ended SetUp early, so input_ may still be null
        // here. The shell has to forget the window before it is destroyed, and the pump then
        // handles the messages the destruction leaves behind.
        if (input_) {
            ShellTestAccess::Forget(*GetGameShell());
            DestroyWindow(input_);
            PumpMessages();
        }
        // The render thread draws the root nodes: they are let go on its own thread.
        if (GetDrawManager()) OnDevice([] {
                GetDrawManager()->ReleaseRootNodes();
                ReleaseTextureTileInputLayout();
            });
        // The windows go after the root nodes, so nothing drawn from them is still held by the
        // draw manager when they are deleted.
        root_->DeleteAllChildren();
        // With a delay of 0 the flush frees the windows now and not some time later. The delay is
        // static, so it is put back to 5 for the cases that follow.
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        Pump();
        delete root_;
        // The world gives up its campaign, scenario and map before it is deleted. The candidate
        // definitions in defs_ are members and so outlive the players created from them.
        if (classWorld* world = GetWorld()) {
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
        MapDrawFixture::TearDown();
        // The host is removed last, so the window code can still ask it for the screen size during
        // the steps above. host_ itself lives until the fixture is destroyed.
        MWin::SetWindowHost(nullptr);
    }

    // A frame of the window tree drawn on the device's thread into a cleared target; the pixels
    // read back and written as a screenshot under the name.
    void Frame(const std::string& shot)
    {
        // Three whole frames are drawn and the third is read back, so whatever takes effect a
        // frame or two after it was asked for is still in the picture.
        for (int pass = 0; pass < 3; ++pass) {
            Pump();
            // The node is referenced here while the tree is built into it. After SetRootNode the
            // manager holds the root and the local reference is released.
            CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
            top->AddRef();
            root_->BuildDrawTree(top);
            Pump();
            const bool last = pass == 2;
            // The manager's own frame (its render states, the text pass), cleared first on the
            // thread that draws it.
            GetDrawManager()->SetRootNode(top);
            top->Release();
            OnDevice([&] {
                // Opaque black is the background value: with the alpha masked off in ReadBack it
                // becomes 0, and Painted takes a nonzero pixel as drawn. A window pixel of pure
                // black therefore counts as background.
                Clear(0xFF000000u);
                GetDrawManager()->RenderFrame();
                if (last) ReadBack(shot);
            });
        }
    }
    // Device thread only.
    void ReadBack(const std::string& shot)
    {
        // Zeroed first, so a readback that fails leaves an empty picture and not the previous
        // frame's, and the checks for a painted panel or balloon then fail.
        pixels_.assign(size_t(kWidth) * kHeight, 0);
        IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
        IDirect3DSurface9* target = nullptr;
        if (device->GetRenderTarget(0, &target) != D3D_OK) return;
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        // GetRenderTargetData copies into a system memory surface of the same size and format,
        // which can then be locked for reading; hence the description taken from the target
        // itself.
        if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) ==
                D3D_OK &&
            device->GetRenderTargetData(target, copy) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        uint32_t p = 0;
                        // Rows are stepped by Pitch because a locked row may be longer than its
                        // pixels. The copy is stored without gaps: the pixel at x 10, y 2 goes to
                        // index 2 * 1280 + 10 = 2570.
                        std::memcpy(&p, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                        pixels_[size_t(y) * kWidth + x] = p & 0x00FFFFFFu;
                    }
                copy->UnlockRect();
            }
            const std::filesystem::path dir = std::filesystem::current_path() / "in-game-thread-shots";
            std::filesystem::create_directories(dir);
            // The suffix keeps the two parameter runs from overwriting each other's pictures:
            // "announcement.png" and "announcement-threaded.png".
            const std::string name = shot + (Threaded() ? "-threaded" : "") + ".png";
            D3DXSaveSurfaceToFileA((dir / name).string().c_str(), D3DXIFF_PNG, copy, nullptr, nullptr);
        }
        // GetRenderTarget added a reference to the target, which is given back on this path even
        // when the copy could not be made; copy is null in that case.
        if (copy) copy->Release();
        target->Release();
    }
    // Pixels of the window's on-screen rectangle that are not the cleared background.
    int Painted(const RECT& r) const
    {
        int n = 0;
        // The rectangle is clamped to the screen so that a window partly outside it cannot index
        // beyond pixels_. Area does not clamp, so the part off the screen counts as unpainted in
        // the tests' ratios.
        for (int y = std::max<int>(0, r.top); y < std::min<int>(kHeight, r.bottom); ++y)
            for (int x = std::max<int>(0, r.left); x < std::min<int>(kWidth, r.right); ++x)
                n += pixels_[size_t(y) * kWidth + x] != 0;
        return n;
    }
    static int Area(const RECT& r) { return (r.right - r.left) * (r.bottom - r.top); }
    static RECT OnScreen(const MWin* window)
    {
        // Right and bottom are exclusive, as in Painted's loops, so a fully painted window on the
        // screen yields exactly its Area.
        const POINT at = window->LocalToScreen(0, 0);
        return RECT{at.x, at.y, at.x + window->GetWidth(), at.y + window->GetHeight()};
    }

    void Move(int x, int y)
    {
        // The position is told in two ways, through the host for code that asks where the mouse is
        // and as an SDL event for code that follows messages. Both have to name the same point.
        host_.mouse = {x, y};
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDL_GetWindowID(sdl_);
        event.motion.x = x;
        event.motion.y = y;
        SDL_PushEvent(&event);
        PumpMessages();
    }
    // Presses the middle of the window, so another window lying over that point would get the
    // click. A failed ASSERT leaves this helper and not the calling test, whose own expectations
    // then fail.
    void Click(MWin* target)
    {
        ASSERT_NE(target, nullptr);
        ASSERT_FALSE(target->IsHiddenInTree()) << target->GetName();
        const RECT r = target->GetScreenRect();
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        Move(x, y);
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.windowID = SDL_GetWindowID(sdl_);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
        // SDL copies an event when it is pushed, so the same structure can be reused for the
        // release. Both are queued before the pump, which delivers them in order.
        event.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&event);
        PumpMessages();
        // Takes the pointer off the control, so that its hover look does not show in the next
        // picture.
        Move(1, 1);
    }

    ScreenHost host_;
    MWin* root_ = nullptr;
    IKVPackManager* packs_ = nullptr;
    StringTableManager strings_;
    NoFlow flow_;
    std::deque<classCandidateFromFile> defs_;
    // The last picture read back, row by row, with the alpha bits cleared. It is written on the
    // device's thread and read by the test after OnDevice returns.
    std::vector<uint32_t> pixels_;
    bool effectMade_ = false;
    int fonts_ = 0;
    HWND input_ = nullptr;
    SDL_Window* sdl_ = nullptr;
};

TEST_P(InGameWindowsThread, TheAnnouncementDrawsAndItsDoneButtonClosesIt)
{
    auto* holder = new MWin(root_);   // the balloons' parent, as the main screen is in the game
    holder->SetSize(kWidth, kHeight);
    // The holder covers the whole screen and would otherwise be able to take the mouse events
    // meant for other windows.
    holder->SetClickThrough(1);
    auto* dem = dynamic_cast<CChatBalloonWnd*>(CreateChatBalloonWnd(holder, "DemChatBalloon"));
    ASSERT_NE(dem, nullptr);
    ShowReceivedChat(0, "Good luck out there");

    auto* announce = new CAnnounceActivistWnd(root_);
    // The window stays hidden while its layout loads. Its controls can be asked for once IsReady
    // reports nonzero, and ShowEndorsement is what brings it up.
    announce->Hide(0);
    announce->LoadLayout();
    ASSERT_TRUE(WaitFor([&] { return announce->IsReady() != 0; }));
    announce->ShowEndorsement(0, "Steel");
    ASSERT_FALSE(announce->IsHiddenInTree());
    MWin* background = announce->GetControl(CAnnounceActivistWnd::kBackground);
    ASSERT_NE(background, nullptr);
    // Taken while the panel is showing, because the same rectangle is examined again after the
    // window has closed.
    const RECT panel = OnScreen(background);

    Frame("announcement");
    EXPECT_GT(Painted(panel), Area(panel) / 2);
    MWin* line = dem->FindByName("DemChatBalloon_Text");
    ASSERT_NE(line, nullptr);
    const RECT balloon = OnScreen(line);
    EXPECT_GT(Painted(balloon), Area(balloon) / 2);

    Click(announce->GetControl(CAnnounceActivistWnd::kDone));
    EXPECT_TRUE(announce->IsHiddenInTree());
    Frame("announcement-closed");
    // Where the panel was nothing draws now except what lies under it (the balloon).
    RECT outside = panel;
    // If the balloon overlaps the panel, the examined area starts below it. A panel from 200 to
    // 600 and a balloon from 150 to 260 leave the rows 260 to 600; the strip beside the balloon is
    // left out too.
    if (outside.top < balloon.bottom && outside.bottom > balloon.top && outside.left < balloon.right &&
        outside.right > balloon.left)
        outside.top = std::max(outside.top, balloon.bottom);
    // Up to two percent may still be painted: for 400x300 pixels, 120000 in all, fewer than 2400.
    EXPECT_LT(Painted(outside), Area(outside) / 50);
    EXPECT_GT(Painted(balloon), Area(balloon) / 2);
}

// The parameter is the render thread switch, and the name generator makes the cases end in
// "Direct" for 0 and "Threaded" for 1.
INSTANTIATE_TEST_SUITE_P(RenderThread, InGameWindowsThread, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Threaded" : "Direct"; });

}  // namespace
}  // namespace maptest
