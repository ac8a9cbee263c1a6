// 600 map objects made through the world's game-object manager on a 30 x 20 grid, drawn with and
// without the render thread in both instancing modes: every object shows its colour in its cell
// once the overflow batch is ready, with one draw per geometry set and batch (hardware
// instancing) or one per chunk of 21 copies (shader instancing).
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/CBXGameObject.h"
#include "engine/scene/CGameObjectGraphic.h"
#include "engine/scene/CModelBatch.h"
#include "game/scene/CBXGameObjectManager.h"
#include "tests/engine/scene/GameObjectDrawSupport.h"

namespace bxtest {
namespace {

constexpr int kColumns = 30, kRows = 20, kBlue = 50;

// The first 550 objects are red (one full batch and an overflow of 38), the last 50 blue.
bool IsBlue(int i) { return i >= kColumns * kRows - kBlue; }
float CellX(int i) { return -14.5f + static_cast<float>(i % kColumns); }
float CellY(int i) { return -9.5f + static_cast<float>(i / kColumns); }

class GameObjectGridTest : public GameObjectDrawTest {
protected:
    void ReleaseGraphics() override
    {
        delete list_;
        list_ = nullptr;
        SetGameObjectManagerFactory(nullptr);
    }
    CGameObjectManager* list_ = nullptr;
};

TEST_P(GameObjectGridTest, SixHundredObjectsShowTheirColoursInTheirCells)
{
    InstallGameObjectManager();
    list_ = CreateGameObjectManager();
    ASSERT_NE(list_, nullptr);
    list_->Init(2, kColumns * kRows);
    const D3DXVECTOR4 colours[] = {D3DXVECTOR4(1, 0, 0, 1), D3DXVECTOR4(0, 0, 1, 1)};
    CGameObjectGraphic* graphics[2];
    for (int kind = 0; kind < 2; ++kind) {
        graphics[kind] = CreateGameObjectGraphic(scene_, kind, kTokenModel, &colours[kind], nullptr);
        ASSERT_NE(graphics[kind], nullptr);
        list_->SetTemplate(kind, graphics[kind]);
        graphics[kind]->Release();
    }
    for (int i = 0; i < kColumns * kRows; ++i) {
        const int32_t id = list_->CreateObject("token", IsBlue(i) ? 1 : 0, false);
        ASSERT_EQ(id, 0x05000000 | i);
        CBXGameObject* object = list_->GetObject(id);
        ASSERT_NE(object, nullptr);
        object->position[0] = CellX(i);
        object->position[1] = CellY(i);
        object->scale[0] = object->scale[1] = object->scale[2] = 0.6f;
        scene_->AddNode(object);
        object->Release();
    }

    // On the body's front face, above the panel.
    auto wrong = [&] {
        int count = 0;
        for (int i = 0; i < kColumns * kRows; ++i)
            count += Hue(PixelAt(CellX(i), CellY(i) + 0.24f, -0.3f)) != (IsBlue(i) ? 'b' : 'r');
        return count;
    };
    int misses = -1;
    const bool shown = FramesUntil([&] { return (misses = wrong()) == 0; });
    ASSERT_TRUE(shown) << misses << " cells wrong";

    CModelBatch* red = graphics[0]->GetMainBatch();
    ASSERT_NE(red, nullptr);
    ASSERT_NE(red->GetOverflowBatch(), nullptr);
    uint64_t draws = 0;
    FramesUntil([&] {
        const uint64_t before = bx::d3d9::GetDrawCallCount();
        Frame();
        draws = bx::d3d9::GetDrawCallCount() - before;
        return true;
    });
    EXPECT_EQ(red->GetInstanceCount(), 512u);
    EXPECT_EQ(red->GetOverflowBatch()->GetInstanceCount(), 38u);
    // Two geometry sets (body and panel) per batch: red, its overflow and blue.
    EXPECT_EQ(draws, GetParam().hardware ? 3u * 2u : (25u + 2u + 3u) * 2u);
}

INSTANTIATE_TEST_SUITE_P(Modes, GameObjectGridTest,
                         ::testing::Values(DrawMode{true, false}, DrawMode{false, false}, DrawMode{true, true},
                                           DrawMode{false, true}),
                         DrawModeName);

} // namespace
} // namespace bxtest
