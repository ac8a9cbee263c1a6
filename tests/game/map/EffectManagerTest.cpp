// The basic effect manager on the game's draw manager, with and without the render thread: the
// look-up task that waits for the effect, constants set inside and outside a pass, the pass
// bracket, and what each technique draws.
#include <gtest/gtest.h>

#include "engine/foundation/PrefsFile.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CStripEngine.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/IGFXEffect.h"
#include "game/map/CBXEffectManagerInitializeBasicFXParametersTask.h"
#include "game/map/MapDrawing.h"
#include "tests/game/map/MapDrawFixture.h"

// The program's preferences (none here: the draw manager's defaults).
PrefsFile* GetPreferences() { return nullptr; }

namespace maptest {
namespace {

class EffectManagerTest : public MapDrawFixture {
protected:
    void SetUp() override { StartDevice(64, 48); }

    // A screen-filling-centre quad (clip space: identity matrices) of the kind as a strip.
    void DrawQuad(int32_t kind, int32_t technique, const float colour[4], CTextureWrapper* texture,
                  GFXVector3 normal = GFXVector3{-0.707f, 0.424f, 0.5657f})
    {
        BX::CStripEngine strip;
        ASSERT_TRUE(strip.Init(4, kind, true));
        strip.Begin();
        strip.SetDefaultNormal(normal);
        const float corners[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
        for (const auto& c : corners) strip.AddVertex(GFXVector3{c[0], c[1], 0.5f});
        ASSERT_TRUE(WaitFor([&] {
            bool done = false;
            OnDevice([&] { done = strip.End(false) != 0; });
            return done;
        }));
        CVertexBufferWrapper* buffer = strip.GetVertexBuffer();
        OnDevice([&] {
            CBXEffectManager* effect = CBXEffectManager::GetInstance();
            D3DXMATRIX identity;
            D3DXMatrixIdentity(&identity);
            IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
            device->BeginScene();
            Clear(0x000000);
            effect->SetParameter(0, CBXEffectManager::kWorld, &identity);
            effect->SetParameter(0, CBXEffectManager::kViewProjection, &identity);
            effect->SetParameter(0, CBXEffectManager::kColorize, colour);
            const float dirs[9] = {0, 1, 0, -0.707f, 0.424f, 0.5657f, 0, 0, 0};
            const float ambient[12] = {0.1f, 0.1f, 0.1f, 1, 0.25f, 0.25f, 0.25f, 1, 0, 0, 0, 1};
            const float diffuse[12] = {0.2f, 0.2f, 0.25f, 1, 1, 1, 1, 1, 0, 0, 0, 1};
            effect->SetParameter(0, CBXEffectManager::kLightDirection, dirs);
            effect->SetParameter(0, CBXEffectManager::kLightAmbient, ambient);
            effect->SetParameter(0, CBXEffectManager::kLightDiffuse, diffuse);
            effect->SetParameter(0, CBXEffectManager::kTexture, texture ? texture->GetTexture(false) : nullptr);
            mapdraw::BindBuffer(buffer, kind);
            effect->BeginPass(technique, 0);
            mapdraw::Draw(4, 0, "draw failed");
            effect->EndPass();
            device->EndScene();
            centre = PixelAt(32, 24);
            corner = PixelAt(2, 2);
        });
        buffer->Release();
    }
    // Named to the index first: pictures outside the graphics folders share one index key.
    CTextureWrapper* Texture(const std::string& path)
    {
        const size_t slash = path.find_last_of('/');
        AddResourceFolder(path.substr(0, slash).c_str(), path.substr(slash + 1).c_str());
        const char* name = path.c_str();
        CTextureWrapper* t = GetResourceManager()->GetTexture(name, true, true, true, -1);
        EXPECT_TRUE(t);
        EXPECT_TRUE(WaitFor([&] { return t && t->IsLoaded(); }));
        return t;
    }

    uint32_t centre = 0, corner = 0;
};

TEST_P(EffectManagerTest, LookUpTaskWaitsForTheEffectThenFillsEveryHandleOnce)
{
    EXPECT_EQ(CBXEffectManager::GetInstance(), nullptr);
    CBXEffectManager::DestroyInstance();   // none: nothing happens
    ASSERT_EQ(CBXEffectManager::CreateInstance(), 1);
    CBXEffectManager* const first = CBXEffectManager::GetInstance();
    EXPECT_EQ(CBXEffectManager::CreateInstance(), 1);
    EXPECT_EQ(CBXEffectManager::GetInstance(), first) << "the manager in use is kept";
    ASSERT_TRUE(WaitFor([] { return CBXEffectManager::GetInstance()->IsReady(); }));

    // A manager whose effect has not loaded: the task stays until it has.
    CBXEffectManager manager;
    CBXEffectManager::EffectRecord* record = manager.GetEffectRecord(0);
    auto* pending = new CEffectWrapper;
    pending->AddRef();
    record->effect = pending;
    EXPECT_EQ(manager.InitializeBasicFXParameters(record), E_FAIL);
    auto* task = new CBXEffectManagerInitializeBasicFXParametersTask(&manager, record);
    task->AddRef();
    EXPECT_STREQ(task->GetName(), "CBXEffectManagerInitializeBasicFXParametersTask");
    OnDevice([&] { task->Execute(); });
    EXPECT_FALSE(task->IsDone());
    EXPECT_FALSE(manager.IsReady());
    IGFXEffect* loaded = CBXEffectManager::GetInstance()->GetEffectRecord(0)->effect->GetEffect(true);
    pending->SetLoadedEffect(loaded);
    loaded->Release();
    OnDevice([&] { task->Execute(); });
    EXPECT_TRUE(task->IsDone());
    EXPECT_TRUE(manager.IsReady());
    for (IGFXEffectParameter* p : record->parameters) EXPECT_NE(p, nullptr);
    for (int32_t i = 0; i < CBXEffectManager::kTechniqueCount; ++i) {
        EXPECT_NE(manager.GetTechniqueSlot(i)->technique, nullptr);
        EXPECT_EQ(manager.GetTechniqueSlot(i)->index, i);
    }
    task->Release();
    // A task whose manager is gone does nothing and is dropped.
    CBXEffectManager::EffectRecord* orphanRecord = nullptr;
    CDrawManagerTask* orphan = nullptr;
    {
        CBXEffectManager gone;
        orphanRecord = gone.GetEffectRecord(0);
        orphan = new CBXEffectManagerInitializeBasicFXParametersTask(&gone, orphanRecord);
        orphan->AddRef();
    }
    OnDevice([&] { orphan->Execute(); });
    EXPECT_TRUE(orphan->IsDone());
    orphan->Release();
}

TEST_P(EffectManagerTest, ConstantsCommitInsideAPassAndThePassBracketEnds)
{
    ASSERT_EQ(CBXEffectManager::CreateInstance(), 1);
    CBXEffectManager* effect = CBXEffectManager::GetInstance();
    ASSERT_TRUE(WaitFor([&] { return effect->IsReady(); }));
    OnDevice([&] {
        const float white[4] = {1, 1, 1, 1};
        EXPECT_EQ(effect->SetParameter(0, CBXEffectManager::kColorize, white), S_OK);
        EXPECT_EQ(effect->SetParameter(0, 7, white), 7);   // no such constant: the kind answers
        EXPECT_FALSE(effect->IsPassOpen());
        EXPECT_EQ(effect->BeginPass(CBXEffectManager::kUnlitTex, 0), 0);
        EXPECT_TRUE(effect->IsPassOpen());
        EXPECT_EQ(effect->GetCurrentTechnique(), 1);
        // Inside the pass every change is committed: the commit's result comes back.
        EXPECT_EQ(effect->SetParameter(0, 7, white), S_OK);
        EXPECT_EQ(effect->SetParameter(0, CBXEffectManager::kColorize, white), S_OK);
        EXPECT_EQ(effect->EndPass(), 1);   // one-pass technique
        EXPECT_FALSE(effect->IsPassOpen());
    });
}

TEST_P(EffectManagerTest, EachTechniqueDrawsItsColour)
{
    ASSERT_EQ(CBXEffectManager::CreateInstance(), 1);
    ASSERT_TRUE(WaitFor([] { return CBXEffectManager::GetInstance()->IsReady(); }));
    const float orange[4] = {1.0f, 0.5f, 0.25f, 1.0f};

    DrawQuad(1, CBXEffectManager::kUnlit, orange, nullptr);
    EXPECT_TRUE(Near(centre, 0xff8040, 2)) << Hex(centre);
    EXPECT_EQ(corner, 0u);

    CTextureWrapper* wood = Texture(MapFolder() + "/StateWood.png");
    CTextureWrapper* white = Texture(bxtest::fixture("game/map/fixtures/WhiteTerrain.png").string());
    DrawQuad(1, CBXEffectManager::kUnlitTex, orange, white);
    EXPECT_TRUE(Near(centre, 0xff8040, 2)) << Hex(centre);
    DrawQuad(1, CBXEffectManager::kUnlitTexDecal, orange, white);
    EXPECT_TRUE(Near(centre, 0xff8040, 2)) << Hex(centre);
    // The wood's brown times the colour: darker than the colour, still warm.
    DrawQuad(1, CBXEffectManager::kUnlitTex, orange, wood);
    EXPECT_LT(centre & 0xff, 0x40u) << Hex(centre);
    EXPECT_GT((centre >> 16) & 0xff, (centre >> 8) & 0xff);

    // Lit: a normal along the second light takes all its diffuse light, which with the ambient
    // light saturates; the colour comes through whole.
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    DrawQuad(0, CBXEffectManager::kLit, grey, nullptr);
    EXPECT_TRUE(Near(centre, 0x808080, 2)) << Hex(centre);
    DrawQuad(0, CBXEffectManager::kLitTex, grey, white);
    EXPECT_TRUE(Near(centre, 0x808080, 2)) << Hex(centre);
    // A normal along the first light: ambient 0.35, diffuse 0.2 (blue 0.25) from the first light
    // and 0.424 from the second: 0.974 for red and green, 1 for blue, times the grey.
    DrawQuad(0, CBXEffectManager::kLit, grey, nullptr, GFXVector3{0, 1, 0});
    EXPECT_TRUE(Near(centre, 0x7c7c80, 2)) << Hex(centre);
    // A normal facing away from every light: the ambient light alone.
    DrawQuad(0, CBXEffectManager::kLit, grey, nullptr, GFXVector3{0.707f, -0.424f, -0.5657f});
    EXPECT_TRUE(Near(centre, 0x2d2d2d, 2)) << Hex(centre);
    wood->Release();
    white->Release();
}

INSTANTIATE_TEST_SUITE_P(RenderThread, EffectManagerTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Threaded" : "Unthreaded"; });

} // namespace
} // namespace maptest
