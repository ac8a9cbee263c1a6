// The background picture behind a 3-D view: one textured, tinted rectangle in screen pixels,
// four pre-transformed tile vertices drawn as a strip through the screen-space effect.
#pragma once

#include <string>

#include "engine/render/TextureTileVertex.h"
#include "engine/scene/CSceneNode.h"
#include "engine/ui/IBackground.h"

class CTextureWrapper;
class CVertexBufferWrapper;

// Built and changed on the main thread; the vertex buffer is filled by a render task and the
// node drawn by the draw manager. A picture still loading draws nothing.
class CBackgroundNode : public CSceneNode, public IBackground, public IColoredNode {
public:
    CBackgroundNode();
    ~CBackgroundNode() override;

    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CSceneNode::AddRef(); }
    LONG Release() override { return CSceneNode::Release(); }
    LONG GetRefCount() override { return CSceneNode::GetRefCount(); }

    HRESULT SetRect(const RECT& rect) override;
    HRESULT SetTransform(const D3DXMATRIX* matrix) override;
    HRESULT GetScreenBounds(RECT*) override { return E_NOTIMPL; }
    const D3DXMATRIX* GetTransform() override { return &m_transform; }

    HRESULT SetColor(uint32_t index, const float* colour) override;
    const float* GetColor(uint32_t index, float* out) override;
    int32_t GetColorCount() override { return 1; }

    // E_FAIL while the picture or the vertex buffer is not loaded.
    HRESULT Render(CScene* scene) override;
    HRESULT Initialize(CScene* scene) override;

    // The rectangle, then (with a name) the picture by that file name; 0.
    HRESULT SetTexture(const RECT& rect, const char* fileName);

    const TextureTileVertex* GetVertices() const { return m_vertices; }
    CVertexBufferWrapper* GetVertexBuffer() const { return m_vertexBuffer; }   // no reference added
    CTextureWrapper* GetTexture() const { return m_texture; }                  // no reference added
    const std::string& GetTextureName() const { return m_textureName; }

private:
    TextureTileVertex m_vertices[4];
    CTextureWrapper* m_texture = nullptr;            // one reference
    CVertexBufferWrapper* m_vertexBuffer = nullptr;  // one reference
    std::string m_textureName;
    D3DXMATRIX m_transform;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
