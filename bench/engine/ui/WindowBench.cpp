// Benchmarks: routing a mouse move (hit search, enter and leave, tool-tip query) over trees of
// 100, 1,000 and 10,000 windows; building and drawing the draw tree of 200 windows with pictures
// and text at 1280x720, beside the same quads and texts drawn straight through the renderer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CSpriteWrapper.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXTexture.h"
#include "engine/render/IRenderer.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/ui/CMWinNode.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/MWin.h"
#include "platform/d3d9/D3DXSprite.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

// Times two parts of the window system. The mouse benchmark installs a host with a fixed screen
// size, builds a window tree, routes moves through it and then removes both. The drawing
// benchmarks share one Screen, built on first use, whose device, effect, pictures, font and
// windows are set up in that order because later steps use the results of earlier ones. One of
// them builds a new draw tree for every frame; the other builds it once and then submits the
// nodes' quads and texts itself.
class BenchHost : public IWindowHost {
public:
    POINT GetMousePosition() override { return mouse; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 1280; }
    int32_t GetScreenHeight() override { return 720; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
    POINT mouse{0, 0};
};

// A root of 1280x720 with groups of ten windows under group windows, laid out in a grid.
MWin* MakeTree(int count)
{
    auto* root = new MWin(nullptr);
    root->SetSize(1280, 720);
    // Rounds up, so a remainder gets a group of its own; the group windows come on top of count.
    // Taking one column more than the whole part of the root keeps the rows from outnumbering the
    // columns, so the grid stays on the screen: 1000 windows give 100 groups, 11 columns and cells
    // of 116 by 65.
    const int groups = (count + 9) / 10;
    const int columns = 1 + static_cast<int>(std::sqrt(double(groups)));
    const int cellW = 1280 / columns, cellH = 720 / columns;
    for (int g = 0; g < groups; ++g) {
        auto* group = new MWin(root);
        group->SetPosition(int16_t(g % columns * cellW), int16_t(g / columns * cellH));
        group->SetSize(int16_t(cellW), int16_t(cellH));
        for (int i = 0; i < 10 && g * 10 + i < count; ++i) {
            auto* w = new MWin(group);
            w->SetPosition(int16_t(i % 5 * (cellW / 5)), int16_t(i / 5 * (cellH / 2)));
            // Windows shrink as the count grows: at 10000 a cell is 40 by 22 and a window 7 by 10.
            // The lower bound of 1 keeps a still smaller cell from giving a zero or negative size.
            w->SetSize(int16_t(std::max(1, cellW / 5 - 1)), int16_t(std::max(1, cellH / 2 - 1)));
            w->SetToolTipText("tip");
        }
    }
    return root;
}

// Deletes the children while the root still exists, then the root itself, so the caller's pointer
// is dead afterwards.
void DeleteTree(MWin* root)
{
    root->DeleteAllChildren();
    delete root;
}

void BM_RouteMouseMove(benchmark::State& state)
{
    BenchHost host;
    MWin::SetWindowHost(&host);
    MWin* root = MakeTree(static_cast<int>(state.range(0)));
    int step = 0;
    for (auto _ : state) {
        // Across the screen in steps that change the hover window most times.
        host.mouse = POINT{(step * 37) % 1280, (step * 23) % 720};
        // 37 shares no factor with 1280, nor 23 with 720, so the sequence of points repeats only
        // after 11520 steps. Step 40 gives x 200 and y 200.
        ++step;
        benchmark::DoNotOptimize(MWin::RouteInputMessage(root, MWinMsg::Word(MWinMsg::MouseMove), 0,
                                                         MWinMsg::PackPoint(host.mouse.x, host.mouse.y)));
    }
    // The tree goes while its host is still installed. The host pointer is cleared next, because
    // host is a local that ends with this function.
    DeleteTree(root);
    MWin::SetWindowHost(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RouteMouseMove)->Arg(100)->Arg(1000)->Arg(10000);

// 200 windows with pictures and text on an offscreen 1280x720 device.
struct Screen {
    Screen()
    {
        window = bx::d3d9::CreateSdlWindow("window bench", 1280, 720, false);
        manager = new CDrawManager;
        SetDrawManager(manager);
        int32_t windowed = 1, multisample = 0;
        manager->InitializeDevice(window, 1280, 720, &windowed, &multisample);
        renderer = manager->GetRenderer();
        IGFXEffect* effect = nullptr;
        renderer->CreateEffectFromFile(&effect, (bxtest::contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string().c_str(),
                                       nullptr, 0);
        manager->InitializeScreenSpaceEffect(effect);
        if (effect) effect->Release();
        std::filesystem::create_directories(dir.path() / "Gfx" / "UI");
        // Writing the pictures needs the renderer, and they must be on disk before their folder is
        // added as a resource folder below.
        for (int k = 0; k < 4; ++k) WritePicture(k);
        CreateResourceManager();
        SetResourceBaseFolder("gfx");
        AddResourceFolder((dir.path() / "Gfx").string().c_str(), "*.png");
        CFontManager* fonts = manager->GetFontManager();
        std::string face;
        // The face name filled in here selects the font in the next call, which in turn fills the
        // name that each window is given.
        fonts->AddPrivateFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &face);
        fonts->FindOrCreateFont(&font, face.c_str(), -14, false, false, true, true);

        root = new MWin(nullptr);
        root->SetSize(1280, 720);
        root->CreateDrawRoot();
        for (int i = 0; i < 200; ++i) {
            auto* w = new MWin(root);
            // Twenty columns of 64 and ten rows of 72 fill 1280x720 exactly, and the size of 60 by
            // 68 leaves gaps of 4, so no windows overlap. Window 199 lands at 1216, 648.
            w->SetPosition(int16_t(i % 20 * 64), int16_t(i / 20 * 72));
            w->SetSize(60, 68);
            auto* painter = new CTexturePainter;
            w->SetPainter(painter);
            // Four pictures serve the 200 windows, 50 windows to each.
            painter->CreateStateTexture(PicturePath(i % 4).c_str(), 1, 0);
            w->SetFontName(font.c_str());
            w->SetTextFormat(0x25);
            w->SetText(("Window " + std::to_string(i)).c_str());
            windows.push_back(w);
        }
        manager->ExecuteTaskPass();
    }
    static std::string PicturePath(int k) { return "Gfx/UI/picture" + std::to_string(k) + ".png"; }
    void WritePicture(int k)
    {
        IGFXTexture* texture = nullptr;
        renderer->CreateTexture(&texture, 32, 32, 1, 21, 0);
        GFXLockedRect locked{};
        texture->LockRect(GFXMAP_WRITE, 0, &locked, nullptr);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Red grows with x, green with y, and blue tells the pictures apart. The largest
                // values, 31 * 8 = 248 and 3 * 60 = 180, still fit a byte. Picture 2 at x 4, y 1
                // gives 0xFF200878.
                const uint32_t c = 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | uint32_t(k * 60);
                // Rows are stepped by the locked pitch, which may be larger than the 128 bytes of
                // pixels in a row.
                std::memcpy(static_cast<char*>(locked.bits) + y * locked.pitch + 4 * x, &c, 4);
            }
        texture->UnlockRect(0);
        renderer->SaveTextureToFile((dir.path() / "Gfx" / "UI" / ("picture" + std::to_string(k) + ".png")).string().c_str(),
                                    texture, 3);
        texture->Release();
    }

    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    IRenderer* renderer = nullptr;
    bxtest::TempDir dir;
    std::string font;
    MWin* root = nullptr;
    std::vector<MWin*> windows;
};

// Both drawing benchmarks call this before their timed loop, so the setup is not measured
// whichever of them runs first.
Screen& TheScreen()
{
    static Screen screen;
    return screen;
}

void BM_DrawTree200Windows(benchmark::State& state)
{
    Screen& s = TheScreen();
    const bool allDirty = state.range(0) != 0;
    for (auto _ : state) {
        // The marking is inside the timed loop, so the allDirty variant also pays for 200 SetDirty
        // calls per frame.
        if (allDirty)
            for (MWin* w : s.windows) w->SetDirty();
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        s.root->BuildDrawTree(top);
        s.manager->SetRootNode(top);
        // The local reference ends before the frame is rendered, so from here the manager has to
        // keep the node alive.
        top->Release();
        benchmark::DoNotOptimize(s.manager->RenderFrame());
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_DrawTree200Windows)->Arg(0)->Arg(1)->ArgName("allDirty")->Unit(benchmark::kMillisecond);

void BM_Straight200QuadsAndTexts(benchmark::State& state)
{
    Screen& s = TheScreen();
    std::vector<CMWinNode*> nodes;
    CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
    top->AddRef();
    s.root->BuildDrawTree(top);
    top->Release();
    // These pointers are borrowed without a reference. They rely on the loop below not building
    // the tree again.
    for (MWin* w : s.windows) nodes.push_back(w->GetNode());
    CFontManager* fonts = s.manager->GetFontManager();
    CInputLayoutWrapper* layout = GetTextureTileInputLayout();
    for (auto _ : state) {
        s.renderer->BeginScene();
        // Fetched anew each frame and released at the frame's end. Without a draw root it stays
        // null and only the quads are drawn.
        ID3DXSprite* sprite = s.root->GetDrawRoot() ? s.root->GetDrawRoot()->GetSprite() : nullptr;
        for (CMWinNode* n : nodes) {
            s.manager->SetInputLayout(layout);
            s.manager->SetPrimitiveTopology(GFXPT_TRIANGLESTRIP);
            s.manager->SetVertexBuffer(0, n->GetQuadVertices(), 0, sizeof(TextureTileVertex));
            s.manager->SetIndexBuffer(n->GetQuadIndices());
            s.manager->RenderTextureQuadIndexed(0, 0, 4, uint32_t(n->GetPrimitiveCount()),
                                                n->GetQuadTexture()->GetGFXObject());
            if (sprite) {
                // Each window has its own Begin and End, so its text is finished before the next
                // quad is drawn.
                sprite->Begin(D3DXSPRITE_ALPHABLEND);
                fonts->DrawTextShadowed(n->GetFontName().c_str(), n->GetText().c_str(), &n->GetTextRect(),
                                        n->GetTextFormat(), n->GetTextColor(), sprite, 0, false, 0xFF000000u, 0, false, -1);
                sprite->End();
            }
        }
        if (sprite) sprite->Release();
        s.renderer->EndScene();
        benchmark::DoNotOptimize(s.renderer->Present(nullptr, nullptr, nullptr, nullptr));
    }
    if (layout) layout->Release();
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_Straight200QuadsAndTexts)->Unit(benchmark::kMillisecond);

} // namespace
