// One frame of the sample screen at 1280x720: the draw tree built on this thread from the
// general window made from the sample pack, drawn by the render thread (run with
// SDL_VIDEODRIVER=offscreen). A 60 fps frame is 16.7 ms.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/foundation/CThread.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IRenderer.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/classEditFieldWin.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/support/TestPaths.h"

namespace {

struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 1280; }
    int32_t GetScreenHeight() override { return 720; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

class CountingDrawManager : public CDrawManager {
public:
    HRESULT RenderFrame() override
    {
        const HRESULT result = CDrawManager::RenderFrame();
        ++frames;
        return result;
    }
    std::atomic<int> frames{0};
};

// Built once for the run; the render thread keeps drawing while the benchmark runs.
struct SampleScreen {
    SampleScreen()
    {
        MWin::SetWindowHost(&host);
        window = bx::d3d9::CreateSdlWindow("sample screen bench", 1280, 720, false);
        manager = new CountingDrawManager;
        manager->SetThreaded(1);
        SetDrawManager(manager);
        thread = new CThread(GfxThreadProc, new GfxThreadStart{window, 1280, 720, 1, 0});
        SetGfxThread(thread);
        thread->Pause();
        IRenderer* renderer = manager->GetRenderer();
        IGFXEffect* effect = nullptr;
        renderer->CreateEffectFromFile(&effect, (bxtest::contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string().c_str(),
                                       nullptr, 0);
        manager->InitializeScreenSpaceEffect(effect);
        if (effect) effect->Release();
        renderer->Release();
        manager->GetFontManager()->LoadPrivateFonts((bxtest::contentDir() / "fonts").string().c_str(), "*.ttf");
        bx::d3d9::ReleaseDeviceThread(manager->GetNativeDevice());
        thread->Resume();
        CreateResourceManager();
        IKVPackManager* packs = nullptr;
        CreatePackManager(&packs, true);
        SetGlobalPackManager(packs);
        RegisterUserType("TickerWnd", [](MWin* parent, MemManager*, uint16_t id) -> MWin* {
            auto* w = new MWin(parent);
            w->SetId(id);
            return w;
        });

        root = new MWin(nullptr);
        root->SetSize(1280, 720);
        root->CreateDrawRoot();
        screen = new classEditFieldWin(root);
        screen->SetLayoutName(bxtest::fixture("engine/ui/layouts/SampleScreen.kvpack").string().c_str());
        screen->SetUsesLayout(1);
        screen->LoadLayout();
        screen->CreateControls();
        screen->Show();
        for (int i = 0; i < 10; ++i) Frame();   // pictures and fonts loaded
    }
    // The render thread ends before the program does; the rest goes with the process.
    ~SampleScreen()
    {
        thread->Stop(1);
        SetGfxThread(nullptr);
        delete thread;
    }
    // One frame: the tree built here, then the render thread's next whole frame over it.
    void Frame()
    {
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        root->BuildDrawTree(top);
        manager->SetRootNode(top);
        top->Release();
        const int target = manager->frames + 2;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (manager->frames < target && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    }

    Host host;
    HWND window = nullptr;
    CountingDrawManager* manager = nullptr;
    CThread* thread = nullptr;
    MWin* root = nullptr;
    classEditFieldWin* screen = nullptr;
};

SampleScreen& TheScreen()
{
    static SampleScreen screen;
    return screen;
}

// The draw-tree build alone (this thread's share of a frame).
void BM_SampleScreenDrawTree(benchmark::State& state)
{
    SampleScreen& s = TheScreen();
    for (auto _ : state) {
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        s.root->BuildDrawTree(top);
        s.manager->SetRootNode(top);
        top->Release();
    }
}
BENCHMARK(BM_SampleScreenDrawTree)->Unit(benchmark::kMicrosecond);

// A whole frame: the tree built here, drawn there. Timed from the build to the end of the
// render thread's frame that follows it (two frames counted, so the one under way when the tree
// was handed over does not count as ours): the figure is at most two render frames.
void BM_SampleScreenFrame1280x720(benchmark::State& state)
{
    SampleScreen& s = TheScreen();
    const int before = s.manager->frames;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) s.Frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const int frames = s.manager->frames - before;
    // The render thread's own pace over the run: the time one drawn frame of the screen takes.
    state.counters["ms_per_render_frame"] = frames > 0 ? ms / frames : 0.0;
}
BENCHMARK(BM_SampleScreenFrame1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace
