// Game-object graphics across the two threads: the game's thread changes a graphic's look, so its
// update swaps in the other look's batches, while the render thread walks the scene and adds the
// graphic's copies to whichever batches it draws with.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

#include "engine/scene/CBXGameObject.h"
#include "engine/scene/CGameObjectGraphic.h"
#include "engine/scene/CModelBatch.h"
#include "tests/engine/scene/GameObjectDrawSupport.h"

namespace bxtest {
namespace {

// Draws frames as the render thread's scene node does (walk, then the batch pass) until stopped;
// the scene's update stays with the game's thread.
class DrawUntilStopped : public CDrawManagerTask {
public:
    explicit DrawUntilStopped(std::function<void()> frame) : frame_(std::move(frame)) {}
    const char* GetName() override { return "GameObjectDrawUntilStopped"; }
    void Execute() override
    {
        while (!stop.load()) {
            frame_();
            frames.fetch_add(1);
        }
        done.store(true);
        Complete();
    }
    std::atomic<bool> stop{false}, done{false};
    std::atomic<int> frames{0};

private:
    std::function<void()> frame_;
};

class GameObjectThreadTest : public GameObjectDrawTest {
protected:
    void ReleaseGraphics() override
    {
        for (CGameObjectGraphic* g : graphics_) g->Release();
        graphics_.clear();
        SetGameObjectOutlinesEnabled(false);
    }
    CGameObjectGraphic* Place(float x, const D3DXVECTOR4& colour)
    {
        CGameObjectGraphic* graphic = CreateGameObjectGraphic(scene_, 1, kTokenModel, &colour, nullptr);
        EXPECT_NE(graphic, nullptr);
        if (!graphic) return nullptr;
        graphics_.push_back(graphic);
        auto* object = new CBXGameObject(1, graphic);
        object->scale[0] = object->scale[1] = object->scale[2] = 4;
        object->position[0] = x;
        scene_->AddNode(object);
        return graphic;
    }
    bool Ready(CGameObjectGraphic* g) { return FramesUntil([&] { return g->IsReady() && !g->GetPendingMainBatch(); }); }

    std::vector<CGameObjectGraphic*> graphics_;
};

TEST_P(GameObjectThreadTest, ALookChangedWhileTheRenderThreadDrawsSwapsBatchesSafely)
{
    const D3DXVECTOR4 red(1, 0, 0, 1), green(0, 1, 0, 1);
    // Two graphics keep both looks' batches set up, so the changed graphic swaps at its next update.
    CGameObjectGraphic* keepRed = Place(-6, red);
    CGameObjectGraphic* keepGreen = Place(6, green);
    CGameObjectGraphic* changed = Place(0, red);
    ASSERT_TRUE(keepRed && keepGreen && changed);
    ASSERT_TRUE(Ready(keepRed) && Ready(keepGreen) && Ready(changed));
    SetGameObjectOutlinesEnabled(true);
    changed->SetOutlineWidths(0.2f, 0.2f);

    auto* draw = new DrawUntilStopped([this] {
        manager_->PrepareRegisteredScenes();
        scene_->SetFlags(1);
        scene_->Render();
        scene_->SetFlags(0);
        scene_->BeginRender();
        scene_->RenderBatches();
        scene_->EndRender();
        scene_->SetFlags(1);
    });
    draw->AddRef();
    manager_->QueueTask(draw);
    while (draw->frames.load() == 0) std::this_thread::yield();
    int swaps = 0;
    for (int i = 0; i < 400; ++i) {
        const D3DXVECTOR4& look = i % 2 ? red : green;
        changed->SetColor(1, look.x, look.y, look.z, look.w);
        changed->SetOutlineWidths(0.1f + 0.001f * static_cast<float>(i), 0.2f);
        CModelBatch* before = changed->GetMainBatch();
        changed->Update(0);
        if (!changed->GetPendingMainBatch() && changed->GetMainBatch() != before) ++swaps;
    }
    draw->stop.store(true);
    while (!draw->done.load()) std::this_thread::yield();
    EXPECT_GT(draw->frames.load(), 1);
    draw->Release();
    EXPECT_EQ(swaps, 400);   // every change found the other look's ready batch at once
    EXPECT_EQ(changed->GetMainBatch(), keepRed->GetMainBatch());
    EXPECT_TRUE(FramesUntil([&] { return Hue(PixelAt(0, 1.6f)) == 'r'; }));
}

INSTANTIATE_TEST_SUITE_P(Threaded, GameObjectThreadTest, ::testing::Values(DrawMode{true, true}), DrawModeName);

} // namespace
} // namespace bxtest
