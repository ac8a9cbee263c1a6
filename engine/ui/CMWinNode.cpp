// The window node: its picture through the screen-space effect and its text through the font
// manager.
#include "engine/ui/CMWinNode.h"

#include "engine/render/CDrawManager.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CSpriteWrapper.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/TextureTileVertex.h"
#include "platform/d3d9/D3DXSprite.h"

namespace {

template <typename T>
void Hold(T*& slot, T* object)
{
    // The new object gains its reference before the old one loses its own, so setting the object
    // already held cannot destroy it. A null object just empties the slot.
    if (object) object->AddRef();
    if (slot) slot->Release();
    slot = object;
}

constexpr uint32_t kTileStride = sizeof(TextureTileVertex);

}   // namespace

CMWinNode::CMWinNode()
{
    SetThreadSafe(1);   // the render thread may hold the node of an earlier frame
}

CMWinNode::~CMWinNode()
{
    ReleaseQuad();
    if (m_drawRoot) m_drawRoot->Release();
    m_drawRoot = nullptr;
}

void CMWinNode::SetDrawState(const char* fontName, const RECT* rect, uint32_t textFormat, uint32_t textColor,
                             int32_t shadowOffsetY, uint32_t shadowColor, int32_t outline, int32_t shadowOffsetX,
                             int32_t underline, int32_t underlineOffset, int32_t ellipsis)
{
    // A null font name becomes empty, which makes DrawTextLine return E_FAIL without drawing.
    m_fontName = fontName ? fontName : "";
    if (rect) m_textRect = *rect;
    m_textFormat = textFormat;
    m_textColor = textColor;
    m_shadowOffsetY = shadowOffsetY;
    m_shadowColor = shadowColor;
    m_outline = outline;
    m_shadowOffsetX = shadowOffsetX;
    m_underline = underline;
    m_underlineOffset = underlineOffset;
    m_ellipsis = ellipsis;
}

void CMWinNode::SetDrawRoot(CSpriteWrapper* root) { Hold(m_drawRoot, root); }

void CMWinNode::SetQuad(CVertexBufferWrapper* vertices, CIndexBufferWrapper* indices)
{
    Hold(m_quadBuffer, vertices);
    Hold(m_indexBuffer, indices);
}

void CMWinNode::SetQuadTexture(CTextureWrapper* texture) { Hold(m_texture, texture); }

void CMWinNode::ReleaseQuad()
{
    // The type is spelled out because it cannot be deduced from nullptr.
    Hold<CVertexBufferWrapper>(m_quadBuffer, nullptr);
    Hold<CIndexBufferWrapper>(m_indexBuffer, nullptr);
    Hold<CTextureWrapper>(m_texture, nullptr);
    m_primitiveCount = 0;
}

void CMWinNode::DropDrawRootReference()
{
    // The pointer stays set although the node's reference is gone. RetakeDrawRootReference has to
    // follow before the node draws or is destroyed, since the destructor releases the root again.
    if (m_drawRoot) m_drawRoot->Release();
}

void CMWinNode::RetakeDrawRootReference()
{
    if (m_drawRoot) m_drawRoot->AddRef();
}

bool CMWinNode::IsQuadDrawable() const
{
    if (!m_quadBuffer || !m_indexBuffer || m_primitiveCount == 0) return false;
    if (!m_quadBuffer->IsLoaded() || !m_indexBuffer->IsLoaded() || m_quadBuffer->GetVertexCount() <= 0) return false;
    // A picture without a texture counts as drawable, and DrawQuad then passes a null texture on.
    return !m_texture || m_texture->IsLoaded();
}

HRESULT CMWinNode::DrawQuad(CDrawManager* manager)
{
    // GetTextureTileInputLayout hands over a reference, which is released once the manager has the
    // layout.
    if (CInputLayoutWrapper* layout = GetTextureTileInputLayout()) {
        manager->SetInputLayout(layout);
        layout->Release();
    }
    manager->SetPrimitiveTopology(GFXPT_TRIANGLESTRIP);
    // Both buffers are used unchecked from here on, so DrawQuad may run only after IsQuadDrawable
    // returned true.
    manager->SetVertexBuffer(0, m_quadBuffer, 0, kTileStride);
    manager->SetIndexBuffer(m_indexBuffer);
    return manager->RenderTextureQuadIndexed(0, 0, static_cast<uint32_t>(m_quadBuffer->GetVertexCount()),
                                             static_cast<uint32_t>(m_primitiveCount),
                                             m_texture ? m_texture->GetGFXObject() : nullptr);
}

HRESULT CMWinNode::Render(CScene*)
{
    HRESULT result = S_OK;
    if (IsQuadDrawable()) {
        CDrawManager* manager = GetDrawManager();
        // Returning here skips the text too, so a window's text does not appear without its
        // picture. A node with no drawable picture never reaches this test and goes straight to
        // its text.
        if (!manager || !manager->HasScreenSpaceEffect()) return S_OK;
        result = DrawQuad(manager);
    }
    // The text's result is dropped: a node without text or font gets E_FAIL from DrawText, which
    // is no failure of the node. The call is virtual, so a derived node can draw its text
    // differently.
    DrawText();
    return result;
}

HRESULT CMWinNode::DrawTextLine(const std::string& text, const RECT& rect, bool ellipsis)
{
    if (text.empty() || m_fontName.empty() || !m_drawRoot) return E_FAIL;
    CDrawManager* manager = GetDrawManager();
    CFontManager* fonts = manager ? manager->GetFontManager() : nullptr;
    if (!fonts) return E_FAIL;
    // The sprite comes with a reference, released at the end. Nothing between here and that
    // release may return early, or the reference and the open Begin would be left behind.
    ID3DXSprite* sprite = m_drawRoot->GetSprite();
    if (!sprite) return E_FAIL;
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    // The ellipsis call takes no horizontal shadow offset, so m_shadowOffsetX has an effect only
    // on the other path.
    if (ellipsis)
        fonts->DrawTextEllipsis(m_fontName.c_str(), text.c_str(), &rect, m_textFormat, m_textColor, sprite,
                                m_shadowOffsetY, m_outline != 0, m_shadowColor, m_underline != 0, m_underlineOffset);
    else
        fonts->DrawTextShadowed(m_fontName.c_str(), text.c_str(), &rect, m_textFormat, m_textColor, sprite,
                                m_shadowOffsetY, m_outline != 0, m_shadowColor, m_shadowOffsetX, m_underline != 0,
                                m_underlineOffset);
    sprite->End();
    sprite->Release();
    return S_OK;
}

HRESULT CMWinNode::DrawText() { return DrawTextLine(m_text, m_textRect, m_ellipsis != 0); }
