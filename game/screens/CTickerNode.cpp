// Draws the ticker's visible texts.
#include "game/screens/CTickerNode.h"

#include <string>

#include "engine/render/CDrawManager.h"
#include "engine/render/CFontManager.h"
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
// stood: a text cut on the left only is laid out from its right end. A text cut on both sides that
// cannot be split is cut by the font on the right only.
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

bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where a text wider than the ticker is split so that each part is cut by the font on one side
// only: the first character boundary whose leading part reaches the left edge (not after a
// space, which a right-aligned layout would not count). npos when there is none to be had.
size_t SplitAtLeftEdge(CFontManager& fonts, const char* font, const std::string& text, LONG left, LONG edge,
                       uint32_t format, LONG* splitX)
{
    auto reach = [&](size_t length) {
        RECT r{left, 0, left, 0};
        if (length == 0 || FAILED(fonts.CalcTextRect(font, text.substr(0, length).c_str(), &r, format, true, nullptr)))
            return left;
        return r.right;
    };
    size_t low = 1, high = text.size();   // the shortest leading part reaching the edge lies in [low, high]
    if (reach(high) < edge) return std::string::npos;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (reach(middle) >= edge) high = middle;
        else low = middle + 1;
    }
    size_t split = low;
    while (split < text.size() && (Continuation(text[split]) || text[split - 1] == ' ')) ++split;
    if (split >= text.size()) return std::string::npos;
    *splitX = reach(split);
    return split;
}

}  // namespace

HRESULT CTickerNode::DrawSplit(const TickerEntry& entry, uint32_t format, bool* drawn)
{
    // (The font cuts a text at one side of its rectangle only, where its layout does not start;
    // the scissor alone lets partly covered pixels through on multisampled targets.)
    *drawn = false;
    CDrawManager* manager = GetDrawManager();
    CFontManager* fonts = manager ? manager->GetFontManager() : nullptr;
    if (!fonts) return S_OK;
    const uint32_t single = format & ~uint32_t(DT_NOCLIP | DT_CENTER | DT_RIGHT | DT_WORDBREAK);
    LONG splitX = 0;
    const size_t split =
        SplitAtLeftEdge(*fonts, m_fontName.c_str(), entry.text, entry.rect.left, m_clip.left, single, &splitX);
    if (split == std::string::npos || splitX > m_clip.right) return S_OK;
    *drawn = true;
    HRESULT result = S_OK;
    m_textFormat = single | DT_RIGHT;
    if (splitX > m_clip.left) {
        const HRESULT first =
            DrawTextLine(entry.text.substr(0, split), RECT{m_clip.left, entry.rect.top, splitX, entry.rect.bottom}, false);
        if (FAILED(first)) result = first;
    }
    m_textFormat = single;
    const HRESULT second =
        DrawTextLine(entry.text.substr(split), RECT{splitX, entry.rect.top, m_clip.right, entry.rect.bottom}, false);
    return FAILED(second) ? second : result;
}

HRESULT CTickerNode::DrawEntries()
{
    // The device's scissor cuts the texts at the ticker's edges, and the font cuts them as well:
    // on some multisampled targets the scissor lets a column of partly covered pixels through.
    const bool clipped = m_clip.right > m_clip.left && m_clip.bottom > m_clip.top;
    const uint32_t format = m_textFormat;
    HRESULT result = S_OK;
    for (const TickerEntry& entry : m_entries) {
        RECT rect = entry.rect;
        if (clipped && rect.left < m_clip.left && rect.right > m_clip.right) {
            bool split = false;
            const HRESULT drawn = DrawSplit(entry, format, &split);
            if (FAILED(drawn)) result = drawn;
            if (split) continue;
        }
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
