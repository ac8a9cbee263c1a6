// One frame of a 10,000-node scene without a device: the update walk, and the update walk plus
// the scene's culling walk; then a world transform eight levels down, asked of the node (which
// walks its parents every time) and built by pushing the path on the render-state manager.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/render/CRenderStateManager.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/scene/CSceneNode.h"

namespace {

// Root -> 10 regions -> 10 groups each -> 100 leaves each: 10,000 leaves with a unit box, four
// levels counting the root. The regions stand in a ring around the camera: one of them is in
// view and the other nine are culled whole at their region node.
struct BenchScene {
    BenchScene()
    {
        scene = CreateScene();
        CCamera* camera = scene->GetCamera();
        camera->SetViewport(D3DVIEWPORT9{0, 0, 800, 600, 1.0f, 1000.0f});
        camera->SetYUp(true);
        camera->SetPathMode(true);
        camera->SetPathPose(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1));
        CBoundBox box;
        box.SetMinMax(D3DXVECTOR3(-0.5f, -0.5f, -0.5f), D3DXVECTOR3(0.5f, 0.5f, 0.5f));
        for (int r = 0; r < 10; ++r) {
            CSceneNode* region = new CSceneNode;
            D3DXMATRIX place;
            const float angle = static_cast<float>(r) * 0.6283185f;
            D3DXMatrixTranslation(&place, 100.0f * std::sin(angle), 0.0f, 100.0f * std::cos(angle));
            region->SetLocalTransform(&place);
            scene->AddNode(region);
            for (int g = 0; g < 10; ++g) {
                CSceneNode* group = new CSceneNode;
                D3DXMatrixTranslation(&place, static_cast<float>(g % 5) * 6.0f, static_cast<float>(g / 5) * 6.0f, 0.0f);
                group->SetLocalTransform(&place);
                region->AddChild(group);
                for (int i = 0; i < 100; ++i) {
                    CSceneNode* leaf = new CSceneNode;
                    D3DXMatrixTranslation(&place, static_cast<float>(i % 10) * 0.5f, static_cast<float>(i / 10) * 0.5f, 0.0f);
                    leaf->SetLocalTransform(&place);
                    leaf->SetLocalBounds(&box);
                    group->AddChild(leaf);
                }
            }
        }
        scene->Update(0.0f);   // every bounds built once
    }
    ~BenchScene() { scene->Destroy(); }
    CScene* scene;
};

void BM_SceneUpdateWalk(benchmark::State& state)
{
    BenchScene bench;
    for (auto _ : state) benchmark::DoNotOptimize(bench.scene->Update(0.016f));
    state.SetLabel("10,110 nodes per frame");
}
BENCHMARK(BM_SceneUpdateWalk)->Unit(benchmark::kMicrosecond);

void BM_SceneUpdateAndCulledWalk(benchmark::State& state)
{
    BenchScene bench;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.scene->Update(0.016f));
        benchmark::DoNotOptimize(bench.scene->Render());
    }
    state.SetLabel("update + frustum-culled drawing walk per frame");
    DestroyRenderStateManager();
}
BENCHMARK(BM_SceneUpdateAndCulledWalk)->Unit(benchmark::kMicrosecond);

// A chain of nine nodes (depth 8 below the top), each a small rotation and translation.
struct Chain {
    Chain()
    {
        top = new CSceneNode;
        top->AddRef();
        CSceneNode* parent = top;
        for (int i = 0; i < 9; ++i) {
            D3DXMATRIX rotation, translation, local;
            D3DXMatrixRotationY(&rotation, 0.1f * static_cast<float>(i));
            D3DXMatrixTranslation(&translation, 1.0f, 0.5f, 0.0f);
            D3DXMatrixMultiply(&local, &rotation, &translation);
            CSceneNode* node = i == 0 ? top : new CSceneNode;
            node->SetLocalTransform(&local);
            if (i > 0) parent->AddChild(node);
            path[i] = node;
            parent = node;
        }
    }
    ~Chain() { top->Release(); }
    CSceneNode* top;
    CSceneNode* path[9];
};

void BM_WorldTransformDepth8(benchmark::State& state)
{
    Chain chain;
    D3DXMATRIX world;
    for (auto _ : state) benchmark::DoNotOptimize(chain.path[8]->GetWorldTransform(&world));
}
BENCHMARK(BM_WorldTransformDepth8);

void BM_RenderStateStackDepth8(benchmark::State& state)
{
    Chain chain;
    CRenderStateManager* states = GetRenderStateManager();
    for (auto _ : state) {
        for (CSceneNode* node : chain.path) node->PushTransformToStack(nullptr);
        benchmark::DoNotOptimize(states->GetWorld());
        for (int i = 0; i < 9; ++i) chain.path[8 - i]->PopTransformFromStack(nullptr);
    }
    DestroyRenderStateManager();
}
BENCHMARK(BM_RenderStateStackDepth8);

} // namespace

BENCHMARK_MAIN();
