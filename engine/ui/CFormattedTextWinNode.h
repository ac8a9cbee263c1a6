// The node of a formatted text window: its lines, each in its own rectangle.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/CMWinNode.h"

class CFormattedTextWinNode : public CMWinNode {
public:
    // With lines, as many as both lists hold are drawn; without, the window's own text.
    HRESULT DrawText() override;
    void ClearLines();
    void ResetLines(size_t count);   // cleared, room for count
    void AddLine(const char* text, const RECT& rect);
    size_t GetLineCount() const { return m_lines.size(); }

private:
    std::vector<std::string> m_lines;
    std::vector<RECT> m_rects;
};
