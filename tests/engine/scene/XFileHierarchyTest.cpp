// Hierarchy loads of the text model-file reader through the engine's Direct3D 9 objects on an
// offscreen device: frame trees, mesh containers with attributes, materials, adjacency and
// normals, skin information, the animation controller with its sets and timing, hostile files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/render/IGFXMesh.h"
#include "engine/render/IGFXMeshContainer.h"
#include "engine/render/IGFXSkinInfo.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/scene/CXFileData.h"
#include "engine/scene/ModelVertex.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/scene/GameMaterials.h"
#include "tests/engine/scene/ModelTestRenderer.h"
#include "tests/support/TestPaths.h"

namespace {

// Appends name as one path component, so it can be a model file such as two_meshes.x or a
// directory such as hostile, which the hostile-file test iterates over.
std::string Model(const std::string& name)
{
    return bxtest::fixture("engine/scene/fixtures/models").append(name).string();
}

// Holds a reference and releases it at the end of the scope.
template <class T>
struct Held {
    // Public so that a call with an out-parameter can fill it directly, as GetAnimationSetByName
    // does through &set.p. Fill it only while it is null: the old pointer would be overwritten
    // without a release.
    T* p = nullptr;
    Held() = default;
    // Takes over a reference the caller already owns and adds none. Wrapping a borrowed pointer
    // would release it once too often.
    explicit Held(T* object) : p(object) {}
    ~Held() { SafeRelease(p); }
    // A copy would hold the same pointer without a reference of its own, and both destructors
    // would release it.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// Gives each test its own device, renderer, allocator and reader. Load leaves its results in root
// and controller, which belong to the fixture. Tests look up frames through Find and ContainerOf
// and keep the returned references in Held, so those are gone before TearDown releases the tree.
class XFileHierarchyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp and the test body does not run, but GoogleTest still calls
        // TearDown, which then meets pointers that are all null.
        if (!device.device) GTEST_SKIP() << "no offscreen device";
        bxtest::RegisterGameMaterials();
        renderer = new bxtest::ModelTestRenderer(device.device);
        renderer->AddRef();
        ASSERT_EQ(renderer->CreateAllocateHierarchy(&allocator), S_OK);
        palette = new bxtest::StandInPalette();
        palette->AddRef();
        allocator->SetWorkingPalette(palette);
    }
    // Results of the load go first, then the objects that made them. The device is a member and is
    // destroyed only after this method, so it is still there for the releases.
    void TearDown() override
    {
        SafeRelease(controller);
        SafeRelease(root);
        SafeRelease(allocator);
        SafeRelease(palette);
        SafeRelease(renderer);
    }
    // Drops the results of an earlier load first, because LoadHierarchy writes straight into the
    // two members and would otherwise overwrite pointers that still hold references.
    HRESULT Load(const std::string& path, bool wantController = true)
    {
        SafeRelease(root);
        SafeRelease(controller);
        return reader.LoadHierarchy(path.c_str(), allocator, &root, wantController ? &controller : nullptr, renderer, 0);
    }
    // Prepends the text-format header line, so a test's string begins directly with its first
    // object. The file lives in the fixture's temporary directory.
    HRESULT LoadText(const std::string& text)
    {
        return Load(dir.write("model.x", "xof 0303txt 0032\n" + text).string());
    }
    // Null when nothing is loaded or no frame has that name. A found frame comes with a reference
    // that the caller has to release, hence the Held around it in ContainerOf and Skinned.
    IGFXTransformFrame* Find(const char* name) { return root ? root->FindFrame(name) : nullptr; }
    // The mesh container of the named frame.
    IGFXMeshContainer* ContainerOf(const char* name)
    {
        // Held gives back the frame's reference on return. The container's own reference passes to
        // the caller. Null means either no such frame or a frame without a mesh, so a test that
        // expects null cannot tell the two apart.
        Held<IGFXTransformFrame> frame(Find(name));
        return frame ? frame->GetMeshContainer() : nullptr;
    }

    // Declared first and therefore destroyed last, after the reader and whatever its model holds.
    bxtest::OffscreenDevice device;
    bxtest::LogCapture log;
    bxtest::TempDir dir;
    bxtest::ModelTestRenderer* renderer = nullptr;
    IGFXAllocateHierarchy* allocator = nullptr;
    // The fixture keeps its own pointer so that a test can read the capacity after a load.
    bxtest::StandInPalette* palette = nullptr;
    IGFXTransformFrame* root = nullptr;
    IGFXAnimationController* controller = nullptr;
    CXFileData reader;
};

// Returns one attribute per face, in face order. The values are copied out before the unlock
// because the mapped pointer is valid only while the buffer is locked. A failed lock gives an
// empty vector.
std::vector<uint32_t> Attributes(IGFXMesh* mesh)
{
    std::vector<uint32_t> out;
    DWORD* data = nullptr;
    if (FAILED(mesh->LockAttributeBuffer(GFXMAP_READ, &data)) || !data) return out;
    out.assign(data, data + mesh->GetNumFaces());
    mesh->UnlockAttributeBuffer();
    return out;
}

// The stride is compared with sizeof(ModelVertex) before the buffer is cast, since vertices of
// another layout would be read at wrong offsets. A mismatch or a failed lock gives an empty
// vector.
std::vector<ModelVertex> Vertices(IGFXMesh* mesh)
{
    std::vector<ModelVertex> out;
    void* data = nullptr;
    if (mesh->GetNumBytesPerVertex() != sizeof(ModelVertex) || FAILED(mesh->LockVertexBuffer(GFXMAP_READ, &data)))
        return out;
    out.assign(static_cast<ModelVertex*>(data), static_cast<ModelVertex*>(data) + mesh->GetNumVertices());
    mesh->UnlockVertexBuffer();
    return out;
}

TEST_F(XFileHierarchyTest, FramesAndMeshContainersMirrorTheFile)
{
    ASSERT_EQ(Load(Model("two_meshes.x")), S_OK);
    ASSERT_TRUE(root);
    EXPECT_STREQ(root->GetName(), "");
    EXPECT_EQ(controller, nullptr);   // no animation sets
    // The loaded root sits above the file's own top frame, so Body is its first child. Calls with
    // true hand a reference to Held; the last GetSibling passes false, as its result is only
    // compared with null.
    Held<IGFXTransformFrame> body(root->GetFirstChild(true));
    ASSERT_TRUE(body);
    EXPECT_STREQ(body->GetName(), "Body");
    D3DXMATRIX transform;
    body->GetTransform(&transform);
    // In Direct3D's row-vector matrices the fourth row holds the translation, so _42 is the offset
    // along y.
    EXPECT_EQ(transform._42, 1.0f);
    Held<IGFXTransformFrame> neck(body->GetFirstChild(true));
    ASSERT_TRUE(neck);
    EXPECT_STREQ(neck->GetName(), "Neck");
    neck->GetTransform(&transform);
    EXPECT_EQ(transform._42, 2.0f);
    Held<IGFXTransformFrame> unnamed(neck->GetSibling(true));
    ASSERT_TRUE(unnamed);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The rest of the name given to the unnamed frame is left open.
    EXPECT_EQ(std::string(unnamed->GetName()).rfind("Bone", 0), 0u);
    EXPECT_EQ(unnamed->GetSibling(false), nullptr);

    Held<IGFXMeshContainer> head(neck->GetMeshContainer());
    ASSERT_TRUE(head);
    EXPECT_STREQ(head->GetName(), "Head");
    Held<IGFXMesh> headMesh(head->GetMesh());
    ASSERT_TRUE(headMesh);
    // Eight floats of four bytes, matching the eight values that ModelVertex::Set takes.
    EXPECT_EQ(headMesh->GetNumBytesPerVertex(), 32u);
    EXPECT_EQ(headMesh->GetNumFaces(), 2u);
    EXPECT_NE(head->GetAdjacency(), nullptr);
    // The head refers to the top-level SKIN material: registered as 2.
    EXPECT_EQ(Attributes(headMesh.p), (std::vector<uint32_t>{2, 2}));
    const CXFileMaterialList* materials = nullptr;
    head->GetMaterials(&materials);
    ASSERT_TRUE(materials);
    ASSERT_EQ(materials->size(), 1u);
    EXPECT_EQ((*materials)[0].name, "SKIN");
    EXPECT_STREQ((*materials)[0].textureFileName, "skin.png");
    EXPECT_EQ((*materials)[0].material.Ambient.r, 1.0f);
    EXPECT_FLOAT_EQ((*materials)[0].material.Diffuse.g, 0.8f);
    EXPECT_FLOAT_EQ((*materials)[0].material.Power, 8.0f);

    Held<IGFXMeshContainer> torso(unnamed->GetMeshContainer());
    ASSERT_TRUE(torso);
    EXPECT_STREQ(torso->GetName(), "Torso");
    Held<IGFXMesh> torsoMesh(torso->GetMesh());
    EXPECT_EQ(Attributes(torsoMesh.p), (std::vector<uint32_t>{3, 3, 3, 3}));   // the quad is two triangles
    torso->GetMaterials(&materials);
    ASSERT_EQ(materials->size(), 1u);
    EXPECT_STREQ((*materials)[0].textureFileName, "shirt.png");
    // The torso has no normals: every normal of the model is computed from its faces.
    for (const ModelVertex& v : Vertices(torsoMesh.p)) {
        // The mesh lies flat in a plane of constant z, so its normals point along z. The absolute
        // value is taken because the winding of the faces decides the sign.
        EXPECT_NEAR(std::fabs(v.nz), 1.0f, 1e-5f) << v.x << "," << v.y;
        EXPECT_NEAR(v.nx, 0.0f, 1e-5f);
    }
    for (const ModelVertex& v : Vertices(headMesh.p)) EXPECT_NEAR(std::fabs(v.nz), 1.0f, 1e-5f);

    // The frame records and the skeleton copy the same tree.
    const XFileSkeletonNode* skeleton = reader.GetSkeleton();
    // Unlike the frame tree, the skeleton starts at Body itself, without the extra root above it.
    // Its two children are Neck and the unnamed frame.
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->name, "Body");
    ASSERT_EQ(skeleton->children.size(), 2u);
    EXPECT_EQ(skeleton->children[0]->name, "Neck");
    EXPECT_EQ(skeleton->children[0]->transform._42, 2.0f);
}

TEST_F(XFileHierarchyTest, GlobalMaterialsByReferenceAndForMeshesWithoutAList)
{
    // Body of a minimal mesh: three vertices, then one face of three indices. Both meshes below
    // share it, so they differ only in whether a material list follows.
    const char* kTriangle = " 3;\n 0;0;0;,\n 1;0;0;,\n 0;1;0;;\n 1;\n 3;0,1,2;;\n";
    // The list in Spaced declares one material and gives face 0 the list index 0, followed by two
    // references. "S KI N" has to resolve to SKIN despite its spaces, while "Missing" matches no
    // material.
    ASSERT_EQ(LoadText(std::string("Material SKIN {\n 1;1;1;1;;\n 2;\n 0;0;0;;\n 0;0;0;;\n TextureFilename { \"   \"; }\n}\n"
                                   "Material PANTS {\n 0;0;1;1;;\n 0;\n 0;0;0;;\n 0;0;0;;\n}\n"
                                   "Frame A {\n"
                                   " Mesh Spaced {\n") + kTriangle +
                       "  MeshMaterialList { 1; 1; 0;;\n   { S KI N }\n   { Missing }\n  }\n }\n"
                       "}\n"
                       "Frame B {\n Mesh Bare {\n" + kTriangle + " }\n}\n"),
              S_OK);
    Held<IGFXMeshContainer> spaced(ContainerOf("A"));
    ASSERT_TRUE(spaced);
    const CXFileMaterialList* materials = nullptr;
    spaced->GetMaterials(&materials);
    // The unresolved reference adds no entry to the list; it only leaves the log line checked
    // below.
    ASSERT_EQ(materials->size(), 1u);
    EXPECT_EQ((*materials)[0].name, "SKIN");
    // A texture name of spaces only is no texture.
    EXPECT_STREQ((*materials)[0].textureFileName, "");
    Held<IGFXMesh> mesh(spaced->GetMesh());
    // The file's list index 0 has become 2: attributes carry the number under which the material
    // is registered, not its position in the mesh's list.
    EXPECT_EQ(Attributes(mesh.p), (std::vector<uint32_t>{2}));
    EXPECT_EQ(bxtest::CountOf(log.Read(), "Could not find global material with name 'Missing'"), 1u);

    Held<IGFXMeshContainer> bare(ContainerOf("B"));
    ASSERT_TRUE(bare);
    bare->GetMaterials(&materials);
    // A mesh without a list receives all global materials in file order, so entry 1 is PANTS,
    // recognised by its blue diffuse colour.
    ASSERT_EQ(materials->size(), 2u);
    EXPECT_EQ((*materials)[1].material.Diffuse.b, 1.0f);
    EXPECT_EQ((*materials)[1].material.Ambient.r, 0.0f);
    EXPECT_EQ((*materials)[1].name, "");
}

// The two-bone arm: skin information from the file, the looping set on the controller, and the
// tip of the arm skinned on the CPU where the hand computation puts it.
class ArmTest : public XFileHierarchyTest {
protected:
    // The arm's vertices skinned with the bones' current combined transforms.
    std::vector<D3DXVECTOR3> Skinned()
    {
        // Stays empty on every early return, so callers notice a failure by checking the size or
        // by using at(), which throws.
        std::vector<D3DXVECTOR3> out;
        // Combined transforms are derived from the frames' own ones, so they must be recomputed
        // after AdvanceTime and before GetCombinedTransform reads them.
        root->UpdateTransforms(nullptr);
        Held<IGFXMeshContainer> container(ContainerOf("Arm"));
        if (!container) return out;
        Held<IGFXSkinInfo> skin(container->GetSkinInfo());
        if (!skin) return out;
        std::vector<D3DXMATRIX> bones(skin->GetNumBones());
        for (uint32_t i = 0; i < bones.size(); ++i) {
            Held<IGFXTransformFrame> frame(Find(skin->GetBoneName(i)));
            if (!frame) return out;
            D3DXMATRIX combined;
            frame->GetCombinedTransform(&combined);
            // With row vectors the left matrix applies first: the offset takes a vertex from mesh
            // space into the bone's space, then the combined transform places it with the bone.
            // Swapping the two would turn the forearm about the wrong point.
            D3DXMatrixMultiply(&bones[i], skin->GetBoneOffsetMatrix(i), &combined);
        }
        // The source vertices come from the reader's model rather than the graphics mesh. The
        // normal is a fixed filler, since only positions are returned.
        const XFileMesh& mesh = *reader.GetModel()->meshes.at(0);
        std::vector<ModelVertex> source(mesh.vertexCount), destination(mesh.vertexCount);
        for (uint32_t i = 0; i < mesh.vertexCount; ++i)
            source[i].Set(mesh.positions[i * 3], mesh.positions[i * 3 + 1], mesh.positions[i * 3 + 2], 0, 0, 1, 0, 0);
        if (FAILED(skin->UpdateSkinnedMesh(bones.data(), nullptr, source.data(), destination.data()))) return out;
        for (const ModelVertex& v : destination) out.emplace_back(v.x, v.y, v.z);
        return out;
    }
};

// Compares component by component, so a failure shows which axis is off. The tolerance absorbs
// float rounding in the matrix products.
void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(ArmTest, SkinInformationAndTheBentArm)
{
    ASSERT_EQ(Load(Model("arm.x")), S_OK);
    EXPECT_EQ(reader.GetTicksPerSecond(), 4800.0);
    Held<IGFXMeshContainer> container(ContainerOf("Arm"));
    ASSERT_TRUE(container);
    Held<IGFXSkinInfo> skin(container->GetSkinInfo());
    ASSERT_TRUE(skin);
    ASSERT_EQ(skin->GetNumBones(), 2u);
    EXPECT_STREQ(skin->GetBoneName(0), "Upper");
    EXPECT_STREQ(skin->GetBoneName(1), "Fore");
    EXPECT_EQ(skin->GetNumBoneInfluences(1), 4u);
    // The forearm's offset matrix moves the elbow from x = 1 to the origin, which makes the bone's
    // rotation turn about the elbow.
    EXPECT_EQ(skin->GetBoneOffsetMatrix(1)->_41, -1.0f);
    // The load has to make the palette large enough for the mesh's two bones.
    EXPECT_GE(palette->capacity, 2u);

    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetNumAnimationSets(), 1u);
    // One output per named frame: Arm, Upper, Fore, Tip.
    EXPECT_GE(controller->GetMaxNumAnimationOutputs(), 4u);
    Held<IGFXAnimationSet> set;
    ASSERT_EQ(controller->GetAnimationSetByName("Bend", &set.p), S_OK);
    EXPECT_DOUBLE_EQ(set->GetPeriod(), 2.0);   // 9600 ticks at 4800 a second

    // At rest the arm lies along x.
    std::vector<D3DXVECTOR3> rest = Skinned();
    ASSERT_EQ(rest.size(), 6u);
    ExpectNear(rest[4], {2, 0, 0});
    // A second in, the forearm is bent 90 degrees about z at the elbow: the tip (2, 0) goes to (1, 1).
    ASSERT_EQ(controller->AdvanceTime(1.0), S_OK);
    std::vector<D3DXVECTOR3> bent = Skinned();
    ASSERT_EQ(bent.size(), 6u);
    ExpectNear(bent[4], {1, 1, 0});
    // The same turn for a vertex at (2, 0.2): relative to the elbow it is (1, 0.2), a quarter turn
    // makes that (-0.2, 1), and adding the elbow back gives (0.8, 1).
    ExpectNear(bent[5], {0.8f, 1, 0});
    ExpectNear(bent[0], {0, 0, 0});
    // The set loops: two seconds on, the arm is straight again.
    ASSERT_EQ(controller->AdvanceTime(1.0), S_OK);
    ExpectNear(Skinned().at(4), {2, 0, 0});
}

TEST_F(ArmTest, TicksPerSecondSetTheTiming)
{
    // Without AnimTicksPerSecond the same keys run at 24 ticks a second: after one second the
    // forearm has turned by 24/4800 of its bend.
    ASSERT_EQ(Load(Model("arm_default_ticks.x")), S_OK);
    EXPECT_EQ(reader.GetTicksPerSecond(), 24.0);
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->AdvanceTime(1.0), S_OK);
    // The quarter turn takes 4800 ticks, so 24 ticks give pi/2 * 0.005, about 0.00785 radians. The
    // tip circles the elbow at (1, 0) with radius 1, hence (1 + cos, sin).
    const float angle = static_cast<float>(D3DX_PI / 2 * 24.0 / 4800.0);
    ExpectNear(Skinned().at(4), {1 + std::cos(angle), std::sin(angle), 0});
    // 1 + 199 seconds at 24 ticks a second are 4800 ticks, the key at which the forearm is fully
    // bent.
    ASSERT_EQ(controller->AdvanceTime(199.0), S_OK);
    ExpectNear(Skinned().at(4), {1, 1, 0});
}

TEST_F(XFileHierarchyTest, EverySetOfTheFileOnTheController)
{
    ASSERT_EQ(Load(Model("figure.x")), S_OK);
    ASSERT_NE(controller, nullptr);
    // Made once for all the file's sets, each registered once.
    EXPECT_EQ(renderer->controllerSets, 2u);
    EXPECT_EQ(controller->GetNumAnimationSets(), 2u);
    Held<IGFXAnimationSet> idle, wave;
    ASSERT_EQ(controller->GetAnimationSetByName("Idle", &idle.p), S_OK);
    ASSERT_EQ(controller->GetAnimationSetByName("Wave", &wave.p), S_OK);
    EXPECT_DOUBLE_EQ(idle->GetPeriod(), 2.0);   // 60 ticks at 30 a second
    EXPECT_DOUBLE_EQ(wave->GetPeriod(), 1.0);
    EXPECT_EQ(bxtest::CountOf(log.Read(), "ERROR"), 0u) << log.Read();

    // A caller that does not want the controller gets none.
    CXFileData other;
    IGFXTransformFrame* frames = nullptr;
    // A null controller pointer is a valid argument even for a file with animation sets. A
    // separate reader and root leave the fixture's own results untouched.
    ASSERT_EQ(other.LoadHierarchy(Model("figure.x").c_str(), allocator, &frames, nullptr, renderer, 0), S_OK);
    ASSERT_NE(frames, nullptr);
    frames->Release();
}

TEST_F(XFileHierarchyTest, AMeshTheRendererCannotMakeStaysInTheModel)
{
    // Set after SetUp and before the load, so that only mesh creation fails. The load as a whole
    // still succeeds and the parsed mesh remains available; just the container is absent from the
    // frame.
    renderer->failMeshes = true;
    ASSERT_EQ(Load(Model("cube.x")), S_OK);
    EXPECT_EQ(bxtest::CountOf(log.Read(), "ERROR: (CXFileData) Unable to create mesh during frame hierarchy creation."),
              1u);
    EXPECT_EQ(reader.GetModel()->meshes.size(), 1u);
    Held<IGFXMeshContainer> container(ContainerOf("Root"));
    EXPECT_FALSE(container);
}

TEST_F(XFileHierarchyTest, SeventyThousandVerticesTake32BitIndices)
{
    // More than the 65536 vertices that 16-bit indices can address.
    constexpr uint32_t kVertices = 70000;
    std::string text = "Frame Big {\n Mesh BigMesh {\n " + std::to_string(kVertices) + ";\n";
    // Lays the vertices out as a ladder two wide: 0 is (0,0), 1 is (1,0), 2 is (0,1), 3 is (1,1).
    // Neighbouring triples then form a strip of kVertices - 2 triangles.
    for (uint32_t i = 0; i < kVertices; ++i)
        text += " " + std::to_string(i % 2) + ";" + std::to_string(i / 2) + ";0;" + (i + 1 < kVertices ? ",\n" : ";\n");
    text += " " + std::to_string(kVertices - 2) + ";\n";
    for (uint32_t i = 0; i + 2 < kVertices; ++i) {
        // Odd triangles swap their last two indices to keep one winding along the strip: face 0 is
        // 0,1,2 and face 1 is 1,3,2. Without the swap, neighbouring normals would oppose each
        // other and could cancel out at shared vertices.
        const bool even = i % 2 == 0;
        text += " 3;" + std::to_string(i) + "," + std::to_string(even ? i + 1 : i + 2) + "," +
                std::to_string(even ? i + 2 : i + 1) + (i + 3 < kVertices ? ";,\n" : ";;\n");
    }
    text += " }\n}\n";
    ASSERT_EQ(LoadText(text), S_OK);
    Held<IGFXMeshContainer> container(ContainerOf("Big"));
    ASSERT_TRUE(container);
    Held<IGFXMesh> mesh(container->GetMesh());
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->GetOptions() & 0x1);
    EXPECT_EQ(mesh->GetNumVertices(), kVertices);
    void* data = nullptr;
    ASSERT_EQ(mesh->LockIndexBuffer(GFXMAP_READ, &data), S_OK);
    uint32_t largest = 0;
    // The count is widened to size_t before multiplying. Reading the buffer as uint32_t relies on
    // the mesh having 32-bit indices; with 16-bit ones the loop would run past the end.
    for (size_t i = 0; i < size_t{mesh->GetNumFaces()} * 3; ++i)
        largest = std::max(largest, static_cast<const uint32_t*>(data)[i]);
    mesh->UnlockIndexBuffer();
    // Cut to 16 bits, index 69999 would become 4463, and the largest value could not exceed 65535.
    EXPECT_EQ(largest, kVertices - 1);
    // The normals were computed through the 32-bit indices.
    const std::vector<ModelVertex> vertices = Vertices(mesh.p);
    ASSERT_EQ(vertices.size(), kVertices);
    // The last vertex belongs only to the last face and is reached only through index 69999, so a
    // correct normal here shows that the index was not cut short.
    EXPECT_NEAR(std::fabs(vertices[kVertices - 1].nz), 1.0f, 1e-5f);
}

TEST_F(XFileHierarchyTest, HostileFilesLoadAsFarAsTheyCan)
{
    // Walks the directory instead of a fixed list, so a file added there is tested without a
    // change here. Its name decides the expected outcome.
    for (const auto& entry : std::filesystem::directory_iterator(Model("hostile"))) {
        const std::string name = entry.path().filename().string();
        CXFileData one;
        IGFXTransformFrame* frames = nullptr;
        IGFXAnimationController* animation = nullptr;
        const HRESULT hr = one.LoadHierarchy(entry.path().string().c_str(), allocator, &frames, &animation, renderer, 0);
        // Files named cut_in_ must fail and leave both out-pointers null. cut_in_template.x is the
        // exception: it goes to the other branch, where the load succeeds and yields a root.
        if (name.rfind("cut_in_", 0) == 0 && name != "cut_in_template.x") {
            EXPECT_EQ(hr, E_FAIL) << name;
            EXPECT_EQ(frames, nullptr) << name;
            EXPECT_EQ(animation, nullptr) << name;
        } else {
            EXPECT_EQ(hr, S_OK) << name;
            EXPECT_NE(frames, nullptr) << name;
        }
        SafeRelease(frames);
        SafeRelease(animation);
    }
    // The log collects messages over the whole loop. The lower bound also makes the test fail if
    // the directory is empty and the loop checks nothing.
    EXPECT_GT(bxtest::CountOf(log.Read(), "the file ends inside a template."), 10u);
}

TEST_F(XFileHierarchyTest, MeshesWithoutFacesAndBonesWithoutWeights)
{
    // Holder has two roles: it carries a mesh with three vertices but no faces, and it is named as
    // a bone by the second mesh. Its SkinWeights block has a count of 0, so the offset matrix
    // follows at once, without index or weight lists.
    ASSERT_EQ(LoadText("Frame Holder {\n"
                       " Mesh Empty {\n  3;\n  0;0;0;,\n  1;0;0;,\n  0;1;0;;\n  0;\n }\n"
                       "}\n"
                       "Frame Skinned {\n"
                       " Mesh Pair {\n  3;\n  0;0;0;,\n  1;0;0;,\n  0;1;0;;\n  1;\n  3;0,1,2;;\n"
                       "  XSkinMeshHeader { 1; 1; 2; }\n"
                       "  SkinWeights {\n   \"Skinned\";\n   3;\n   0,\n   1,\n   2;\n   1,\n   1,\n   1;\n"
                       "   1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n  }\n"
                       "  SkinWeights {\n   \"Holder\";\n   0;\n   1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n  }\n"
                       " }\n"
                       "}\n"),
              S_OK);
    // The faceless mesh stays in the model without a graphics mesh.
    ASSERT_EQ(reader.GetModel()->meshes.size(), 2u);
    EXPECT_EQ(reader.GetModel()->meshes[0]->name, "Empty");
    EXPECT_EQ(bxtest::CountOf(log.Read(), "Mesh 'Empty' has no vertices or no faces"), 1u);
    Held<IGFXMeshContainer> empty(ContainerOf("Holder"));
    EXPECT_FALSE(empty);
    // A bone without weights is a bone that moves nothing.
    Held<IGFXMeshContainer> pair(ContainerOf("Skinned"));
    ASSERT_TRUE(pair);
    Held<IGFXSkinInfo> skin(pair->GetSkinInfo());
    ASSERT_TRUE(skin);
    // The bone without weights keeps its slot, name and order, in agreement with the two bones the
    // skin header declares. Dropping it would shift the index of any bone after it.
    ASSERT_EQ(skin->GetNumBones(), 2u);
    EXPECT_EQ(skin->GetNumBoneInfluences(0), 3u);
    EXPECT_EQ(skin->GetNumBoneInfluences(1), 0u);
    EXPECT_STREQ(skin->GetBoneName(1), "Holder");
}

TEST_F(XFileHierarchyTest, RequiresAllocatorAndRenderer)
{
    CXFileData one;
    IGFXTransformFrame* frames = nullptr;
    // cube.x loads with S_OK when both objects are given, as the failing-mesh test shows, so
    // E_FAIL here comes from the null argument and not from the file.
    EXPECT_EQ(one.LoadHierarchy(Model("cube.x").c_str(), nullptr, &frames, nullptr, renderer, 0), E_FAIL);
    EXPECT_EQ(one.LoadHierarchy(Model("cube.x").c_str(), allocator, &frames, nullptr, nullptr, 0), E_FAIL);
    EXPECT_EQ(frames, nullptr);
}

} // namespace
