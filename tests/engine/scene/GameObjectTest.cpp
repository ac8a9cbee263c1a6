// Game-object graphics and their shared batches: the batch keys, the lookup that shares and adds
// batches, the copies a graphic adds (outlines included), the placed object's transform, and the
// pixels of the outline ring, a colour change, the replaced picture and a device reset in both
// instancing modes.
#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "engine/render/CTextureWrapper.h"
#include "engine/render/DXSASManager.h"
#include "engine/scene/CBXGameObject.h"
#include "engine/scene/CGameObjectBatch.h"
#include "engine/scene/CGameObjectGraphic.h"
#include "engine/scene/CScene.h"
#include "engine/scene/ModelBatchFactory.h"
#include "tests/engine/scene/GameObjectDrawSupport.h"

namespace bxtest {
namespace {

struct LookValues {
    D3DXVECTOR3 light0{-10, -100, -120}, light1{20, 54, 65};
    D3DXVECTOR4 diffuse0{1, 1, 1, 1}, diffuse1{2, 2, 2, 1}, ambient{0.1f, 0.1f, 0.1f, 1}, diffuse{1, 1, 1, 1};
    D3DXVECTOR4 colour0{1, 1, 1, 1}, colour1{1, 0, 0, 1};
    GameObjectBatchLook Look()
    {
        GameObjectBatchLook look;
        look.batchId = 2;
        look.renderOrder = 3;
        look.kind = 7;
        look.modelName = kTokenModel;
        look.effectFile = CGameObjectGraphic::kMainEffect;
        look.lightPosition0 = &light0;
        look.lightPosition1 = &light1;
        look.lightDiffuse0 = &diffuse0;
        look.lightDiffuse1 = &diffuse1;
        look.ambient = &ambient;
        look.diffuse = &diffuse;
        look.colour0 = &colour0;
        look.colour1 = &colour1;
        return look;
    }
};

TEST(GameObjectBatchKey, OnlyTheLookDecidesAndNeighbouringNumbersStayApart)
{
    LookValues base;
    const std::string key = MakeGameObjectBatchKey(base.Look());
    EXPECT_EQ(key.rfind("_NoTex"), key.size() - 6);
    struct Case {
        const char* what;
        void (*change)(LookValues&);
        bool same;
    };
    const Case cases[] = {
        {"colour 0", [](LookValues& v) { v.colour0 = D3DXVECTOR4(0, 0, 1, 1); }, true},
        {"third decimal of a light", [](LookValues& v) { v.light0.x += 0.001f; }, true},
        {"second decimal of a light", [](LookValues& v) { v.light0.x += 0.01f; }, false},
        {"second decimal of light colour 1", [](LookValues& v) { v.diffuse1.y += 0.01f; }, false},
        {"colour 1", [](LookValues& v) { v.colour1.z = 0.5f; }, false},
        {"ambient", [](LookValues& v) { v.ambient.x = 0.2f; }, false},
    };
    for (const Case& c : cases) {
        LookValues changed;
        c.change(changed);
        EXPECT_EQ(MakeGameObjectBatchKey(changed.Look()) == key, c.same) << c.what;
    }
    // Id 1 with order 23 and id 12 with order 3 would read alike without separators.
    GameObjectBatchLook a = base.Look(), b = base.Look();
    a.batchId = 1, a.renderOrder = 23, b.batchId = 12, b.renderOrder = 3;
    EXPECT_NE(MakeGameObjectBatchKey(a), MakeGameObjectBatchKey(b));
}

// A candidate batch that keeps the light vectors it is given.
class RecordingCandidateBatch : public CModelBatch, public ICandidateBatch {
public:
    bool QueryInterface(REFIID id, void** out) override
    {
        if (out && id == IID_ICandidateBatch) {
            *out = static_cast<ICandidateBatch*>(this);
            AddRef();
            return true;
        }
        return CModelBatch::QueryInterface(id, out);
    }
    LONG AddRef() override { return CModelBatch::AddRef(); }
    LONG Release() override { return CModelBatch::Release(); }
    LONG GetRefCount() override { return CModelBatch::GetRefCount(); }
    void SetLightPos0(float x, float y, float z) override { lights[0] = {x, y, z}; }
    void SetLightPos1(float x, float y, float z) override { lights[1] = {x, y, z}; }
    void SetLightDiffuse0(float r, float g, float b) override { lights[2] = {r, g, b}; }
    void SetLightDiffuse1(float r, float g, float b) override { lights[3] = {r, g, b}; }
    void SetMaterialColor(int32_t, float, float, float, float) override {}
    void SetMaterialTexture(int32_t, CTextureWrapper*) override {}
    void SetEyeLeftTexture(CTextureWrapper*) override {}
    void SetEyeRightTexture(CTextureWrapper*) override {}
    void SetMouthTexture(CTextureWrapper*) override {}
    void SetEyeLeftTexScale(float, float) override {}
    void SetEyeRightTexScale(float, float) override {}
    void SetMouthTexScale(float, float) override {}
    void SetEyeLeftTexOffset(float, float) override {}
    void SetEyeRightTexOffset(float, float) override {}
    void SetMouthTexOffset(float, float) override {}
    void SetBearded(int32_t) override {}
    D3DXVECTOR3 lights[4];
};

TEST(CandidateBatchKey, UntexturedPartsAndTheCreatorsFactory)
{
    const D3DXVECTOR3 light[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    CandidateBatchLook look;
    look.modelName = "Gfx\\Models\\head.x";
    look.effectFile = "gfx/fx/Candidate.fx";
    for (int i = 0; i < 4; ++i) look.lights[i] = &light[i];
    const std::string key = MakeCandidateBatchKey(nullptr, look);
    size_t count = 0;
    for (size_t at = key.find("NoTex"); at != std::string::npos; at = key.find("NoTex", at + 1)) ++count;
    EXPECT_EQ(count, 11u);
    EXPECT_NE(key.find("_no_beard_nomouthflip_noeyeleftflip_noeyerightflip"), std::string::npos);
    look.beard = true;
    EXPECT_NE(MakeCandidateBatchKey(nullptr, look), key);

    SetCandidateBatchFactory([](const CandidateBatchLook&) -> CModelBatch* {
        auto* batch = new RecordingCandidateBatch;
        batch->AddRef();
        return batch;
    });
    CModelBatch* made = FindOrCreateModelBatch(nullptr, look);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(FindOrCreateModelBatch(nullptr, look), made);   // registered: shared
    EXPECT_EQ(static_cast<RecordingCandidateBatch*>(made)->lights[3], light[3]);
    made->Release();
    made->Release();
    SetCandidateBatchFactory(nullptr);
    ShutdownSceneNodeUtility();
}

TEST(GameObject, TransformIsScaleThenRotationsThenTranslation)
{
    auto* object = new CBXGameObject(4, nullptr);
    object->AddRef();
    EXPECT_STREQ(object->GetName(), "BXGameObject_04");
    object->rotation[2] = static_cast<float>(M_PI / 2);
    object->scale[0] = object->scale[1] = object->scale[2] = 2;
    object->position[0] = 1;
    ASSERT_EQ(object->Update(0), S_OK);
    D3DXMATRIX local;
    object->GetLocalTransform(&local);
    D3DXVECTOR3 out;
    const D3DXVECTOR3 in(1, 0, 0);
    D3DXVec3TransformCoord(&out, &in, &local);
    EXPECT_NEAR(out.x, 1, 1e-5);
    EXPECT_NEAR(out.y, 2, 1e-5);
    EXPECT_NEAR(out.z, 0, 1e-5);
    EXPECT_EQ(object->GetGraphicNode(false), nullptr);
    object->Release();
}

class GameObjectGraphicTest : public GameObjectDrawTest {
protected:
    void ReleaseGraphics() override
    {
        for (IGameObjectGraphic* g : graphics_) g->Release();
        graphics_.clear();
        SetGameObjectOutlinesEnabled(false);
    }
    // A graphic at (x, y) under its own object, which the scene draws.
    CGameObjectGraphic* Place(float x, float y, const D3DXVECTOR4& colour, const char* texture = nullptr)
    {
        CGameObjectGraphic* graphic = CreateGameObjectGraphic(scene_, 1, kTokenModel, &colour, texture);
        EXPECT_NE(graphic, nullptr);
        if (!graphic) return nullptr;
        graphics_.push_back(graphic);
        auto* object = new CBXGameObject(1, graphic);
        object->scale[0] = object->scale[1] = object->scale[2] = 4;
        object->position[0] = x;
        object->position[1] = y;
        scene_->AddNode(object);
        return graphic;
    }
    bool Ready(CGameObjectGraphic* g) { return FramesUntil([&] { return g->IsReady() && !g->GetPendingMainBatch(); }); }

    std::vector<IGameObjectGraphic*> graphics_;
};

TEST_P(GameObjectGraphicTest, SharesBatchesAndAddsOneCopyOrNineOutlineCopies)
{
    const D3DXVECTOR4 red(1, 0, 0, 1);
    CGameObjectGraphic* a = Place(-4, 0, red);
    CGameObjectGraphic* b = Place(4, 0, red);
    ASSERT_TRUE(a && b);
    void* node = nullptr;
    EXPECT_FALSE(a->QueryInterface(IID_ISceneNode, &node));
    ASSERT_TRUE(Ready(a) && Ready(b));
    EXPECT_EQ(a->GetMainBatch(), b->GetMainBatch());
    EXPECT_EQ(a->GetOutlineBatch(), b->GetOutlineBatch());
    uint32_t nodes = 0, batches = 0, pictures = 0;
    GetSceneNodeUtilityCounts(&nodes, &batches, &pictures);
    EXPECT_EQ(batches, 2u);
    EXPECT_EQ(scene_->GetBatchCount(), 2u);

    // A colour-0 change keeps the key: the same batch, added to the scene once.
    a->SetColor(0, 0.3f, 0.3f, 0.3f, 1);
    ASSERT_TRUE(Ready(a));
    EXPECT_EQ(a->GetMainBatch(), b->GetMainBatch());
    EXPECT_EQ(scene_->GetBatchCount(), 2u);

    CModelBatch* main = a->GetMainBatch();
    CModelBatch* outline = a->GetOutlineBatch();
    auto count = [&](bool outlines, float width) {
        SetGameObjectOutlinesEnabled(outlines);
        a->SetOutlineWidths(width, width);
        b->SetOutlineWidths(width, width);
        FramesUntil([] { return true; });
        return std::make_pair(main->GetInstanceCount(), outline->GetInstanceCount());
    };
    EXPECT_EQ(count(false, 0.2f), std::make_pair(2u, 0u));
    EXPECT_EQ(count(true, 0.0001f), std::make_pair(2u, 0u));
    EXPECT_EQ(count(true, 0.2f), std::make_pair(2u, 18u));
    EXPECT_EQ(count(false, 0.2f), std::make_pair(2u, 0u));
    SetGameObjectOutlinesEnabled(true);
    FramesUntil([] { return true; });
    // The first object's nine copies: its place moved by -w, 0, +w in x (outer) and y.
    const D3DXMATRIX& centre = main->GetInstance(0).world;
    for (int k = 0; k < 9; ++k) {
        const D3DXMATRIX& w = outline->GetInstance(static_cast<uint32_t>(k)).world;
        EXPECT_NEAR(w._41 - centre._41, 0.2f * static_cast<float>(k / 3 - 1), 1e-5) << k;
        EXPECT_NEAR(w._42 - centre._42, 0.2f * static_cast<float>(k % 3 - 1), 1e-5) << k;
    }
}

TEST_P(GameObjectGraphicTest, OutlineRingColourChangeAndReplacedPicture)
{
    // Left: red with the game's picture over the panel; right: blue with the model's own panel.
    CGameObjectGraphic* left = Place(-4, 0, D3DXVECTOR4(1, 0, 0, 1), "Gfx\\Models\\picture.png");
    CGameObjectGraphic* right = Place(4, 0, D3DXVECTOR4(0, 0, 1, 1));
    ASSERT_TRUE(left && right);
    ASSERT_TRUE(Ready(left) && Ready(right));
    // Body above the panel, the panel's centre, and a point just outside the body.
    EXPECT_EQ(Hue(PixelAt(-4, 1.6f)), 'r');
    EXPECT_EQ(Hue(PixelAt(-4, 0)), 'b');   // texture 2 replaces the model's green picture
    EXPECT_EQ(Hue(PixelAt(4, 1.6f)), 'b');
    EXPECT_EQ(Hue(PixelAt(4, 0)), 'g');
    EXPECT_EQ(PixelAt(-4, 2.3f), 0u);

    // Outlines on: a ring of the outline colour (black here, so the test colours it) round each object.
    SetGameObjectOutlinesEnabled(true);
    for (CGameObjectGraphic* g : {left, right}) g->SetOutlineWidths(0.5f, 0.5f);
    auto* outline = dynamic_cast<CGameObjectBatch*>(left->GetOutlineBatch());
    ASSERT_NE(outline, nullptr);
    outline->SetColor(1, 1, 1, 0, 1);   // the body's attribute: yellow
    outline->SetColor(2, 1, 1, 0, 1);
    FramesUntil([] { return true; });
    for (float x : {-4.0f, 4.0f}) {
        EXPECT_EQ(PixelAt(x, 2.3f), 0xFFFF00u) << x;
        EXPECT_EQ(PixelAt(x < 0 ? x + 2.3f : x - 2.3f, 0), 0xFFFF00u) << x;   // the side facing the axis
        EXPECT_EQ(Hue(PixelAt(x, 1.6f)), x < 0 ? 'r' : 'b') << x;
    }
    SetGameObjectOutlinesEnabled(false);
    FramesUntil([] { return true; });
    EXPECT_EQ(PixelAt(-4, 2.3f), 0u);

    // A colour change keeps the old look until the new batch is ready, then switches in one frame.
    right->SetColor(1, 0, 1, 0, 1);
    std::vector<char> hues;
    ASSERT_TRUE(FramesUntil([&] {
        hues.push_back(Hue(PixelAt(4, 1.6f)));
        return !right->GetPendingMainBatch();
    }));
    ASSERT_FALSE(hues.empty());
    for (size_t i = 0; i + 1 < hues.size(); ++i) EXPECT_EQ(hues[i], 'b') << i;
    FramesUntil([] { return true; });
    EXPECT_EQ(Hue(PixelAt(4, 1.6f)), 'g');
}

// A lost device and its reset, as the shell recovers from them: the objects draw again after it.
TEST_P(GameObjectGraphicTest, ObjectsDrawAgainAfterTheDeviceIsReset)
{
    CGameObjectGraphic* graphic = Place(0, 0, D3DXVECTOR4(1, 0, 0, 1));
    ASSERT_TRUE(graphic);
    ASSERT_TRUE(Ready(graphic));
    ASSERT_EQ(Hue(PixelAt(0, 1.6f)), 'r');

    bx::d3d9::SimulateDeviceLoss(Device());
    Unbind();   // what the last draw left bound would keep its buffers past the reset
    CDXSASOnDeviceLost();
    manager_->OnDeviceLost();
    InvalidateResources();
    HRESULT hr = manager_->ValidateDevice();
    for (int i = 0; i < 5 && hr == CDrawManager::kDeviceStillLost; ++i) hr = manager_->ValidateDevice();
    ASSERT_EQ(hr, S_OK);
    RestoreResources();
    manager_->OnDeviceReset();
    CDXSASOnDeviceReset();
    EXPECT_TRUE(FramesUntil([&] { return Hue(PixelAt(0, 1.6f)) == 'r'; }));
}

TEST_P(GameObjectGraphicTest, ACandidateBatchOfAGoneSceneIsNotHandedToTheNextSceneAtItsAddress)
{
    SetCandidateBatchFactory([](const CandidateBatchLook&) -> CModelBatch* {
        auto* batch = new RecordingCandidateBatch;
        batch->AddRef();
        return batch;
    });
    CandidateBatchLook look;
    look.modelName = kTokenModel;
    look.effectFile = CGameObjectGraphic::kMainEffect;
    // Two scenes, one after the other, in the same place: the key names the address.
    alignas(CScene) unsigned char place[sizeof(CScene)];
    auto* first = new (place) CScene;
    CModelBatch* old = FindOrCreateModelBatch(first, look);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(FindOrCreateModelBatch(first, look), old);   // shared within its scene
    old->Release();
    old->Release();
    first->~CScene();   // the registry's reference is the last
    auto* second = new (place) CScene;
    CModelBatch* fresh = FindOrCreateModelBatch(second, look);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    ASSERT_EQ(second->GetBatchCount(), 1u);
    ISceneNodeBatch* held = second->GetBatch(0);
    EXPECT_EQ(held, static_cast<ISceneNodeBatch*>(fresh));
    held->Release();
    EXPECT_EQ(FindOrCreateModelBatch(second, look), fresh);
    fresh->Release();
    fresh->Release();
    second->~CScene();
    SetCandidateBatchFactory(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Instancing, GameObjectGraphicTest,
                         ::testing::Values(DrawMode{true, false}, DrawMode{false, false}), DrawModeName);

} // namespace
} // namespace bxtest
