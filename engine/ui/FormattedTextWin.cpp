// The formatted text window: formatting, paging with the scroll bar, rolling and its callback.
#include "engine/ui/FormattedTextWin.h"

#include <algorithm>
#include <cmath>

#include "engine/render/CDrawManager.h"
#include "engine/render/CFontManager.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/ui/CFormattedTextWinNode.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/ToolTipSwitch.h"

namespace {
// Wraps a text to the window's width and shows it either a page at a time or as lines rolling
// upwards. SetText and AppendText go through Reformat, where Format makes m_wrapped and the line
// counts, BuildVisibleText cuts out the page at m_firstLine, and FillNode hands that page to the
// node. The scroll bar's slider decides the first line. With a roll speed above 0, Format also
// splits the text into lines with rectangles, Roll moves copies of these by the frame time, and
// FillNode passes on the lines in view.
constexpr uint32_t kNoClip = 0x100, kVerticallyCentred = 0x4;

CFontManager* Fonts()
{
    CDrawManager* manager = GetDrawManager();
    return manager ? manager->GetFontManager() : nullptr;
}
}   // namespace

FormattedTextWin::FormattedTextWin(MWin* parent, uint16_t id) : MWin(parent)
{
    m_name = "Formatted Text Win";
    m_callback = FormattedTextWinCallback;
    m_id = id;
}

FormattedTextWin::~FormattedTextWin()
{
    // Unlinks m_joined, a member of this window, from the list it may be in; the list would
    // otherwise point into a destroyed object.
    StopRolling();
    m_scrollBar = nullptr;
}

void FormattedTextWin::SetScrollBar(ScrollBar* bar)
{
    m_scrollBar = bar;
    // As a listener the window gets the slider's ValueChanged in its callback. The bar is not
    // owned: the destructor just forgets it.
    if (bar) bar->GetSlider()->AddListener(this);
    // The wheel over the text pages it too.
    m_acceptsWheel = bar ? 1 : 0;
}

// Takes effect at the next Format. A maxHeight of 0 or less sets no limit.
void FormattedTextWin::SetAutoSize(int32_t on, int32_t maxHeight)
{
    m_autoSize = on;
    m_maxHeight = maxHeight;
}

// Wraps and measures the text and derives the line counts from the height. Callers run
// BuildVisibleText afterwards, because the page in m_visible is not touched here.
HRESULT FormattedTextWin::Format()
{
    CFontManager* fonts = Fonts();
    if (m_text.empty() || m_fontName.empty() || !fonts) {
        m_lineCount = 0;
        return E_FAIL;
    }
    const char* font = m_fontName.c_str();
    // A word wider than the window stops the wrap there: the breaks made so far are kept and the
    // rest keeps its own.
    fonts->WrapText(font, m_text.c_str(), std::max<int32_t>(1, m_width), &m_wrapped);
    RECT measured = GetRect();
    if (FAILED(fonts->CalcTextRect(font, m_wrapped.c_str(), &measured, m_textFormat | kNoClip, false, nullptr)) ||
        measured.right <= measured.left || measured.bottom <= measured.top)
        return E_FAIL;
    int32_t height = measured.bottom - measured.top;
    if (m_autoSize && height != m_height) {
        // Only the window is limited: a text 300 high with a maximum of 200 gives a window of 200,
        // while height stays 300 for the line count below.
        const int32_t h = m_maxHeight > 0 ? std::min(height, m_maxHeight) : height;
        if (h > 0 && h != m_height) SetSize(m_width, static_cast<int16_t>(h));
    }
    RECT probe = GetRect();
    // One line of "Ag", measured from the top: a centred measurement would count the offset too.
    const int32_t lineHeight = fonts->MeasureText(font, "Ag", &probe, m_textFormat & ~(0x10u | kVerticallyCentred));
    m_lineHeight = static_cast<int16_t>(std::max(0, lineHeight));
    // Whole lines only: a window 100 high with lines of 16 holds 6, and a text 300 high counts as
    // 18.
    m_linesPerPage = m_lineHeight > 0 ? m_height / m_lineHeight : 0;
    m_lineCount = static_cast<int16_t>(m_lineHeight > 0 ? height / m_lineHeight : 0);
    // The first wrap at full width shows whether the bar is needed. If it is and it stands within
    // the window's width, the text is wrapped again beside it, 184 wide for a window of 200 and a
    // bar of 16, and counted anew, as narrower text may need more lines.
    if (m_scrollBar && m_linesPerPage < m_lineCount && m_scrollBar->GetX() < m_width) {
        const int32_t width = std::max(1, m_width - m_scrollBar->GetWidth());
        fonts->WrapText(font, m_text.c_str(), width, &m_wrapped);
        RECT again = GetRect();
        again.right = again.left + width;
        if (SUCCEEDED(fonts->CalcTextRect(font, m_wrapped.c_str(), &again, m_textFormat | kNoClip, false, nullptr)))
            height = again.bottom - again.top;
        m_lineCount = static_cast<int16_t>(m_lineHeight > 0 ? height / m_lineHeight : 0);
    } else if ((m_textFormat & kVerticallyCentred) && m_linesPerPage > m_lineCount) {
        // Centres by blank lines in front: 4 lines on a page of 10 get 3.
        m_wrapped.insert(0, static_cast<size_t>((m_linesPerPage - m_lineCount) / 2), '\n');
    }
    if (m_rollSpeed > 0) {
        m_rollLines.clear();
        m_measuredRects.clear();
        size_t start = 0;
        // Empty pieces are kept, so blank lines take up room while rolling: "a\n\nb" gives three
        // lines.
        while (start <= m_wrapped.size()) {
            const size_t end = m_wrapped.find('\n', start);
            m_rollLines.push_back(m_wrapped.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        const RECT window = GetRect();
        int32_t top = window.top;
        for (const std::string& line : m_rollLines) {
            RECT r{window.left, top, window.right, top + m_lineHeight};
            RECT m = r;
            // An empty line is measured as a space, and the line height is the least a line gets.
            if (SUCCEEDED(fonts->CalcTextRect(font, line.empty() ? " " : line.c_str(), &m, m_textFormat, false, nullptr)))
                r.bottom = r.top + std::max<int32_t>(m_lineHeight, m.bottom - m.top);
            m_measuredRects.push_back(r);
            top = r.bottom;
        }
        // The positions no longer match the new lines; with none left, Roll starts again from
        // below the window.
        m_currentRects.clear();
    }
    return S_OK;
}

void FormattedTextWin::BuildVisibleText()
{
    m_dirty = 1;
    if (m_linesPerPage < 0 || m_linesPerPage >= m_lineCount) {
        m_visible = m_wrapped;
        return;
    }
    size_t start = 0;
    for (int32_t line = 0; line < m_firstLine && start != std::string::npos; ++line) {
        start = m_wrapped.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos) {
        m_visible.clear();
        return;
    }
    size_t end = start;
    for (int32_t line = 0; line < m_linesPerPage && end != std::string::npos; ++line) {
        end = m_wrapped.find('\n', end);
        // The line break after the last line is left out, so the page does not end in an empty
        // line.
        if (end != std::string::npos && line + 1 < m_linesPerPage) ++end;
    }
    m_visible = m_wrapped.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void FormattedTextWin::CheckScrollBar()
{
    if (!m_scrollBar || IsHiddenInTree()) return;
    if (m_linesPerPage < 0 && m_lineHeight > 0) m_linesPerPage = m_height / m_lineHeight;
    if (m_lineCount > m_linesPerPage && m_linesPerPage >= 0) {
        const int32_t range = m_lineCount - m_linesPerPage;
        if (m_scrollBar->GetSlider()->GetRange() != range) m_scrollBar->SetRange(range, 0);
        m_scrollBar->Show();
        // Goes back to the top, which is why AppendText saves the value beforehand.
        m_scrollBar->SetValue(0);
    } else {
        m_scrollBar->Hide(0);
    }
}

void FormattedTextWin::Reformat()
{
    if (m_textChanged) {
        m_lineCount = 0;
        m_firstLine = 0;
        m_wrapped.clear();
        m_visible.clear();
        if (m_scrollBar) m_scrollBar->Hide(0);
        Format();
        // The text has just been formatted, so FillNode need not do it again.
        m_needsFormat = 0;
        BuildVisibleText();
        m_rollPosition = static_cast<float>(m_height);
        m_textChanged = 0;
    }
    CheckScrollBar();
}

void FormattedTextWin::SetText(const char* text)
{
    m_dirty = 1;
    if (!text) {
        m_text.clear();
        m_wrapped.clear();
        m_visible.clear();
        m_lineCount = m_firstLine = 0;
        if (m_scrollBar) m_scrollBar->Hide(0);
        return;
    }
    if (m_text != text) {
        m_text = text;
        m_textChanged = 1;
    }
    // Called for unchanged text too; then it only sets up the scroll bar.
    Reformat();
}

int32_t FormattedTextWin::AppendText(const char* text, int32_t lineBreak)
{
    if (!text) return 0;
    const int32_t oldLines = m_lineCount;
    const bool keep = m_scrollBar && !m_scrollBar->IsHiddenInTree();
    // Read before Reformat, which resets the bar to 0.
    const int32_t oldValue = keep ? m_scrollBar->GetSlider()->GetValue() : 0;
    m_text += text;
    if (lineBreak) m_text += '\n';
    m_textChanged = 1;
    Reformat();
    if (keep && m_scrollBar && !m_scrollBar->IsHiddenInTree()) {
        const int32_t value = m_lineCount < oldValue ? 0 : oldValue;
        m_scrollBar->SetValue(value);
        // Read back from the slider, so the first line follows the value the slider actually
        // holds.
        m_firstLine = static_cast<int16_t>(m_scrollBar->GetSlider()->GetValue());
        m_textOffset = static_cast<int16_t>(-(m_firstLine * m_lineHeight) - m_topOffset);
        BuildVisibleText();
    }
    return m_lineCount - oldLines;
}

// Moves the slider and takes the first line from it. With 0 lines it just rebuilds the page from
// the slider's value, as the callback does after ValueChanged.
void FormattedTextWin::ScrollLines(int32_t lines)
{
    if (!m_scrollBar || m_lineCount <= m_linesPerPage) return;
    m_scrollBar->SetValue(std::max(0, m_scrollBar->GetSlider()->GetValue() + lines));
    m_firstLine = static_cast<int16_t>(m_scrollBar->GetSlider()->GetValue());
    m_textOffset = static_cast<int16_t>(-(m_firstLine * m_lineHeight) - m_topOffset);
    BuildVisibleText();
    Redraw();
}

void FormattedTextWin::SetFirstLine(int32_t line)
{
    m_firstLine = static_cast<int16_t>(line);
    m_textOffset = static_cast<int16_t>(-(line * m_lineHeight) - m_topOffset);
}

void FormattedTextWin::StartRolling(int16_t speed, MWinList* join)
{
    // Must be set before the call to Format below, which prepares the rolling lines only for a
    // speed above 0.
    m_rollSpeed = speed;
    m_rollValue = speed;
    m_topOffset = static_cast<int16_t>(-m_height);
    m_textOffset = static_cast<int16_t>(m_height - m_firstLine * m_lineHeight);
    if (join) {
        // The list entry is a member of the window, so joining allocates nothing, but StopRolling
        // has to unlink it before the window goes.
        m_joined.window = this;
        m_joined.next = join->next;
        join->next = &m_joined;
        m_joinedList = join;
    }
    m_textFormat &= ~kNoClip;
    m_screenRect = GetRect();
    if (speed > 0) Format();
    m_dirty = 1;
}

void FormattedTextWin::StopRolling()
{
    m_textOffset = static_cast<int16_t>(-(m_firstLine * m_lineHeight));
    m_rollSpeed = m_rollValue = m_topOffset = 0;
    if (m_joinedList) {
        // The list is singly linked, so the walk looks for the entry in front of this one.
        for (MWinList* l = m_joinedList; l; l = l->next)
            if (l->next == &m_joined) {
                l->next = m_joined.next;
                break;
            }
        m_joinedList = nullptr;
    }
    m_rollLines.clear();
    m_measuredRects.clear();
    m_currentRects.clear();
}

void FormattedTextWin::Roll(uint32_t milliseconds)
{
    if (m_text.empty() || m_rollLines.empty() || m_measuredRects.size() != m_rollLines.size()) return;
    // A long frame moves the lines by half a second at most.
    const float dt = std::min(0.5f, static_cast<float>(milliseconds) / 1000.0f);
    const RECT window = GetRect();
    // Starts a new round when there are no positions yet or the last line has left through the
    // top.
    if (m_currentRects.size() != m_measuredRects.size() || float(window.top) > m_currentRects.back().bottom) {
        m_currentRects.clear();
        // Puts the first line one pixel below the window: for a window from 100 to 200 and a first
        // top of 100, the shift is 101 and the line starts at 201.
        const float shift = float(window.bottom + 1 - m_measuredRects.front().top);
        for (const RECT& r : m_measuredRects) {
            FloatRect f{};
            ToFloatRect(&f, &r);
            OffsetFloatRect(&f, 0, shift);
            m_currentRects.push_back(f);
        }
        m_firstDrawn = 0;
    }
    // The speed is in pixels a second: 60 over 16 milliseconds moves the lines by 0.96.
    const float step = float(m_rollSpeed) * dt;
    for (size_t i = 0; i < m_currentRects.size(); ++i) {
        OffsetFloatRect(&m_currentRects[i], 0, -step);
        // The first line that reaches the window's bottom edge ends the loop. The next line is set
        // directly beneath it, and those after that wait until their turn comes.
        if (m_currentRects[i].bottom >= float(window.bottom)) {
            if (i + 1 < m_currentRects.size()) {
                FloatRect& next = m_currentRects[i + 1];
                const float h = next.bottom - next.top;
                next.top = m_currentRects[i].bottom;
                next.bottom = next.top + h;
            }
            break;
        }
    }
    // Passes over lines that have left through the top, but stops at the last one so the index
    // stays valid.
    while (m_firstDrawn + 1 < m_currentRects.size() && m_currentRects[m_firstDrawn].bottom < float(window.top))
        ++m_firstDrawn;
    m_dirty = 1;
}

void FormattedTextWin::Show()
{
    // CheckScrollBar does nothing while the window is hidden, so the bar is set up here for text
    // that was set in the meantime.
    if (m_scrollBar) {
        if (m_linesPerPage < m_lineCount) {
            const int32_t range = m_lineCount - m_linesPerPage;
            if (m_scrollBar->GetSlider()->GetRange() != range) m_scrollBar->SetRange(range, 0);
            m_scrollBar->Show();
        } else {
            m_scrollBar->Hide(0);
        }
    }
    MWin::Show();
}

void FormattedTextWin::UpdateDrawCoordinates()
{
    MWin::UpdateDrawCoordinates();
    // Just noted here; FillNode formats once, however many moves or size changes came before it.
    m_needsFormat = 1;
}

void FormattedTextWin::CreateNode()
{
    if (!m_initialised) Initialize();
    if (m_node) m_node->Release();
    m_node = new CFormattedTextWinNode;
    m_node->AddRef();
    m_node->SetName(m_name.c_str());
    m_dirty = 1;
}

void FormattedTextWin::FillNode()
{
    if (m_needsFormat) {
        m_needsFormat = 0;
        // When Format fails, the page built earlier stays.
        if (SUCCEEDED(Format())) BuildVisibleText();
    }
    MWin::FillNode();
    auto* node = static_cast<CFormattedTextWinNode*>(m_node);
    node->ClearLines();
    if (m_rollSpeed > 0) {
        const RECT window = GetRect();
        for (size_t i = m_firstDrawn; i < m_currentRects.size() && i < m_rollLines.size(); ++i) {
            RECT r{};
            ToIntRect(&r, &m_currentRects[i]);
            // Lines wholly outside are skipped, and those crossing an edge are cut to the window.
            if (r.bottom <= window.top || r.top >= window.bottom) continue;
            r.top = std::max(r.top, window.top);
            r.bottom = std::min(r.bottom, window.bottom);
            node->AddLine(m_rollLines[i].c_str(), r);
        }
        // Empties the ordinary text, so the page is not shown along with the rolling lines.
        node->SetText("");
    } else {
        node->SetText(m_visible.c_str());
    }
}

int32_t FormattedTextWinCallback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    auto* self = static_cast<FormattedTextWin*>(window);
    if (!self) return 0;
    using namespace MWinMsg;
    switch (CodeOf(codeWord)) {
    case LeftDown: return 1;
    case Wheel:
        if (ScrollBar* bar = self->GetScrollBar())
            MWin::CallOwnCallback(bar, Word(Wheel, bar->GetId()), first, second);
        return 1;
    case ValueChanged:
        // The new value comes in second. ScrollLines(0) then rebuilds the page, which SetFirstLine
        // alone does not do.
        self->SetFirstLine(static_cast<int32_t>(second));
        self->ScrollLines(0);
        return 1;
    case FrameUpdate:
        // The first parameter is used as the milliseconds since the last frame; a window without
        // text does not roll.
        if (*self->GetText()) self->Roll(static_cast<uint32_t>(first));
        return 1;
    case FormattedTextMsg::StartRolling: self->StartRolling(60, nullptr); return 1;
    case ToolTipQuery:
        if (EnableToolTips) MWin::NotifyParent(self, codeWord, first, second);
        return 1;
    default: return 0;
    }
}
