// Formatted text: one shadowed line per rectangle with the node's font and attributes.
#include "engine/ui/CFormattedTextWinNode.h"

#include <algorithm>

// Keeps texts and rectangles in two parallel lists that are filled and cleared together, so that
// index i names one line in both.
void CFormattedTextWinNode::ClearLines()
{
    m_lines.clear();
    m_rects.clear();
}

void CFormattedTextWinNode::ResetLines(size_t count)
{
    ClearLines();
    m_lines.reserve(count);
    m_rects.reserve(count);
}

void CFormattedTextWinNode::AddLine(const char* text, const RECT& rect)
{
    m_lines.emplace_back(text ? text : "");
    m_rects.push_back(rect);
}

HRESULT CFormattedTextWinNode::DrawText()
{
    if (m_lines.empty()) return CMWinNode::DrawText();
    // Success needs only one line that draws; failures of the others are not reported.
    HRESULT result = E_FAIL;
    const size_t count = std::min(m_lines.size(), m_rects.size());
    for (size_t i = 0; i < count; ++i)
        if (SUCCEEDED(DrawTextLine(m_lines[i], m_rects[i], false))) result = S_OK;
    return result;
}
