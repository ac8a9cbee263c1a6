// The engine's text model-file (".x") reader, declared here for the renderer core, which loads
// a single mesh or a frame hierarchy through it; the scene's model reader builds it.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"

class IGFXAllocateHierarchy;
class IGFXTransformFrame;
class IGFXAnimationController;
class IRenderer;
struct XFileFrame;
struct XFileAnimationSet;
struct XFileSkeletonNode;

struct XFileMaterial {
    std::string name;
    float diffuse[4] = {0, 0, 0, 0};    // r, g, b, a
    float specular[4] = {0, 0, 0, 1};
    float emissive[4] = {0, 0, 0, 1};
    float power = 0.0f;
    std::string textureFileName;         // empty when none
};

// The faces of one material (three vertex indices a face).
struct XFileMeshSubset {
    uint32_t faceCount = 0;
    std::unique_ptr<uint32_t[]> faces;
};

struct XFileMesh {
    uint32_t vertexCount = 0;
    uint32_t vertexOffset = 0;
    std::unique_ptr<float[]> positions;       // vertexCount x 3
    uint32_t texCoordCount = 0;
    uint32_t texCoordOffset = 0;
    std::unique_ptr<float[]> texCoords;       // texCoordCount x 2
    uint32_t faceCount = 0;
    uint32_t faceOffset = 0;
    std::unique_ptr<uint32_t[]> faces;        // faceCount x 3
    std::vector<std::unique_ptr<XFileMeshSubset>> subsets;
    uint32_t normalCount = 0;
    uint32_t normalOffset = 0;
    std::unique_ptr<float[]> normals;         // normalCount x 3; normal i belongs to vertex i
    uint32_t materialCount = 0;
    uint32_t materialOffset = 0;
    std::unique_ptr<uint32_t[]> faceMaterials;
    std::vector<std::unique_ptr<XFileMaterial>> materials;
    std::string name;
};

// Everything one reader read.
struct XFileModel {
    XFileFrame* rootFrame = nullptr;   // owned by the model
    std::vector<std::unique_ptr<XFileMesh>> meshes;
    std::vector<XFileAnimationSet*> animationSets;   // owned by the model

    // Joins the meshes of a plain load into one mesh with one subset per source mesh; E_FAIL
    // with fewer than two meshes.
    HRESULT ConcatenateMeshes();
};

class CXFileData : public std::ifstream {
public:
    CXFileData();
    ~CXFileData() override;
    CXFileData(const CXFileData&) = delete;
    CXFileData& operator=(const CXFileData&) = delete;

    // Reads the file and builds frames, meshes and the controller through the allocator and
    // the renderer; the caller receives its own references.
    HRESULT LoadHierarchy(const char* path, IGFXAllocateHierarchy* allocator, IGFXTransformFrame** root,
                          IGFXAnimationController** controller, IRenderer* renderer, uint32_t meshOptions);
    // Reads the file without building graphics objects.
    HRESULT LoadMeshes(const char* path);
    XFileModel* GetModel();
    XFileSkeletonNode* GetSkeleton();   // none after LoadMeshes

private:
    struct State;
    std::unique_ptr<State> m_state;
};
