// Skinned models drawn by the real draw manager into a scene on an offscreen device, read back as
// pixels: the waving figure's key poses, a cross-fade, the technique switch, a cube on the hand
// bone, the palette per bone combination, and the scene graphic's attribute passes and textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/render/CEffectWrapper.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXMeshBuffer.h"
#include "engine/render/IGFXMeshContainer.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/scene/CFrameHierarchyWrapper.h"
#include "engine/scene/CSceneGraphic.h"
#include "engine/scene/IAnimationManager.h"
#include "engine/scene/ISkinnedModel.h"
#include "engine/scene/ISkinnedModelWorkingPalette.h"
#include "platform/d3d9/D3DXSkin.h"
#include "tests/engine/render/ResourceFixture.h"
#include "tests/engine/scene/SceneDrawSupport.h"
#include "tests/engine/scene/SkinnedModelDrawSupport.h"

namespace bxtest {
namespace {

constexpr uint32_t kCubeColour = 0x0000FFu;

class SkinnedModelDrawTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        if (HasFatalFailure()) return;
        RegisterGameMaterials();
        CopySkinnedModelFixtures(gfx_);
        for (const char* pattern : {"*.x", "*.png", "*.fx"})
            ASSERT_EQ(AddResourceFolder(gfx_.string().c_str(), pattern), S_OK);
        ASSERT_EQ(AddResourceFolder((contentDir() / "Gfx").string().c_str(), "*.fx"), S_OK);   // BoundBox.fx
        ASSERT_EQ(InitializeAnimationManager(), S_OK);
        device_ = manager_->GetNativeDevice();
        scene_ = CreateScene();
        ASSERT_NE(scene_, nullptr);
        scene_->SetFlags(1);
        scene_->SetClearColor(0, 0, 0, 1);
        LookAtFigure(scene_->GetCamera(), 64, 48);
    }
    void TearDown() override
    {
        if (device_) UnbindDrawState(device_);
        if (manager_) manager_->ReleaseAllTasks();
        if (scene_) scene_->Destroy();
        DestroyRenderStateManager();
        ResourceTest::TearDown();
    }
    // A node of the model in the scene, initialised; the scene owns it.
    template <class Node = CSkinnedModelNode>
    Node* AddNode(const char* model, const char* animation)
    {
        auto* node = new Node;
        node->SetModelName(model);
        node->SetAnimationFile(model);
        node->SetEffectFile(kModelEffect);
        if (animation) node->PlayAnimation(animation, 0);
        scene_->AddNode(node);
        node->Initialize(scene_);
        return node;
    }
    // Runs the set-up tasks and draws until the node has its technique and, for an animated
    // model, its controller.
    void DrawUntilReady(CSkinnedModelNode* node, bool animated = true)
    {
        for (int i = 0; i < 20 && !(node->GetCurrentTechnique() && (node->GetTrackCount() || !animated)); ++i)
            DrawFrame(0);
        ASSERT_NE(node->GetCurrentTechnique(), nullptr) << node->GetCurrentTechniqueName();
        if (animated) {
            ASSERT_GT(node->GetTrackCount(), 0u);
        }
        DrawFrame(0);   // spends the start value of the clocks
    }
    void DrawFrame(float elapsed)
    {
        manager_->ExecuteTaskPass();
        scene_->Update(elapsed);
        ASSERT_EQ(scene_->Render(), S_OK);
    }
    D3DXVECTOR2 Screen(const D3DXVECTOR3& world)
    {
        D3DXVECTOR2 screen;
        EXPECT_EQ(scene_->GetCamera()->ProjectToScreen(&screen, world), S_OK);
        return screen;
    }
    // Puts the set's track at a position of its own and draws it there.
    void DrawAtSetTime(CSkinnedModelNode* node, const char* set, double position)
    {
        const int track = TrackPlaying(node, set);
        ASSERT_GE(track, 0) << set;
        IGFXAnimationController* controller = node->GetAnimationController();
        controller->SetTrackPosition(static_cast<uint32_t>(track), position);
        controller->AdvanceTime(0);
        controller->Release();
        DrawFrame(0);
    }
    // A 4 x 4 picture of one colour, saved as PNG, and its texture from the resource manager.
    CTextureWrapper* SolidTexture(const char* name, uint8_t red, uint8_t green)
    {
        IGFXTexture* texture = nullptr;
        EXPECT_EQ(renderer_->CreateTexture(&texture, 4, 4, 1, 21, 0), S_OK);
        GFXLockedRect locked{};
        EXPECT_EQ(texture->LockRect(GFXMAP_WRITE, 0, &locked, nullptr), S_OK);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                uint8_t* texel = static_cast<uint8_t*>(locked.bits) + y * locked.pitch + 4 * x;
                texel[0] = 0;
                texel[1] = green;
                texel[2] = red;
                texel[3] = 255;
            }
        texture->UnlockRect(0);
        const std::filesystem::path path = gfx_ / "Models" / name;
        EXPECT_EQ(renderer_->SaveTextureToFile(path.string().c_str(), texture, 3), S_OK);
        texture->Release();
        EXPECT_EQ(AddResourceFolder(gfx_.string().c_str(), "*.png"), S_OK);
        return resources_->GetTexture((std::string("Gfx\\Models\\") + name).c_str(), true, false, true, 1);
    }

    IDirect3DDevice9* device_ = nullptr;
    CScene* scene_ = nullptr;
};

TEST_F(SkinnedModelDrawTest, WaveKeyPosesPutTheHandAndTheCubeOnItWhereTheBonesSay)
{
    CSkinnedModelNode* node = AddNode(kWaver, "Wave");
    IAnimationManager* animation = resources_->GetAnimationManager();
    IBoneNodeAttachmentSet* set = nullptr;
    ASSERT_EQ(animation->CreateBoneNodeAttachmentSet("hand", "cube", &set), S_OK);
    node->SetAttachmentSet(set);
    // A cube of side 1 around the middle of the hand, in the hand bone's space.
    auto* cube = new BoxNode(D3DXVECTOR3(0.25f, -0.5f, -0.5f), D3DXVECTOR3(1.25f, 0.5f, 0.5f), 0, 0, 1);
    cube->AddRef();
    DrawUntilReady(node);
    ASSERT_EQ(node->AttachNodeDefault("Hand", cube), S_OK);
    EXPECT_STREQ(node->GetCurrentTechniqueName(), "SkinningDiffuseAndSpecularAndNormal20");

    for (double t : {0.0, 0.25, 0.5, 0.75}) {
        SCOPED_TRACE(t);
        DrawAtSetTime(node, "Wave", t);
        if (cube->lastDraw != S_OK) DrawAtSetTime(node, "Wave", t);   // the box's effect loads on first use
        const FigurePose pose = PoseFigure(90, WaveElbowDegrees(t));
        const Frame frame(device_);
        EXPECT_TRUE(frame.Near(Screen(HandCentre(pose)), kHandColour | Tint(16)));
        EXPECT_TRUE(frame.Near(Screen(D3DXVECTOR3(0, -2, 0)), kBodyColour | Tint(16)));
        // The hand is nowhere near where the other key puts it.
        const FigurePose other = PoseFigure(90, t == 0.5 ? 0.0f : 60.0f);
        EXPECT_FALSE(frame.Near(Screen(HandCentre(other)), kHandColour, kColourMask));
        // The top edge of the cube's near face, midway, in front of the hand.
        D3DXVECTOR3 edge;
        const D3DXVECTOR3 local(0.75f, 0.5f, -0.5f);
        D3DXVec3TransformCoord(&edge, &local, &pose.hand);
        EXPECT_TRUE(frame.Near(Screen(edge), kCubeColour));
    }
    EXPECT_EQ(cube->lastDraw, S_OK);
    node->DetachAllNodes();
    cube->Release();
    set->Release();
    animation->Release();
}

TEST_F(SkinnedModelDrawTest, PaletteTakesEachCombinationsBonesAndKeepsUnusedSlots)
{
    CSkinnedModelNode* node = AddNode(kWaver, "Wave");
    DrawUntilReady(node);
    ISkinnedModel* model = node->GetModel();
    ISkinnedModelWorkingPalette* palette = model->GetWorkingPalette();
    ASSERT_GE(palette->GetSize(), 4u);
    D3DXMATRIX sentinel;
    D3DXMatrixScaling(&sentinel, 7, 7, 7);
    *palette->GetMatrix(3) = sentinel;
    DrawAtSetTime(node, "Wave", 0.5);

    // The hand's combination uses one bone, the body's three: no combination fills slot 3.
    CFrameHierarchyWrapper* hierarchy = node->GetFrameHierarchy();
    IGFXMeshContainer* container = hierarchy->GetRenderFrames().at(0)->GetMeshContainer();
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->GetPaletteSize(), 4u);
    const auto* combinations = static_cast<const D3DXBONECOMBINATION*>(container->GetBoneCombinationBuffer()->GetBufferPointer());
    ASSERT_EQ(container->GetRangeCount(), 2u);
    EXPECT_EQ(combinations[0].AttribId, 2u);   // SKIN, the hand
    EXPECT_EQ(combinations[0].BoneId[1], UINT32_MAX);
    EXPECT_EQ(combinations[1].AttribId, 3u);   // SHIRT
    EXPECT_EQ(combinations[1].BoneId[3], UINT32_MAX);
    EXPECT_EQ(*palette->GetMatrix(3), sentinel);

    // The body's combination was drawn last: its slots hold bind offset x pose of its bones.
    const FigurePose pose = PoseFigure(90, 60);
    D3DXMATRIX identity, toShoulder, toElbow;
    D3DXMatrixIdentity(&identity);
    D3DXMatrixTranslation(&toShoulder, -1, -2, 0);
    D3DXMatrixTranslation(&toElbow, -3, -2, 0);
    const D3DXMATRIX expected[3] = {identity, toShoulder * pose.shoulder, toElbow * pose.elbow};
    for (uint32_t slot = 0; slot < 3; ++slot) {
        const uint32_t bone = combinations[1].BoneId[slot];
        ASSERT_LT(bone, 3u);   // Body, Shoulder, Elbow in the skin's order
        const D3DXMATRIX& got = *palette->GetMatrix(slot);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], expected[bone][i], 1e-4f) << "slot " << slot << " bone " << bone;
    }
    container->Release();
    hierarchy->Release();
    palette->Release();
    model->Release();
}

TEST_F(SkinnedModelDrawTest, MidCrossFadeTheHandLiesStrictlyBetweenItsPoses)
{
    CSkinnedModelNode* node = AddNode(kWaver, "Idle");
    DrawUntilReady(node);
    const D3DXVECTOR2 shoulder = Screen(D3DXVECTOR3(1, 2, 0));
    D3DXVECTOR2 idle(0, 0);
    ASSERT_GT(Frame(device_).Centroid(kHandColour, kColourMask, &idle), 0);
    const D3DXVECTOR2 offset = idle - Screen(HandCentre(PoseFigure(0, 0)));
    EXPECT_LT(D3DXVec2Length(&offset), 1.0f);

    // Angle of the hand about the shoulder on the screen (y grows downwards): 0 held out, 90 up.
    auto angle = [&](const D3DXVECTOR2& hand) {
        return std::atan2(shoulder.y - hand.y, hand.x - shoulder.x) * 180.0f / static_cast<float>(D3DX_PI);
    };
    EXPECT_NEAR(angle(idle), 0.0f, 5.0f);
    ASSERT_EQ(node->PlayAnimation("Wave", 1.0f), S_OK);
    DrawFrame(0.5f);
    D3DXVECTOR2 middle(0, 0);
    ASSERT_GT(Frame(device_).Centroid(kHandColour, kColourMask, &middle), 0);
    EXPECT_GT(angle(middle), 20.0f);
    EXPECT_LT(angle(middle), 75.0f);
    DrawFrame(1.0f);   // the fade is over: Wave alone, arm straight up
    D3DXVECTOR2 raised(0, 0);
    ASSERT_GT(Frame(device_).Centroid(kHandColour, kColourMask, &raised), 0);
    EXPECT_GT(angle(raised), 85.0f);
}

TEST_F(SkinnedModelDrawTest, TurningTheNormalMapOffDrawsWithTheTechniqueWithoutIt)
{
    CSkinnedModelNode* node = AddNode(kWaver, "Idle");
    DrawUntilReady(node);
    const D3DXVECTOR2 body = Screen(D3DXVECTOR3(0, -2, 0));
    EXPECT_TRUE(Frame(device_).Near(body, kBodyColour | Tint(16)));
    node->SetUseNormalMap(0);
    EXPECT_STREQ(node->GetCurrentTechniqueName(), "SkinningDiffuseAndSpecular20");
    DrawFrame(0);
    EXPECT_TRUE(Frame(device_).Near(body, kBodyColour | Tint(15)));
    node->SetUseDiffuseMap(0);
    node->SetUseSpecularMap(0);
    DrawFrame(0);
    EXPECT_TRUE(Frame(device_).Near(body, 0x808000u | Tint(9)));   // "Skinning20": no picture
    node->SetUseNormalMap(1);
    DrawFrame(0);
    EXPECT_TRUE(Frame(device_).Near(body, 0x808000u | Tint(10)));
}

// The hand's picture gone back to loading (as one still queued on the render thread is): the
// hand draws through a white picture, not through the shirt's picture bound before it.
TEST_F(SkinnedModelDrawTest, AMaterialWhosePictureIsStillLoadingDrawsWhite)
{
    CSkinnedModelNode* node = AddNode(kWaver, "Idle");
    DrawUntilReady(node);
    D3DXVECTOR2 hand(0, 0);
    ASSERT_GT(Frame(device_).Centroid(kHandColour, kColourMask, &hand), 0);
    CTextureWrapper* picture = resources_->GetTexture("Gfx\\Models\\hand.png", false, false, false, -1);
    ASSERT_NE(picture, nullptr);
    picture->Unload();
    DrawFrame(0);
    const Frame frame(device_);
    EXPECT_TRUE(frame.Near(hand, 0xFFFF00u, kColourMask));
    D3DXVECTOR2 body(0, 0);
    EXPECT_GT(frame.Centroid(kBodyColour, kColourMask, &body), 0);   // the shirt keeps its picture
    picture->Release();
}

// Where the board's quad for an attribute id shows.
D3DXVECTOR3 PropQuad(uint32_t attributeId) { return D3DXVECTOR3(2.0f * attributeId + 0.75f, 0.75f, 0); }

TEST_F(SkinnedModelDrawTest, SceneGraphicDrawsAttributesBySwitchTextureAndPass)
{
    LookAtFigure(scene_->GetCamera(), 64, 48);
    CCamera* camera = scene_->GetCamera();
    camera->SetPathPose(D3DXVECTOR3(8.75f, 0.75f, -24), D3DXVECTOR3(0, 0, 1));   // the whole board
    camera->Update(0.0f);
    auto* graphic = AddNode<CSceneGraphic>(kProps, nullptr);
    ISceneGraphic* face = nullptr;
    ASSERT_TRUE(graphic->QueryInterface(IID_ISceneGraphic, reinterpret_cast<void**>(&face)));
    EXPECT_EQ(face, static_cast<ISceneGraphic*>(graphic));
    ISkinnedModelNode* asNode = nullptr;
    ASSERT_TRUE(face->QueryInterface(IID_ISkinnedModelNode, reinterpret_cast<void**>(&asNode)));
    asNode->Release();
    face->SetLightPosition0(1, 2, 3);
    face->SetLightDiffuse1(0.5f, 0.25f, 1, 1);
    CTextureWrapper* fourth = SolidTexture("fourth.png", 0x40, 0x20);
    CTextureWrapper* third = SolidTexture("third.png", 0xC0, 0x60);
    CTextureWrapper* eighth = SolidTexture("eighth.png", 0x20, 0xE0);
    face->SetAttribute4Texture(fourth);
    face->SetAttribute8Texture(eighth);
    DrawUntilReady(graphic, false);
    EXPECT_STREQ(graphic->GetCurrentTechniqueName(), "SkinningDiffuse20");

    const uint32_t board = 0x008000u | Tint(13);   // props.png in pass 0
    Frame frame(device_);
    EXPECT_TRUE(frame.Near(Screen(PropQuad(0)), board));
    EXPECT_TRUE(frame.Near(Screen(PropQuad(1)), 0));   // switched off
    EXPECT_TRUE(frame.Near(Screen(PropQuad(2)), 0));
    EXPECT_TRUE(frame.Near(Screen(PropQuad(3)), 0));   // no texture of its own yet
    EXPECT_TRUE(frame.Near(Screen(PropQuad(4)), 0x402000u | 0xFF));
    EXPECT_TRUE(frame.Near(Screen(PropQuad(5)), 0x402000u | 0xFF));   // pass 1, what "texDiffuse" held
    EXPECT_TRUE(frame.Near(Screen(PropQuad(6)), 0x402000u | 0xFF));   // missing texture: still drawn
    EXPECT_TRUE(frame.Near(Screen(PropQuad(8)), 0x20E000u | 0xFF));

    face->SetDrawAttribute1(1);
    face->SetAttribute3Texture(third);
    face->SetAttribute4Texture(nullptr);
    DrawFrame(0);
    frame = Frame(device_);
    EXPECT_TRUE(frame.Near(Screen(PropQuad(1)), board));   // pass 0, no texture bound
    EXPECT_TRUE(frame.Near(Screen(PropQuad(2)), 0));
    EXPECT_TRUE(frame.Near(Screen(PropQuad(3)), 0xC06000u | 0xFF));
    EXPECT_TRUE(frame.Near(Screen(PropQuad(4)), 0xC06000u | 0xFF));

    // The lights reached the effect as (x, y, z, 1) and unchanged.
    CEffectWrapper* wrapper = resources_->GetEffect(kModelEffect, false, false);
    ASSERT_NE(wrapper, nullptr);
    IGFXEffect* effect = wrapper->GetEffect(true);
    wrapper->Release();
    ASSERT_NE(effect, nullptr);
    IGFXEffectParameter* position = effect->GetParameterByName("LightPos0");
    IGFXEffectParameter* colour = effect->GetParameterByName("LightDiffuse1");
    D3DXVECTOR4 value;
    ASSERT_EQ(position->GetVector(&value), S_OK);
    EXPECT_EQ(value, D3DXVECTOR4(1, 2, 3, 1));
    ASSERT_EQ(colour->GetVector(&value), S_OK);
    EXPECT_EQ(value, D3DXVECTOR4(0.5f, 0.25f, 1, 1));
    position->Release();
    colour->Release();
    effect->Release();
    for (CTextureWrapper* texture : {fourth, third, eighth}) texture->Release();
    face->Release();
}

TEST_F(SkinnedModelDrawTest, SceneGraphicMaterialBeginsByAttribute)
{
    auto* graphic = AddNode<CSceneGraphic>(kProps, nullptr);
    DrawUntilReady(graphic, false);
    IGFXEffectTechnique* technique = graphic->GetCurrentTechnique();
    EXPECT_EQ(graphic->BeginMaterial(1, nullptr), E_INVALIDARG);
    EXPECT_EQ(graphic->EndMaterial(1, nullptr), E_INVALIDARG);
    ASSERT_EQ(technique->Begin(0), S_OK);
    struct Case {
        uint32_t id;
        HRESULT begin;
    };
    for (const Case& c : {Case{0, S_OK}, Case{1, E_FAIL}, Case{2, E_FAIL}, Case{3, E_FAIL}, Case{4, S_OK}, Case{5, S_OK},
                          Case{6, S_OK}, Case{9, S_OK}}) {
        EXPECT_EQ(graphic->BeginMaterial(c.id, technique), c.begin) << c.id;
        if (c.begin == S_OK) {
            EXPECT_EQ(graphic->EndMaterial(c.id, technique), S_OK) << c.id;
        }
    }
    graphic->SetDrawAttribute2(1);
    EXPECT_EQ(graphic->BeginMaterial(2, technique), S_OK);
    EXPECT_EQ(graphic->EndMaterial(2, technique), S_OK);
    technique->End();
    for (uint32_t id = 0; id < 10; ++id) EXPECT_EQ(CSceneGraphic::PassFor(id), id >= 3 && id <= 8 ? 1u : 0u) << id;
}

// The prop board without its skin: a plain mesh whose quads 0-3, 4-7 and 8 use the materials
// of ids 0, 4 and 8, so that its attribute ranges hold ids other than their positions.
TEST_F(SkinnedModelDrawTest, APlainMeshDrawsEveryMaterialOfItsRanges)
{
    std::ifstream in(gfx_ / "Models" / "props.x");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t skin = text.find("    XSkinMeshHeader {");
    const size_t meshEnd = text.rfind("  }\n}");
    ASSERT_NE(skin, std::string::npos);
    ASSERT_NE(meshEnd, std::string::npos);
    text.erase(skin, meshEnd - skin);
    const size_t list = text.find("      18;\n");
    const size_t listEnd = text.find(";;", list);
    ASSERT_NE(list, std::string::npos);
    std::string faces = "      18;\n";
    for (int face = 0; face < 18; ++face) faces += (face ? ",\n      " : "      ") + std::to_string(face / 2 < 4 ? 0 : face / 2 < 8 ? 4 : 8);
    text.replace(list, listEnd - list, faces);
    std::ofstream(gfx_ / "Models" / "plain_props.x") << text;
    ASSERT_EQ(AddResourceFolder(gfx_.string().c_str(), "*.x"), S_OK);

    CCamera* camera = scene_->GetCamera();
    camera->SetPathPose(D3DXVECTOR3(8.75f, 0.75f, -24), D3DXVECTOR3(0, 0, 1));
    camera->Update(0.0f);
    auto* graphic = AddNode<CSceneGraphic>("Gfx\\Models\\plain_props.x", nullptr);
    CTextureWrapper* fourth = SolidTexture("fourth.png", 0x40, 0x20);
    CTextureWrapper* eighth = SolidTexture("eighth.png", 0x20, 0xE0);
    graphic->SetAttribute4Texture(fourth);
    graphic->SetAttribute8Texture(eighth);
    DrawUntilReady(graphic, false);
    EXPECT_EQ(graphic->IsSkinned(), 0);
    EXPECT_STREQ(graphic->GetCurrentTechniqueName(), "NonSkinningDiffuse20");
    const Frame frame(device_);
    for (uint32_t quad : {0u, 3u}) EXPECT_TRUE(frame.Near(Screen(PropQuad(quad)), 0x008000u | Tint(5))) << quad;
    for (uint32_t quad : {4u, 7u}) EXPECT_TRUE(frame.Near(Screen(PropQuad(quad)), 0x402000u | 0xFF)) << quad;
    EXPECT_TRUE(frame.Near(Screen(PropQuad(8)), 0x20E000u | 0xFF));
    fourth->Release();
    eighth->Release();
}

} // namespace
} // namespace bxtest

namespace bxtest {
namespace {

// A skinned, animated model made by another exporter (Debian's assimp-testmodels): three meshes
// over one bone tree of separate root frames, no materials.
TEST_F(SkinnedModelDrawTest, APublicSkinnedModelDrawsAndMovesWithItsAnimation)
{
    const std::filesystem::path source = "/usr/share/assimp/models/X/BCN_Epileptic.X";
    if (!std::filesystem::exists(source)) GTEST_SKIP() << "assimp-testmodels is not installed";
    std::filesystem::copy_file(source, gfx_ / "Models" / "epileptic.x");
    ASSERT_EQ(AddResourceFolder(gfx_.string().c_str(), "*.x"), S_OK);
    CSkinnedModelNode* node = AddNode<CSkinnedModelNode>("Gfx\\Models\\epileptic.x", "Epileptisch");
    DrawUntilReady(node);
    EXPECT_EQ(node->IsSkinned(), 1);
    EXPECT_STREQ(node->GetCurrentTechniqueName(), "Skinning20");
    std::string sets;
    node->DescribeAnimationSets(&sets);
    EXPECT_NE(sets.find("Name: Epileptisch  Period: "), std::string::npos) << sets;

    // The camera backs off along -z from the middle of the model's box until it all fits.
    CBoundBox box;
    node->GetBounds(&box);
    ASSERT_FALSE(box.IsEmpty());
    D3DXVECTOR3 centre;
    box.GetCenter(&centre);
    const D3DXVECTOR3 extent = box.GetMax() - box.GetMin();
    const float size = std::max({extent.x, extent.y, extent.z});
    CCamera* camera = scene_->GetCamera();
    camera->SetPathPose(centre - D3DXVECTOR3(0, 0, 2.5f * size + extent.z), D3DXVECTOR3(0, 0, 1));
    camera->SetViewport(D3DVIEWPORT9{0, 0, 64, 48, 0.01f * size, 100.0f * size});   // depths give the planes
    camera->Update(0.0f);
    auto covered = [&](const Frame& frame) {
        return std::count_if(frame.pixels.begin(), frame.pixels.end(), [](uint32_t p) { return p != 0; });
    };
    DrawFrame(0);
    const Frame before(device_);
    EXPECT_GT(covered(before), 20);
    for (uint32_t p : before.pixels) {
        if (p) {
            ASSERT_EQ(p, 0x808000u | Tint(9)) << "no picture: the plain skinned technique";
        }
    }
    DrawFrame(0.3f);
    const Frame after(device_);
    EXPECT_GT(covered(after), 20);
    EXPECT_NE(before.pixels, after.pixels);   // the animation moved it
}

} // namespace
} // namespace bxtest

namespace bxtest {
namespace {

// The shipped effect of the candidate scenes' scene graphics: every technique with its two passes,
// and a lit board whose pictures show through pass 1.
TEST_F(SkinnedModelDrawTest, TheShippedSceneEffectLightsABoardAndItsPictures)
{
    CCamera* camera = scene_->GetCamera();
    camera->SetPathPose(D3DXVECTOR3(8.75f, 0.75f, -24), D3DXVECTOR3(0, 0, 1));
    camera->Update(0.0f);
    auto* graphic = new CSceneGraphic;
    graphic->SetModelName(kProps);
    graphic->SetEffectFile("gfx\\fx\\scene.fx");
    graphic->SetLightDirection(0, 0, 1);   // from the camera's side
    graphic->SetLightPosition0(8, 1, -30);
    graphic->SetLightDiffuse0(0.25f, 0.25f, 0.25f, 1);
    scene_->AddNode(graphic);
    graphic->Initialize(scene_);
    CTextureWrapper* picture = SolidTexture("picture.png", 0xC0, 0x40);
    graphic->SetAttribute8Texture(picture);
    DrawUntilReady(graphic, false);
    EXPECT_STREQ(graphic->GetCurrentTechniqueName(), "SkinningDiffuse20");

    CEffectWrapper* wrapper = resources_->GetEffect("gfx\\fx\\scene.fx", false, false);
    ASSERT_NE(wrapper, nullptr);
    IGFXEffect* effect = wrapper->GetEffect(true);
    wrapper->Release();
    ASSERT_NE(effect, nullptr);
    for (bool skinned : {false, true})
        for (int maps = 0; maps < 8; ++maps) {
            const char* name = CSkinnedModelNode::TechniqueName(skinned, maps & 4, maps & 2, maps & 1);
            IGFXEffectTechnique* technique = effect->GetTechniqueByName(name);
            ASSERT_NE(technique, nullptr) << name;
            EXPECT_EQ(technique->GetPassCount(), 2u) << name;
            technique->Release();
        }
    effect->Release();

    const Frame frame(device_);
    // props.png (0, 128, 0) lit by ambient 0.25, the light 0.5 head-on and the lamp 0.25: all of it.
    const uint32_t board = frame.At(static_cast<int>(std::lround(Screen(PropQuad(0)).x)),
                                    static_cast<int>(std::lround(Screen(PropQuad(0)).y)));
    EXPECT_EQ(board & 0xFF00FFu, 0u);
    EXPECT_NEAR(static_cast<int>((board >> 8) & 0xFF), 128, 12);
    const D3DXVECTOR2 at = Screen(PropQuad(8));
    const uint32_t shown = frame.At(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
    EXPECT_NEAR(static_cast<int>(shown >> 16), 0xC0, 12);   // the picture, fully opaque, fully lit
    EXPECT_NEAR(static_cast<int>((shown >> 8) & 0xFF), 0x40, 12);
    EXPECT_EQ(frame.At(1, 1), 0u);
    picture->Release();
}

} // namespace
} // namespace bxtest
