// Drawing of the video window's tiles.
#include "engine/ui/CBinkWinNode.h"

#include <iterator>

#include "engine/render/CDrawManager.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/TextureTileVertex.h"

namespace {
// Depth test, depth writes, lighting and alpha blending off while the movie is drawn.
constexpr int32_t kMovieStates[] = {3, 0, 40, 13};
}   // namespace

// Draws a movie as textured four-vertex strips on top of an overlay node. SetTiles supplies the
// textures, Render pairs tile i with vertices 4*i to 4*i+3 of the inherited quad buffer, and
// ReleaseQuad or the destructor gives the references back. While there are no tiles, Render draws
// the overlay and then falls back to the base node's drawing.
CBinkWinNode::CBinkWinNode() : m_overlay(new CMWinNode)
{
    m_overlay->AddRef();
}

CBinkWinNode::~CBinkWinNode()
{
    ReleaseTiles();
    m_overlay->Release();
}

void CBinkWinNode::ReleaseTiles()
{
    for (CTextureWrapper* t : m_tiles) t->Release();
    m_tiles.clear();
}

void CBinkWinNode::ReleaseQuad()
{
    CMWinNode::ReleaseQuad();
    m_overlay->ReleaseQuad();
    ReleaseTiles();
}

void CBinkWinNode::SetTiles(const std::vector<CTextureWrapper*>& textures)
{
    // The new references are taken before the old ones go, so a texture found in both lists cannot
    // drop to zero in between.
    for (CTextureWrapper* t : textures)
        if (t) t->AddRef();
    ReleaseTiles();
    for (CTextureWrapper* t : textures)
        if (t) m_tiles.push_back(t);
}

HRESULT CBinkWinNode::Render(CScene* scene)
{
    m_overlay->Render(scene);
    if (m_tiles.empty()) return CMWinNode::Render(scene);
    // Three tiles need 12 vertices. This return and the next one come before the first
    // RenderStatePush, which keeps pushes and pops balanced.
    if (!m_quadBuffer || !m_quadBuffer->IsLoaded() ||
        m_quadBuffer->GetVertexCount() < static_cast<int32_t>(4 * m_tiles.size()))
        return S_OK;
    CDrawManager* manager = GetDrawManager();
    if (!manager || !manager->HasScreenSpaceEffect()) return S_OK;
    for (int32_t state : kMovieStates) RenderStatePush(state, 0);
    if (CInputLayoutWrapper* layout = GetTextureTileInputLayout()) {
        manager->SetInputLayout(layout);
        layout->Release();
    }
    manager->SetPrimitiveTopology(GFXPT_TRIANGLESTRIP);
    manager->SetVertexBuffer(0, m_quadBuffer, 0, sizeof(TextureTileVertex));
    HRESULT result = S_OK;
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        IGFXTexture* texture = m_tiles[i]->GetGFXObject();
        // Skipping a tile leaves i in step with the vertex offset of the tiles after it.
        if (!texture) continue;
        const HRESULT hr = manager->RenderTextureQuad(4, static_cast<uint32_t>(4 * i), texture);
        if (FAILED(hr)) result = hr;
    }
    DrawText();
    for (auto it = std::rbegin(kMovieStates); it != std::rend(kMovieStates); ++it) RenderStatePop(*it);
    return result;
}
