// A mesh of the engine (vertex, index and attribute buffers, attribute table, declaration,
// adjacency), and its Direct3D 9 access view. Adjacency arrays hold three entries per face.
#pragma once

#include <cstdint>

#include "engine/render/GFXTypes.h"
#include "engine/render/ICoreUnknown.h"
#include "platform/d3d9/D3DXMesh.h"

class IGFXBuffer;
class IGFXMeshBuffer;

// {6A819F91-47D2-4592-9C99-5D3AF2D1FD6F}
inline constexpr GUID IID_IGFXMesh9 = {0x6a819f91, 0x47d2, 0x4592, {0x9c, 0x99, 0x5d, 0x3a, 0xf2, 0xd1, 0xfd, 0x6f}};

class IGFXMesh : public ICoreUnknown {
public:
    ~IGFXMesh() override = default;
    // E_FAIL when the mesh is invalid; report writes the validation text to the debug log.
    virtual HRESULT Validate(const DWORD* adjacency, bool report) = 0;
    virtual uint32_t GetOptions() = 0;   // engine mesh options
    virtual uint32_t GetNumVertices() = 0;
    virtual uint32_t GetNumFaces() = 0;
    // flags: engine optimisation flags; vertexRemap (optional) receives a new buffer.
    virtual HRESULT OptimizeInplace(uint32_t flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                                    IGFXMeshBuffer** vertexRemap) = 0;
    // The cleaned mesh replaces the held one.
    virtual HRESULT Clean(int32_t cleanType, const DWORD* adjacencyIn, DWORD* adjacencyOut, bool report) = 0;
    virtual HRESULT LockAttributeBuffer(int32_t mode, DWORD** data) = 0;
    virtual HRESULT UnlockAttributeBuffer() = 0;
    // table null: *count receives the number of ranges. Otherwise at most *count ranges are
    // copied and *count says how many were.
    virtual HRESULT GetAttributeTable(GFXAttributeRange* table, uint32_t* count) = 0;
    virtual int32_t GetMeshKind() = 0;
    // A new element array (free with delete[]); the result is the element count or the
    // conversion's failure.
    virtual int32_t GetDeclaration(GFXInputElement** elements) = 0;
    virtual uint32_t GetNumBytesPerVertex() = 0;
    virtual HRESULT GetVertexBuffer(IGFXBuffer** out) = 0;   // a new buffer object, one reference
    virtual HRESULT LockVertexBuffer(int32_t mode, void** data) = 0;
    virtual HRESULT UnlockVertexBuffer() = 0;
    virtual HRESULT GetIndexBuffer(IGFXBuffer** out) = 0;
    virtual HRESULT LockIndexBuffer(int32_t mode, void** data) = 0;
    virtual HRESULT UnlockIndexBuffer() = 0;
    virtual HRESULT GenerateAdjacency(float epsilon, DWORD* adjacency) = 0;
};

class IGFXMesh9 : public ICoreUnknown {
public:
    virtual ID3DXMesh* GetNativeMesh() = 0;   // one reference
};
