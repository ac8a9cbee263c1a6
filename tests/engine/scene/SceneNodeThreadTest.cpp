// Scene-node state shared between threads: the render thread sets a skinned model's node up again
// and again (its box comes from the model) while the game's thread reads the node's and its
// parent's boxes, rebuilds them and changes the node's children; the game's thread moves a node
// while the render thread pushes its transform. Meant to run under TSan too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "engine/render/CRenderStateManager.h"
#include "engine/scene/CFrameHierarchyWrapper.h"
#include "engine/scene/CSceneNode.h"
#include "engine/scene/CSkinnedModelNode.h"
#include "engine/scene/ISkinnedModel.h"

namespace {

// A hierarchy the node accepts as loaded without any frames or device.
class LoadedHierarchy : public CFrameHierarchyWrapper {
public:
    LoadedHierarchy() { SetLoaded(1); }
};

// A model whose box alternates between a small and a large cube on each request, so that a box
// read half-way through a set-up is neither.
class AlternatingModel : public ISkinnedModel {
public:
    AlternatingModel() { hierarchy_->AddRef(); }
    ~AlternatingModel() override { hierarchy_->Release(); }
    bool QueryInterface(REFIID, void** out) override
    {
        if (out) *out = nullptr;
        return false;
    }
    LONG AddRef() override { return ++refs_; }
    LONG Release() override { return --refs_; }   // owned by the test
    LONG GetRefCount() override { return refs_; }
    void SetName(const char*) override {}
    const char* GetName() override { return "alternating"; }
    void SetFileName(const char*) override {}
    const char* GetFileName() override { return "alternating.x"; }
    void SetWorkingPalette(ISkinnedModelWorkingPalette*) override {}
    ISkinnedModelWorkingPalette* GetWorkingPalette() override { return nullptr; }
    HRESULT Load() override { return S_OK; }
    CFrameHierarchyWrapper* GetFrameHierarchy() override
    {
        hierarchy_->AddRef();
        return hierarchy_;
    }
    void GetBoundingBox(CBoundBox* out) override
    {
        const float h = (requests_.fetch_add(1) % 2) ? kLarge : kSmall;
        out->SetMinMax(D3DXVECTOR3(-h, -h, -h), D3DXVECTOR3(h, h, h));
    }
    uint32_t GetPaletteSize() override { return 0; }
    D3DXMATRIX* GetPaletteMatrix(uint32_t) override { return nullptr; }
    D3DXMATRIX* GetPaletteMatrices() override { return nullptr; }
    HRESULT CalcBoundingBox() override { return S_OK; }

    static constexpr float kSmall = 1.0f;
    static constexpr float kLarge = 5.0f;

private:
    std::atomic<LONG> refs_{1};
    std::atomic<unsigned> requests_{0};
    LoadedHierarchy* hierarchy_ = new LoadedHierarchy;
};

// Empty when the box is one of the model's two cubes, otherwise what it is.
std::string NotACube(const CBoundBox& box)
{
    if (box.IsEmpty()) return "empty";
    const float h = box.GetMax().x;
    if (h != AlternatingModel::kSmall && h != AlternatingModel::kLarge) return "max.x " + std::to_string(h);
    const D3DXVECTOR3& lo = box.GetMin();
    const D3DXVECTOR3& hi = box.GetMax();
    if (lo.x != -h || lo.y != -h || lo.z != -h || hi.y != h || hi.z != h)
        return "torn " + std::to_string(lo.x) + "," + std::to_string(lo.y) + "," + std::to_string(lo.z) + " / " +
               std::to_string(hi.x) + "," + std::to_string(hi.y) + "," + std::to_string(hi.z);
    return "";
}

TEST(SceneNodeBoundsThreads, RootFrameSetUpOnTheRenderThreadWhileTheGameThreadReadsBounds)
{
    AlternatingModel model;
    auto* parent = new CSceneNode;
    parent->AddRef();
    auto* node = new CSkinnedModelNode;
    parent->AddChild(node);
    node->SetModel(&model);
    ASSERT_EQ(node->InitRootFrame(), S_OK);   // bounds present before the race starts

    constexpr int kSetUps = 20000;
    std::atomic<bool> done{false};
    std::atomic<int> failedSetUps{0};
    std::thread render([&] {
        for (int i = 0; i < kSetUps; ++i)
            if (FAILED(node->InitRootFrame())) failedSetUps.fetch_add(1);
        done.store(true);
    });

    // The game thread's side: the draw tree's and the scene update's reads, a parent box rebuilt
    // from the node's, and a leaf (empty bounds, so it adds nothing) coming and going under the node.
    auto* leaf = new CSceneNode;
    leaf->AddRef();
    int reads = 0;
    std::string firstBad;
    while (!done.load() || reads < 1000) {
        CBoundBox box;
        node->GetBounds(&box);
        std::string bad = NotACube(box);
        if (bad.empty()) {
            parent->InvalidateBounds();
            parent->GetBounds(&box);
            bad = NotACube(box);
        }
        if (bad.empty() && node->AreBoundsInvalid()) node->UpdateBounds();
        node->SetDirty(false);
        if (reads % 2) node->AddChild(leaf);
        else node->RemoveChild(leaf);
        if (!bad.empty() && firstBad.empty()) firstBad = bad;
        ++reads;
    }
    render.join();
    EXPECT_EQ(failedSetUps.load(), 0);
    EXPECT_EQ(firstBad, "") << "after " << reads << " reads";
    // Quiet again: the node's box is the model's last one and the parent's the same.
    CBoundBox last;
    node->GetBounds(&last);
    EXPECT_EQ(NotACube(last), "");
    parent->InvalidateBounds();
    CBoundBox whole;
    parent->GetBounds(&whole);
    EXPECT_EQ(whole.GetMax().x, last.GetMax().x);
    node->SetDirty(false);
    ASSERT_EQ(node->InitRootFrame(), S_OK);
    EXPECT_TRUE(node->IsDirty(false));   // a set-up marks the node for the next draw

    node->RemoveChild(leaf);
    leaf->Release();
    parent->Release();   // takes the node with it
    EXPECT_EQ(model.GetRefCount(), 1);
}

TEST(SceneNodeTransformThreads, MovedOnTheGameThreadWhileTheRenderThreadPushesTheTransform)
{
    CRenderStateManager* states = GetRenderStateManager();
    ASSERT_NE(states, nullptr);
    auto* parent = new CSceneNode;
    parent->AddRef();
    auto* node = new CSceneNode;
    parent->AddChild(node);
    D3DXMATRIX poses[2];
    D3DXMatrixTranslation(&poses[0], 1, 2, 3);
    D3DXMatrixScaling(&poses[1], 4, 5, 6);
    node->SetLocalTransform(&poses[0]);
    auto isPose = [&](const D3DXMATRIX& m) {
        return std::memcmp(&m, &poses[0], sizeof m) == 0 || std::memcmp(&m, &poses[1], sizeof m) == 0;
    };

    std::atomic<bool> done{false};
    std::atomic<int> draws{0};
    std::atomic<int> wrong{0};
    std::thread render([&] {
        while (!done.load() || draws.load() < 1000) {
            if (FAILED(node->PushTransform(nullptr))) wrong.fetch_add(1);
            const D3DXMATRIX pushed = *states->GetWorld();
            node->PopTransform(nullptr);
            D3DXMATRIX world;
            node->GetWorldTransform(&world);
            if (!isPose(pushed) || !isPose(world)) wrong.fetch_add(1);
            draws.fetch_add(1);
        }
    });
    for (int i = 0; i < 20000; ++i) {
        node->SetLocalTransform(&poses[i % 2]);
        parent->SetLocalTransform(nullptr);
    }
    done.store(true);
    render.join();
    EXPECT_EQ(wrong.load(), 0) << "of " << draws.load() << " draws";
    parent->Release();
    DestroyRenderStateManager();
}

} // namespace
