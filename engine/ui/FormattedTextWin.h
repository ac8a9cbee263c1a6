// A block of text longer than one line: word-wrapped to the window with its font, paged by
// whole lines with an optional scroll bar, optionally grown to the text or centred vertically,
// and a rolling mode in which the lines move up continuously (credits).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/GeometryHelpers.h"
#include "engine/ui/MWin.h"

class ScrollBar;

namespace FormattedTextMsg {
constexpr uint32_t StartRolling = 0x8043;
}   // namespace FormattedTextMsg

class FormattedTextWin : public MWin {
public:
    FormattedTextWin(MWin* parent, uint16_t id);
    ~FormattedTextWin() override;

    void SetText(const char* text) override;
    // The number of lines added.
    int32_t AppendText(const char* text, int32_t lineBreak);
    void ScrollLines(int32_t lines);
    void SetFirstLine(int32_t line);
    void StartRolling(int16_t speed, MWinList* join);
    void StopRolling();
    // The bar shows the pages; the window becomes a listener of its slider.
    void SetScrollBar(ScrollBar* bar);
    ScrollBar* GetScrollBar() const { return m_scrollBar; }
    void SetAutoSize(int32_t on, int32_t maxHeight);
    // One step of the rolling lines (the frame update's milliseconds).
    void Roll(uint32_t milliseconds);
    // Wraps and measures the text again: 0, or E_FAIL with nothing to format.
    HRESULT Format();

    const std::string& GetWrappedText() const { return m_wrapped; }
    const std::string& GetVisibleText() const { return m_visible; }
    int32_t GetLineCount() const { return m_lineCount; }
    int32_t GetLinesPerPage() const { return m_linesPerPage; }
    int32_t GetLineHeight() const { return m_lineHeight; }
    int32_t GetFirstLine() const { return m_firstLine; }
    int32_t GetTextOffset() const { return m_textOffset; }
    const std::vector<FloatRect>& GetRollingRects() const { return m_currentRects; }

    void Show() override;
    void UpdateDrawCoordinates() override;
    void CreateNode() override;

protected:
    void FillNode() override;
    void Reformat();
    void BuildVisibleText();
    void CheckScrollBar();

    int32_t m_needsFormat = 0;
    int16_t m_textOffset = 0;
    int16_t m_firstLine = 0;
    int16_t m_topOffset = 0;
    int16_t m_rollValue = 0;
    int16_t m_rollSpeed = 0;
    int16_t m_lineHeight = 0;
    int16_t m_lineCount = 0;
    int32_t m_linesPerPage = -1;
    ScrollBar* m_scrollBar = nullptr;   // a child window
    float m_rollPosition = 0.0f;
    int32_t m_textChanged = 0;
    std::string m_wrapped;
    std::string m_visible;
    std::vector<std::string> m_rollLines;
    std::vector<RECT> m_measuredRects;
    std::vector<FloatRect> m_currentRects;
    size_t m_firstDrawn = 0;
    int32_t m_autoSize = 0;
    int32_t m_maxHeight = 0;
    MWinList m_joined;
    MWinList* m_joinedList = nullptr;
};

// The formatted text window's message function.
int32_t FormattedTextWinCallback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
