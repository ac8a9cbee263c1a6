// The map editor as the program's MAPEDITOR start shows it, driven by SDL events on the offscreen
// driver: the Windows layer turns them into messages, the shell's handler into toolkit events,
// the root window's rules hand keys to the editor's key map and the router sends the mouse to the
// window under it. At 1280x720, with and without the render thread; each view is read back and
// written as a PNG into the test's folder ("map-editor-shots/").
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/MWin.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateOutline.h"
#include "game/content/MapFileXML.h"
#include "game/map/editor/CMapEditor.h"
#include "game/map/editor/CMapEditorGraphic.h"
#include "game/map/editor/CMapEditorWnd.h"
#include "game/shell/CBXShell.h"
#include "game/shell/CBXShellWindowHost.h"
#include "game/shell/GameStrings.h"
#include "platform/d3d9/D3DXGdi.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/win32/Windows.h"
#include "tests/game/map/MapDrawFixture.h"

// Lets the test's main window go without the shell's shut-down.
class ShellTestAccess {
public:
    static void Forget(CBasicGameShell& shell)
    {
        if (shell.m_mainWindow && shell.m_deviceContext) ReleaseDC(shell.m_mainWindow, shell.m_deviceContext);
        shell.m_deviceContext = nullptr;
        shell.m_mainWindow = nullptr;
    }
};

namespace maptest {
namespace {

using W = CMapEditorWnd;
using Pt = OutlinePoint;
constexpr uint32_t kBackground = 0x808080;

// One shell for the whole program, as the game has; it lives to the end.
CBXShell& Shell()
{
    static CBXShell* shell = [] {
        auto* made = new CBXShell();
        SetGameShell(made);
        return made;
    }();
    return *shell;
}

class MapEditorShellTest : public MapDrawFixture {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(bxtest::contentDir());
        StartDevice(1280, 720);
        ASSERT_EQ(CBXEffectManager::CreateInstance(), 1);
        ASSERT_TRUE(WaitFor([] { return CBXEffectManager::GetInstance()->IsReady(); }));
        CBXShell& shell = Shell();
        StartWindowToolkit();
        InstallRootWindowEvents();
        root_ = MWin::GetRootWindow();
        ASSERT_NE(root_, nullptr);
        ASSERT_EQ(root_->GetWidth(), 1280);
        ASSERT_TRUE(CreatePackManager(&packs_, true));
        SetGlobalPackManager(packs_);
        ClearLayoutCache();
        ClearUserTypes();
        ASSERT_GE(RegisterLayoutPacks("Screens", true), 2);
        ASSERT_EQ(shell.LoadStringTables(), S_OK);
        ReleaseMapList();
        ASSERT_TRUE(LoadMapList(&GameMapList()));
        ASSERT_EQ(RegisterMapEditorUserType(), S_OK);

        static bool registered = false;
        if (!registered) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof(wc);
            wc.style = CS_DBLCLKS | CS_OWNDC;
            wc.lpfnWndProc = ShellWindowProc;
            wc.lpszClassName = "BxMapEditorShell";
            ASSERT_TRUE(RegisterClassExA(&wc));
            registered = true;
        }
        window_ = CreateWindowExA(0, "BxMapEditorShell", "", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 720, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        ASSERT_EQ(shell.GetWindowHandle(), window_);
        sdl_ = bx::win32::GetDisplayWindow(window_);
        ASSERT_NE(sdl_, nullptr);

        shell.SetMapEditorStart(1);
        ASSERT_EQ(shell.StartMapEditor(), 1);
        panel_ = FindMapEditorWnd();
        editor_ = FindMapEditor();
        ASSERT_NE(panel_, nullptr);
        ASSERT_NE(editor_, nullptr);
        editor_->GetGraphic()->SetScreenSize(1280, 720);
    }

    void TearDown() override
    {
        MWin::ReleaseCapture();
        ShellTestAccess::Forget(Shell());
        if (window_) DestroyWindow(window_);
        // The editor's render objects go on the device's thread.
        if (root_) OnDevice([] { StopWindowToolkit(); });
        EXPECT_EQ(FindMapEditor(), nullptr);
        EXPECT_EQ(FindMapEditorWnd(), nullptr);
        ReleaseMapList();
        if (StringTableManager* strings = GetStringTables()) {
            SetStringTables(nullptr);
            delete strings;
        }
        Shell().SetMapEditorStart(0);
        ClearUserTypes();
        ClearLayoutCache();
        SetGlobalPackManager(nullptr);
        MapDrawFixture::TearDown();
        std::filesystem::current_path(previous_);
    }

    // ---- SDL input ----------------------------------------------------------------------------
    void PumpMessages()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    void PushMove(POINT p)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDL_GetWindowID(sdl_);
        event.motion.x = p.x;
        event.motion.y = p.y;
        SDL_PushEvent(&event);
    }
    void PushButton(uint32_t type, uint8_t button, POINT p)
    {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = SDL_GetWindowID(sdl_);
        event.button.button = button;
        event.button.x = p.x;
        event.button.y = p.y;
        SDL_PushEvent(&event);
    }
    void Click(POINT p, uint8_t button = SDL_BUTTON_LEFT)
    {
        PushMove(p);
        PushButton(SDL_MOUSEBUTTONDOWN, button, p);
        PushButton(SDL_MOUSEBUTTONUP, button, p);
        PumpMessages();
    }
    void KeyEvent(uint32_t type, SDL_Keycode key, SDL_Scancode scancode)
    {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = SDL_GetWindowID(sdl_);
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = scancode;
        SDL_PushEvent(&event);
        PumpMessages();
    }
    void Key(SDL_Keycode key, SDL_Scancode scancode)
    {
        KeyEvent(SDL_KEYDOWN, key, scancode);
        KeyEvent(SDL_KEYUP, key, scancode);
    }
    void Wheel(int32_t notches, POINT at)
    {
        PushMove(at);
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = SDL_GetWindowID(sdl_);
        event.wheel.y = notches;
        SDL_PushEvent(&event);
        PumpMessages();
    }

    // ---- Where things are ---------------------------------------------------------------------
    POINT Centre(MWin* control) const { return control->LocalToScreen(control->GetWidth() / 2, control->GetHeight() / 2); }
    // A map point on the screen (the view's viewport lies at the root's origin).
    POINT Screen(float x, float y, float z = 0.0f) const
    {
        D3DXVECTOR2 s;
        editor_->GetEditorCamera()->ProjectToScreen(&s, D3DXVECTOR3(x, y, z));
        const POINT origin = editor_->LocalToScreen(0, 0);
        return POINT{origin.x + static_cast<LONG>(std::lround(s.x)), origin.y + static_cast<LONG>(std::lround(s.y))};
    }
    int32_t StateNamed(const char* name) const
    {
        CStateMap* map = editor_->GetStateMap();
        for (int32_t i = 0; map && i < map->GetStateCount(); ++i)
            if (std::string(map->GetStateName(i)) == name) return i;
        return -1;
    }
    Pt Inside(int32_t state) const
    {
        for (const AnchorPoint& a : editor_->GetStateMap()->GetState(state)->GetAnchorPoints()) return Pt{a.x, a.y};
        return Pt{};
    }

    // The view drawn into its viewport over the cleared screen, the pixels at the points read
    // back, and the frame written as "<name>[-gfxthread].png".
    std::vector<uint32_t> Shot(const char* name, const std::vector<POINT>& points)
    {
        std::vector<uint32_t> pixels;
        editor_->GetEditorCamera()->CopyToRenderCopy();
        const std::filesystem::path dir = previous_ / "map-editor-shots";
        std::filesystem::create_directories(dir);
        const std::string file = (dir / (std::string(name) + (Threaded() ? "-gfxthread" : "") + ".png")).string();
        HRESULT saved = E_FAIL;
        OnDevice([&] {
            IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
            D3DVIEWPORT9 full{0, 0, 1280, 720, 0.0f, 1.0f};
            device->SetViewport(&full);
            Clear(0x202020);
            D3DVIEWPORT9 viewport = editor_->GetViewport();
            GetDrawManager()->SetViewport(&viewport);
            device->BeginScene();
            Clear(kBackground);
            editor_->GetScene()->Render();
            device->EndScene();
            for (const POINT& p : points) pixels.push_back(PixelAt(p.x, p.y));
            IDirect3DSurface9* target = nullptr;
            if (device->GetRenderTarget(0, &target) != D3D_OK) return;
            D3DSURFACE_DESC desc{};
            target->GetDesc(&desc);
            IDirect3DSurface9* copy = nullptr;
            if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) ==
                    D3D_OK &&
                device->GetRenderTargetData(target, copy) == D3D_OK)
                saved = D3DXSaveSurfaceToFileA(file.c_str(), D3DXIFF_PNG, copy, nullptr, nullptr);
            if (copy) copy->Release();
            target->Release();
        });
        EXPECT_EQ(saved, D3D_OK) << file;
        return pixels;
    }

    std::filesystem::path previous_;
    IKVPackManager* packs_ = nullptr;
    MWin* root_ = nullptr;
    HWND window_ = nullptr;
    SDL_Window* sdl_ = nullptr;
    CMapEditorWnd* panel_ = nullptr;
    CMapEditor* editor_ = nullptr;
};

TEST_P(MapEditorShellTest, TheStartOptionShowsTheEditorWithItsMapChooserInsteadOfTheTitleMenu)
{
    EXPECT_FALSE(panel_->IsHiddenInTree());
    EXPECT_FALSE(editor_->IsHiddenInTree());
    MWin* above = editor_->GetParent();
    while (above && above != panel_) above = above->GetParent();
    EXPECT_EQ(above, panel_);
    EXPECT_EQ(editor_->GetStateMap(), nullptr);
    // The pictures and file lists from the shell's data folder.
    EXPECT_EQ(editor_->GetTraceMapFiles(), std::vector<std::string>{"USATrace.png"});
    EXPECT_FALSE(editor_->GetTerrainFiles().empty());
    EXPECT_TRUE(WaitFor([&] { return editor_->GetGraphic()->HasAnchorTexture(); }));
    CMapFilePickerWnd* picker = panel_->GetFilePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->IsHiddenInTree());
    EXPECT_EQ(picker->GetMode(), 0);
    EXPECT_EQ(picker->GetChoices(), std::vector<std::string>{"USA"});
    EXPECT_STREQ(picker->GetControl(CMapFilePickerWnd::kTitle)->GetText(), W::Text("LoadMap").c_str());
    EXPECT_STREQ(picker->GetControl(CMapFilePickerWnd::kConfirm)->GetText(), "Load");
    // Cancelled, the chooser comes back from the panel's file button, which offers it until a
    // map is loaded.
    EXPECT_STREQ(panel_->GetControl(W::kFileAction)->GetText(), W::Text("LoadMap").c_str());
    Click(Centre(picker->GetControl(CMapFilePickerWnd::kCancel)));
    EXPECT_TRUE(picker->IsHiddenInTree());
    Click(Centre(panel_->GetControl(W::kFileAction)));
    EXPECT_FALSE(picker->IsHiddenInTree());
    EXPECT_EQ(picker->GetMode(), 0);
    Click(Centre(picker->GetControl(CMapFilePickerWnd::kConfirm)));
    ASSERT_NE(editor_->GetStateMap(), nullptr);
    EXPECT_STREQ(panel_->GetControl(W::kFileAction)->GetText(), W::Text("TraceMap").c_str());
    EXPECT_STREQ(panel_->GetControl(W::kTitle)->GetText(), editor_->GetStateMap()->GetMapInfo()->name.c_str());
    EXPECT_TRUE(WaitFor([&] { return editor_->GetGraphic()->HasWallTexture(); }));
    // Now the file button chooses the trace image.
    Click(Centre(panel_->GetControl(W::kFileAction)));
    EXPECT_EQ(picker->GetMode(), 1);
    Click(Centre(picker->GetControl(CMapFilePickerWnd::kConfirm)));
    EXPECT_TRUE(editor_->GetGraphic()->HasTraceTexture());
    EXPECT_EQ(editor_->GetGraphic()->GetTraceImageFlag(), 1);

    // Without the option the shell shows no editor.
    Shell().SetMapEditorStart(0);
    EXPECT_EQ(Shell().StartMapEditor(), 0);
}

TEST_P(MapEditorShellTest, SdlInputLoadsTracesMeshesSelectsAndSwitchesViews)
{
    // The chooser's Load button: the USA map with every state's outline and mesh.
    CMapFilePickerWnd* picker = panel_->GetFilePicker();
    ASSERT_NE(picker, nullptr);
    Click(Centre(picker->GetControl(CMapFilePickerWnd::kConfirm)));
    ASSERT_NE(editor_->GetStateMap(), nullptr);
    CStateMap* map = editor_->GetStateMap();
    EXPECT_EQ(map->GetStateCount(), 51);
    EXPECT_TRUE(picker->IsHiddenInTree());
    EXPECT_EQ(editor_->HasMeshGraphic(StateNamed("Kansas")), 1);

    // Add State on the panel, a square traced by clicks in the view, closed on its first point.
    ASSERT_EQ(panel_->GetMode(), W::kMapMode);
    Click(Centre(panel_->GetControl(W::kAction)));
    const int32_t added = map->GetStateCount() - 1;
    ASSERT_EQ(added, 51);
    EXPECT_EQ(editor_->GetSelectedState(), added);
    EXPECT_EQ(editor_->GetTool(), CMapEditor::kToolTrace);
    for (const Pt& p : {Pt{-95, 40}, Pt{-95, 50}, Pt{-85, 50}, Pt{-85, 40}}) {
        Click(Screen(p.x, p.y));
        EXPECT_EQ(editor_->IsTracing(), 1);
    }
    EXPECT_TRUE(panel_->IsTracing());
    Click(Screen(-94.8f, 40.2f));
    EXPECT_EQ(editor_->IsTracing(), 0);
    ASSERT_EQ(map->GetStateOutline(added)->GetPieceCount(), 1u);
    Pt first;
    map->GetStateOutline(added)->GetPiecePoints(0, &first, 1);
    EXPECT_NEAR(std::fabs(first.x), 95.0f, 0.6f);
    // Create Mesh on the panel.
    ASSERT_EQ(panel_->GetMode(), W::kStateMode);
    Click(Centre(panel_->GetControl(W::kAction)));
    EXPECT_EQ(editor_->HasMeshGraphic(added), 1);

    // The orthographic view: the new slab, Kansas, the ground between.
    const int32_t kansas = StateNamed("Kansas");
    const Pt inside = Inside(kansas);
    const std::vector<POINT> points = {Screen(-90, 45, -1.5f), Screen(inside.x, inside.y, -1.5f), Screen(-82.5f, 45, -1.5f)};
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(WaitFor([&] {
        pixels = Shot("map-editor-orthographic", points);
        return pixels[0] != kBackground && pixels[1] != kBackground;
    })) << Hex(pixels[0]) << " " << Hex(pixels[1]);
    EXPECT_TRUE(Near(pixels[2], kBackground, 2)) << Hex(pixels[2]);

    // A right click on Kansas selects it; the panel follows.
    Click(Screen(inside.x, inside.y, -1.5f), SDL_BUTTON_RIGHT);
    EXPECT_EQ(editor_->GetSelectedState(), kansas);
    EXPECT_EQ(panel_->GetMode(), W::kStateMode);
    EXPECT_STREQ(panel_->GetControl(W::kName)->GetText(), "Kansas");

    // The wheel zooms: away on a notch towards the player, the grid following in the
    // orthographic view.
    const float distance = editor_->GetEditorCamera()->GetDistance();
    Wheel(-1, Screen(0, 0));
    EXPECT_GT(editor_->GetEditorCamera()->GetDistance(), distance);
    EXPECT_FLOAT_EQ(editor_->GetGraphic()->GetZoomFactor(), CMapEditor::ZoomFactorAt(editor_->GetEditorCamera()->GetDistance()));
    const float away = editor_->GetEditorCamera()->GetDistance();
    Wheel(1, Screen(0, 0));
    EXPECT_LT(editor_->GetEditorCamera()->GetDistance(), away);

    // Keys through the root window's rules to the editor's key map: P perspective, O back.
    Key(SDLK_p, SDL_SCANCODE_P);
    EXPECT_EQ(editor_->GetViewMode(), 1);
    EXPECT_EQ(editor_->GetGraphic()->GetOverlayFlag(), 0);
    Shot("map-editor-perspective", {});
    Key(SDLK_o, SDL_SCANCODE_O);
    EXPECT_EQ(editor_->GetViewMode(), 0);
    EXPECT_EQ(editor_->GetGraphic()->GetOverlayFlag(), 1);
    // S held scales, released moves again.
    KeyEvent(SDL_KEYDOWN, SDLK_s, SDL_SCANCODE_S);
    EXPECT_EQ(editor_->GetManipulator(), CMapEditor::kScale);
    KeyEvent(SDL_KEYUP, SDLK_s, SDL_SCANCODE_S);
    EXPECT_EQ(editor_->GetManipulator(), CMapEditor::kMove);
}

INSTANTIATE_TEST_SUITE_P(RenderThread, MapEditorShellTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Threaded" : "Unthreaded"; });

} // namespace
} // namespace maptest
