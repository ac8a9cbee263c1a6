// Draws the ticker's visible texts.
#include "game/screens/CTickerNode.h"

void CTickerNode::SetColors(uint32_t textColor, int32_t shadowOffset, uint32_t shadowColor)
{
    m_textColor = textColor;
    m_shadowOffsetY = shadowOffset;
    m_shadowColor = shadowColor;
}

HRESULT CTickerNode::DrawText()
{
    if (m_entries.empty() || m_fontName.empty() || !m_drawRoot) return E_FAIL;
    HRESULT result = S_OK;
    for (const TickerEntry& entry : m_entries) {
        const HRESULT drawn = DrawTextLine(entry.text, entry.rect, false);
        if (FAILED(drawn) && !entry.text.empty()) result = drawn;
    }
    return result;
}
