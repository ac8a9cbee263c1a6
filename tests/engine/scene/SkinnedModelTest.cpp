// Skinned models loaded by the real draw manager on an offscreen device: the hierarchy wrapper's
// render frames, statistics and material maps, the shared model's box and ray hits, the working
// palette, bone attachments and the animation manager's registry and leak reports.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/CRenderStateManager.h"
#include "engine/render/IGFXMesh.h"
#include "engine/render/IGFXMeshContainer.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/scene/CFrameHierarchyWrapper.h"
#include "engine/scene/IAnimationManager.h"
#include "engine/scene/ISkinnedModel.h"
#include "engine/scene/ISkinnedModelWorkingPalette.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/render/ResourceFixture.h"
#include "tests/engine/scene/GameMaterials.h"
#include "tests/engine/scene/SceneNodeDouble.h"

namespace {

// Loads small models through the resource manager and checks what is built on them: the hierarchy
// wrapper, the shared model, the working palette, attachment sets and the animation manager's
// registry. The fixture writes model and textures to disk, registers the folders and then starts
// the animation manager, whose reference it keeps until TearDown. Most of the checks turn on
// ownership: pointers from the Find and Create calls are counted and given back by the test, while
// frames listed by GetRenderFrames are only borrowed. The name rules and the palette's sizes are
// tested without the fixture.
constexpr uint32_t kSkinSlot = 2;    // "SKIN"
constexpr uint32_t kGloveSlot = 6;   // registered for the hand's own material

// Takes the pointer by reference so that the caller's variable is nulled as well; a null pointer
// is accepted, which lets TearDown call it after a SetUp that stopped early.
template <class T>
void Drop(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

class SkinnedModelTest : public bxtest::ResourceTest {
protected:
    void SetUp() override
    {
        bxtest::ResourceTest::SetUp();
        if (HasFatalFailure()) return;
        bxtest::RegisterGameMaterials();
        // Registered before any model is loaded, so that the hand's material gets a slot of its
        // own, apart from the strip's.
        RegisterMaterialName("GLOVE", kGloveSlot);
        namespace fs = std::filesystem;
        fs::copy_file(bxtest::fixture("engine/scene/fixtures/models/strip.x"), gfx_ / "Models" / "strip.x");
        // The coat gets only a normal map and the glove only a specular map, so each kind of
        // lookup has one hit and one miss.
        WriteImage(gfx_ / "Models" / "coat.dds", 8, 8, 1, 4);
        WriteImage(gfx_ / "Models" / "coat_N.dds", 8, 8, 1, 4);
        WriteImage(gfx_ / "Models" / "glove.png", 8, 8, 1, 3);
        WriteImage(gfx_ / "Models" / "glove_S.png", 8, 8, 1, 3);
        ASSERT_EQ(AddResourceFolder(gfx_.string().c_str(), "*.dds"), S_OK);
        ASSERT_EQ(AddResourceFolder(gfx_.string().c_str(), "*.png"), S_OK);
        ASSERT_EQ(AddResourceFolder(gfx_.string().c_str(), "*.x"), S_OK);
        ASSERT_EQ(InitializeAnimationManager(), S_OK);
        animation_ = resources_->GetAnimationManager();
        ASSERT_NE(animation_, nullptr);
    }
    void TearDown() override
    {
        // The manager's reference has to go before the base class takes the resource manager and
        // the device down.
        Drop(animation_);
        bxtest::ResourceTest::TearDown();
    }
    // The caller owns the returned reference and releases it.
    CFrameHierarchyWrapper* Strip(bool animated)
    {
        return resources_->GetFrameHierarchy("Gfx\\Models\\strip.x", animated, true, 0);
    }
    // A null entry reads "<empty>" and a frame without a name reads as an empty string, so the two
    // cannot be confused in a failure message.
    static std::string NameOf(IGFXTransformFrame* frame)
    {
        return frame ? (frame->GetName() ? frame->GetName() : "") : "<empty>";
    }

    IAnimationManager* animation_ = nullptr;
};

// Everything up to the last slash or backslash is cut off, and the suffix goes in before the
// extension: "textures/coat.dds" with folder "gfx\skins" becomes "gfx\skins\coat_N.dds". An empty
// texture name still yields folder and suffix, while a null one yields an empty string.
TEST(FrameHierarchyWrapperNames, MapNamesTakeTheTextureFolderAndKeepNameAndExtension)
{
    struct Case {
        const char* folder;
        const char* texture;
        const char* normal;
        const char* specular;
    };
    for (const Case& c : {Case{"gfx\\skins", "coat.dds", "gfx\\skins\\coat_N.dds", "gfx\\skins\\coat_S.dds"},
                          Case{"gfx\\skins", "c:\\art\\old\\coat.dds", "gfx\\skins\\coat_N.dds", "gfx\\skins\\coat_S.dds"},
                          Case{"gfx\\skins", "textures/coat.dds", "gfx\\skins\\coat_N.dds", "gfx\\skins\\coat_S.dds"},
                          Case{"gfx", "", "gfx\\_N", "gfx\\_S"},
                          Case{"gfx", "noext", "gfx\\noext_N", "gfx\\noext_S"}}) {
        EXPECT_EQ(CFrameHierarchyWrapper::MakeNormalMapName(c.folder, c.texture), c.normal) << c.texture;
        EXPECT_EQ(CFrameHierarchyWrapper::MakeSpecularMapName(c.folder, c.texture), c.specular) << c.texture;
    }
    EXPECT_EQ(CFrameHierarchyWrapper::MakeNormalMapName("gfx", nullptr), "");
    EXPECT_EQ(CFrameHierarchyWrapper::MakeSpecularMapName("gfx", nullptr), "");
}

// Follows one wrapper from its first listing through a refresh, checking that totals and lookups
// still agree with the meshes afterwards.
TEST_F(SkinnedModelTest, WrapperListsRenderFramesInWalkOrderWithTotalsFlagsAndMaps)
{
    CFrameHierarchyWrapper* strip = Strip(true);
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(strip->IsLoaded());
    EXPECT_TRUE(strip->UsesMaterialMaps());
    const std::vector<IGFXTransformFrame*>& frames = strip->GetRenderFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(NameOf(frames[0]), "Strip");
    EXPECT_EQ(NameOf(frames[1]), "Hand");

    // The expected totals are added up from the meshes themselves, so the test fixes no vertex
    // count; only the six faces are stated outright. The vertex size is a maximum, not a sum.
    uint32_t vertices = 0, faces = 0, largest = 0;
    for (IGFXTransformFrame* frame : frames) {
        IGFXMeshContainer* container = frame->GetMeshContainer();
        IGFXMesh* mesh = container->GetMesh();
        vertices += mesh->GetNumVertices();
        faces += mesh->GetNumFaces();
        largest = std::max(largest, mesh->GetNumBytesPerVertex());
        mesh->Release();
        container->Release();
    }
    EXPECT_EQ(faces, 6u);
    EXPECT_EQ(strip->GetTotalVertices(), vertices);
    EXPECT_EQ(strip->GetTotalFaces(), faces);
    // Three indices a face: 6 faces give 18.
    EXPECT_EQ(strip->GetTotalIndices(), faces * 3);   // 16-bit indices
    EXPECT_EQ(strip->GetLargestVertexSize(), largest);
    EXPECT_TRUE(strip->HasSkin());
    EXPECT_TRUE(strip->HasTextures());

    // The strip's texture "textures\coat.dds" finds coat_N.dds beside the model; no coat_S exists.
    // The hand's glove.png finds glove_S.png and no normal map.
    IGFXMeshContainer* body = frames[0]->GetMeshContainer();
    // Channel object 1 is the normal map and object 2 the specular map of the material in that
    // slot.
    EXPECT_NE(body->GetChannelObject1(kSkinSlot, false), nullptr);
    EXPECT_EQ(body->GetChannelObject2(kSkinSlot, false), nullptr);
    body->Release();
    IGFXMeshContainer* hand = frames[1]->GetMeshContainer();
    EXPECT_EQ(hand->GetChannelObject1(kGloveSlot, false), nullptr);
    EXPECT_NE(hand->GetChannelObject2(kGloveSlot, false), nullptr);
    hand->Release();
    EXPECT_TRUE(strip->HasNormalMaps());

    // Bone combinations: only the skinned strip has them.
    const uint32_t most = strip->GetMaxBoneCombinations();
    ASSERT_GE(most, 1u);
    // The count is one past the last valid index, so asking with it finds no frame: if the most is
    // 1, only index 0 is answered.
    EXPECT_EQ(strip->FindRenderFrameByBoneCombination(most), nullptr);
    IGFXTransformFrame* first = strip->FindRenderFrameByBoneCombination(0);
    EXPECT_EQ(first, frames[0]);
    Drop(first);

    // A refresh empties the old entries and appends the frames again behind them.
    strip->RefreshRenderFrames();
    ASSERT_EQ(strip->GetRenderFrames().size(), 4u);
    EXPECT_EQ(strip->GetRenderFrames()[0], nullptr);
    EXPECT_EQ(strip->GetRenderFrames()[1], nullptr);
    EXPECT_EQ(NameOf(strip->GetRenderFrames()[2]), "Strip");
    EXPECT_EQ(NameOf(strip->GetRenderFrames()[3]), "Hand");
    EXPECT_EQ(strip->GetTotalFaces(), faces);   // counted afresh, not added to the old totals
    // Entries 0 and 1 are null by now; the search has to step over them to reach the strip at
    // entry 2.
    first = strip->FindRenderFrameByBoneCombination(0);
    EXPECT_EQ(NameOf(first), "Strip");
    Drop(first);
    strip->Release();
}

// A mesh of more vertices than 16-bit indices name takes 32-bit ones; the total counts indices,
// not pairs of index bytes.
TEST_F(SkinnedModelTest, TotalIndicesCountThirtyTwoBitIndices)
{
    // More than the 65536 vertices that a 16-bit index can tell apart.
    constexpr uint32_t kVertices = 70000;
    std::string text = "xof 0303txt 0032\nFrame Big {\n Mesh BigMesh {\n " + std::to_string(kVertices) + ";\n";
    // Vertices zigzag between two columns: number 5 lies at x = 1, y = 2. In the text format the
    // last vertex ends with a semicolon where the others have a comma after it.
    for (uint32_t i = 0; i < kVertices; ++i)
        text += " " + std::to_string(i % 2) + ";" + std::to_string(i / 2) + ";0;" + (i + 1 < kVertices ? ",\n" : ";\n");
    // A strip of n vertices has n - 2 triangles, here 69998.
    text += " " + std::to_string(kVertices - 2) + ";\n";
    for (uint32_t i = 0; i + 2 < kVertices; ++i) {
        // Odd triangles swap their last two corners so that all face the same way: the first is
        // 0,1,2 and the second 1,3,2.
        const bool even = i % 2 == 0;
        text += " 3;" + std::to_string(i) + "," + std::to_string(even ? i + 1 : i + 2) + "," +
                std::to_string(even ? i + 2 : i + 1) + (i + 3 < kVertices ? ";,\n" : ";;\n");
    }
    text += " }\n}\n";
    { std::ofstream(gfx_ / "Models" / "big.x") << text; }
    // SetUp registered the folder before big.x was written, so it is registered again now that the
    // file is there and its stream closed.
    ASSERT_EQ(AddResourceFolder(gfx_.string().c_str(), "*.x"), S_OK);
    CFrameHierarchyWrapper* big = resources_->GetFrameHierarchy("Gfx\\Models\\big.x", true, true, 0);
    ASSERT_NE(big, nullptr);
    ASSERT_TRUE(big->IsLoaded());
    EXPECT_EQ(big->GetTotalFaces(), kVertices - 2);
    // 69998 faces make 209994 indices. Counting pairs of index bytes would give twice that.
    EXPECT_EQ(big->GetTotalIndices(), (kVertices - 2) * 3);
    big->Release();
}

// The same strip.x as above, but made by the draw manager directly instead of through the resource
// manager. The maps still lie beside the model, so finding none shows that the lookup was not
// made.
TEST_F(SkinnedModelTest, WrapperWithoutPaletteLooksUpNoMaps)
{
    CFrameHierarchyWrapper* plain = nullptr;
    ASSERT_EQ(manager_->CreateFrameHierarchy(Gfx("Models/strip.x").c_str(), 0, nullptr, &plain, true, 0, 0, nullptr),
              S_OK);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->UsesMaterialMaps());
    // Loading again must not switch the map lookup on.
    EXPECT_EQ(plain->Reload(), S_OK);
    EXPECT_FALSE(plain->HasNormalMaps());
    EXPECT_FALSE(plain->HasSpecularMaps());
    for (IGFXTransformFrame* frame : plain->GetRenderFrames()) {
        // The list can hold null entries after a refresh, so frame and container are both checked.
        IGFXMeshContainer* container = frame ? frame->GetMeshContainer() : nullptr;
        if (!container) continue;
        // These are the two slots in which the wrapper from the resource manager does find a map.
        EXPECT_EQ(container->GetChannelObject1(kSkinSlot, false), nullptr);
        EXPECT_EQ(container->GetChannelObject2(kGloveSlot, false), nullptr);
        container->Release();
    }
    plain->Release();
}

// Takes a copied wrapper from sharing the source's frame list to listing its own tree, then uses
// the two trees to test sorting and unloading.
TEST_F(SkinnedModelTest, ClonedWrapperRefreshesOntoItsOwnTreeAndSortsSharedMaterialsTogether)
{
    CFrameHierarchyWrapper* strip = Strip(true);
    ASSERT_NE(strip, nullptr);
    auto* copy = new CFrameHierarchyWrapper(*strip, true);
    copy->AddRef();
    ASSERT_TRUE(copy->IsLoaded());
    EXPECT_EQ(copy->GetRenderFrames(), strip->GetRenderFrames());   // still the source's frames
    copy->RefreshRenderFrames();
    // Two emptied entries from the source's list, followed by the copy's own two frames.
    ASSERT_EQ(copy->GetRenderFrames().size(), 4u);
    IGFXTransformFrame* cloneStrip = copy->GetRenderFrames()[2];
    IGFXTransformFrame* cloneHand = copy->GetRenderFrames()[3];
    EXPECT_NE(cloneStrip, strip->GetRenderFrames()[0]);
    EXPECT_EQ(NameOf(cloneHand), "Hand");

    // Two strips, two hands and a null, in an order that keeps equal materials apart until they
    // are sorted.
    std::vector<IGFXTransformFrame*> mixed = {strip->GetRenderFrames()[0], strip->GetRenderFrames()[1], cloneStrip,
                                              cloneHand, nullptr};
    CFrameHierarchyWrapper::SortRenderFramesByMaterial(mixed);
    EXPECT_EQ(mixed[0], nullptr);   // no container: the smallest key
    // Compares entries 1 with 2 and 3 with 4. Equal materials must be neighbours, but which pair
    // comes first is left open.
    for (size_t i = 1; i + 1 < mixed.size(); i += 2) EXPECT_EQ(NameOf(mixed[i]), NameOf(mixed[i + 1])) << i;

    // The copy's unload reports nothing of the source's tree; the source's root is held twice here.
    bxtest::LogCapture log;
    // The copy goes while the log is being captured and before the extra root reference is taken,
    // so the warning with 2 refs can only come from the source.
    copy->Release();
    // This reference and the wrapper's own make up the 2 refs in the warning. It also keeps the
    // root alive past Unload, until it is dropped below.
    IGFXTransformFrame* root = strip->GetRootFrame();
    strip->Unload();
    EXPECT_NE(log.Read().find("WARNING: Frame Hierarchy in wrapper:"), std::string::npos) << log.Read();
    EXPECT_NE(log.Read().find("has 2 refs"), std::string::npos) << log.Read();
    // Unload clears the frames, the palette and the use of maps, but the wrapper object itself
    // stays valid until its release.
    EXPECT_FALSE(strip->IsLoaded());
    EXPECT_TRUE(strip->GetRenderFrames().empty());
    EXPECT_EQ(strip->GetWorkingPalette(), nullptr);
    EXPECT_FALSE(strip->UsesMaterialMaps());
    Drop(root);
    strip->Release();
}

TEST_F(SkinnedModelTest, SkinnedModelComputesItsBoxOverAChildFramesMesh)
{
    ISkinnedModel* model = animation_->FindOrCreateSkinnedModel("Gfx\\Models\\strip.x", true);
    ASSERT_NE(model, nullptr);
    // The box task ran on this (device) thread at once, the hierarchy being loaded.
    CBoundBox box;
    model->GetBoundingBox(&box);
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_NEAR(box.GetMin().x, 0.0f, 1e-5f);
    // The hand under Strip/Upper/Fore/Tip, at x = 2, reaches x = 2.2.
    EXPECT_NEAR(box.GetMax().x, 2.2f, 1e-5f);
    EXPECT_NEAR(box.GetMax().y, 0.2f, 1e-5f);

    // The model reports the size of the manager's palette, not of one of its own.
    EXPECT_EQ(model->GetPaletteSize(), animation_->GetPaletteSize());
    EXPECT_GE(model->GetPaletteSize(), 2u);   // grown by the loader to the strip's two bones
    // The size is one past the last index and gives null, not a pointer beyond the array.
    EXPECT_EQ(model->GetPaletteMatrix(model->GetPaletteSize()), nullptr);
    model->Release();
}

// SetSize follows its argument exactly, down to 0, where the matrix array is gone. Resize only
// grows: asked for 2 with 3 in place, it succeeds and leaves 3.
TEST(SkinnedModelWorkingPalette, SizesAndBounds)
{
    ISkinnedModelWorkingPalette* palette = CreateWorkingPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetSize(), 0u);
    EXPECT_EQ(palette->GetMatrix(0), nullptr);
    ASSERT_EQ(palette->SetSize(3), S_OK);
    EXPECT_EQ(palette->GetSize(), 3u);
    EXPECT_EQ(palette->GetMatrix(2), palette->GetMatrices() + 2);
    EXPECT_EQ(palette->GetMatrix(3), nullptr);
    EXPECT_EQ(palette->Resize(2), S_OK);   // never shrinks
    EXPECT_EQ(palette->GetCapacity(), 3u);
    ASSERT_EQ(palette->SetSize(0), S_OK);
    EXPECT_EQ(palette->GetSize(), 0u);
    EXPECT_EQ(palette->GetMatrices(), nullptr);
    void* asked = nullptr;
    // A successful query adds a reference, which is why two releases follow and only the second
    // brings the count to 0.
    EXPECT_TRUE(palette->QueryInterface(IID_ISkinnedModelWorkingPalette, &asked));
    EXPECT_EQ(asked, palette);
    palette->Release();
    EXPECT_EQ(palette->Release(), 0);
}

// Records the world matrix the render-state manager holds when it is drawn.
class WorldNode : public bxtest::SceneNodeDouble<> {
public:
    using SceneNodeDouble::SceneNodeDouble;
    HRESULT Render(CScene*) override
    {
        CRenderStateManager* states = GetRenderStateManager();
        // Stores a copy, so the first draw's matrix can still be compared after a second draw has
        // set another. Without a render-state manager nothing is stored, and the test's count of
        // worlds shows it.
        if (states) worlds.push_back(*states->GetWorld());
        return S_OK;
    }
    std::vector<D3DXMATRIX> worlds;
};

// One frame's entry is attached, drawn, rescaled, replaced and detached, with reference counts
// checked along the way.
TEST_F(SkinnedModelTest, AttachmentSetsPushBoneRotationAndScaleOnlyWhenTheyDifferFromNeutral)
{
    CFrameHierarchyWrapper* strip = Strip(true);
    ASSERT_NE(strip, nullptr);
    IGFXTransformFrame* tip = strip->FindFrame("Tip");
    ASSERT_NE(tip, nullptr);
    IBoneNodeAttachmentSet* set = nullptr;
    ASSERT_EQ(animation_->CreateBoneNodeAttachmentSet("hands", "player", &set), S_OK);

    auto* parent = new bxtest::SceneNodeDouble<>("parent");
    parent->AddRef();
    auto* cube = new WorldNode("cube");
    cube->AddRef();
    ASSERT_EQ(parent->AddChild(cube), S_OK);
    // The scale is slightly off 1 on purpose, to land inside the tolerance. The result is 1 when a
    // node is attached and 0 when the call only detaches.
    EXPECT_EQ(set->AttachNode(tip, cube, 1.00005f, 1, 1, 0, 0, 0), 1);
    EXPECT_EQ(cube->GetParent(), nullptr);   // taken from its parent
    // The test's reference and the set's; the former parent's is gone.
    EXPECT_EQ(cube->GetRefCount(), 2);

    // Starting from -1 shows that the getter really writes zeros for a frame without an entry.
    float x = -1, y = -1, z = -1;
    IGFXTransformFrame* nobody = strip->FindFrame("Upper");
    set->GetScale(nobody, &x, &y, &z);
    EXPECT_EQ(x + y + z, 0.0f);   // no entry: zeros, not ones
    // Setting a scale does not create an entry: the next read still gives 0 and Detach still
    // fails.
    set->SetScale(nobody, 2, 2, 2);
    set->GetScale(nobody, &x, &y, &z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(set->Detach(nobody), E_FAIL);

    D3DXMATRIX bone;
    tip->GetCombinedTransform(&bone);
    EXPECT_EQ(set->Render(nullptr), S_OK);
    // Changes the existing entry in place, so the second draw differs from the first by the scale
    // alone.
    set->SetScale(tip, 2, 2, 2);
    EXPECT_EQ(set->Render(nullptr), S_OK);
    ASSERT_EQ(cube->worlds.size(), 2u);
    // 1.00005 counts as 1: only the bone's matrix (translation x = 2).
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(cube->worlds[0].m[i / 4][i % 4], bone.m[i / 4][i % 4]) << i;
    EXPECT_FLOAT_EQ(cube->worlds[1].m[0][0], 2.0f);
    // The scale is applied before the bone's matrix: the translation stays 2, where the other
    // order would have made it 4.
    EXPECT_FLOAT_EQ(cube->worlds[1].m[3][0], 2.0f);

    // Re-attaching releases the old node first; the set's reference is its only other one.
    auto* other = new WorldNode("other");
    other->AddRef();
    EXPECT_EQ(set->AttachNodeDefault(tip, other), 1);
    // Only the test's own reference is left, so replacing the node gave back the set's.
    EXPECT_EQ(cube->GetRefCount(), 1);
    EXPECT_EQ(set->AttachNode(tip, nullptr, 1, 1, 1, 0, 0, 0), 0);   // no node: detached
    EXPECT_EQ(set->GetAttachedNode(tip), nullptr);
    // Detaching through a null node returned the set's reference too.
    EXPECT_EQ(other->GetRefCount(), 1);

    Drop(nobody);
    other->Release();
    cube->Release();
    parent->Release();
    set->Release();
    tip->Release();
    strip->Release();
}

// Covers the registry's lookups first, then what shutting down does to objects that somebody still
// holds.
TEST_F(SkinnedModelTest, AnimationManagerSharesModelsPerFileAndReportsLeaksOnce)
{
    ISkinnedModel* a = animation_->FindOrCreateSkinnedModel("Gfx\\Models\\strip.x", true);
    ISkinnedModel* b = animation_->FindOrCreateSkinnedModel("Gfx\\Models\\strip.x", true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(animation_->GetSkinnedModelCount(), 1u);
    // With false as the second argument nothing is loaded, so a name that differs only in case
    // comes back as null.
    EXPECT_EQ(animation_->FindOrCreateSkinnedModel("gfx\\models\\STRIP.x", false), nullptr);   // exact names
    ISkinnedModel* named = animation_->FindSkinnedModel("Gfx\\Models\\strip.x");
    EXPECT_EQ(named, a);
    Drop(named);
    EXPECT_EQ(animation_->FindSkinnedModel("gfx\\models\\strip.x"), nullptr);
    EXPECT_EQ(animation_->FindSkinnedModel(nullptr), nullptr);
    EXPECT_EQ(animation_->GetSkinnedModel(1), nullptr);
    ISkinnedModel* out = nullptr;
    EXPECT_EQ(animation_->CreateSkinnedModel(nullptr, "x", &out), E_INVALIDARG);
    // A model whose file the resource manager cannot give is discarded, not kept drawing nothing.
    EXPECT_TRUE(FAILED(animation_->CreateSkinnedModel("ghost", "Gfx\\Models\\ghost.x", &out)));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(animation_->GetSkinnedModelCount(), 1u);
    // Leaves the first pointer as the only outside reference to the model, which is the 1 in the
    // expected "Extra Refs: 1".
    Drop(b);

    IBoneNodeAttachmentSet* set = nullptr;
    ASSERT_EQ(animation_->CreateBoneNodeAttachmentSet("hands", "p1", &set), S_OK);
    EXPECT_EQ(animation_->CreateBoneNodeAttachmentSet("x", nullptr, nullptr), E_INVALIDARG);
    IBoneNodeAttachmentSet* found = animation_->FindAttachmentSetByTag("p1");
    EXPECT_EQ(found, set);
    Drop(found);
    // Names of attachment sets match by exact case as well: the set is called "hands".
    EXPECT_EQ(animation_->FindAttachmentSetByName("Hands"), nullptr);
    EXPECT_EQ(animation_->GetAttachmentSet(1), nullptr);

    // A second Initialize shuts down (reporting the held model and set once) and replaces the
    // palette; the old model keeps the old one.
    ISkinnedModelWorkingPalette* before = animation_->GetWorkingPalette();
    bxtest::LogCapture log;
    ASSERT_EQ(animation_->Initialize(), S_OK);
    ISkinnedModelWorkingPalette* after = animation_->GetWorkingPalette();
    EXPECT_NE(before, after);
    ISkinnedModelWorkingPalette* kept = a->GetWorkingPalette();
    EXPECT_EQ(kept, before);
    Drop(kept);
    EXPECT_EQ(animation_->GetSkinnedModelCount(), 0u);
    EXPECT_EQ(animation_->GetAttachmentSetCount(), 0u);
    // The log is read only after this call, so the counts of exactly 1 below also prove that the
    // second shutdown repeated no warning.
    animation_->Shutdown();   // nothing left to report
    const std::string text = log.Read();
    EXPECT_EQ(bxtest::CountOf(text, "WARNING: Animation Manager Leaked Model: Gfx\\Models\\strip.x Extra Refs: 1"), 1u)
        << text;
    EXPECT_EQ(bxtest::CountOf(text, "WARNING: Animation Manager Leaked Bone Node Attachment Set: hands p1"), 1u)
        << text;
    EXPECT_STREQ(a->GetName(), "Gfx\\Models\\strip.x");   // the holder's reference stays valid
    Drop(before);
    Drop(after);
    // The manager has already let go of set and model; the test's references are what kept them
    // alive until here.
    set->Release();
    a->Release();
}

} // namespace
