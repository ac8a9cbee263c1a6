// The stand-in model reader.
#include "tests/engine/render/XFileStandIn.h"

#include "engine/foundation/DebugLog.h"
#include "engine/render/IGFXAllocateHierarchy.h"
#include "engine/render/IGFXAnimationController.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/render/IRenderer.h"

namespace {
// Shared by every CXFileData in the process and kept until it is set again, so a model set by one
// test is still there for the next.
std::function<void(XFileModel&)> g_builder;
bool g_concatenationRefused = false;
} // namespace

namespace bxtest {

void SetStandInModel(std::function<void(XFileModel&)> builder) { g_builder = std::move(builder); }
void SetStandInConcatenationRefused(bool refused) { g_concatenationRefused = refused; }

std::unique_ptr<XFileMesh> MakeStandInMesh(const char* name, uint32_t vertices, uint32_t faces)
{
    auto mesh = std::make_unique<XFileMesh>();
    mesh->name = name;
    mesh->vertexCount = vertices;
    // The trailing parentheses zero the array, so the loop has to write only x; y and z stay 0.
    // The normals work the same way, with only z set to 1.
    mesh->positions.reset(new float[size_t{vertices} * 3]());
    for (uint32_t i = 0; i < vertices; ++i) mesh->positions[size_t{i} * 3] = static_cast<float>(i);
    mesh->normalCount = vertices;
    mesh->normals.reset(new float[size_t{vertices} * 3]());
    for (uint32_t i = 0; i < vertices; ++i) mesh->normals[size_t{i} * 3 + 2] = 1.0f;
    mesh->texCoordCount = vertices;
    mesh->texCoords.reset(new float[size_t{vertices} * 2]());
    mesh->faceCount = faces;
    mesh->faces.reset(new uint32_t[size_t{faces} * 3]);
    // Corners wrap at the vertex count: with 4 vertices, face 3 gets corners 3, 0 and 1. The
    // vertex count must be above zero whenever there are faces, because of the modulo.
    for (uint32_t f = 0; f < faces; ++f)
        for (uint32_t c = 0; c < 3; ++c) mesh->faces[size_t{f} * 3 + c] = (f + c) % vertices;
    // Zeroed, so each face refers to material 0, the only one the mesh has.
    mesh->faceMaterials.reset(new uint32_t[faces]());
    mesh->materialCount = 1;
    auto material = std::make_unique<XFileMaterial>();
    material->name = name;
    material->diffuse[0] = 0.5f;
    material->power = 8.0f;
    material->textureFileName = std::string(name) + ".png";
    mesh->materials.push_back(std::move(material));
    return mesh;
}

} // namespace bxtest

struct CXFileData::State {
    XFileModel model;
};

// Constructor and destructor are defined after State because the unique_ptr needs the complete
// type to create and to delete it.
CXFileData::CXFileData() : m_state(std::make_unique<State>()) {}
CXFileData::~CXFileData() = default;

HRESULT CXFileData::LoadMeshes(const char* path)
{
    if (!g_builder) {
        EchoDebugMessage("ERROR: (%s) Could not open file.", path ? path : "");
        return E_FAIL;
    }
    // The builder writes straight into this object's model, which is not cleared first: a second
    // load through the same object starts from what the first one left.
    g_builder(m_state->model);
    return S_OK;
}

HRESULT CXFileData::LoadHierarchy(const char* path, IGFXAllocateHierarchy* allocator, IGFXTransformFrame** root,
                                  IGFXAnimationController** controller, IRenderer* renderer, uint32_t)
{
    if (!allocator) return E_FAIL;
    if (!g_builder) {
        EchoDebugMessage("ERROR: (%s) Could not open file.", path ? path : "");
        return E_FAIL;
    }
    g_builder(m_state->model);
    IGFXTransformFrame* frame = nullptr;
    // The hierarchy is fixed whatever the model holds: an unnamed root frame with a single child.
    // Failing to create the root fails the load, while failing to create the child only leaves the
    // root without one.
    HRESULT hr = allocator->CreateFrame("", &frame);
    if (FAILED(hr)) return hr;
    IGFXTransformFrame* child = nullptr;
    if (SUCCEEDED(allocator->CreateFrame("NewRootChild", &child))) {
        frame->SetFirstChild(child);
        child->Release();
    }
    // The caller takes over the root's reference; without a place to put it, the frame is released
    // here.
    if (root) *root = frame;
    else frame->Release();
    // The controller is optional, and the result of creating it does not change the result of the
    // load.
    if (controller && renderer) renderer->CreateAnimationController(1, 1, 1, 1, controller);
    return S_OK;
}

XFileModel* CXFileData::GetModel() { return &m_state->model; }
XFileSkeletonNode* CXFileData::GetSkeleton() { return nullptr; }

HRESULT XFileModel::ConcatenateMeshes()
{
    // Both refusals come before anything is touched, so on failure the meshes are still as they
    // were.
    if (meshes.size() < 2 || g_concatenationRefused) return E_FAIL;
    auto joined = std::make_unique<XFileMesh>();
    joined->name = "ConcatMesh";
    uint32_t vertices = 0, faces = 0;
    for (const auto& mesh : meshes) {
        vertices += mesh->vertexCount;
        faces += mesh->faceCount;
    }
    joined->vertexCount = joined->normalCount = joined->texCoordCount = vertices;
    joined->faceCount = faces;
    joined->positions.reset(new float[size_t{vertices} * 3]());
    joined->normals.reset(new float[size_t{vertices} * 3]());
    // These stay zero for the joined mesh, the same value MakeStandInMesh gives its own texture
    // coordinates.
    joined->texCoords.reset(new float[size_t{vertices} * 2]());
    joined->faces.reset(new uint32_t[size_t{faces} * 3]);
    // Running totals of what has been copied. Joining two meshes of 4 vertices and 2 faces, the
    // second starts at vertex 4 and face 2, so its corner 0 becomes 4 and is written from index 6
    // on.
    uint32_t vertexOffset = 0, faceOffset = 0;
    for (auto& mesh : meshes) {
        for (size_t i = 0; i < size_t{mesh->vertexCount} * 3; ++i) {
            joined->positions[size_t{vertexOffset} * 3 + i] = mesh->positions[i];
            // A mesh may come without normals and then gets zeros; positions have no such check
            // and must be present.
            joined->normals[size_t{vertexOffset} * 3 + i] = mesh->normals ? mesh->normals[i] : 0.0f;
        }
        // One subset per source mesh, in the same order, repeats that mesh's faces with the
        // shifted corners, so the parts can still be told apart after the join.
        auto subset = std::make_unique<XFileMeshSubset>();
        subset->faceCount = mesh->faceCount;
        subset->faces.reset(new uint32_t[size_t{mesh->faceCount} * 3]);
        for (size_t i = 0; i < size_t{mesh->faceCount} * 3; ++i) {
            joined->faces[size_t{faceOffset} * 3 + i] = mesh->faces[i] + vertexOffset;
            subset->faces[i] = mesh->faces[i] + vertexOffset;
        }
        joined->subsets.push_back(std::move(subset));
        // The materials are moved, not copied, which leaves empty pointers in the source mesh; the
        // source meshes are discarded after the loop.
        for (auto& material : mesh->materials) joined->materials.push_back(std::move(material));
        vertexOffset += mesh->vertexCount;
        faceOffset += mesh->faceCount;
    }
    joined->materialCount = static_cast<uint32_t>(joined->materials.size());
    // The old meshes may go only now that everything has been copied or moved out; the list then
    // holds the joined mesh alone.
    meshes.clear();
    meshes.push_back(std::move(joined));
    return S_OK;
}
