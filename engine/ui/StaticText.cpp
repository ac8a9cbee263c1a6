// The label's text, its wrapped display and its callback.
#include "engine/ui/StaticText.h"

#include <cstring>

#include "engine/render/CDrawManager.h"
#include "engine/render/CFontManager.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/ui/CMWinNode.h"
#include "engine/ui/ToolTipSwitch.h"

namespace {
// Stores a label's raw text and derives from it what the render node displays. SetText and
// SetTextString keep the string and set m_dirty; FillNode then pushes the display text, the draw
// rectangle and the colours to m_node. Events enter through the static Callback, installed by the
// constructor, and continue in HandleEvent, which answers them or passes them to the parent or the
// message target.
constexpr uint32_t kVerticallyCentred = 0x4;
}   // namespace

StaticText::StaticText(MWin* parent, MemManager* memory, uint16_t id, uint32_t alignFlags)
    : MWin(parent), m_memory(memory)
{
    m_name = "Static Text";
    SetTextExtra(4, 4);
    m_flags |= alignFlags;
    m_callback = Callback;
    m_id = id;
}

StaticText::~StaticText() = default;

void StaticText::SetText(const char* text)
{
    // MakeDisplayText returns m_auxText for a dynamic font and works from m_text otherwise, so
    // both copies must change together.
    m_auxText = text ? text : "";
    m_dirty = 1;
    if (!text) {
        m_text.clear();
        m_textLength = 0;
        return;
    }
    m_textLength = static_cast<int32_t>(std::strlen(text));
    m_text = text;
    if (UsesDynamicFont()) QueueDynamicFontFit();
    Redraw();
}

void StaticText::SetTextString(const std::string& text)
{
    m_auxText = text;
    m_dirty = 1;
    if (text.empty()) {
        m_text.clear();
        m_textLength = 0;
        return;
    }
    m_text = text;
    m_textLength = static_cast<int32_t>(text.size());
    Redraw();
}

void StaticText::SetSize(int16_t width, int16_t height)
{
    MWin::SetSize(width, height);
    // A quarter of the height becomes the top inset that GetScreenRect adds: a label 40 high gets
    // 10.
    m_textExtra[1] = static_cast<int16_t>(m_height / 4);
}

RECT StaticText::GetScreenRect()
{
    RECT r = GetRect();
    // Only left and top move, so the rectangle shrinks. With a shadow offset of 1 and insets of 4
    // and 10, a corner at (10, 10) becomes (15, 21), or (15, 11) when the vertically centred bit
    // drops the top inset.
    r.left += m_shadowOffset + m_textExtra[0];
    r.top += m_shadowOffset;
    if (!(m_textFormat & kVerticallyCentred)) r.top += m_textExtra[1];
    return r;
}

std::string StaticText::MakeDisplayText()
{
    if (UsesDynamicFont()) return m_auxText;
    CDrawManager* manager = GetDrawManager();
    CFontManager* fonts = manager ? manager->GetFontManager() : nullptr;
    if (!fonts || m_fontName.empty() || m_text.empty()) return m_text;
    std::string wrapped;
    if (FAILED(fonts->WrapText(m_fontName.c_str(), m_text.c_str(), m_width, &wrapped))) wrapped = m_text;
    // The wrapped text is given up only if it measures taller than the label: at m_height 40, a
    // measured 48 returns m_text, while exactly 40 keeps the wrapping. A failed measurement keeps
    // it too.
    RECT measured = GetScreenRect();
    if (SUCCEEDED(fonts->CalcTextRect(m_fontName.c_str(), wrapped.c_str(), &measured, m_textFormat, false, nullptr)) &&
        m_height < measured.bottom - measured.top)
        return m_text;
    return wrapped;
}

void StaticText::FillNode()
{
    // A failed painter update leaves m_dirty set; without a painter there is nothing to update, so
    // the flag is cleared at once.
    if (!m_painter) m_dirty = 0;
    else if (SUCCEEDED(m_painter->UpdateNode(m_node))) m_dirty = 0;
    m_node->SetText(MakeDisplayText().c_str());
    m_node->SetDrawRoot(FindDrawRoot());
    const RECT rect = GetScreenRect();
    m_node->SetDrawState(m_fontName.c_str(), &rect, m_textFormat, m_textColor, m_shadowOffset, m_shadowColor,
                         HasTextOutline(), 0, 0, -1, 1);
}

int32_t StaticText::Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    return window ? static_cast<StaticText*>(window)->HandleEvent(codeWord, first, second) : 0;
}

int32_t StaticText::HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second)
{
    using namespace MWinMsg;
    const uint32_t code = CodeOf(codeWord);
    // A disabled label swallows this range by answering 1; codes outside it still reach the
    // switch.
    if (m_disabled && code >= 0x8004 && code <= 0x801E) return 1;
    switch (code) {
    case LeftClick:
        if (m_navFlags & 2) SetFocus(this);
        CallTargetCallback(this, Word(StaticTextMsg::Clicked, m_id), 0, 0);
        return 1;
    case Wheel:
        if (m_parent && m_parent->AcceptsWheel()) return NotifyParent(this, codeWord, first, second);
        return 0;
    case Character:
        switch (first) {
        case MWinKey::Left: MoveFocusToNeighbour(0); return 1;
        case MWinKey::Right: MoveFocusToNeighbour(1); return 1;
        case MWinKey::Up: MoveFocusToNeighbour(2); return 1;
        case MWinKey::Down: MoveFocusToNeighbour(3); return 1;
        case MWinKey::Enter: MoveFocusToNeighbour(4); return 1;
        default: return 0;
        }
    case FocusGained: NotifyParent(this, Word(0x8038, m_id), 0, 0); return 0;
    case FocusLost: NotifyParent(this, Word(0x8039, m_id), 0, 0); return 0;
    case ToolTipQuery:
        if (EnableToolTips) NotifyParent(this, codeWord, first, second);
        return 1;
    default: return 0;
    }
}
