// Draws the ticker's visible texts.
#include "game/screens/CTickerNode.h"

#include "engine/render/CSpriteWrapper.h"
#include "platform/d3d9/D3DXSprite.h"

void CTickerNode::SetColors(uint32_t textColor, int32_t shadowOffset, uint32_t shadowColor)
{
    m_textColor = textColor;
    m_shadowOffsetY = shadowOffset;
    m_shadowColor = shadowColor;
}

HRESULT CTickerNode::DrawEntries()
{
    HRESULT result = S_OK;
    for (const TickerEntry& entry : m_entries) {
        const HRESULT drawn = DrawTextLine(entry.text, entry.rect, false);
        if (FAILED(drawn) && !entry.text.empty()) result = drawn;
    }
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
