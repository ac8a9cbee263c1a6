// The push button's callback: hover, press with the focus lock, release, clicks, keyboard
// activation and navigation, and its caption's look.
#include "engine/ui/PushButton.h"

#include "engine/ui/CMWinNode.h"
#include "engine/ui/ToolTipSwitch.h"

namespace {
// Turns the window events a button receives into look changes and notifications. Callback passes
// an event to HandleEvent, which keeps the hover and pressed state in m_flags, picks a node state
// and reports through Notify or NotifyLook. A press takes the focus lock and stores the earlier
// holder in m_previousLock; the release gives the lock back to it. FillNode and GetScreenRect
// affect only how the caption is drawn.
constexpr uint32_t kCentred = 0x1, kVerticallyCentred = 0x4;

uint32_t ScaleAlpha(uint32_t argb, float factor)
{
    // The product is cut to a whole number: alpha 0xFF at 0.3 gives 76.5, so 76 or 0x4C, and
    // 0xFF102030 becomes 0x4C102030. The factor must stay within 0 to 1 for the result to fit 8
    // bits.
    const auto alpha = static_cast<uint32_t>(static_cast<float>(argb >> 24) * factor);
    return (argb & 0x00FFFFFFu) | (alpha << 24);
}
}   // namespace

PushButton::PushButton(MWin* parent, uint16_t id) : MWin(parent)
{
    m_name = "PushButton";
    m_callback = Callback;
    m_id = id;
    m_textOption = 0;
    m_textColor = 0;
    m_shadowColor = 0;
    SetTextExtra(0, 0);
}

PushButton::~PushButton() = default;

int32_t PushButton::IsDown() const
{
    // A press still in progress counts as down here but not in IsChecked.
    if (m_flags & (kShownPressed | MWinFlag::Latched)) return 1;
    return (m_flags & MWinFlag::Checked) ? 1 : 0;
}

int32_t PushButton::IsChecked() const
{
    if (m_flags & MWinFlag::Latched) return 1;
    return (m_flags & MWinFlag::Checked) ? 1 : 0;
}

RECT PushButton::GetScreenRect()
{
    RECT r = GetRect();
    r.left += m_shadowOffset;
    // Only left and top move, so the rectangle shrinks. With left 10, shadow offset 2 and text
    // offset 5, it starts at 17, or at 12 when the text is centred.
    if (!(m_textFormat & kCentred)) r.left += m_textExtra[0];
    r.top += m_shadowOffset;
    if (!(m_textFormat & kVerticallyCentred)) r.top += m_textExtra[1];
    return r;
}

void PushButton::FillNode()
{
    // The base fills the node and settles m_dirty; a disabled button then replaces the draw state
    // with faded colours.
    MWin::FillNode();
    if (!m_disabled) return;
    // A disabled caption is faded with its shadow.
    const RECT rect = GetScreenRect();
    m_node->SetDrawState(m_fontName.c_str(), &rect, m_textFormat, ScaleAlpha(m_textColor, 0.3f), m_shadowOffset,
                         ScaleAlpha(m_shadowColor, 0.3f), HasTextOutline(), 0, 0, 0, 0);
}

void PushButton::Notify(uint32_t code) { CallTargetCallback(this, MWinMsg::Word(code, m_id), 0, 0); }

void PushButton::NotifyLook(uint32_t code)
{
    if (m_option) Notify(code);
}

int32_t PushButton::Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    return window ? static_cast<PushButton*>(window)->HandleEvent(codeWord, first, second) : 0;
}

int32_t PushButton::HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second)
{
    using namespace MWinMsg;
    const uint32_t code = CodeOf(codeWord);
    // On a disabled button these codes end here as handled; codes outside the range still go
    // through the tests below.
    if (m_disabled && code >= 0x8004 && code <= 0x801E) return 1;
    if (code > ToolTipQuery) return 0;
    if (code == ToolTipQuery) {
        if (EnableToolTips) NotifyParent(this, codeWord, first, second);
        return 1;
    }
    const bool hoverHighlight = (m_flags & MWinFlag::HoverHighlight) != 0;
    switch (code) {
    case Enter:
        if (!hoverHighlight) return 1;
        if (!m_disabled) SetNodeState(3);
        m_flags |= MWinFlag::MouseOver;
        Redraw();
        NotifyLook(PushButtonMsg::Hovered);
        return 1;
    case Leave:
        // Cleared before the early return, so the flag is dropped even when a checked button keeps
        // its look.
        m_flags &= ~MWinFlag::MouseOver;
        if (!hoverHighlight || (m_flags & MWinFlag::Checked)) return 1;
        if (!m_disabled) SetNodeState(1);
        Redraw();
        NotifyLook(PushButtonMsg::Normal);
        return 1;
    case LeftDown:
        SetFocus(this);
        m_previousLock = LockFocus(this);
        m_flags |= kActivated | kHeld | kShownPressed;
        SetNodeState(2);
        NotifyLook(PushButtonMsg::Pressed);
        Redraw();
        return 1;
    case LeftUp:
        if (!(m_flags & kShownPressed)) return 0;
        UnlockFocus(this);
        if (m_previousLock) {
            LockFocus(m_previousLock);
            m_previousLock = nullptr;
        }
        m_flags &= ~(kHeld | kShownPressed);
        Redraw();
        // A checked button keeps the node state that LeftDown gave it.
        if (!(m_flags & MWinFlag::Checked)) SetNodeState(1);
        NotifyLook(PushButtonMsg::Released);
        return 1;
    case LeftClick: Notify(PushButtonMsg::Clicked); return 1;
    case LeftDoubleClick: Notify(PushButtonMsg::DoubleClicked); return 1;
    case RightClick: Notify(PushButtonMsg::RightClicked); return 1;
    case Character:
        switch (first) {
        case MWinKey::Left: MoveFocusToNeighbour(0); return 1;
        case MWinKey::Right: MoveFocusToNeighbour(1); return 1;
        case MWinKey::Up: MoveFocusToNeighbour(2); return 1;
        case MWinKey::Down: MoveFocusToNeighbour(3); return 1;
        // The key clicks at once, without the focus lock or the pressed look, and focus moves on
        // after the target was told.
        case MWinKey::Enter:
            m_flags |= kActivated;
            Redraw();
            Notify(PushButtonMsg::Clicked);
            MoveFocusToNeighbour(4);
            return 1;
        default: return 0;
        }
    case FocusGained:
        // Focus shares the MouseOver flag with the pointer, so either of them can set or clear it.
        if (hoverHighlight) m_flags |= MWinFlag::MouseOver;
        NotifyParent(this, Word(PushButtonMsg::ControlFocusGained, m_id), 0, 0);
        return 0;
    case FocusLost:
        if (hoverHighlight) m_flags &= ~MWinFlag::MouseOver;
        NotifyParent(this, Word(PushButtonMsg::ControlFocusLost, m_id), 0, 0);
        return 0;
    case OutsideFocusLock:
        SetNodeState(1);
        m_flags &= ~(kHeld | kShownPressed);
        Redraw();
        return 1;
    default: return 0;
    }
}
