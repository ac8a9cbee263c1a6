// The model reader's meshes: positions, faces, normals, texture coordinates, material lists with
// their materials, skin weights; the registry of material names; graphics meshes and mesh
// containers in a hierarchy load; concatenation and subsets after a plain load; vertex normals.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CGFXObject9.h"
#include "engine/render/IGFXAllocateHierarchy.h"
#include "engine/render/IGFXMesh.h"
#include "engine/render/IGFXMeshBuffer.h"
#include "engine/render/IGFXMeshContainer.h"
#include "engine/render/IGFXSkinInfo.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/render/IRenderer.h"
#include "engine/scene/CXFileData.h"
#include "engine/scene/CXFileMaterial.h"
#include "engine/scene/ModelVertex.h"

namespace {

constexpr uint32_t kMesh32BitIndices = 0x1;
// Either of these bits in m_meshOptions makes BuildMeshContainer lock the new buffers with
// discard.
constexpr uint32_t kMeshDiscardBits = (1u << 19) | (1u << 20);
// At 65535 vertices the highest index is 65534, which still fits 16 bits; one vertex more switches
// the mesh to 32-bit indices.
constexpr uint32_t kMax16BitVertices = 65535;
// Doubles as an index that fails each "less than vertexCount" test, since a 32-bit count cannot
// exceed it. Bad numbers therefore need no separate error path.
constexpr uint32_t kInvalidIndex = UINT32_MAX;
constexpr int32_t kCleanBackFacingAndBowTies = 16;
constexpr uint32_t kOptimizeAttributeSort = 2;

// A count written in the file: negative or not a number counts nothing; beyond 32 bits it is
// kept large so the size check refuses it.
uint64_t ToCount(float value)
{
    // Written as a negated comparison so that NaN lands here too. Fractions are cut off: 0.5
    // counts nothing and 3.9 counts 3.
    if (!(value >= 1.0f)) return 0;
    if (value >= 4294967296.0f) return uint64_t{1} << 32;
    return static_cast<uint64_t>(value);
}

uint32_t ToIndex(float value)
{
    // Negative numbers, NaN and anything from 2^32 up become kInvalidIndex, which the range checks
    // of the callers then refuse. A plain cast of such floats would be undefined.
    if (!(value >= 0.0f) || value >= 4294967296.0f) return kInvalidIndex;
    return static_cast<uint32_t>(value);
}

// The numbers of one line split at any of the delimiters; at most max of them.
int SplitNumbers(const std::string& line, size_t from, const char* delimiters, float* out, int max)
{
    // Runs of delimiters count as one, so "1.0;2.0;3.0;," gives three numbers and no empty ones.
    // Entries of out beyond the returned count are not written, so callers that need a value there
    // must fill the array beforehand. An empty line, or a start at the line's end, returns 0.
    int found = 0;
    size_t pos = from;
    while (found < max) {
        pos = line.find_first_not_of(delimiters, pos);
        if (pos == std::string::npos) break;
        const size_t end = line.find_first_of(delimiters, pos);
        const std::string piece = line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        out[found++] = CXFileData::ParseNumber(piece.c_str());
        if (end == std::string::npos) break;
        pos = end;
    }
    return found;
}

std::string WithoutWhiteSpace(std::string text)
{
    // White space inside a name goes as well, so "Red Paint" becomes "RedPaint". Material
    // references and inline material names both pass through here, which keeps their spelling
    // comparable.
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }),
               text.end());
    return text;
}

template <class T>
std::unique_ptr<T[]> Allocate(uint64_t count)
{
    // The size is checked before new multiplies it, which matters where size_t has 32 bits. A
    // count of zero still gets one element, so null means failure and nothing else. The trailing
    // parentheses zero the elements; the readers rely on that when a line holds too few numbers.
    if (count > SIZE_MAX / sizeof(T)) return nullptr;
    return std::unique_ptr<T[]>(new (std::nothrow) T[count ? count : 1]());
}

} // namespace

// Reading -------------------------------------------------------------------------------------

HRESULT CXFileData::ReadMesh(IGFXMeshContainer** out)
{
    // Cleared before anything can fail, so the caller sees null on the early returns and for a
    // mesh that gets no container.
    if (out) *out = nullptr;
    std::unique_ptr<XFileMesh> owned(new (std::nothrow) XFileMesh());
    if (!owned) {
        EchoDebugMessage("ERROR: (%s) Unable to allocate memory for a new mesh instance.", m_fileName.c_str());
        SkipBlock();
        return E_OUTOFMEMORY;
    }
    XFileMesh& mesh = *owned;
    // Running offsets continue from the mesh before. Texture coordinates and normals go by vertex,
    // so their offsets may not fall behind the vertex offset: after a first mesh with 100 vertices
    // and 40 texture coordinates, both vertexOffset and texCoordOffset are 100.
    if (!m_model.meshes.empty()) {
        const XFileMesh& prev = *m_model.meshes.back();
        mesh.vertexOffset = prev.vertexOffset + prev.vertexCount;
        mesh.faceOffset = prev.faceOffset + prev.faceCount;
        mesh.texCoordOffset = std::max(prev.texCoordOffset + prev.texCoordCount, mesh.vertexOffset);
        mesh.normalOffset = std::max(prev.normalOffset + prev.normalCount, mesh.vertexOffset);
        mesh.materialOffset = prev.materialOffset + static_cast<uint32_t>(prev.materials.size());
    }
    mesh.name = ReadTemplateName("Mesh");

    // A count the rest of the file cannot hold abandons the mesh before anything is allocated.
    auto abandon = [&](HRESULT hr) {
        // Passing the rest of the block puts the reader behind this mesh, so the templates after
        // it can still be read. If that runs to the end of the file, the file is marked as cut
        // short.
        SkipRestOfBlock();
        if (AtEnd()) EndedInsideTemplate();
        return hr;
    };

    const uint64_t vertices = ToCount(ReadNumberTo(';'));
    if (!CountFits(vertices, 2, "mesh vertices")) return abandon(E_FAIL);
    mesh.positions = Allocate<float>(vertices * 3);
    if (!mesh.positions) {
        EchoDebugMessage("(%s) Unable to allocate memory for the mesh vertex buffer.", m_fileName.c_str());
        return abandon(E_OUTOFMEMORY);
    }
    // Set only once the array exists, so vertexCount never promises more positions than were
    // allocated. The later readers size and check their data against it.
    mesh.vertexCount = static_cast<uint32_t>(vertices);
    SkipOneWhiteSpace();
    // One line for each vertex, with its first three numbers taken as x, y and z. A shorter line
    // leaves the remaining components at the zero that Allocate put there.
    for (uint32_t i = 0; i < mesh.vertexCount; ++i)
        SplitNumbers(ReadTo('\n'), 0, " ,;\t", &mesh.positions[size_t{i} * 3], 3);

    const uint64_t faces = ToCount(ReadNumberTo(';'));
    Get();
    if (!CountFits(faces, 2, "mesh faces")) return abandon(E_FAIL);
    // Until the mesh's block ends, faceCount counts the faces as written, which is what the
    // material list indexes; then every face becomes triangles.
    mesh.faceCount = static_cast<uint32_t>(faces);
    // These two lists grow together: three corners and one source face for each triangle.
    // Triangulate later copies them into the mesh.
    std::vector<uint32_t> corners;      // three a triangle
    std::vector<uint32_t> sourceFaces;  // the written face of each triangle
    std::vector<float> values;
    SkipOneWhiteSpace();
    for (uint32_t i = 0; i < mesh.faceCount; ++i) {
        const std::string line = ReadTo('\n');
        float count = 0.0f;
        // The first number on the line is the corner count, and rest marks where the corners
        // begin. For "3;0,1,2;," the count is 3 and rest is 1, the position of the first ';'. On a
        // blank line rest stays at the end, no corners are found and the face is dropped.
        const size_t first = line.find_first_not_of(" ;\t");
        size_t rest = line.size();
        if (first != std::string::npos) {
            rest = line.find_first_of(" ;\t", first);
            count = ParseNumber(line.substr(first, rest == std::string::npos ? std::string::npos : rest - first).c_str());
            if (rest == std::string::npos) rest = line.size();
        }
        const uint64_t declared = ToCount(count);
        if (declared < 3)
            EchoDebugMessage("WARNING: (CXFileData) Number of vertices in face not supported. Num Verts:%ld  File: "
                             "%s   This usually means the model file was not triangulated.",
                             static_cast<long>(declared), m_fileName.c_str());
        // A line holds fewer numbers than characters: a larger count cannot be complete.
        values.assign(static_cast<size_t>(std::min<uint64_t>(std::max<uint64_t>(declared, 3), line.size())), 0.0f);
        // The length of values caps the numbers taken, so anything after the declared corners on
        // the line is ignored.
        const int found = SplitNumbers(line, rest, " ,;\t", values.data(), static_cast<int>(values.size()));
        // A face is kept only if it declares at least three corners, delivers as many as it
        // declares, and names existing vertices with them. "3;0,1;," fails the second test; an
        // index of -1 turns into kInvalidIndex and fails the third.
        bool named = declared >= 3 && static_cast<uint64_t>(found) == declared;
        for (int k = 0; k < found && named; ++k) named = ToIndex(values[k]) < mesh.vertexCount;
        if (!named) {
            // A corner beyond the vertices would make every later stage read outside its arrays.
            EchoDebugMessage("WARNING: (CXFileData) Face %lu of mesh '%s' names no vertex of the mesh's %lu and is "
                             "dropped. File: %s",
                             static_cast<unsigned long>(i), mesh.name.c_str(),
                             static_cast<unsigned long>(mesh.vertexCount), m_fileName.c_str());
            continue;
        }
        // Quads and polygons as a fan around their first corner, keeping the face's winding.
        for (int k = 1; k + 1 < found; ++k) {
            // A quad "4;0,1,2,3;," gives k = 1 and k = 2, and so the triangles 0,1,2 and 0,2,3. A
            // face with n corners gives n - 2 triangles.
            corners.insert(corners.end(), {ToIndex(values[0]), ToIndex(values[k]), ToIndex(values[k + 1])});
            // Triangle numbers drift away from face numbers, because polygons add triangles and
            // dropped faces add none. With a quad, a dropped face and a triangle the list holds 0,
            // 0, 2, and this is the link back to the material list.
            sourceFaces.push_back(i);
        }
    }

    bool ended = false;
    while (!ended) {
        switch (ReadToken()) {
        case Token::End:
            EndedInsideTemplate();
            return E_FAIL;
        case Token::CloseBrace: ended = true; break;
        case Token::MeshNormals: ReadMeshNormals(mesh); break;
        case Token::MeshTextureCoords: ReadMeshTextureCoords(mesh); break;
        case Token::MeshMaterialList: ReadMeshMaterialList(mesh); break;
        case Token::XSkinMeshHeader: ReadSkinMeshHeader(mesh); break;
        case Token::SkinWeights:
            // Without a current frame ReadSkinWeights returns before it reads anything, so its
            // block still has to be skipped here. Its other failures have already passed the
            // block, and a second skip would swallow the next template.
            if (FAILED(ReadSkinWeights(mesh)) && !m_currentFrame) SkipBlock();
            break;
        case Token::Nothing: break;
        default: SkipBlock(); break;
        }
        // The nested readers return nothing, or a result that is not enough to tell; this flag
        // ends the mesh when the file stopped inside one of them.
        if (m_endedInsideTemplate) return E_FAIL;
    }
    // Has to wait for the closing brace, because ReadMeshMaterialList sizes and fills its array by
    // the number of faces as written.
    if (FAILED(Triangulate(mesh, corners, sourceFaces))) return E_OUTOFMEMORY;
    // ReadMeshNormals keeps no more normals than there are vertices, so a smaller count means that
    // some vertices have none.
    if (mesh.normalCount < mesh.vertexCount) m_needsNormals = true;

    HRESULT hr = S_OK;
    bool keep = true;
    // The result and keep are independent. A failed CreateMesh returns an error but leaves the
    // parsed mesh in the model, while failures that go through drop in BuildMeshContainer also
    // clear keep, and the mesh is then freed with owned.
    if (m_hierarchyMode && m_allocator) hr = BuildMeshContainer(mesh, out, keep);
    if (keep) m_model.meshes.push_back(std::move(owned));
    return hr;
}

// Replaces the per-face view of the mesh with a per-triangle one. The old faceMaterials must still
// hold one entry for each written face, since sourceFaces indexes it. When memory runs out the
// arrays are dropped and faceCount becomes 0, so no loop over the faces touches them.
HRESULT CXFileData::Triangulate(XFileMesh& mesh, const std::vector<uint32_t>& corners,
                                const std::vector<uint32_t>& sourceFaces)
{
    const size_t triangles = sourceFaces.size();
    mesh.faces = Allocate<uint32_t>(uint64_t{triangles} * 3);
    std::unique_ptr<uint32_t[]> materials;
    if (mesh.faceMaterials) materials = Allocate<uint32_t>(triangles);
    if (!mesh.faces || (mesh.faceMaterials && !materials) || triangles > UINT32_MAX) {
        EchoDebugMessage("(%s) Unable to allocate memory for the mesh index buffer.", m_fileName.c_str());
        mesh.faces.reset();
        mesh.faceMaterials.reset();
        mesh.faceCount = 0;
        return E_OUTOFMEMORY;
    }
    // Guarded because an empty vector may return a null pointer, which memcpy does not accept even
    // for zero bytes.
    if (triangles) std::memcpy(mesh.faces.get(), corners.data(), triangles * 3 * sizeof(uint32_t));
    // Each triangle draws with the material of the face it came from.
    if (materials) {
        // For the source faces 0, 0, 2 and the written materials 5, 6, 7 the triangles get 5, 5,
        // 7.
        for (size_t t = 0; t < triangles; ++t) materials[t] = mesh.faceMaterials[sourceFaces[t]];
        mesh.faceMaterials = std::move(materials);
    }
    mesh.faceCount = static_cast<uint32_t>(triangles);
    return S_OK;
}

// Reads the normals into a local array and hands array and count to the mesh together at the end.
// The early returns therefore leave the mesh's normals as they were, and a further MeshNormals
// block replaces the earlier one.
void CXFileData::ReadMeshNormals(XFileMesh& mesh)
{
    EnterBlock();
    const uint64_t count = ToCount(ReadNumberTo(';'));
    if (!CountFits(count, 2, "mesh normals")) {
        SkipRestOfBlock();
        return;
    }
    // Normal i belongs to vertex i: normals beyond the vertices belong to none and are not kept.
    const uint32_t kept = static_cast<uint32_t>(std::min<uint64_t>(count, mesh.vertexCount));
    auto normals = Allocate<float>(uint64_t{kept} * 3);
    if (!normals) {
        EchoDebugMessage("(%s) Failed to allocate memory for the mesh normal buffer.", m_fileName.c_str());
        SkipRestOfBlock();
        return;
    }
    SkipOneWhiteSpace();
    float scratch[3];
    // Surplus lines are still read, into scratch. With 10 normals for 8 vertices the first 8 are
    // stored and the other two just move the reader on.
    for (uint64_t i = 0; i < count; ++i)
        SplitNumbers(ReadTo('\n'), 0, " ,;\t", i < kept ? &normals[i * 3] : scratch, 3);
    mesh.normals = std::move(normals);
    mesh.normalCount = kept;
    // The face normals that follow are not kept.
    SkipRestOfBlock();
}

// Works like ReadMeshNormals with two numbers a line: pair i belongs to vertex i, surplus pairs go
// to scratch, and the mesh changes only after the whole list has been read.
void CXFileData::ReadMeshTextureCoords(XFileMesh& mesh)
{
    EnterBlock();
    const uint64_t count = ToCount(ReadNumberTo(';'));
    if (!CountFits(count, 2, "texture coordinates")) {
        SkipRestOfBlock();
        return;
    }
    const uint32_t kept = static_cast<uint32_t>(std::min<uint64_t>(count, mesh.vertexCount));
    auto coords = Allocate<float>(uint64_t{kept} * 2);
    if (!coords) {
        EchoDebugMessage("(%s) Failed to allocate memory for the mesh texture coordinate buffer.", m_fileName.c_str());
        SkipRestOfBlock();
        return;
    }
    SkipOneWhiteSpace();
    float scratch[2];
    for (uint64_t i = 0; i < count; ++i)
        SplitNumbers(ReadTo('\n'), 0, " ,;\t", i < kept ? &coords[i * 2] : scratch, 2);
    mesh.texCoords = std::move(coords);
    mesh.texCoordCount = kept;
    SkipPast('}');
}

// Fills faceMaterials with indices into this mesh's own material list and then gathers the
// materials, either copied by name from the global ones or read in place. The indices come first
// in the file, so they can be checked and translated only at the closing brace.
void CXFileData::ReadMeshMaterialList(XFileMesh& mesh)
{
    EnterBlock();
    const uint64_t declared = ToCount(ReadNumberTo(';'));
    // This is the number the file declares. The checks in RemapMaterialIDs go by the materials
    // that were really loaded, not by this.
    mesh.materialCount = static_cast<uint32_t>(std::min<uint64_t>(declared, UINT32_MAX));
    const uint64_t indices = ToCount(ReadNumberTo(';'));
    if (!CountFits(indices, 2, "face material indices")) {
        SkipRestOfBlock();
        return;
    }
    // Sized by the faces and not by the indices in the file, because Triangulate looks up an entry
    // for any written face.
    mesh.faceMaterials = Allocate<uint32_t>(mesh.faceCount);
    if (!mesh.faceMaterials) {
        EchoDebugMessage("(%s) Failed to allocate memory for the mesh face materials buffer.", m_fileName.c_str());
        SkipRestOfBlock();
        return;
    }
    // As many indices as the list declares; faces past a shorter list take its last index.
    uint32_t last = 0;
    for (uint64_t i = 0; i < indices; ++i) {
        // Indices are separated by commas and the last one ends with ';'. With four faces and the
        // two indices "0,1;" the faces get 0, 1, 1, 1; an empty list leaves them at 0. Indices
        // beyond the faces are read but not stored.
        last = ToIndex(ReadNumberTo(i + 1 < indices ? ',' : ';'));
        if (i < mesh.faceCount) mesh.faceMaterials[i] = last;
    }
    for (uint64_t i = indices; i < mesh.faceCount; ++i) mesh.faceMaterials[i] = last;
    // Takes the single character that follows the ';' of the last index.
    Get();

    for (;;) {
        switch (ReadToken()) {
        case Token::End: EndedInsideTemplate(); return;
        case Token::OpenBrace: {
            SkipPast('{');
            const std::string name = WithoutWhiteSpace(ReadTo('}'));
            if (m_globalMaterials.empty()) break;
            const auto found = std::find_if(m_globalMaterials.begin(), m_globalMaterials.end(),
                                            [&](const auto& material) { return material->name == name; });
            // The mesh gets its own copy, so several meshes can refer to one global material, and
            // ConcatenateMeshes can move a mesh's materials away without emptying the global list.
            if (found == m_globalMaterials.end())
                EchoDebugMessage("ERROR: (CDXFileData) Could not find global material with name '%s'", name.c_str());
            else
                mesh.materials.push_back(std::make_unique<XFileMaterial>(**found));
            break;
        }
        case Token::Material: {
            // Reading the name up to '{' already consumes the brace, so EnterBlock would be wrong
            // here; ReadMaterialBody starts directly with the numbers.
            std::string name = WithoutWhiteSpace(ReadTo('{'));
            SkipCommentAfterBrace();
            if (auto material = ReadMaterialBody(std::move(name))) mesh.materials.push_back(std::move(material));
            break;
        }
        // Translation happens once, after the last material. From then on the entries are
        // registered IDs, and a second pass would mistake them for list positions.
        case Token::CloseBrace: RemapMaterialIDs(mesh); return;
        case Token::Nothing: break;
        default: SkipBlock(); break;
        }
        if (m_endedInsideTemplate) return;
    }
}

// Expects the reader just behind the opening brace. It returns null when memory runs out or the
// file ends inside the block; in both cases the caller adds no material.
std::unique_ptr<XFileMaterial> CXFileData::ReadMaterialBody(std::string name)
{
    std::unique_ptr<XFileMaterial> material(new (std::nothrow) XFileMaterial());
    if (!material) {
        EchoDebugMessage("(%s) Unable to allocate memory for a new material.", m_fileName.c_str());
        SkipRestOfBlock();
        return nullptr;
    }
    material->name = std::move(name);
    // Four colour values, each ended by ';'. The Get after them takes the extra ';' that closes
    // the group, as in "1.0;0.5;0.0;1.0;;". Specular and emissive follow the same way with three
    // values, so their fourth component stays as the new material had it.
    for (float& value : material->diffuse) value = ReadNumberTo(';');
    Get();
    material->power = ReadNumberTo(';');
    for (int i = 0; i < 3; ++i) material->specular[i] = ReadNumberTo(';');
    Get();
    for (int i = 0; i < 3; ++i) material->emissive[i] = ReadNumberTo(';');
    Get();
    for (;;) {
        switch (ReadToken()) {
        case Token::End: EndedInsideTemplate(); return nullptr;
        case Token::CloseBrace: return material;
        case Token::TextureFilename:
            SkipPast('"');
            material->textureFileName = ReadTo('"');
            // Passes the brace of the nested template, so the next CloseBrace seen by the loop is
            // the material's own.
            SkipPast('}');
            break;
        case Token::Nothing: break;
        default: SkipBlock(); break;
        }
    }
}

// Reads a material that stands outside any mesh and puts it into the list that material references
// search by name. It is added at its closing brace, so one cut short by the end of the file is not
// available to meshes.
void CXFileData::ReadGlobalMaterial()
{
    std::string name = ReadWord();
    // With no space before the brace, as in "Red{", the brace arrives as part of the word and has
    // been consumed. Otherwise it is still ahead, and EnterBlock passes it.
    if (!name.empty() && name.back() == '{') {
        name.pop_back();
        SkipCommentAfterBrace();
    } else {
        EnterBlock();
    }
    if (name.size() > kMaxFieldLength) name.resize(kMaxFieldLength);
    std::unique_ptr<XFileMaterial> material(new (std::nothrow) XFileMaterial());
    if (!material) {
        EchoDebugMessage("(%s) Unable to allocate memory for a new material.", m_fileName.c_str());
        SkipRestOfBlock();
        return;
    }
    material->name = std::move(name);
    for (float& value : material->diffuse) value = ReadNumberTo(';');
    Get();
    material->power = ReadNumberTo(';');
    for (int i = 0; i < 3; ++i) material->specular[i] = ReadNumberTo(';');
    Get();
    for (int i = 0; i < 3; ++i) material->emissive[i] = ReadNumberTo(';');
    Get();
    for (;;) {
        switch (ReadToken()) {
        case Token::End: EndedInsideTemplate(); return;
        case Token::CloseBrace: m_globalMaterials.push_back(std::move(material)); return;
        case Token::TextureFilename:
            SkipPast('"');
            material->textureFileName = ReadTo('"');
            SkipPast('}');
            break;
        case Token::OpenBrace: SkipBlock(); break;
        default: break;
        }
    }
}

void CXFileData::ReadSkinMeshHeader(XFileMesh& mesh)
{
    EnterBlock();
    // ToCount can return 2^32, one more than the fields hold. The minimum turns that into
    // 4294967295, where a bare cast would give 0.
    auto value = [&] { return static_cast<uint32_t>(std::min<uint64_t>(ToCount(ReadNumberTo(';')), UINT32_MAX)); };
    mesh.maxSkinWeightsPerVertex = value();
    mesh.maxSkinWeightsPerFace = value();
    // BuildMeshContainer compares this with the number of SkinWeights blocks and takes the latter
    // if they differ, so a file without this header can still be skinned.
    mesh.boneCount = value();
    SkipPast('}');
}

// Reads one bone's influences into a record and appends it to mesh.skinWeights, whose order
// becomes the bone numbering. The vertex indices are checked against the mesh here, so they remain
// file vertex numbers until the skin info is remapped.
HRESULT CXFileData::ReadSkinWeights(XFileMesh& mesh)
{
    if (!m_currentFrame) return E_FAIL;
    EnterBlock();
    SkipPast('"');
    std::string bone = ReadTo('"');
    std::unique_ptr<XFileFrame> record(new (std::nothrow) XFileFrame());
    if (!record) {
        EchoDebugMessage("(%s) Unable to allocate new bone for skin weights", m_fileName.c_str());
        SkipRestOfBlock();
        return E_OUTOFMEMORY;
    }
    SkipPast(';');
    record->name = std::move(bone);
    const uint64_t count = ToCount(ReadNumberTo(';'));
    // Doubled because each influence needs two numbers, an index and a weight. ToCount returns at
    // most 2^32, so the product stays well within 64 bits.
    if (!CountFits(count * 2, 2, "skin weights")) {
        SkipRestOfBlock();
        return E_FAIL;
    }
    auto vertices = Allocate<uint32_t>(count);
    if (!vertices) {
        EchoDebugMessage("(%s) Unable to allocate memory for bone vertices.", m_fileName.c_str());
        SkipRestOfBlock();
        return E_OUTOFMEMORY;
    }
    // The file lists the indices as one run and the weights as another, so entry i of the two
    // arrays forms a pair. Both must be read fully before any pair can be dropped.
    for (uint64_t i = 0; i < count; ++i) vertices[i] = ToIndex(ReadNumberTo(i + 1 < count ? ',' : ';'));
    auto weights = Allocate<float>(count);
    if (!weights) {
        EchoDebugMessage("(%s) Unable to allocate memory for bone weights.", m_fileName.c_str());
        SkipRestOfBlock();
        return E_OUTOFMEMORY;
    }
    for (uint64_t i = 0; i < count; ++i) weights[i] = ReadNumberTo(i + 1 < count ? ',' : ';');
    // Sixteen numbers, with ',' after the first fifteen and ';' after the last, stored in the
    // order of the file.
    for (int i = 0; i < 15; ++i) record->offsetMatrix[i] = ReadNumberTo(',');
    record->offsetMatrix[15] = ReadNumberTo(';');
    SkipPast('}');

    // An influence on a vertex the mesh does not have is dropped.
    uint32_t kept = 0;
    // Compacts both arrays in place. The write position never passes the read position, so no
    // unread pair is overwritten. For 4 vertices, the indices 1, 9, 3 with weights 0.5, 0.2, 0.3
    // become 1, 3 with 0.5, 0.3.
    for (uint64_t i = 0; i < count; ++i) {
        if (vertices[i] >= mesh.vertexCount) {
            EchoDebugMessage("WARNING: (CXFileData) Bone '%s' of mesh '%s' names vertex %lu beyond the mesh's %lu "
                             "vertices; the influence is dropped. File: %s",
                             record->name.c_str(), mesh.name.c_str(), static_cast<unsigned long>(vertices[i]),
                             static_cast<unsigned long>(mesh.vertexCount), m_fileName.c_str());
            continue;
        }
        vertices[kept] = vertices[i];
        weights[kept] = weights[i];
        ++kept;
    }
    // The arrays keep their allocated length; this count says how much of them is valid.
    record->weightCount = kept;
    record->vertexIndices = std::move(vertices);
    record->weights = std::move(weights);
    mesh.skinWeights.push_back(std::move(record));
    return S_OK;
}

// Changes each face's entry from a position in the mesh's own material list into the ID registered
// under that material's name. Faces whose index or name leads nowhere get ID 0.
void CXFileData::RemapMaterialIDs(XFileMesh& mesh)
{
    if (!mesh.faceMaterials) return;
    const uint32_t materials = static_cast<uint32_t>(mesh.materials.size());
    for (uint32_t i = 0; i < mesh.faceCount; ++i) {
        uint32_t& entry = mesh.faceMaterials[i];
        // Also catches kInvalidIndex from unreadable numbers, and sends each face to 0 when the
        // mesh loaded no materials.
        if (entry >= materials) {
            // An index past the materials would become an attribute beyond every material slot.
            EchoDebugMessage("WARNING: (CXFileData) The material index %ld exceeds the number of materials (%ld) "
                             "loaded for the mesh. Defaulting to material ID 0. Model File %s",
                             static_cast<long>(entry), static_cast<long>(materials), m_fileName.c_str());
            entry = 0;
            continue;
        }
        const XFileMaterial& material = *mesh.materials[entry];
        const int32_t id = FindRegisteredMaterialIDByName(material.name.c_str());
        if (id < 0) {
            EchoDebugMessage("WARNING: (CXFileData) The material ID returned for material name '%s' is invalid. "
                             "Defaulting to material ID 0. Model File %s",
                             material.name.c_str(), m_fileName.c_str());
            entry = 0;
        } else {
            entry = static_cast<uint32_t>(id);
        }
    }
}

// Graphics objects ------------------------------------------------------------------------------

namespace {
// For each vertex of the cleaned mesh, the file's vertex it is (or copies): cleaning keeps the
// faces in place and appends a vertex it splits off, so corner by corner the old index names the
// source of the new one. Empty when the index buffer cannot be read.
std::vector<DWORD> SourceVertices(IGFXMesh* graphics, const XFileMesh& mesh)
{
    // Must run between Clean and OptimizeInplace: it compares the index buffer with mesh.faces
    // corner by corner, and sorting by attribute would break that match.
    std::vector<DWORD> source;
    void* data = nullptr;
    if (FAILED(graphics->LockIndexBuffer(GFXMAP_READ, &data)) || !data) return source;
    const uint32_t vertices = graphics->GetNumVertices();
    source.resize(vertices, UINT32_MAX);
    // The file's own vertices keep their numbers through cleaning, so they are their own source.
    for (uint32_t v = 0; v < std::min(vertices, mesh.vertexCount); ++v) source[v] = v;
    const bool wide = (graphics->GetOptions() & kMesh32BitIndices) != 0;
    // Bounded by the smaller face count, so neither the locked buffer nor mesh.faces is read past
    // its end.
    const size_t corners = size_t{std::min(mesh.faceCount, graphics->GetNumFaces())} * 3;
    for (size_t i = 0; i < corners; ++i) {
        const uint32_t now = wide ? static_cast<const uint32_t*>(data)[i] : static_cast<const uint16_t*>(data)[i];
        // An index beyond the file's vertices is a split-off copy. With 4 file vertices, a corner
        // that was 2 and now reads 4 gives source[4] = 2.
        if (now < vertices && now >= mesh.vertexCount) source[now] = mesh.faces[i];
    }
    graphics->UnlockIndexBuffer();
    return source;
}
} // namespace

// Hands the bones over by position: record i becomes bone i with its name, influences and offset
// matrix. It stops at the first call that fails; the caller then releases the skin info, so a
// half-filled one is not used.
HRESULT CXFileData::FillSkinInfoData(IGFXSkinInfo* skin, const XFileMesh& mesh)
{
    if (mesh.skinWeights.size() != mesh.boneCount) {
        EchoDebugMessage("ERROR: (CXFileData) FillSkinInfoData has detected that the mesh skin weight data is not "
                         "the correct size.  The number of skinned bones is %ld but the number of skin weight data "
                         "structures is %ld",
                         static_cast<long>(mesh.boneCount), static_cast<long>(mesh.skinWeights.size()));
        return E_FAIL;
    }
    for (uint32_t i = 0; i < mesh.boneCount; ++i) {
        const XFileFrame& bone = *mesh.skinWeights[i];
        HRESULT hr = skin->SetBoneName(i, bone.name.c_str());
        if (SUCCEEDED(hr)) {
            static_assert(sizeof(DWORD) == sizeof(uint32_t), "vertex indices are handed over as they are");
            hr = skin->SetBoneInfluence(i, bone.weightCount, reinterpret_cast<const DWORD*>(bone.vertexIndices.get()),
                                        bone.weights.get());
        }
        if (SUCCEEDED(hr)) {
            D3DXMATRIX offset;
            // The sixteen floats are copied unchanged, without transposing them.
            std::memcpy(&offset, bone.offsetMatrix, sizeof bone.offsetMatrix);
            hr = skin->SetBoneOffsetMatrix(i, &offset);
        }
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// Builds the graphics mesh in a fixed order: fill buffers, generate adjacency, clean, set
// attributes, sort by attribute, then collect materials and skin data and let the allocator make
// the container. Later steps rely on the numbering left by earlier ones. Skinning is optional: if
// it fails, the container is made with a null skin. The container goes to out, or is released when
// the caller wants none.
HRESULT CXFileData::BuildMeshContainer(XFileMesh& mesh, IGFXMeshContainer** out, bool& keep)
{
    keep = true;
    if (mesh.vertexCount == 0 || mesh.faceCount == 0) {
        EchoDebugMessage("WARNING: (CXFileData) Mesh '%s' has no vertices or no faces; it gets no graphics mesh. "
                         "File: %s",
                         mesh.name.c_str(), m_fileName.c_str());
        return S_OK;
    }
    // More vertices than 16-bit indices can name take 32-bit indices.
    uint32_t options = m_meshOptions;
    if (mesh.vertexCount > kMax16BitVertices) options |= kMesh32BitIndices;
    IGFXMesh* graphics = nullptr;
    HRESULT hr = m_renderer->CreateMesh(mesh.faceCount, mesh.vertexCount, options, kModelVertexLayout, &graphics);
    if (FAILED(hr) || !graphics) {
        EchoDebugMessage("ERROR: (CXFileData) Unable to create mesh during frame hierarchy creation.");
        return FAILED(hr) ? hr : E_FAIL;
    }

    // The buffers are about to be written in full, so their old contents may be discarded when the
    // mesh options ask for it.
    const int32_t lockMode = (m_meshOptions & kMeshDiscardBits) ? GFXMAP_WRITE_DISCARD : GFXMAP_WRITE;
    void* data = nullptr;
    if (SUCCEEDED(graphics->LockVertexBuffer(lockMode, &data)) && data) {
        auto* vertex = static_cast<ModelVertex*>(data);
        for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
            const float* p = &mesh.positions[size_t{i} * 3];
            // Vertices without a normal or texture coordinate get zeros. ReadMesh has already set
            // m_needsNormals for the missing normals.
            const float* n = i < mesh.normalCount ? &mesh.normals[size_t{i} * 3] : nullptr;
            const float* t = i < mesh.texCoordCount ? &mesh.texCoords[size_t{i} * 2] : nullptr;
            vertex[i].Set(p[0], p[1], p[2], n ? n[0] : 0.0f, n ? n[1] : 0.0f, n ? n[2] : 0.0f, t ? t[0] : 0.0f,
                          t ? t[1] : 0.0f);
        }
        graphics->UnlockVertexBuffer();
    }
    // Reset so that the test below cannot pass on the pointer left from the vertex lock.
    data = nullptr;
    if (SUCCEEDED(graphics->LockIndexBuffer(lockMode, &data)) && data) {
        const size_t count = size_t{mesh.faceCount} * 3;
        // Asks the created mesh for its index width instead of relying on the requested options.
        // In the 16-bit branch the cast loses nothing, since such a mesh has at most 65535
        // vertices.
        if (graphics->GetOptions() & kMesh32BitIndices) {
            std::memcpy(data, mesh.faces.get(), count * sizeof(uint32_t));
        } else {
            auto* index = static_cast<uint16_t*>(data);
            for (size_t i = 0; i < count; ++i) index[i] = static_cast<uint16_t>(mesh.faces[i]);
        }
        graphics->UnlockIndexBuffer();
    }

    std::vector<DWORD> adjacency(size_t{mesh.faceCount} * 3, 0);
    std::vector<DWORD> cleaned(size_t{mesh.faceCount} * 3, 0);
    // Releases the graphics mesh and nothing else, so it suits only the steps before the skin info
    // exists; the remap buffer has to be released separately.
    auto drop = [&](HRESULT result) {
        keep = false;
        graphics->Release();
        return result;
    };
    hr = graphics->GenerateAdjacency(0.01f, adjacency.data());
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CXFileData) Failed to generate mesh adjacency list during ::LoadMeshFromX - %s.",
                         m_fileName.c_str());
        return drop(hr);
    }
    graphics->Validate(adjacency.data(), false);
    // The two arrays take turns: Clean reads adjacency and fills cleaned, then OptimizeInplace
    // reads cleaned and writes adjacency again. The container thus receives the adjacency of the
    // finished mesh.
    graphics->Clean(kCleanBackFacingAndBowTies, adjacency.data(), cleaned.data(), false);
    // Cleaning may split vertices but never adds faces; the arrays keep their size.
    const std::vector<DWORD> splitFrom = mesh.skinWeights.empty() ? std::vector<DWORD>() : SourceVertices(graphics, mesh);
    DWORD* attributes = nullptr;
    hr = graphics->LockAttributeBuffer(GFXMAP_WRITE_DISCARD, &attributes);
    if (FAILED(hr) || !attributes) {
        EchoDebugMessage("ERROR: (CXFileData) Failed to map attribute buffer in ::LoadMeshFromX - %s",
                         m_fileName.c_str());
        return drop(FAILED(hr) ? hr : E_FAIL);
    }
    const uint32_t faces = std::min(mesh.faceCount, graphics->GetNumFaces());
    // Face i still matches triangle i of the file here, which no longer holds after the sort. The
    // attributes also have to be in place by then, because they are what it sorts by.
    for (uint32_t i = 0; i < faces; ++i) attributes[i] = mesh.faceMaterials ? mesh.faceMaterials[i] : 0;
    hr = graphics->UnlockAttributeBuffer();
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CXFileData) Failed to unmap attribute buffer in ::LoadMeshFromX - %s",
                         m_fileName.c_str());
        return drop(hr);
    }
    // Sorting by attribute also moves vertices; skin weights name vertices by their file order and
    // follow the move through the remap.
    IGFXMeshBuffer* vertexRemap = nullptr;
    hr = graphics->OptimizeInplace(kOptimizeAttributeSort, cleaned.data(), adjacency.data(), nullptr,
                                   mesh.skinWeights.empty() ? nullptr : &vertexRemap);
    if (FAILED(hr)) {
        SafeRelease(vertexRemap);
        EchoDebugMessage("ERROR: (CXFileData) Failed to optimize mesh during ::LoadMeshFromX - %s.", m_fileName.c_str());
        return drop(hr);
    }

    CXFileMaterialList materials;
    auto addMaterial = [&](const XFileMaterial& source, bool own) {
        // This local out hides the method's out parameter inside the lambda.
        CXFileMaterial out;
        out.material.Diffuse = {source.diffuse[0], source.diffuse[1], source.diffuse[2], source.diffuse[3]};
        out.material.Specular = {source.specular[0], source.specular[1], source.specular[2], source.specular[3]};
        out.material.Emissive = {source.emissive[0], source.emissive[1], source.emissive[2], source.emissive[3]};
        out.material.Power = source.power;
        // The mesh's own materials get full ambient and keep their names; the global ones used as
        // a fallback get zero ambient and are not given a name.
        const float ambient = own ? 1.0f : 0.0f;
        out.material.Ambient = {ambient, ambient, ambient, ambient};
        if (source.textureFileName.find_first_not_of(' ') != std::string::npos) {
            // A name longer than the fixed buffer is cut to leave room for the terminator. Names
            // that are empty or consist of spaces are not copied at all.
            const size_t length = std::min(source.textureFileName.size(), sizeof out.textureFileName - 1);
            std::memcpy(out.textureFileName, source.textureFileName.data(), length);
            out.textureFileName[length] = '\0';
        }
        if (own) out.name = source.name;
        materials.push_back(std::move(out));
    };
    // A mesh with no materials of its own receives the whole global list, in file order.
    if (!mesh.materials.empty())
        for (const auto& material : mesh.materials) addMaterial(*material, true);
    else
        for (const auto& material : m_globalMaterials) addMaterial(*material, false);

    IGFXSkinInfo* skin = nullptr;
    if (!mesh.skinWeights.empty()) {
        // FillSkinInfoData refuses a mismatch, so the count is corrected before the skin info is
        // created with it.
        if (mesh.skinWeights.size() != mesh.boneCount) {
            EchoDebugMessage("WARNING: (CXFileData) Number of skinned bones does not match the skin weights size.  "
                             "This could mean that the XSkinMeshHeader template is missing from the file or indicates "
                             "an incorrect number of bones.  Temporarily setting number of bones to number of skin "
                             "weights");
            mesh.boneCount = static_cast<uint32_t>(mesh.skinWeights.size());
        }
        // If filling fails, the skin is released. The code after this depends on SafeRelease
        // leaving the pointer null, because it tests skin again and passes it to the allocator.
        if (SUCCEEDED(m_renderer->CreateSkinInfo(mesh.vertexCount, mesh.boneCount, kModelVertexLayout, &skin)) && skin &&
            FAILED(FillSkinInfoData(skin, mesh)))
            SafeRelease(skin);
        // Each vertex of the optimized mesh names the file's vertex it came from: through the sort,
        // then through the copies cleaning made.
        const uint32_t vertices = graphics->GetNumVertices();
        std::vector<DWORD> fromFile;
        if (skin && vertexRemap && vertexRemap->GetBufferPointer() &&
            vertexRemap->GetBufferSize() >= size_t{vertices} * sizeof(DWORD)) {
            // Two lookups lead back to the file. If sorted[0] is 4 and splitFrom[4] is 2, the
            // first vertex of the finished mesh came from file vertex 2, and it takes that
            // vertex's weights.
            const auto* sorted = static_cast<const DWORD*>(vertexRemap->GetBufferPointer());
            fromFile.resize(vertices, UINT32_MAX);
            for (uint32_t v = 0; v < vertices; ++v)
                if (sorted[v] < splitFrom.size()) fromFile[v] = splitFrom[sorted[v]];
        }
        // fromFile is filled only when skin is set, so the pointer needs no further test. After a
        // failed remap the weights would belong to the wrong vertices, so the mesh goes on without
        // a skin.
        if (!fromFile.empty() && FAILED(skin->Remap(vertices, fromFile.data()))) {
            EchoDebugMessage("ERROR: (CXFileData) Failed to remap the skin weights of the optimized mesh during "
                             "::LoadMeshFromX - %s.", m_fileName.c_str());
            SafeRelease(skin);
        }
    }
    SafeRelease(vertexRemap);

    IGFXMeshContainer* container = nullptr;
    hr = m_allocator->CreateMeshContainer(mesh.name.c_str(), graphics, &materials, adjacency.data(), skin, &container);
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: Unable to execute IGFXAllocateHierarchy::CreateMeshContainer correctly.");
        SafeRelease(container);
    }
    SafeRelease(skin);
    // The references held by this method end here, whether or not a container was made; a
    // container keeps the mesh and skin only through references of its own.
    graphics->Release();
    if (out)
        *out = container;
    else
        SafeRelease(container);
    return hr;
}

// Replaces the normals of the meshes under a frame, its siblings and their children. Each triangle
// adds its unit normal to its three corners, and each sum is then scaled to length one. Normals
// that came from the file are overwritten too.
void CXFileData::ComputeVertexNormals(IGFXTransformFrame* first)
{
    // Siblings in a loop and children by recursion: the depth is the frames' nesting, which
    // the reader bounds.
    IGFXTransformFrame* frame = first;
    // The loop releases each frame it finishes, so the caller's first frame needs an extra
    // reference to survive.
    if (frame) frame->AddRef();
    while (frame) {
        IGFXMeshContainer* container = frame->GetMeshContainer();
        IGFXMesh* mesh = container ? container->GetMesh() : nullptr;
        if (mesh) {
            GFXInputElement* elements = nullptr;
            const int32_t count = mesh->GetDeclaration(&elements);
            int32_t positionOffset = -1, normalOffset = -1;
            for (int32_t i = 0; elements && i < count; ++i) {
                // Only stream 0 is looked at, since the vertex buffer locked below is read with a
                // single stride.
                if (elements[i].stream != 0) continue;
                if (elements[i].usage == GFXDU_POSITION && elements[i].usageIndex == 0 && elements[i].format == GFXEF_FLOAT3)
                    positionOffset = elements[i].offset;
                if (elements[i].usage == GFXDU_NORMAL && elements[i].usageIndex == 0 && elements[i].format == GFXEF_FLOAT3)
                    normalOffset = elements[i].offset;
            }
            delete[] elements;
            const uint32_t stride = mesh->GetNumBytesPerVertex();
            const uint32_t vertices = mesh->GetNumVertices();
            const uint32_t faces = mesh->GetNumFaces();
            const bool wide = (mesh->GetOptions() & kMesh32BitIndices) != 0;
            void* vertexData = nullptr;
            void* indexData = nullptr;
            // Both elements are three floats, 12 bytes, and must lie inside the vertex: with a
            // stride of 32 and a normal at offset 12, the end is 24 and fits. The lock comes last
            // in the chain, so a layout that does not qualify is never locked.
            if (positionOffset >= 0 && normalOffset >= 0 && stride >= 12 &&
                static_cast<uint32_t>(std::max(positionOffset, normalOffset)) + 12 <= stride &&
                SUCCEEDED(mesh->LockVertexBuffer(GFXMAP_WRITE, &vertexData)) && vertexData) {
                if (SUCCEEDED(mesh->LockIndexBuffer(GFXMAP_READ, &indexData)) && indexData) {
                    auto* base = static_cast<uint8_t*>(vertexData);
                    auto at = [&](uint32_t v, int32_t offset) {
                        return reinterpret_cast<D3DXVECTOR3*>(base + size_t{v} * stride + offset);
                    };
                    // The sums below start from these zeros; without them the old normals would be
                    // mixed in.
                    for (uint32_t v = 0; v < vertices; ++v) *at(v, normalOffset) = D3DXVECTOR3(0, 0, 0);
                    for (uint32_t f = 0; f < faces; ++f) {
                        uint32_t corner[3];
                        for (int k = 0; k < 3; ++k)
                            corner[k] = wide ? static_cast<const uint32_t*>(indexData)[size_t{f} * 3 + k]
                                             : static_cast<const uint16_t*>(indexData)[size_t{f} * 3 + k];
                        if (corner[0] >= vertices || corner[1] >= vertices || corner[2] >= vertices) continue;
                        // The winding decides the direction: the corners (0,0,0), (1,0,0), (0,1,0)
                        // give the edges (1,0,0) and (0,1,0), and their cross product is (0,0,1).
                        const D3DXVECTOR3 a = *at(corner[0], positionOffset);
                        const D3DXVECTOR3 e1 = *at(corner[1], positionOffset) - a;
                        const D3DXVECTOR3 e2 = *at(corner[2], positionOffset) - a;
                        D3DXVECTOR3 normal;
                        D3DXVec3Cross(&normal, &e1, &e2);
                        const float length = D3DXVec3Length(&normal);
                        // Leaves out triangles without area, and NaN lengths as well, because the
                        // division would spread invalid numbers to the shared vertices.
                        if (!(length > 0.0f)) continue;
                        // Scaled before adding, so large and small triangles count equally at a
                        // shared vertex.
                        normal /= length;
                        for (uint32_t c : corner) *at(c, normalOffset) += normal;
                    }
                    for (uint32_t v = 0; v < vertices; ++v) {
                        D3DXVECTOR3* n = at(v, normalOffset);
                        const float length = D3DXVec3Length(n);
                        // A vertex without a usable triangle, or whose normals cancel out, keeps
                        // its zero sum instead of being divided by zero.
                        if (length > 0.0f) *n /= length;
                    }
                    mesh->UnlockIndexBuffer();
                }
                mesh->UnlockVertexBuffer();
            }
            mesh->Release();
        }
        SafeRelease(container);
        if (IGFXTransformFrame* child = frame->GetFirstChild(true)) {
            ComputeVertexNormals(child);
            child->Release();
        }
        // Fetched while frame is still held, since releasing the frame first could take its
        // sibling link with it.
        IGFXTransformFrame* next = frame->GetSibling(true);
        frame->Release();
        frame = next;
    }
}

// Plain loads: subsets and concatenation ---------------------------------------------------------

HRESULT XFileMesh::BuildMeshSubsets()
{
    // Tested before the old subsets are cleared, so a call that fails here leaves them in place.
    if (materials.empty()) return E_FAIL;
    subsets.clear();
    for (uint32_t a = 0; a < materials.size(); ++a) {
        std::unique_ptr<XFileMeshSubset> subset(new (std::nothrow) XFileMeshSubset());
        if (!subset) {
            EchoDebugMessage("ERROR: (XFile_Mesh - %s) Unable to allocate memory for a new mesh subset.", name.c_str());
            continue;
        }
        uint32_t count = 0;
        // The first pass counts so that the buffer fits exactly; the second must use the same test
        // or it would write past the end. With the face materials 0, 1, 0, subset 0 gets faces 0
        // and 2. A material no face uses still gets an empty subset, which keeps subsets in step
        // with materials while allocations succeed.
        for (uint32_t f = 0; f < faceCount; ++f) count += (faceMaterials ? faceMaterials[f] : 0) == a;
        subset->faces = Allocate<uint32_t>(uint64_t{count} * 3);
        if (!subset->faces) {
            EchoDebugMessage("ERROR: (XFile_Mesh - %s) Unable to allocate memory for a new mesh subset face buffer.",
                             name.c_str());
            continue;
        }
        for (uint32_t f = 0; f < faceCount; ++f) {
            if ((faceMaterials ? faceMaterials[f] : 0) != a) continue;
            // The subset's own faceCount serves as the write position and grows with each face
            // copied.
            std::memcpy(&subset->faces[size_t{subset->faceCount} * 3], &faces[size_t{f} * 3], 3 * sizeof(uint32_t));
            ++subset->faceCount;
        }
        subsets.push_back(std::move(subset));
    }
    return S_OK;
}

namespace {

// A mesh without a material list still draws, with a plain white material.
void GiveDefaultMaterial(XFileMesh& mesh)
{
    // Meshes that have materials are left alone, so calling this again adds nothing.
    if (!mesh.materials.empty()) return;
    auto material = std::make_unique<XFileMaterial>();
    material->name = "DEFAULT";
    std::fill(std::begin(material->diffuse), std::end(material->diffuse), 1.0f);
    mesh.materials.push_back(std::move(material));
}

} // namespace

// Merges the meshes into one with shared arrays and builds its subsets. The joined arrays are
// allocated before any source mesh is changed, so the failures reported up to there leave the
// model's list as it was. After that, the source meshes are replaced by the joined one.
HRESULT XFileModel::ConcatenateMeshes()
{
    if (meshes.empty() || !meshes.back()) return E_FAIL;
    if (meshes.size() == 1) {
        // One mesh is its own concatenation: one subset of all its faces.
        XFileMesh& mesh = *meshes.front();
        GiveDefaultMaterial(mesh);
        if (mesh.faceCount && !mesh.faceMaterials) mesh.faceMaterials = Allocate<uint32_t>(mesh.faceCount);
        if (mesh.faceCount && !mesh.faceMaterials) return E_OUTOFMEMORY;
        // Sends each face to the first material. The joined case does the same for each source
        // mesh, whose faces all take its first material.
        for (uint32_t f = 0; f < mesh.faceCount; ++f) mesh.faceMaterials[f] = 0;
        return mesh.BuildMeshSubsets();
    }

    // Offsets are counted afresh from what each mesh holds.
    uint64_t vertices = 0, faces = 0;
    bool anyNormals = false, anyTexCoords = false;
    for (const auto& mesh : meshes) {
        vertices += mesh->vertexCount;
        faces += mesh->faceCount;
        anyNormals |= mesh->normalCount != 0;
        anyTexCoords |= mesh->texCoordCount != 0;
    }
    // The sums are kept in 64 bits so that this test sees the true totals before they are narrowed
    // to the 32-bit counts.
    if (vertices > UINT32_MAX || faces > UINT32_MAX) return E_FAIL;

    std::unique_ptr<XFileMesh> joined(new (std::nothrow) XFileMesh());
    if (!joined) {
        EchoDebugMessage("ERROR: Unable to allocate memory or find last mesh for concatenation.");
        return E_OUTOFMEMORY;
    }
    joined->name = "ConcatMesh";
    joined->vertexCount = static_cast<uint32_t>(vertices);
    joined->faceCount = static_cast<uint32_t>(faces);
    // One mesh with normals is enough to give each joined vertex a slot. Vertices from meshes
    // without them keep the zeros from Allocate, and positions and normals stay aligned. Texture
    // coordinates work the same way.
    joined->normalCount = anyNormals ? joined->vertexCount : 0;
    joined->texCoordCount = anyTexCoords ? joined->vertexCount : 0;
    joined->positions = Allocate<float>(vertices * 3);
    if (!joined->positions) {
        EchoDebugMessage("ERROR: (XMeshNode) Unable to allocate memory for the concatenated mesh vertex buffer.");
        return E_OUTOFMEMORY;
    }
    joined->faces = Allocate<uint32_t>(faces * 3);
    if (!joined->faces) {
        EchoDebugMessage("ERROR: (XMeshNode) Unable to allocate memory for the concatenated mesh face buffer.");
        return E_OUTOFMEMORY;
    }
    joined->faceMaterials = Allocate<uint32_t>(faces);
    if (!joined->faceMaterials) {
        EchoDebugMessage("ERROR: (XMeshNode) Unable to allocate memory for the concatenated mesh face material buffer.");
        return E_OUTOFMEMORY;
    }
    if (anyTexCoords && !(joined->texCoords = Allocate<float>(vertices * 2))) {
        EchoDebugMessage("ERROR: (XMeshNode) Unable to allocate memory for the concatenated mesh texture coordinate "
                         "buffer.");
        return E_OUTOFMEMORY;
    }
    if (anyNormals && !(joined->normals = Allocate<float>(vertices * 3))) {
        EchoDebugMessage("ERROR: (XMeshNode) Unable to allocate memory for the concatenated mesh normal buffer.");
        return E_OUTOFMEMORY;
    }

    uint32_t vertexOffset = 0, faceOffset = 0;
    for (auto& mesh : meshes) {
        GiveDefaultMaterial(*mesh);
        // Taken before this mesh's materials are moved over, so it is the position its first
        // material will have: after a first mesh with two materials, the second mesh gets 2.
        const uint32_t materialOffset = static_cast<uint32_t>(joined->materials.size());
        mesh->vertexOffset = vertexOffset;
        mesh->faceOffset = faceOffset;
        mesh->materialOffset = materialOffset;
        std::memcpy(&joined->positions[size_t{vertexOffset} * 3], mesh->positions.get(),
                    size_t{mesh->vertexCount} * 3 * sizeof(float));
        // Indices count from the start of their own mesh, so they are shifted by the vertices
        // already placed. After a mesh with 4 vertices, the triangle 0,1,2 becomes 4,5,6.
        for (size_t i = 0; i < size_t{mesh->faceCount} * 3; ++i)
            joined->faces[size_t{faceOffset} * 3 + i] = mesh->faces[i] + vertexOffset;
        for (uint32_t f = 0; f < mesh->faceCount; ++f) joined->faceMaterials[faceOffset + f] = materialOffset;
        // A mesh may hold fewer coordinates than vertices, so the count copied is its own; the
        // slots left over stay zero. Normals below are handled alike.
        if (mesh->texCoordCount)
            std::memcpy(&joined->texCoords[size_t{vertexOffset} * 2], mesh->texCoords.get(),
                        size_t{mesh->texCoordCount} * 2 * sizeof(float));
        if (mesh->normalCount)
            std::memcpy(&joined->normals[size_t{vertexOffset} * 3], mesh->normals.get(),
                        size_t{mesh->normalCount} * 3 * sizeof(float));
        for (auto& material : mesh->materials) joined->materials.push_back(std::move(material));
        vertexOffset += mesh->vertexCount;
        faceOffset += mesh->faceCount;
    }
    joined->materialCount = static_cast<uint32_t>(joined->materials.size());
    // The source meshes have given up their materials by now and are no longer usable on their
    // own, so they are freed before the joined mesh takes their place.
    meshes.clear();
    meshes.push_back(std::move(joined));
    return meshes.back()->BuildMeshSubsets();
}
