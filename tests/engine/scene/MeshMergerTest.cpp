// The mesh merger over models loaded by the real draw and resource managers on an offscreen
// device: geometry sets per slot and picture, offset indices, model-space vertices, both
// targets agreeing, empty hierarchies, the draw calls' argument checks, and public model files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/IGFXBuffer.h"
#include "engine/render/IGFXMesh.h"
#include "engine/render/IGFXMeshContainer.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/scene/CFrameHierarchyWrapper.h"
#include "engine/scene/MeshMerger.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/engine/render/ResourceFixture.h"
#include "tests/engine/scene/GameMaterials.h"

namespace {

// A file that can't be opened gives an empty string rather than an error. In these tests that
// shows up in Replace, whose search then finds nothing and fails.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Only the first match changes, so a pattern that occurs twice edits the earlier mesh. The ASSERT
// leaves only this helper: the test is marked failed, but its caller carries on with the text
// unedited.
void Replace(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The merged index at a position of the memory target.
uint32_t IndexAt(const MeshMerger& merger, uint32_t position)
{
    // The position counts indices while the array is addressed in bytes, so index 5 starts at byte
    // 20 with 4-byte indices and at byte 10 with 2-byte ones. The copy avoids relying on the
    // array's alignment.
    if (merger.GetIndexSize() == 4) {
        uint32_t value = 0;
        std::memcpy(&value, merger.GetIndexArray() + position * 4, 4);
        return value;
    }
    uint16_t value = 0;
    std::memcpy(&value, merger.GetIndexArray() + position * 2, 2);
    return value;
}

// Relies on the position being the first three floats of a vertex. The other fields are found
// through the declaration's offsets, as the normal check does.
D3DXVECTOR3 PositionAt(const MeshMerger& merger, uint32_t vertex)
{
    D3DXVECTOR3 p;
    std::memcpy(&p, merger.GetVertexArray() + static_cast<size_t>(vertex) * merger.GetVertexStride(), sizeof(p));
    return p;
}

// One source mesh of a hierarchy: its vertex count and its positions moved by its frame.
struct SourceMesh {
    uint32_t vertices = 0;
    uint32_t faces = 0;
    // Positions in the mesh's own vertex order; stays empty when the vertex buffer could not be
    // locked, although the two counts are still filled in.
    std::vector<D3DXVECTOR3> placed;
};

// Works out independently what the merger should produce. The result follows the order of the
// render frames, and the tests expect the merged vertices and sets in that same order, so
// sources[0] is the head and sources[1] the torso of two_meshes.x.
std::vector<SourceMesh> SourcesOf(CFrameHierarchyWrapper* hierarchy)
{
    std::vector<SourceMesh> out;
    for (IGFXTransformFrame* frame : hierarchy->GetRenderFrames()) {
        if (!frame) continue;
        IGFXMeshContainer* container = frame->GetMeshContainer();
        // Frames without a container or mesh add no entry, so an index into the result counts
        // meshes, not frames. The container and the mesh are each released once below; the frame
        // is not.
        IGFXMesh* mesh = container ? container->GetMesh() : nullptr;
        if (mesh) {
            SourceMesh s;
            s.vertices = mesh->GetNumVertices();
            s.faces = mesh->GetNumFaces();
            D3DXMATRIX combined;
            frame->GetCombinedTransform(&combined);
            void* data = nullptr;
            if (SUCCEEDED(mesh->LockVertexBuffer(GFXMAP_READ, &data))) {
                for (uint32_t v = 0; v < s.vertices; ++v) {
                    D3DXVECTOR3 p, placed;
                    std::memcpy(&p, static_cast<const char*>(data) + v * mesh->GetNumBytesPerVertex(), sizeof(p));
                    // Treats the position as a point, so the frame's translation counts as well as
                    // its rotation and scale.
                    D3DXVec3TransformCoord(&placed, &p, &combined);
                    s.placed.push_back(placed);
                }
                mesh->UnlockVertexBuffer();
            }
            out.push_back(s);
            mesh->Release();
        }
        if (container) container->Release();
    }
    return out;
}

// The tolerance is absolute and applies to each axis on its own, which suits models a few units in
// size. A NaN coordinate makes its comparison false, so it never passes as near.
bool Near(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

class MeshMergerTest : public bxtest::ResourceTest {
protected:
    void SetUp() override
    {
        bxtest::ResourceTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // checked here before its folders and managers are used.
        if (HasFatalFailure()) return;
        bxtest::RegisterGameMaterials();
        WriteImage(gfx_ / "Models" / "shirt.png", 8, 8, 1, 3);
        ASSERT_EQ(AddResourceFolder(gfx_.string().c_str(), "*.png"), S_OK);
        ASSERT_EQ(InitializeAnimationManager(), S_OK);
    }
    void TearDown() override
    {
        // The merger is a member and would otherwise outlive this function, so it is emptied while
        // the hierarchy and the base fixture's managers still exist.
        merger_.Clear();
        if (hierarchy_) hierarchy_->Release();
        bxtest::ResourceTest::TearDown();
    }
    // Loads a model file written into the models folder (or the fixture when text is empty).
    CFrameHierarchyWrapper* Load(const std::string& file, const std::string& text = "")
    {
        // The temporary stream closes at the end of this statement, so the text is fully on disk
        // before the folder is added and the file is loaded.
        if (!text.empty()) std::ofstream(gfx_ / "Models" / file) << text;
        EXPECT_EQ(AddResourceFolder(gfx_.string().c_str(), "*.x"), S_OK);
        if (hierarchy_) hierarchy_->Release();
        // The fixture keeps this reference and gives it up at the next Load or in TearDown.
        // Callers only borrow the returned pointer and must not release it, nor use an earlier one
        // after loading again.
        hierarchy_ = resources_->GetFrameHierarchy(("Gfx\\Models\\" + file).c_str(), true, true, 0);
        return hierarchy_;
    }
    std::string TwoMeshes() { return ReadText(gfx_ / "Models" / "two_meshes.x"); }
    // The target has to be chosen before merging, since a merger left alone fills GPU buffers and
    // its memory arrays stay null. Setting the hierarchy each time also replaces the one that a
    // later Load has released.
    HRESULT MergeInMemory()
    {
        merger_.SetTarget(MeshMerger::kMemory);
        merger_.SetHierarchy(hierarchy_);
        return merger_.Merge();
    }

    CFrameHierarchyWrapper* hierarchy_ = nullptr;
    MeshMerger merger_;
};

TEST_F(MeshMergerTest, DifferentPicturesInOneSlotGiveTwoSetsAndTheSecondMeshsIndicesAreOffset)
{
    ASSERT_NE(Load("two_meshes.x"), nullptr);
    ASSERT_TRUE(hierarchy_->IsLoaded());
    const std::vector<SourceMesh> sources = SourcesOf(hierarchy_);
    // Fatal, because both entries are indexed below without further checks.
    ASSERT_EQ(sources.size(), 2u);
    ASSERT_EQ(MergeInMemory(), S_OK);
    EXPECT_TRUE(merger_.IsMerged());

    ASSERT_EQ(merger_.GetGeometrySetCount(), 2u);
    const MeshGeometrySet* head = merger_.GetGeometrySet(0);
    const MeshGeometrySet* torso = merger_.GetGeometrySet(1);
    EXPECT_EQ(head->slot, 0);
    EXPECT_EQ(torso->slot, 0);
    ASSERT_NE(head->diffuse, nullptr);
    ASSERT_NE(torso->diffuse, nullptr);
    EXPECT_NE(head->diffuse, torso->diffuse);
    EXPECT_EQ(head->startIndex, 0u);
    EXPECT_EQ(head->triangleCount, sources[0].faces);
    // A start index counts indices, not triangles: after a head of 4 faces the torso would start
    // at 12.
    EXPECT_EQ(torso->startIndex, 3 * sources[0].faces);
    EXPECT_EQ(torso->triangleCount, sources[1].faces);
    EXPECT_EQ(merger_.GetGeometrySet(2), nullptr);
    EXPECT_EQ(merger_.GetGeometrySetAttribute(2), -1);

    // Every torso index names a torso vertex, past the head's.
    for (uint32_t i = 0; i < 3 * torso->triangleCount; ++i) {
        // Both bounds matter. An index copied without the offset would fall below the head's
        // vertex count and draw the torso's triangles with the head's vertices.
        const uint32_t index = IndexAt(merger_, torso->startIndex + i);
        EXPECT_GE(index, sources[0].vertices);
        EXPECT_LT(index, sources[0].vertices + sources[1].vertices);
    }
    for (uint32_t i = 0; i < 3 * head->triangleCount; ++i) EXPECT_LT(IndexAt(merger_, i), sources[0].vertices);

    // The vertices are in model space: the head's frame chain lifts it by three.
    ASSERT_EQ(merger_.GetMergedVertexCount(), sources[0].vertices + sources[1].vertices);
    // Runs on across both meshes, because the merged vertices are the sources' vertices laid end
    // to end with none dropped or shared. The number printed on a failure is already one past the
    // vertex that failed.
    uint32_t vertex = 0;
    for (const SourceMesh& s : sources)
        for (const D3DXVECTOR3& placed : s.placed) EXPECT_TRUE(Near(PositionAt(merger_, vertex++), placed)) << vertex;
    // A fixed position as a second check: the loop above gets its expected values from the same
    // frame transforms, so it could not notice if those were wrong.
    EXPECT_TRUE(Near(PositionAt(merger_, 1), D3DXVECTOR3(1, 3, 0)));
    // The normals stay unit length after the move.
    const std::vector<GFXInputElement>& elements = merger_.GetDeclarationElements();
    for (const GFXInputElement& e : elements) {
        if (e.usage != GFXDU_NORMAL) continue;
        for (uint32_t v = 0; v < merger_.GetMergedVertexCount(); ++v) {
            D3DXVECTOR3 n;
            std::memcpy(&n, merger_.GetVertexArray() + v * merger_.GetVertexStride() + e.offset, sizeof(n));
            // A zero-length normal has no direction to normalise, so it is let through.
            if (D3DXVec3Length(&n) > 0) {
                EXPECT_NEAR(D3DXVec3Length(&n), 1.0f, 1e-4f);
            }
        }
    }
    EXPECT_NE(merger_.GetDeclaration(), nullptr);
}

TEST_F(MeshMergerTest, EqualPicturesShareOneSetAndUntexturedRunsAreDrawnWhateverTheirOrder)
{
    struct Case {
        const char* file;
        const char* torsoMaterial;   // replaces the torso's own
        uint32_t sets;
        bool firstTextured;
    };
    // Has to match the fixture file character for character, indentation included, or Replace
    // finds nothing to swap.
    const std::string shirt = "Material SHIRT {\n        0.200000;0.300000;0.900000;1.000000;;\n        4.000000;\n"
                              "        0.000000;0.000000;0.000000;;\n        0.000000;0.000000;0.000000;;\n"
                              "        TextureFilename {\n          \"shirt.png\";\n        }\n      }";
    // In the first case the torso refers to the head's material, so both runs join in one set. In
    // the second it has no picture, which can't join a textured set, so there are two and the
    // textured head stays first.
    for (const Case& c : {Case{"same.x", "{ SKIN }", 1, true},
                          Case{"bare_last.x", "Material BARE { 1.0;1.0;1.0;1.0;; 1.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }", 2,
                               true}}) {
        std::string text = TwoMeshes();
        Replace(text, shirt, c.torsoMaterial);
        ASSERT_NE(Load(c.file, text), nullptr) << c.file;
        const std::vector<SourceMesh> sources = SourcesOf(hierarchy_);
        // The same merger is used for each case, so this also shows that a merge starts afresh:
        // sets left from the first case would make the second count 3 instead of 2.
        ASSERT_EQ(MergeInMemory(), S_OK) << c.file;
        ASSERT_EQ(merger_.GetGeometrySetCount(), c.sets) << c.file;
        uint32_t triangles = 0;
        for (uint32_t i = 0; i < merger_.GetGeometrySetCount(); ++i) triangles += merger_.GetGeometrySet(i)->triangleCount;
        EXPECT_EQ(triangles, sources[0].faces + sources[1].faces) << c.file;
        EXPECT_EQ(merger_.GetGeometrySet(0)->diffuse != nullptr, c.firstTextured) << c.file;
    }
    // An untextured head before the textured torso: both runs are drawn.
    std::string text = TwoMeshes();
    // The first reference to SKIN is the head's, so this strips the head's picture and leaves the
    // torso's shirt as it was.
    Replace(text, "{ SKIN }", "Material BARE { 1.0;1.0;1.0;1.0;; 1.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }");
    ASSERT_NE(Load("bare_first.x", text), nullptr);
    const std::vector<SourceMesh> sources = SourcesOf(hierarchy_);
    ASSERT_EQ(MergeInMemory(), S_OK);
    ASSERT_EQ(merger_.GetGeometrySetCount(), 2u);
    EXPECT_EQ(merger_.GetGeometrySet(0)->diffuse, nullptr);
    EXPECT_EQ(merger_.GetGeometrySet(0)->triangleCount, sources[0].faces);
    EXPECT_NE(merger_.GetGeometrySet(1)->diffuse, nullptr);
    EXPECT_EQ(merger_.GetGeometrySet(1)->triangleCount, sources[1].faces);
}

TEST_F(MeshMergerTest, TwoMaterialsOfOneMeshGoToTwoSlots)
{
    // The edit below also puts SKIN ahead of SHIRT in the torso's list, so its face entries 0, 0,
    // 1 mean two triangles with the head's picture and one with the shirt. Slot 0 should then hold
    // the head's faces plus two.
    std::string text = TwoMeshes();
    // The torso's last triangle takes a second material, so its mesh has two attribute ranges.
    Replace(text, "3;\n        0,\n        0,\n        0;;\n      Material SHIRT",
            "3;\n        0,\n        0,\n        1;;\n      { SKIN }\n      Material SHIRT");
    ASSERT_NE(Load("two_materials.x", text), nullptr);
    ASSERT_TRUE(hierarchy_->IsLoaded());
    ASSERT_EQ(MergeInMemory(), S_OK);
    // Slot 0: the head's and the torso's first range (both SKIN, one set); slot 1: the shirt.
    ASSERT_EQ(merger_.GetGeometrySetCount(), 2u);
    const std::vector<SourceMesh> sources = SourcesOf(hierarchy_);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_GT(merger_.GetGeometrySet(0)->triangleCount, sources[0].faces);
    EXPECT_EQ(merger_.GetGeometrySet(0)->slot, 0);
    EXPECT_EQ(merger_.GetGeometrySet(merger_.GetGeometrySetCount() - 1)->slot, 1);
    const MeshGeometrySet* last = merger_.GetGeometrySet(merger_.GetGeometrySetCount() - 1);
    uint32_t slot0 = 0;
    for (uint32_t i = 0; i + 1 < merger_.GetGeometrySetCount(); ++i) slot0 += merger_.GetGeometrySet(i)->triangleCount;
    // Sets lie one after another in the index array, so the last begins where the triangles of all
    // earlier sets end, at three indices each.
    EXPECT_EQ(last->startIndex, 3 * slot0);
    EXPECT_GE(last->triangleCount, 1u);
    EXPECT_EQ(slot0 + last->triangleCount, sources[0].faces + sources[1].faces);
}

TEST_F(MeshMergerTest, GpuBuffersHoldWhatTheMemoryTargetHolds)
{
    ASSERT_NE(Load("two_meshes.x"), nullptr);
    ASSERT_EQ(MergeInMemory(), S_OK);
    // Taken as raw bytes over the full stride, so the comparison with the GPU buffers covers every
    // vertex field and not just the positions.
    const std::vector<uint8_t> vertices(merger_.GetVertexArray(),
                                        merger_.GetVertexArray() + merger_.GetMergedVertexCount() * merger_.GetVertexStride());
    const std::vector<uint8_t> indices(merger_.GetIndexArray(),
                                       merger_.GetIndexArray() + merger_.GetIndexCount() * merger_.GetIndexSize());
    // The memory target has nothing to bind or draw.
    EXPECT_EQ(merger_.BindGeometry(-1), E_FAIL);
    EXPECT_EQ(merger_.DrawGeometrySet(0, nullptr, nullptr, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(merger_.EndGeometry(), E_FAIL);

    // No target is set here, which leaves the default of GPU buffers; the null vertex array below
    // confirms it.
    MeshMerger gpu;
    gpu.SetHierarchy(hierarchy_);
    ASSERT_EQ(gpu.Merge(), S_OK);
    EXPECT_EQ(gpu.GetVertexArray(), nullptr);
    ASSERT_NE(gpu.GetVertexBuffer(), nullptr);
    ASSERT_NE(gpu.GetIndexBuffer(), nullptr);
    for (auto [buffer, expected] : {std::pair{gpu.GetVertexBuffer()->GetBuffer(true), &vertices},
                                    std::pair{gpu.GetIndexBuffer()->GetBuffer(true), &indices}}) {
        // GetBuffer hands out a reference that is released at the end of each pass, after the
        // buffer is unmapped.
        ASSERT_NE(buffer, nullptr);
        void* data = nullptr;
        ASSERT_EQ(buffer->Map(GFXMAP_READ, &data, true), S_OK);
        EXPECT_EQ(std::memcmp(data, expected->data(), expected->size()), 0);
        buffer->Unmap();
        buffer->Release();
    }
    EXPECT_EQ(gpu.BindGeometry(-1), S_OK);
    for (uint32_t i = 0; i < gpu.GetGeometrySetCount(); ++i)
        EXPECT_EQ(gpu.DrawGeometrySet(i, nullptr, nullptr, nullptr, nullptr), S_OK);
    // One past the last set is a bad argument on a merged GPU target, unlike the E_FAIL that a
    // merger with nothing to draw returns for any of the indices tried here.
    EXPECT_EQ(gpu.DrawGeometrySet(gpu.GetGeometrySetCount(), nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(gpu.EndGeometry(), S_OK);
    // The device lets go of the buffers and layout it was given.
    manager_->GetNativeDevice()->SetStreamSource(0, nullptr, 0, 0);
    manager_->GetNativeDevice()->SetIndices(nullptr);
    manager_->GetNativeDevice()->SetVertexDeclaration(nullptr);
    gpu.Clear();
    EXPECT_EQ(gpu.GetGeometrySetCount(), 0u);
    EXPECT_FALSE(gpu.IsMerged());
}

TEST_F(MeshMergerTest, MissingOrEmptyHierarchiesMergeToNothing)
{
    MeshMerger merger;
    // Having no hierarchy is an error, while a hierarchy without frames, tried below, is a
    // successful merge with no sets. Callers therefore can't take S_OK to mean there is something
    // to draw.
    EXPECT_EQ(merger.Merge(), E_FAIL);   // no hierarchy
    EXPECT_EQ(merger.GetVertexCount(), 0u);
    CFrameHierarchyWrapper* empty = CreateFrameHierarchyWrapper();   // no frames at all
    ASSERT_NE(empty, nullptr);
    for (MeshMerger::Target target : {MeshMerger::kGpuBuffers, MeshMerger::kMemory}) {
        merger.SetTarget(target);
        merger.SetHierarchy(empty);
        EXPECT_EQ(merger.Merge(), S_OK);
        EXPECT_EQ(merger.GetGeometrySetCount(), 0u);
        EXPECT_EQ(merger.DrawGeometrySet(0, nullptr, nullptr, nullptr, nullptr), E_FAIL);
    }
    merger.Clear();
    empty->Release();
}

// Model files made by other tools: every set names merged vertices and the sets cover every
// triangle, in both targets.
TEST_F(MeshMergerTest, PublicModelFilesMergeConsistently)
{
    namespace fs = std::filesystem;
    const fs::path folder = "/usr/share/assimp/models/X";
    if (!fs::exists(folder)) GTEST_SKIP() << "no public model files";
    int merged = 0;
    for (const char* name : {"test.x", "test_cube_text.x", "anim_test.x", "kwxport_test_cubewithvcolors.x",
                             "test_cube_binary.x", "fromtruespace_bin32.x"}) {
        // Files that are absent or don't load are passed over, so the test depends on no
        // particular one. The count of merged files at the end keeps it from passing with nearly
        // nothing checked.
        if (!fs::exists(folder / name)) continue;
        fs::copy_file(folder / name, gfx_ / "Models" / name, fs::copy_options::overwrite_existing);
        if (!Load(name) || !hierarchy_->IsLoaded()) continue;
        uint32_t faces = 0;
        for (const SourceMesh& s : SourcesOf(hierarchy_)) faces += s.faces;
        ASSERT_EQ(MergeInMemory(), S_OK) << name;
        uint32_t triangles = 0;
        for (uint32_t i = 0; i < merger_.GetGeometrySetCount(); ++i) {
            const MeshGeometrySet* set = merger_.GetGeometrySet(i);
            triangles += set->triangleCount;
            // Equality is allowed because the last set may end exactly at the end of the index
            // array.
            ASSERT_LE(set->startIndex + 3 * set->triangleCount, merger_.GetIndexCount()) << name;
        }
        EXPECT_EQ(triangles, faces) << name;
        for (uint32_t i = 0; i < merger_.GetIndexCount(); ++i)
            ASSERT_LT(IndexAt(merger_, i), merger_.GetMergedVertexCount()) << name;
        MeshMerger gpu;
        gpu.SetHierarchy(hierarchy_);
        EXPECT_EQ(gpu.Merge(), S_OK) << name;
        EXPECT_EQ(gpu.GetGeometrySetCount(), merger_.GetGeometrySetCount()) << name;
        ++merged;
    }
    EXPECT_GE(merged, 2);
}

} // namespace
