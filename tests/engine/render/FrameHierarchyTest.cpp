// Frame trees, mesh containers and the hierarchy allocator, ending with the two-bone arm built
// through the allocator, animated by a key-framed set on the controller, and skinned with the
// linked bone matrices into the hand-computed bent arm.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/render/CGFXAllocateHierarchy9.h"
#include "engine/render/CGFXAnimationController9.h"
#include "engine/render/CGFXKeyFramedAnimationSet9.h"
#include "engine/render/CGFXMeshBuffer9.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/render/ArmModel.h"
#include "tests/engine/render/SceneStandIns.h"
#include "tests/engine/render/StandInRenderer.h"

namespace {

using bxtest::StandInPalette;
using bxtest::StandInRenderer;

// A new frame object starts at a count of zero, so AddRef gives the caller the one reference it
// must release later. The tests build on this when they expect a last Release to return 0. A null
// name is allowed and leaves the frame unnamed.
CGFXTransformFrame9* NewFrame(const char* name)
{
    auto* frame = new CGFXTransformFrame9();
    frame->AddRef();
    frame->SetName(name);
    return frame;
}

// The downcast is unchecked, so it holds only for frames whose concrete type is
// CGFXTransformFrame9: here those from NewFrame and their deep clones. It exposes the D3DXFRAME,
// so that the tests can compare its links with the engine's own.
D3DXFRAME* Native(IGFXTransformFrame* frame)
{
    return static_cast<CGFXTransformFrame9*>(frame)->GetNativeFrame();
}

// D3DX matrices transform row vectors, so the translation sits in the fourth row. Rotation and
// scale are not compared; a matrix with the right offset and a wrong rotation would pass.
void ExpectTranslation(const D3DXMATRIX& m, float x, float y, float z)
{
    EXPECT_NEAR(m._41, x, 1e-5f);
    EXPECT_NEAR(m._42, y, 1e-5f);
    EXPECT_NEAR(m._43, z, 1e-5f);
}

// Each frame keeps its links twice, as engine pointers and as the D3DXFRAME fields that D3DX walks
// by itself. The test builds the tree with AddChild, checks that the native links follow, then
// checks the combined matrices and the two searches, which go through siblings as well as
// children.
TEST(FrameHierarchyTest, UpdateTransformsFindAndContain)
{
    // root -> { a -> { deep "X" }, b "X" }, a frame without name beside b.
    CGFXTransformFrame9* root = NewFrame("root");
    CGFXTransformFrame9* a = NewFrame("a");
    CGFXTransformFrame9* deep = NewFrame("X");
    CGFXTransformFrame9* b = NewFrame("X");
    CGFXTransformFrame9* unnamed = NewFrame(nullptr);
    root->AddChild(a);
    root->AddChild(b);
    root->AddChild(unnamed);
    a->AddChild(deep);
    // AddChild puts a later child at the end of the sibling chain, so the native chain reads a, b,
    // unnamed in the order they were added.
    EXPECT_EQ(Native(root)->pFrameFirstChild, Native(a));
    EXPECT_EQ(Native(a)->pFrameSibling, Native(b));
    EXPECT_EQ(Native(b)->pFrameSibling, Native(unnamed));
    // D3DX counts root, a and both frames called "X". A repeated name counts again, while the
    // unnamed frame is left out.
    EXPECT_EQ(D3DXFrameNumNamedMatrices(Native(root)), 4u);

    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, 1, 2, 3);
    root->SetTransform(&m);
    D3DXMatrixTranslation(&m, 0, 1, 0);
    a->SetTransform(&m);
    D3DXMatrixTranslation(&m, 0, 0, 5);
    deep->SetTransform(&m);
    // Combined matrices are stored results, so this pass must run after the local ones are set.
    // With a null parent the root's combined matrix is its own, and each child adds its offset to
    // its parent's: (1,2,3) for root, plus (0,1,0) gives (1,3,3) for a, plus (0,0,5) gives (1,3,8)
    // for deep.
    root->UpdateTransforms(nullptr);
    root->GetCombinedTransform(&m);
    ExpectTranslation(m, 1, 2, 3);
    a->GetCombinedTransform(&m);
    ExpectTranslation(m, 1, 3, 3);
    ExpectTranslation(*deep->GetCombinedTransformPointer(), 1, 3, 8);
    b->GetCombinedTransform(&m);
    ExpectTranslation(m, 1, 2, 3);   // siblings take the same parent matrix

    // From a, the sibling chain is searched before a's own children.
    IGFXTransformFrame* found = a->FindFrame("X");
    EXPECT_EQ(found, static_cast<IGFXTransformFrame*>(b));
    // FindFrame hands out a reference of its own. Without this Release the count of b would stay
    // too high after the tree is gone.
    found->Release();
    found = deep->FindFrame("X");
    EXPECT_EQ(found, static_cast<IGFXTransformFrame*>(deep));
    found->Release();
    EXPECT_EQ(root->FindFrame("x"), nullptr);   // case matters
    EXPECT_EQ(root->FindFrame(nullptr), nullptr);
    EXPECT_EQ(root->FindFrame(""), nullptr);    // a frame without name never matches
    EXPECT_TRUE(root->ContainsFrame(deep));
    EXPECT_TRUE(a->ContainsFrame(unnamed));   // through the sibling chain
    EXPECT_FALSE(deep->ContainsFrame(a));

    // The tree still holds a reference on each of these frames, so giving up the test's own must
    // leave a count above zero. The root goes last: nothing but the test holds it, so its count
    // reaches 0.
    for (CGFXTransformFrame9* f : {a, deep, b, unnamed}) EXPECT_GT(f->Release(), 0);
    EXPECT_EQ(root->Release(), 0);
}

// Taking a frame out has to repair the engine's links and the native ones together, or D3DX would
// go on walking a frame that the tree no longer holds. Both cases are covered: the first child,
// where the parent's link moves, and a later sibling, where the previous sibling's link does.
TEST(FrameHierarchyTest, RemoveFrameKeepsTheLinksInStep)
{
    CGFXTransformFrame9* root = NewFrame("root");
    CGFXTransformFrame9* first = NewFrame("first");
    CGFXTransformFrame9* second = NewFrame("second");
    CGFXTransformFrame9* third = NewFrame("third");
    CGFXTransformFrame9* grandchild = NewFrame("grandchild");
    root->AddChild(first);
    root->AddChild(second);
    root->AddChild(third);
    first->AddChild(grandchild);

    root->RemoveFrame(first);
    EXPECT_EQ(root->GetFirstChild(false), static_cast<IGFXTransformFrame*>(second));
    EXPECT_EQ(Native(root)->pFrameFirstChild, Native(second));
    // The removed frame's sibling link must be cleared too. If it still pointed at second, a
    // search or update starting from first would run on into the tree it has left.
    EXPECT_EQ(first->GetSibling(false), nullptr);
    EXPECT_EQ(Native(first)->pFrameSibling, nullptr);
    EXPECT_EQ(first->GetFirstChild(false), static_cast<IGFXTransformFrame*>(grandchild));   // keeps its children
    // The reference held by the tree has been given back, and only the test's own is left.
    EXPECT_EQ(first->GetRefCount(), 1);

    root->RemoveFrame(third);   // a sibling further down the chain
    EXPECT_EQ(second->GetSibling(false), nullptr);
    EXPECT_EQ(Native(second)->pFrameSibling, nullptr);
    EXPECT_FALSE(root->ContainsFrame(third));
    // Removing null is accepted and does nothing.
    root->RemoveFrame(nullptr);

    for (CGFXTransformFrame9* f : {first, third, grandchild, second}) f->Release();
    EXPECT_EQ(root->Release(), 0);
}

// A deep clone makes new frames for the whole tree but refers to the same mesh container, so the
// container's count shows how many frames share it. The last part checks what the log says when
// one of the sharing frames goes away.
TEST(FrameHierarchyTest, DeepCloneSharesTheContainer)
{
    CGFXTransformFrame9* root = NewFrame("root");
    CGFXTransformFrame9* child = NewFrame("child");
    root->AddChild(child);
    auto* container = new CGFXMeshContainer9();
    container->AddRef();
    container->SetName("body");
    root->SetMeshContainer(container);
    EXPECT_EQ(Native(root)->pMeshContainer, container->GetNativeMeshContainer());
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, 4, 0, 0);
    child->SetTransform(&m);
    root->UpdateTransforms(nullptr);
    // One reference is the test's and one is the root's, taken by SetMeshContainer. The clone's
    // root adds the third.
    EXPECT_EQ(container->GetRefCount(), 2);

    IGFXTransformFrame* clone = root->DeepClone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetRefCount(), 1);
    EXPECT_EQ(container->GetRefCount(), 3);
    EXPECT_STREQ(clone->GetName(), "root");
    // The text is equal but the pointers differ, so the clone has its own copy of the name and
    // does not depend on the lifetime of the original frame.
    EXPECT_NE(clone->GetName(), root->GetName());
    // With false the child comes back without an added reference, which is why cloneChild is never
    // released here.
    IGFXTransformFrame* cloneChild = clone->GetFirstChild(false);
    ASSERT_NE(cloneChild, nullptr);
    EXPECT_NE(cloneChild, static_cast<IGFXTransformFrame*>(child));
    EXPECT_EQ(Native(clone)->pFrameFirstChild, Native(cloneChild));
    EXPECT_EQ(Native(clone)->pMeshContainer, container->GetNativeMeshContainer());
    // No UpdateTransforms has run on the clone, yet its child already has the combined matrix that
    // the original child got from its update.
    cloneChild->GetCombinedTransform(&m);
    ExpectTranslation(m, 4, 0, 0);

    // Releasing a frame that shares its container reports the references left.
    bxtest::LogCapture log;
    EXPECT_EQ(clone->Release(), 0);
    // The count falls from 3 to 2 when the clone goes, and the two references left are the test's
    // and the original root's. The log reports them as a leak although the sharing is intended, so
    // this message alone does not prove a missing Release.
    EXPECT_EQ(bxtest::CountOf(log.Read(), "LEAK: Mesh Container: "), 1u);
    EXPECT_EQ(bxtest::CountOf(log.Read(), " body had 2 refs"), 1u);
    child->Release();
    root->Release();
    EXPECT_EQ(container->Release(), 0);
}

// Covers which data a mesh container copies and which it shares, and how its getters and setters
// answer an index outside their range. The steps build on one another: the mesh, the adjacency and
// the channel entries set early are compared again with the clone at the end.
TEST(FrameHierarchyTest, MeshContainerOwnsItsCopiesAndChecksItsIndices)
{
    auto* container = new CGFXMeshContainer9();
    container->AddRef();
    D3DXMATRIX m;
    // With no skin information set, any bone offset reads as identity, so a caller can multiply by
    // it without a check. Bone matrix pointers and attribute ranges come back null instead and
    // must be tested before use.
    container->GetBoneOffset(&m, 3);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&m));
    EXPECT_EQ(container->GetBoneMatrixPointer(0), nullptr);
    EXPECT_EQ(container->GetAttributeRange(0), nullptr);
    EXPECT_FALSE(container->HasChannelObjects());

    // Name and adjacency are copies: the reader's buffers may go away.
    char name[] = "reader's text";
    container->SetName(name);
    // The new text has 13 characters, as the old one does, so it fits the array exactly with its
    // terminator.
    std::strcpy(name, "overwritten!!");
    EXPECT_STREQ(container->GetName(), "reader's text");
    CGFXMesh9* mesh = bxtest::MakeArmMesh(nullptr);
    container->SetMesh(mesh);
    // Adjacency takes three entries for each face, one per edge: 4 faces x 3 = 12.
    std::vector<DWORD> adjacency(12);
    ASSERT_EQ(mesh->GenerateAdjacency(0.0f, adjacency.data()), D3D_OK);
    const std::vector<DWORD> expected = adjacency;
    container->SetAdjacency(adjacency.data());
    // Overwriting the caller's array shows that the container reads its own copy; expected keeps
    // the true values for the comparison.
    adjacency.assign(12, 0xDEAD);
    ASSERT_NE(container->GetAdjacency(), nullptr);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), container->GetAdjacency()));

    // Channel arrays: set and get within their length only.
    EXPECT_EQ(container->SetChannelObject1(0, static_cast<IGFXMesh*>(mesh)), E_FAIL);
    container->AllocateChannelObjects1(2);
    container->AllocateChannelObjects3(2);
    EXPECT_EQ(container->SetChannelObject1(2, static_cast<IGFXMesh*>(mesh)), E_INVALIDARG);
    EXPECT_EQ(container->SetChannelObject1(1, nullptr), E_INVALIDARG);
    ASSERT_EQ(container->SetChannelObject1(1, static_cast<IGFXMesh*>(mesh)), S_OK);
    EXPECT_EQ(container->GetChannelObject1(1, false), static_cast<ICoreUnknown*>(static_cast<IGFXMesh*>(mesh)));
    // Reading is more lenient than writing: an index past the end, or a channel whose array was
    // never allocated, as channel 2 here, gives null and no error code.
    EXPECT_EQ(container->GetChannelObject1(5, true), nullptr);
    EXPECT_EQ(container->GetChannelObject2(0, true), nullptr);
    // Five materials make 0 to 4 the valid indices, so the name lookup at 5 must give null.
    CXFileMaterialList materials(5);
    materials[2].name = "SHIRT";
    std::strcpy(materials[2].textureFileName, "shirt.png");
    ASSERT_EQ(container->SetMaterials(&materials), S_OK);
    EXPECT_STREQ(container->GetMaterialName(2), "SHIRT");
    EXPECT_EQ(container->GetMaterialName(5), nullptr);
    EXPECT_TRUE(container->HasChannelObjects());

    // The attribute table holds the mesh's one range, fewer than the five materials.
    container->RefreshAttributeTable();
    EXPECT_FALSE(container->HasAttributeTable());   // a fresh mesh has no table yet
    // Optimizing is what gives the mesh an attribute table. The container does not notice by
    // itself, so RefreshAttributeTable has to be called again after each such change to the mesh.
    ASSERT_EQ(mesh->OptimizeInplace(0x2, expected.data(), nullptr, nullptr, nullptr), D3D_OK);
    container->RefreshAttributeTable();
    ASSERT_TRUE(container->HasAttributeTable());
    ASSERT_NE(container->GetAttributeRange(0), nullptr);
    EXPECT_EQ(container->GetAttributeRange(0)->faceCount, 4u);
    EXPECT_EQ(container->GetAttributeRange(1), nullptr);
    // Index 4 is a valid material but not a valid range: the bound is the number of ranges in the
    // table, here one, and not the number of materials.
    EXPECT_EQ(container->GetAttributeRange(4), nullptr);

    // A clone copies the copies and shares the objects.
    IGFXMeshContainer* clone = container->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "reader's text");
    EXPECT_NE(clone->GetName(), container->GetName());
    EXPECT_NE(clone->GetAdjacency(), container->GetAdjacency());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), clone->GetAdjacency()));
    EXPECT_EQ(clone->GetChannelObject1(1, false), container->GetChannelObject1(1, false));
    EXPECT_EQ(mesh->GetRefCount(), 5);   // the test, two meshes, two channel entries
    const CXFileMaterialList* copied = nullptr;
    clone->GetMaterials(&copied);
    ASSERT_EQ(copied->size(), 5u);
    EXPECT_STREQ((*copied)[2].textureFileName, "shirt.png");
    ASSERT_NE(clone->GetAttributeRange(0), nullptr);
    // The clone gives back its two references on the mesh and the container then its two, taking
    // the count from 5 to 1. The test's own Release can therefore return 0, which proves that the
    // channel entries were freed too.
    clone->Release();
    EXPECT_EQ(container->Release(), 0);
    EXPECT_EQ(mesh->Release(), 0);
}

class AllocatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bxtest::SetMaxRegisteredMaterialID(5);
        renderer_ = new StandInRenderer();
        renderer_->AddRef();
        allocator_ = new CGFXAllocateHierarchy9(renderer_);
        allocator_->AddRef();
        palette_ = new StandInPalette();
        palette_->AddRef();
        allocator_->SetWorkingPalette(palette_);
    }
    // The allocator goes first, since it may still hold the palette and the renderer. Both must
    // then reach 0, so every test in this fixture also checks that nothing made through the
    // allocator keeps either of them alive.
    void TearDown() override
    {
        EXPECT_EQ(allocator_->Release(), 0);
        EXPECT_EQ(palette_->Release(), 0);
        EXPECT_EQ(renderer_->Release(), 0);
        bxtest::SetMaxRegisteredMaterialID(-1);
    }

    StandInRenderer* renderer_ = nullptr;
    CGFXAllocateHierarchy9* allocator_ = nullptr;
    StandInPalette* palette_ = nullptr;
};

// Walks through the allocator's plain paths: the interface query, frames made and destroyed,
// creation refused by the renderer, a container without skin information, and the missing palette.
TEST_F(AllocatorTest, FramesAndPlainContainers)
{
    void* view = nullptr;
    ASSERT_TRUE(allocator_->QueryInterface(IID_IGFXAllocateHierarchy, &view));
    EXPECT_EQ(view, static_cast<void*>(static_cast<IGFXAllocateHierarchy*>(allocator_)));
    // The successful query added a reference. It is given back through the object itself, as the
    // view and the object share one count.
    allocator_->Release();
    EXPECT_FALSE(allocator_->QueryInterface(IID_IGFXMeshContainer9, &view));
    EXPECT_EQ(view, nullptr);

    EXPECT_EQ(allocator_->CreateFrame("x", nullptr), E_INVALIDARG);
    IGFXTransformFrame* frame = nullptr;
    ASSERT_EQ(allocator_->CreateFrame("Upper", &frame), S_OK);
    EXPECT_STREQ(frame->GetName(), "Upper");
    EXPECT_EQ(frame->GetRefCount(), 1);

    // A frame still held elsewhere is reported when destroyed.
    frame->AddRef();
    bxtest::LogCapture log;
    // The creator's reference and the extra one make two, so the first destroy leaves one and logs
    // it. The call still returns S_OK, and the second destroy releases what is left.
    EXPECT_EQ(allocator_->DestroyFrame(frame), S_OK);
    EXPECT_EQ(bxtest::CountOf(log.Read(), " Upper transform frame leaked; 1 references."), 1u);
    EXPECT_EQ(allocator_->DestroyFrame(frame), S_OK);
    // Null is an error for DestroyFrame, whereas DestroyMeshContainer accepts it with S_OK.
    EXPECT_EQ(allocator_->DestroyFrame(nullptr), E_FAIL);

    renderer_->failCreation = true;
    EXPECT_EQ(allocator_->CreateFrame("y", &frame), E_OUTOFMEMORY);
    // A failed CreateFrame sets the output to null, replacing the old pointer that frame still
    // held from above.
    EXPECT_EQ(frame, nullptr);
    IGFXMeshContainer* container = nullptr;
    EXPECT_EQ(allocator_->CreateMeshContainer("c", nullptr, nullptr, nullptr, nullptr, &container), E_OUTOFMEMORY);
    EXPECT_EQ(bxtest::CountOf(log.Read(), "Unable to allocate memory for a new transform frame."), 1u);
    EXPECT_EQ(bxtest::CountOf(log.Read(), "Unable to allocate memory for a new skinned mesh contianer."), 1u);
    renderer_->failCreation = false;

    // Without skin information: no bones, no skinned mesh; channel arrays sized by the slots.
    CGFXMesh9* mesh = bxtest::MakeArmMesh(nullptr);
    // The optimizing step runs before the container is made, so that the mesh already has the
    // attribute table which the container is expected to pick up during creation.
    ASSERT_EQ(mesh->OptimizeInplace(0x2, nullptr, nullptr, nullptr, nullptr), D3D_OK);
    CXFileMaterialList materials(1);
    ASSERT_EQ(allocator_->CreateMeshContainer("plain", mesh, &materials, nullptr, nullptr, &container), S_OK);
    EXPECT_EQ(container->GetSkinnedMesh(), nullptr);
    EXPECT_EQ(container->GetBoneMatrixPointer(0), nullptr);
    EXPECT_EQ(container->GetPaletteSize(), 0u);
    EXPECT_TRUE(container->HasAttributeTable());
    // The highest material ID is 5, so there are six slots, 0 to 5. Index 5 is the last that fits
    // and index 6 is refused.
    EXPECT_EQ(container->SetChannelObject3(5, static_cast<IGFXMesh*>(mesh)), S_OK);
    EXPECT_EQ(container->SetChannelObject3(6, static_cast<IGFXMesh*>(mesh)), E_INVALIDARG);
    EXPECT_EQ(allocator_->DestroyMeshContainer(container), S_OK);
    EXPECT_EQ(allocator_->DestroyMeshContainer(nullptr), S_OK);
    EXPECT_EQ(mesh->Release(), 0);

    // Without a working palette nothing is made.
    allocator_->SetWorkingPalette(nullptr);
    EXPECT_EQ(allocator_->CreateMeshContainer("c", nullptr, nullptr, nullptr, nullptr, &container), E_FAIL);
    allocator_->SetWorkingPalette(palette_);
}

// Uses 80 bones to separate two limits: the palette stops at 64, but the bone offsets are kept for
// all bones, so bone 79 still gives the translation set on it.
TEST_F(AllocatorTest, PaletteIsCappedAtSixtyFourBones)
{
    ID3DXSkinInfo* native = nullptr;
    ASSERT_EQ(D3DXCreateSkinInfo(6, bxtest::kArmDeclaration, 80, &native), D3D_OK);
    D3DXMATRIX offset;
    D3DXMatrixTranslation(&offset, 0, 0, 7);
    native->SetBoneOffsetMatrix(79, &offset);
    auto* skin = new CGFXSkinInfo9();
    skin->SetNativeSkinInfo(native);
    skin->AddRef();
    IGFXMeshContainer* container = nullptr;
    ASSERT_EQ(allocator_->CreateMeshContainer("many", nullptr, nullptr, nullptr, skin, &container), S_OK);
    EXPECT_EQ(container->GetPaletteSize(), 64u);
    D3DXMATRIX m;
    container->GetBoneOffset(&m, 79);
    ExpectTranslation(m, 0, 0, 7);
    EXPECT_EQ(palette_->resizes, 0);   // no mesh: nothing converted
    container->Release();
    skin->Release();
}

// The arm as a model file would give it: Root -> Upper -> Fore, the mesh on the root.
TEST_F(AllocatorTest, TwoBoneArmAnimatedThroughTheObjects)
{
    IGFXTransformFrame* root = nullptr;
    IGFXTransformFrame* upper = nullptr;
    IGFXTransformFrame* fore = nullptr;
    ASSERT_EQ(allocator_->CreateFrame("Root", &root), S_OK);
    ASSERT_EQ(allocator_->CreateFrame("Upper", &upper), S_OK);
    ASSERT_EQ(allocator_->CreateFrame("Fore", &fore), S_OK);
    root->AddChild(upper);
    upper->AddChild(fore);
    D3DXMATRIX elbow;
    D3DXMatrixTranslation(&elbow, 1, 0, 0);
    fore->SetTransform(&elbow);

    CGFXMesh9* mesh = bxtest::MakeArmMesh(nullptr);
    CGFXSkinInfo9* skin = bxtest::MakeArmSkin();
    std::vector<DWORD> adjacency(12);
    ASSERT_EQ(mesh->GenerateAdjacency(0.0f, adjacency.data()), D3D_OK);
    CXFileMaterialList materials(1);
    materials[0].name = "SKIN";
    IGFXMeshContainer* container = nullptr;
    ASSERT_EQ(allocator_->CreateMeshContainer("ArmMesh", mesh, &materials, adjacency.data(), skin, &container), S_OK);
    EXPECT_EQ(container->GetPaletteSize(), 2u);
    EXPECT_EQ(container->GetMaxVertexInfluences(), 2u);
    EXPECT_EQ(container->GetRangeCount(), 1u);
    ASSERT_NE(container->GetBoneCombinationBuffer(), nullptr);
    // Making the container with a mesh and a skin also grows the shared working palette to the two
    // bones this mesh needs.
    EXPECT_EQ(palette_->capacity, 2u);
    IGFXMesh* skinned = container->GetSkinnedMesh();
    IGFXMesh* drawn = container->GetMesh();
    ASSERT_NE(skinned, nullptr);
    // Both getters return the same object, and it is not the mesh passed in: the container draws
    // the converted mesh and leaves the caller's unchanged. Each getter adds a reference, hence
    // the two releases below.
    EXPECT_EQ(skinned, drawn);
    EXPECT_NE(skinned, static_cast<IGFXMesh*>(mesh));
    skinned->Release();
    drawn->Release();
    D3DXMATRIX m;
    container->GetBoneOffset(&m, 1);
    // The forearm's offset undoes the elbow's place in the rest pose. It moves a vertex by -1
    // along x, so that the elbow lies at the origin and the bone's rotation turns about it.
    ExpectTranslation(m, -1, 0, 0);
    root->SetMeshContainer(container);

    // Bones are linked by name; a bone no frame has fails.
    ASSERT_EQ(container->LinkBones(root), S_OK);
    EXPECT_EQ(container->GetBoneMatrixPointer(1), fore->GetCombinedTransformPointer());
    EXPECT_EQ(container->GetBoneMatrixPointer(2), nullptr);

    // The controller is grown to the three named frames, then the set bends the elbow.
    ID3DXAnimationController* nativeController = nullptr;
    // The native controller is made with room for a single output on purpose, so that registering
    // Root, Upper and Fore has to enlarge it to three.
    ASSERT_EQ(D3DXCreateAnimationController(1, 1, 1, 4, &nativeController), D3D_OK);
    auto* controller = new CGFXAnimationController9();
    controller->SetNativeController(nativeController);
    controller->AddRef();
    ASSERT_EQ(controller->RegisterNamedMatrices(root), D3D_OK);
    EXPECT_EQ(controller->GetMaxNumAnimationOutputs(), 3u);

    ID3DXKeyframedAnimationSet* nativeSet = nullptr;
    // At one tick per second the key times below are seconds. Playing once matters for the check
    // at time 1.0: a looping set would wrap to its start there and show the straight arm.
    ASSERT_EQ(D3DXCreateKeyframedAnimationSet("Bend", 1.0, D3DXPLAY_ONCE, 1, 0, nullptr, &nativeSet), D3D_OK);
    auto* set = new CGFXKeyFramedAnimationSet9();
    set->SetNativeKeyFramedSet(nativeSet);
    set->AddRef();
    D3DXKEY_QUATERNION rotations[2];
    rotations[0].Time = 0.0f;
    D3DXQuaternionIdentity(&rotations[0].Value);
    rotations[1].Time = 1.0f;
    const D3DXVECTOR3 axis(0, 0, 1);
    D3DXQuaternionRotationAxis(&rotations[1].Value, &axis, D3DX_PI / 2);
    // The set writes the whole local matrix of Fore, which replaces the elbow offset set earlier.
    // The single translation key repeats (1, 0, 0) for the full length of the set; without it the
    // forearm would lose its place at the end of the upper arm.
    D3DXKEY_VECTOR3 translations[1] = {{0.0f, D3DXVECTOR3(1, 0, 0)}};
    DWORD index = 0;
    ASSERT_EQ(static_cast<IGFXKeyFramedAnimationSet*>(set)->RegisterAnimationSRTKeys("Fore", 0, 2, 1, nullptr, rotations,
                                                                                    translations, &index),
              D3D_OK);
    ASSERT_EQ(controller->RegisterAnimationSet(static_cast<IGFXAnimationSet*>(set)), D3D_OK);
    // Advancing the time changes only the local matrix of the animated frame. The update of the
    // tree has to follow, or the linked bone matrices would still hold the old pose.
    ASSERT_EQ(controller->AdvanceTime(1.0), D3D_OK);
    root->UpdateTransforms(nullptr);

    // Bone matrix = offset x combined: the upper arm stays, the forearm turns about the elbow.
    std::vector<D3DXMATRIX> bones(2);
    for (uint32_t b = 0; b < 2; ++b) {
        container->GetBoneOffset(&m, b);
        // The offset comes first, as row vectors are multiplied from the left. The tip (2,0,0)
        // becomes (1,0,0) relative to the elbow, turns by 90 degrees about z to (0,1,0), and moves
        // back by the elbow's 1 to (1,1,0).
        bones[b] = m * *container->GetBoneMatrixPointer(b);
    }
    EXPECT_TRUE(D3DXMatrixIsIdentity(&bones[0]));
    D3DXVECTOR3 tip;
    const D3DXVECTOR3 tipIn(2, 0, 0);
    D3DXVec3TransformCoord(&tip, &tipIn, &bones[1]);
    bxtest::ExpectNearVector(tip, D3DXVECTOR3(1, 1, 0), "tip", 0);
    std::vector<bxtest::ArmVertex> source(6), out(6);
    void* data = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(GFXMAP_READ, &data), D3D_OK);
    // The vertices are copied out of the locked buffer, so the skinning below reads rest-pose data
    // after the buffer is unlocked and writes to a separate array.
    std::memcpy(source.data(), data, sizeof(bxtest::ArmVertex) * 6);
    mesh->UnlockVertexBuffer();
    ASSERT_EQ(skin->UpdateSkinnedMesh(bones.data(), nullptr, source.data(), out.data()), D3D_OK);
    for (size_t i = 0; i < 6; ++i) bxtest::ExpectNearVector(out[i].p, bxtest::kBentArm[i], "skinned", i);

    // Fewer named frames than outputs: registered without cloning.
    ID3DXAnimationController* before = controller->GetNativeController();
    ASSERT_EQ(controller->RegisterNamedMatrices(fore), D3D_OK);
    ID3DXAnimationController* after = controller->GetNativeController();
    EXPECT_EQ(before, after);
    before->Release();
    after->Release();

    // A bone whose name no frame has.
    skin->SetBoneName(1, "Missing");
    EXPECT_EQ(container->LinkBones(root), E_FAIL);

    set->Release();
    controller->Release();
    container->Release();
    skin->Release();
    mesh->Release();
    // The tree holds its own references on these frames, so the test can give up its own before
    // the root is destroyed.
    for (IGFXTransformFrame* f : {fore, upper}) f->Release();
    EXPECT_EQ(allocator_->DestroyFrame(root), S_OK);
}

// When preparing a skinned container fails, the half-built container must go away and give back
// its references on the mesh and the skin. Two points of failure are forced, the resize of the
// palette and the conversion of the mesh.
TEST_F(AllocatorTest, FailedPreparationDestroysTheContainer)
{
    CGFXMesh9* mesh = bxtest::MakeArmMesh(nullptr);
    CGFXSkinInfo9* skin = bxtest::MakeArmSkin();
    palette_->refuseResize = true;
    // The odd pointer value is a marker and is never dereferenced. It shows that a failed
    // preparation leaves the caller's output untouched, unlike CreateFrame, which nulls it, so
    // callers must go by the result code.
    IGFXMeshContainer* container = reinterpret_cast<IGFXMeshContainer*>(1);
    bxtest::LogCapture log;
    EXPECT_EQ(allocator_->CreateMeshContainer("arm", mesh, nullptr, nullptr, skin, &container), E_OUTOFMEMORY);
    EXPECT_EQ(container, reinterpret_cast<IGFXMeshContainer*>(1));
    EXPECT_EQ(bxtest::CountOf(log.Read(), "Unable to resize the mesh's working palette."), 1u);
    EXPECT_EQ(mesh->GetRefCount(), 1);
    EXPECT_EQ(skin->GetRefCount(), 1);

    // A mesh object without a native mesh cannot be converted.
    palette_->refuseResize = false;
    auto* hollow = new CGFXMesh9();
    hollow->AddRef();
    EXPECT_EQ(allocator_->CreateMeshContainer("arm", hollow, nullptr, nullptr, skin, &container), E_FAIL);
    EXPECT_EQ(bxtest::CountOf(log.Read(), "Unable to convert a mesh to an indexed, blended mesh."), 1u);
    // A final count of 0 for all three objects shows that neither failure left a reference behind.
    EXPECT_EQ(hollow->Release(), 0);
    EXPECT_EQ(skin->Release(), 0);
    EXPECT_EQ(mesh->Release(), 0);
}

} // namespace
