// Benchmarks: one frame of a scene of 1,000 wire boxes shown by a view window (the window's
// draw tree with its viewport bracket and the effect-engine node) beside the same scene drawn
// straight through the draw manager under a plain scene node, in the same run.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CResourceManager.h"
#include "engine/scene/CBoundBox.h"
#include "engine/scene/CScene.h"
#include "engine/scene/CSceneNode.h"
#include "engine/ui/CModelViewWindow.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/support/TestPaths.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

class WireBox : public CSceneNode {
public:
    explicit WireBox(const D3DXVECTOR3& centre)
    {
        box.SetMinMax(centre - D3DXVECTOR3(1, 1, 1), centre + D3DXVECTOR3(1, 1, 1));
        box.SetColor(0.2f, 1.0f, 0.2f, 1.0f);
    }
    HRESULT Render(CScene*) override { return box.Draw(); }
    CBoundBox box;
};

// A screen with one view window over all of it, its scene a 10 x 10 x 10 grid of boxes.
struct Screen {
    Screen()
    {
        window = bx::d3d9::CreateSdlWindow("view window bench", kWidth, kHeight, false);
        manager = new CDrawManager;
        SetDrawManager(manager);
        int32_t windowed = 1, multisample = 0;
        manager->InitializeDevice(window, kWidth, kHeight, &windowed, &multisample);
        CreateResourceManager();
        SetResourceBaseFolder("gfx");
        AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.fx");
        root = new MWin(nullptr);
        root->SetSize(kWidth, kHeight);
        view = new CModelViewWindow(root);
        view->SetSize(kWidth, kHeight);
        view->SetAutoRotateEnabled(0);
        view->Show();
        view->UpdateDrawCoordinates();
        for (int i = 0; i < 1000; ++i) {
            auto* box = new WireBox(D3DXVECTOR3(float(i % 10 * 6 - 27), float(i / 10 % 10 * 6 - 27),
                                                float(i / 100 * 6 - 27)));
            view->GetScene()->AddNode(box);
        }
        // The boxes' buffers are made by their first draws and filled by the task passes.
        for (int i = 0; i < 3; ++i) {
            ViewFrame();
            manager->ExecuteTaskPass();
        }
    }
    HRESULT ViewFrame()
    {
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        root->BuildDrawTree(top);
        manager->SetRootNode(top);
        top->Release();
        return manager->RenderFrame();
    }
    HRESULT StraightFrame()
    {
        CScene* scene = view->GetScene();
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        top->SetScene(scene);
        scene->UpdateFrustum();
        BuildDrawTree(scene->GetRootNode(), top->GetDeferredList(), top, scene, scene->GetFrustum());
        manager->SetRootNode(top);
        top->Release();
        return manager->RenderFrame();
    }

    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    MWin* root = nullptr;
    CModelViewWindow* view = nullptr;
};

Screen& TheScreen()
{
    static Screen screen;
    return screen;
}

void BM_ViewWindowFrame1000Nodes(benchmark::State& state)
{
    Screen& s = TheScreen();
    for (auto _ : state) benchmark::DoNotOptimize(s.ViewFrame());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ViewWindowFrame1000Nodes)->Unit(benchmark::kMillisecond);

void BM_StraightFrame1000Nodes(benchmark::State& state)
{
    Screen& s = TheScreen();
    for (auto _ : state) benchmark::DoNotOptimize(s.StraightFrame());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_StraightFrame1000Nodes)->Unit(benchmark::kMillisecond);

} // namespace
