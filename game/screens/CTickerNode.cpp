// Draws the ticker's visible texts.
#include "game/screens/CTickerNode.h"

#include "engine/render/CSpriteWrapper.h"
#include "platform/d3d9/D3DXFontFace.h"
#include "platform/d3d9/D3DXSprite.h"

void CTickerNode::SetColors(uint32_t textColor, int32_t shadowOffset, uint32_t shadowColor)
{
    m_textColor = textColor;
    m_shadowOffsetY = shadowOffset;
    m_shadowColor = shadowColor;
}

namespace {

// The text's rectangle cut at the ticker's edges, and the format that keeps every glyph where it
// stood: a text cut on the left only is laid out from its right end. A text cut on both sides is
// cut by the font on the right only.
uint32_t CutAtClip(RECT& rect, const RECT& clip, uint32_t format)
{
    const bool cutLeft = rect.left < clip.left, cutRight = rect.right > clip.right;
    if (!cutLeft && !cutRight) return format;
    const uint32_t single = format & ~uint32_t(DT_NOCLIP | DT_CENTER | DT_RIGHT | DT_WORDBREAK);
    if (cutLeft && !cutRight) {
        rect.left = clip.left;
        return single | DT_RIGHT;
    }
    rect.right = clip.right;
    return single;
}

}  // namespace

HRESULT CTickerNode::DrawEntries()
{
    // The device's scissor cuts the texts at the ticker's edges, and the font cuts them as well:
    // on some multisampled targets the scissor lets a column of partly covered pixels through.
    const bool clipped = m_clip.right > m_clip.left && m_clip.bottom > m_clip.top;
    const uint32_t format = m_textFormat;
    HRESULT result = S_OK;
    for (const TickerEntry& entry : m_entries) {
        RECT rect = entry.rect;
        if (clipped) {
            m_textFormat = CutAtClip(rect, m_clip, format);
            if (rect.right <= rect.left) continue;
        }
        const HRESULT drawn = DrawTextLine(entry.text, rect, false);
        if (FAILED(drawn) && !entry.text.empty()) result = drawn;
    }
    m_textFormat = format;
    return result;
}

HRESULT CTickerNode::DrawText()
{
    if (m_entries.empty() || m_fontName.empty() || !m_drawRoot) return E_FAIL;
    IDirect3DDevice9* device = nullptr;
    if (m_clip.right > m_clip.left && m_clip.bottom > m_clip.top) {
        if (ID3DXSprite* sprite = m_drawRoot->GetSprite()) {
            sprite->GetDevice(&device);
            sprite->Release();
        }
    }
    if (!device) return DrawEntries();
    // The scissor is the device's: put back what the frame had around the texts.
    DWORD wasEnabled = FALSE;
    RECT wasRect{0, 0, 0, 0};
    device->GetRenderState(D3DRS_SCISSORTESTENABLE, &wasEnabled);
    device->GetScissorRect(&wasRect);
    device->SetScissorRect(&m_clip);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    const HRESULT result = DrawEntries();
    device->SetScissorRect(&wasRect);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, wasEnabled);
    device->Release();
    return result;
}
