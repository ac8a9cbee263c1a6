// The engine's reader of text model files (".x", "xof 0303txt"): frames, meshes with materials
// and skin weights, and key-framed animation sets. A plain load collects records the renderer
// turns into one mesh; a hierarchy load builds frames, meshes, skin information and the
// animation controller through the renderer while it reads.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/D3DXAnim.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/win32/WinTypes.h"

class IGFXAllocateHierarchy;
class IGFXAnimationController;
class IGFXMeshContainer;
class IGFXSkinInfo;
class IGFXTransformFrame;
class IRenderer;

// A frame, or a bone of a mesh's skin weights (then with an offset matrix and influences).
struct XFileFrame {
    float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};   // row-major
    float offsetMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint32_t weightCount = 0;
    std::unique_ptr<uint32_t[]> vertexIndices;   // weightCount
    std::unique_ptr<float[]> weights;            // weightCount
    std::string meshReference;                   // the mesh placed in this frame
    std::string name;
    std::vector<std::unique_ptr<XFileFrame>> children;
};

struct XFileMaterial {
    std::string name;
    float diffuse[4] = {0, 0, 0, 0};   // r, g, b, a
    float specular[4] = {0, 0, 0, 1};
    float emissive[4] = {0, 0, 0, 1};
    float power = 0.0f;
    std::string textureFileName;       // empty when none
};

// The faces of one material (three vertex indices a face).
struct XFileMeshSubset {
    uint32_t faceCount = 0;
    std::unique_ptr<uint32_t[]> faces;
};

struct XFileMesh {
    uint32_t vertexCount = 0;
    uint32_t vertexOffset = 0;
    std::unique_ptr<float[]> positions;   // vertexCount x 3
    uint32_t texCoordCount = 0;
    uint32_t texCoordOffset = 0;
    std::unique_ptr<float[]> texCoords;   // texCoordCount x 2
    uint32_t faceCount = 0;
    uint32_t faceOffset = 0;
    std::unique_ptr<uint32_t[]> faces;    // faceCount x 3, every index below vertexCount
    std::vector<std::unique_ptr<XFileMeshSubset>> subsets;
    uint32_t normalCount = 0;
    uint32_t normalOffset = 0;
    std::unique_ptr<float[]> normals;     // normalCount x 3; normal i belongs to vertex i
    uint32_t materialCount = 0;           // as declared by the material list
    uint32_t materialOffset = 0;
    std::unique_ptr<uint32_t[]> faceMaterials;   // faceCount: the index as read, then the registered ID
    std::vector<std::unique_ptr<XFileMaterial>> materials;
    std::string name;
    std::vector<std::unique_ptr<XFileFrame>> skinWeights;   // one record a bone
    uint32_t boneCount = 0;
    uint32_t maxSkinWeightsPerVertex = 0;
    uint32_t maxSkinWeightsPerFace = 0;

    // One subset a material with the faces of that material; E_FAIL without materials.
    HRESULT BuildMeshSubsets();
};

struct XFileMatrixKey {
    float time = 0.0f;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// The keys of one animated frame (times in ticks).
struct XFileAnimation {
    std::string targetName;
    std::vector<D3DXKEY_VECTOR3> scaleKeys;
    std::vector<D3DXKEY_QUATERNION> rotationKeys;
    std::vector<D3DXKEY_VECTOR3> positionKeys;
    std::vector<XFileMatrixKey> matrixKeys;
};

struct XFileAnimationSet {
    std::string name;
    std::vector<std::unique_ptr<XFileAnimation>> animations;
    int32_t length = 0;   // the largest key time, truncated, in ticks
};

// Everything one reader read.
struct XFileModel {
    std::unique_ptr<XFileFrame> rootFrame;   // the last top-level frame read
    std::vector<std::unique_ptr<XFileMesh>> meshes;
    std::vector<std::unique_ptr<XFileAnimationSet>> animationSets;

    // Joins the meshes of a plain load into one mesh named "ConcatMesh" with one subset per
    // source mesh. A single mesh only gets its subsets; E_FAIL without meshes.
    HRESULT ConcatenateMeshes();
};

// The skeleton copied from the frame records after a hierarchy load.
struct XFileSkeletonNode {
    const XFileFrame* frame = nullptr;   // not owned
    D3DXMATRIX transform;
    D3DXMATRIX matrix1;
    D3DXMATRIX matrix2;
    std::string name;
    std::vector<std::unique_ptr<XFileSkeletonNode>> children;
};

// How the reader treats files outside the common form:
// - A field longer than 254 characters keeps its first 254 with a warning; the rest is passed
//   over through its delimiter. A name left empty counts as unnamed.
// - The end of the file inside a template ends the load with a logged parse error and E_FAIL;
//   a hierarchy load then hands out nothing.
// - Every count is checked against what the rest of the file can hold (at least two characters
//   an item) before anything is allocated; a count that does not fit abandons its template.
// - A face naming a vertex the mesh lacks (or fewer than three) is dropped with a warning, and so
//   is a skin influence on such a vertex; a material index past the materials takes ID 0.
// - Lines with fewer numbers than needed leave the missing values 0; normals and texture
//   coordinates beyond the vertex count are read and not kept.
// - A mesh without a material list draws with attribute 0 (and, once concatenated, a plain white
//   "DEFAULT" material); a mesh without faces or vertices stays in the model without a graphics
//   mesh; a SkinWeights template without weights is a bone that moves no vertex.
// - A material list shorter than the faces repeats its last index for the remaining faces.
// - More than 65,535 vertices make a mesh with 32-bit indices.
// - Animation sets are registered once, after the whole file is read, with a controller made
//   for all of them; every registration is checked. Key kinds other than 0, 1, 2 and 4 are passed
//   over whole.
// - A comment that ends the line of a template's opening brace is passed over.
class CXFileData : public std::ifstream {
public:
    CXFileData();
    ~CXFileData() override;
    CXFileData(const CXFileData&) = delete;
    CXFileData& operator=(const CXFileData&) = delete;

    // Reads the file and builds frames, meshes and the controller through the allocator and
    // the renderer (both required); the caller receives its own references. controller may be null.
    HRESULT LoadHierarchy(const char* path, IGFXAllocateHierarchy* allocator, IGFXTransformFrame** root,
                          IGFXAnimationController** controller, IRenderer* renderer, uint32_t meshOptions);
    // Reads the file without building graphics objects.
    HRESULT LoadMeshes(const char* path);
    XFileModel* GetModel() { return &m_model; }
    XFileSkeletonNode* GetSkeleton() { return m_skeleton.get(); }   // none after LoadMeshes
    double GetTicksPerSecond() const { return m_ticksPerSecond; }

    // The characters a template name, material name or reference field may hold; longer
    // fields are cut here with a warning.
    static constexpr size_t kMaxFieldLength = 254;

    // Token kinds of the text format; End is the end of the file, where a template body
    // cannot go on.
    enum class Token {
        Nothing, End, Error, Unknown, OpenBrace, CloseBrace, XSkinMeshHeader, Header, Template,
        FrameTransformMatrix, Frame, MeshTextureCoords, MeshMaterialList, MeshNormals, Mesh, Material,
        SkinWeights, TextureFilename, AnimationSet, AnimationKey, Animation, AnimTicksPerSecond
    };
    // The number at the start of a field: optional '-', digits, optional '.' and fraction; no
    // exponent. Everything before the first '-', '.' or digit is passed over; none gives 0.
    static float ParseNumber(const char* text);

private:
    HRESULT Open(const char* path);
    void ReadTopLevel();

    // Lexical layer over the file's text held in memory.
    int Peek() const { return m_pos < m_text.size() ? static_cast<unsigned char>(m_text[m_pos]) : -1; }
    int Get() { return m_pos < m_text.size() ? static_cast<unsigned char>(m_text[m_pos++]) : -1; }
    bool AtEnd() const { return m_pos >= m_text.size(); }
    size_t Remaining() const { return m_text.size() - m_pos; }
    Token ReadToken();
    std::string ReadWord();
    std::string ReadTo(char delimiter);
    float ReadNumberTo(char delimiter);
    void SkipPast(char delimiter);
    void SkipOneWhiteSpace();
    // Past the next '{', and past a comment that ends the brace's line, as exporters write
    // them ("Mesh Body { // Body mesh").
    void EnterBlock();
    void SkipCommentAfterBrace();
    void SkipBlock();
    void SkipRestOfBlock();
    std::string ReadTemplateName(const char* base);
    std::string UniqueName(const char* base);
    // False (with the message) when count items of at least minBytes characters each cannot
    // fit in the rest of the file.
    bool CountFits(uint64_t count, size_t minBytes, const char* what);
    // A template body that reached the end of the file.
    void EndedInsideTemplate();

    // Frames and the skeleton.
    void ReadFrame(XFileFrame* parent, IGFXTransformFrame* frame);
    std::unique_ptr<XFileSkeletonNode> ReplicateSkeleton(const XFileFrame* frame);

    // Meshes, materials and skin weights.
    HRESULT ReadMesh(IGFXMeshContainer** out);
    void ReadMeshNormals(XFileMesh& mesh);
    void ReadMeshTextureCoords(XFileMesh& mesh);
    void ReadMeshMaterialList(XFileMesh& mesh);
    std::unique_ptr<XFileMaterial> ReadMaterialBody(std::string name);
    void ReadGlobalMaterial();
    void ReadSkinMeshHeader(XFileMesh& mesh);
    HRESULT ReadSkinWeights(XFileMesh& mesh);
    void RemapMaterialIDs(XFileMesh& mesh);
    // The mesh's faces become the triangles read (three corners each, sourceFaces naming the
    // face as written that each came from), and the face materials follow them.
    HRESULT Triangulate(XFileMesh& mesh, const std::vector<uint32_t>& corners, const std::vector<uint32_t>& sourceFaces);
    HRESULT BuildMeshContainer(XFileMesh& mesh, IGFXMeshContainer** out, bool& keep);
    HRESULT FillSkinInfoData(IGFXSkinInfo* skin, const XFileMesh& mesh);
    void ComputeVertexNormals(IGFXTransformFrame* frame);

    // Animation sets.
    void ReadTicksPerSecond();
    HRESULT ReadAnimationSet();
    HRESULT ReadAnimation(XFileAnimationSet& set);
    HRESULT ReadAnimationKey(XFileAnimation& animation);
    HRESULT FinalizeAnimationSets();
    HRESULT InitAnimationController(uint32_t outputs, uint32_t sets, uint32_t tracks, uint32_t events);

    std::string m_fileName;
    std::string m_text;   // the whole file, carriage returns before line feeds removed
    size_t m_pos = 0;
    bool m_endedInsideTemplate = false;
    static constexpr int kMaxFrameDepth = 200;   // keeps hostile nesting off the stack's end
    int m_frameDepth = 0;
    XFileFrame* m_currentFrame = nullptr;   // the current top-level frame
    IGFXAnimationController* m_controller = nullptr;
    std::vector<std::unique_ptr<XFileMaterial>> m_globalMaterials;
    IGFXAllocateHierarchy* m_allocator = nullptr;
    bool m_hierarchyMode = false;
    bool m_needsNormals = false;
    XFileModel m_model;
    std::unique_ptr<XFileSkeletonNode> m_skeleton;
    float m_lastKeyTime = 0.0f;
    double m_ticksPerSecond = 24.0;
    IRenderer* m_renderer = nullptr;
    IGFXTransformFrame* m_graphicsRoot = nullptr;   // during LoadHierarchy
    uint32_t m_meshOptions = 0;
};
