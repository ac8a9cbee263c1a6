// The draw-tree node of a window (declared here for the texture painter; the window toolkit
// builds it): the texture and tiles it draws.
#pragma once

#include <cstdint>

class CTextureWrapper;
class CVertexBufferWrapper;
class CIndexBufferWrapper;

class CMWinNode {
public:
    CMWinNode() = default;
    ~CMWinNode();
    CMWinNode(const CMWinNode&) = delete;
    CMWinNode& operator=(const CMWinNode&) = delete;

    void SetTexture(CTextureWrapper* texture);   // a reference held; null drops it
    void SetTiles(CVertexBufferWrapper* vertices, CIndexBufferWrapper* indices, int32_t count);   // references held
    void DropDrawing();                          // texture, tiles and count
    int32_t GetTileCount() const { return m_count; }
    CTextureWrapper* GetTexture() const { return m_texture; }

private:
    CTextureWrapper* m_texture = nullptr;
    CVertexBufferWrapper* m_vertices = nullptr;
    CIndexBufferWrapper* m_indices = nullptr;
    int32_t m_count = 0;
};
