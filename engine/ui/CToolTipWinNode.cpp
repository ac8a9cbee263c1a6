// The tool tip's border, background and text.
#include "engine/ui/CToolTipWinNode.h"

#include "engine/render/CDrawManager.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/TextureTileVertex.h"

namespace {
// Draws a tool tip as up to two textured quads and then its text, between a push and a pop of two
// render states. The background buffer goes first and without a texture, so the node's own quad
// lands over it. Without an own quad, a primitive count or a screen-space effect, Render returns
// S_OK before it touches any state.
constexpr int32_t kDepthWrites = 3, kLighting = 40;

bool Drawable(CVertexBufferWrapper* buffer) { return buffer && buffer->IsLoaded() && buffer->GetVertexCount() > 0; }
}   // namespace

CToolTipWinNode::~CToolTipWinNode()
{
    if (m_background) m_background->Release();
}

void CToolTipWinNode::SetBackgroundGeometry(CVertexBufferWrapper* geometry)
{
    // The new reference is taken before the old one is dropped, so passing the buffer already held
    // cannot free it in between.
    if (geometry) geometry->AddRef();
    if (m_background) m_background->Release();
    m_background = geometry;
}

HRESULT CToolTipWinNode::Render(CScene*)
{
    if (!m_quadBuffer || m_primitiveCount == 0) return S_OK;
    CDrawManager* manager = GetDrawManager();
    if (!manager || !manager->HasScreenSpaceEffect()) return S_OK;
    RenderStatePush(kDepthWrites, 0);
    RenderStatePush(kLighting, 0);
    if (CInputLayoutWrapper* layout = GetTextureTileInputLayout()) {
        manager->SetInputLayout(layout);
        layout->Release();
    }
    manager->SetPrimitiveTopology(GFXPT_TRIANGLESTRIP);
    HRESULT result = S_OK;
    if (Drawable(m_background)) {
        manager->SetVertexBuffer(0, m_background, 0, sizeof(TextureTileVertex));
        result = manager->RenderTextureQuad(static_cast<uint32_t>(m_background->GetVertexCount()), 0, nullptr);
    }
    // No texture at all still draws the quad; a texture that is not loaded yet skips it, while the
    // text is drawn either way.
    if (Drawable(m_quadBuffer) && (!m_texture || m_texture->IsLoaded())) {
        manager->SetVertexBuffer(0, m_quadBuffer, 0, sizeof(TextureTileVertex));
        result = manager->RenderTextureQuad(static_cast<uint32_t>(m_quadBuffer->GetVertexCount()), 0,
                                            m_texture ? m_texture->GetGFXObject() : nullptr);
    }
    DrawText();
    RenderStatePop(kLighting);
    RenderStatePop(kDepthWrites);
    return result;
}
