// A frame of 5,000 draw-tree nodes on an offscreen device: building the tree from scene nodes,
// with frustum culling, and drawing it through the draw manager's frame.
#include <benchmark/benchmark.h>

#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/scene/CFrustum.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/scene/SceneNodeDouble.h"

namespace {

using Node = bxtest::SceneNodeDouble<ISceneNode>;

// root -> 50 groups -> 99 leaves each: 5,001 scene nodes, the leaves with a unit box. The groups
// stand in a row along x, 60 units ahead; with culling about 880 nodes stay in view.
struct SceneTree {
    SceneTree()
    {
        root = new Node("root");
        root->AddRef();
        CBoundBox box;
        box.SetMinMax(D3DXVECTOR3(-0.5f, -0.5f, -0.5f), D3DXVECTOR3(0.5f, 0.5f, 0.5f));
        for (int g = 0; g < 50; ++g) {
            Node* group = new Node("group");
            D3DXMATRIX place;
            D3DXMatrixTranslation(&place, static_cast<float>(g - 25) * 8.0f, 0.0f, 60.0f);
            group->SetLocalTransform(&place);
            root->AddChild(group);
            for (int i = 0; i < 99; ++i) {
                Node* leaf = new Node("leaf");
                D3DXMATRIX offset;
                D3DXMatrixTranslation(&offset, static_cast<float>(i % 10) * 0.5f, static_cast<float>(i / 10) * 0.5f, 0.0f);
                leaf->SetLocalTransform(&offset);
                leaf->SetLocalBounds(&box);
                leaf->SetDeferred(i == 0);
                group->AddChild(leaf);
            }
        }
        D3DXMATRIX view, projection;
        D3DXMatrixIdentity(&view);
        D3DXMatrixPerspectiveFovLH(&projection, 0.785398f, 4.0f / 3.0f, 1.0f, 1000.0f);
        frustum.SetFromViewProjection(view, projection);
    }
    ~SceneTree() { root->Release(); }

    // A held root with the subtree built under it; made counts the nodes built.
    CDrawManagerNode* Build(bool cull, int32_t* made)
    {
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        top->SetName("DrawManagerRoot");
        *made = 1 + BuildDrawTree(root, top->GetDeferredList(), top, nullptr, cull ? &frustum : nullptr);
        return top;
    }

    Node* root;
    CFrustum frustum;
};

void BM_DrawTreeBuild(benchmark::State& state)
{
    SceneTree tree;
    const bool cull = state.range(0) != 0;
    int32_t nodes = 0;
    for (auto _ : state) {
        CDrawManagerNode* top = tree.Build(cull, &nodes);
        top->Release();   // the whole tree goes back to the pool
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes));
}
BENCHMARK(BM_DrawTreeBuild)->Arg(0)->Arg(1)->ArgNames({"cull"});

// Build, cull and draw: one full frame of the engine's draw manager, presented.
void BM_DrawTreeFrame(benchmark::State& state)
{
    HWND window = bx::d3d9::CreateSdlWindow("draw tree bench", 64, 48, false);
    auto* manager = new CDrawManager;
    SetDrawManager(manager);
    int32_t windowed = 1, multisample = 0;
    if (manager->InitializeDevice(window, 64, 48, &windowed, &multisample) != S_OK) {
        state.SkipWithError("no device");
        delete manager;
        bx::d3d9::DestroySdlWindow(window);
        return;
    }
    SceneTree tree;
    const bool cull = state.range(0) != 0;
    int32_t nodes = 0;
    for (auto _ : state) {
        CDrawManagerNode* top = tree.Build(cull, &nodes);
        manager->SetRootNode(top);
        top->Release();
        manager->RenderFrame();
    }
    manager->ReleaseRootNodes();
    state.counters["nodes"] = static_cast<double>(nodes);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes));
    delete manager;
    bx::d3d9::DestroySdlWindow(window);
}
BENCHMARK(BM_DrawTreeFrame)->Arg(0)->Arg(1)->ArgNames({"cull"})->Unit(benchmark::kMillisecond);

} // namespace
