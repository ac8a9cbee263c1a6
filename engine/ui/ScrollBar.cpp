// The scroll bar: layout of its arrows and slider, arrow steps, and the relay of the slider's
// value changes.
#include "engine/ui/ScrollBar.h"

#include "engine/ui/PushButton.h"
#include "engine/ui/Slider.h"

// Joins two PushButtons and a Slider into one control that keeps no value of its own: range and
// value go straight to the slider. SetSize picks the direction and places the three parts, and the
// arrow steps in HandleEvent depend on the flag it sets. A click of child 0 or 1 becomes a slider
// step, and the slider's ValueChanged comes back to HandleEvent, which passes it on under the
// bar's own id.
ScrollBar::ScrollBar(MWin* parent, uint16_t id) : MWin(parent)
{
    m_name = "ScrollBar";
    m_callback = Callback;
    m_id = id;
    m_acceptsWheel = 1;
    m_first = new PushButton(this, 0);
    m_second = new PushButton(this, 1);
    m_slider = new Slider(this, 2);
}

ScrollBar::~ScrollBar()
{
    // The children go with the bar when nobody deleted them before.
    DeleteAllChildren();
}

void ScrollBar::SetRange(int32_t range, int32_t notchCount) { m_slider->SetRange(range, notchCount); }

void ScrollBar::SetValue(int32_t value)
{
    m_slider->SetValue(value);
    Redraw();
}

void ScrollBar::SetSize(int16_t width, int16_t height)
{
    MWin::SetSize(width, height);
    const int16_t w = m_width, h = m_height, arrow = m_buttonSize;
    // Both flags are cleared first, so a resize can change the direction. A square bar counts as
    // vertical.
    m_flags &= ~(kHorizontal | kVertical);
    if (h < w) {
        m_flags |= kHorizontal;
        m_first->SetPosition(0, 0);
        m_first->SetSize(arrow, h);
        m_second->SetPosition(static_cast<int16_t>(w - arrow), 0);
        m_second->SetSize(arrow, h);
        m_slider->SetPosition(arrow, 0);
        // The slider gets what the arrows leave: a bar 200 wide with arrows of 10 puts the second
        // arrow at 190 and gives the slider 180 from 10 on.
        m_slider->SetSize(static_cast<int16_t>(w - 2 * arrow), h);
    } else {
        m_flags |= kVertical;
        m_first->SetPosition(0, 0);
        m_first->SetSize(w, arrow);
        m_second->SetPosition(0, static_cast<int16_t>(h - arrow));
        m_second->SetSize(w, arrow);
        m_slider->SetPosition(0, arrow);
        m_slider->SetSize(w, static_cast<int16_t>(h - 2 * arrow));
    }
}

void ScrollBar::SetDisabled(int32_t disabled, int32_t dim)
{
    MWin::SetDisabled(disabled, dim);
    m_slider->SetDisabled(disabled, dim);
    m_first->SetDisabled(disabled, dim);
    m_second->SetDisabled(disabled, dim);
}

void ScrollBar::SetColorEnabled(int32_t on)
{
    MWin::SetColorEnabled(on);
    m_slider->SetColorEnabled(on);
    m_first->SetColorEnabled(on);
    m_second->SetColorEnabled(on);
}

int32_t ScrollBar::Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    return window ? static_cast<ScrollBar*>(window)->HandleEvent(codeWord, first, second) : 0;
}

int32_t ScrollBar::HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second)
{
    using namespace MWinMsg;
    const uint32_t code = CodeOf(codeWord);
    if (m_disabled && code >= 0x8004 && code <= 0x801E) return 1;
    if (code < Wheel || code > ValueChanged) return 0;
    // This flag and kAutoMove are named by Slider but tested on the bar's own flag word, so
    // setting them on the slider alone does not change how the bar treats its arrows.
    const bool ignored = (m_flags & Slider::kInputIgnored) != 0;
    switch (code) {
    case Wheel:
        if (!ignored) CallOwnCallback(m_slider, Word(Wheel, m_slider->GetId()), first, second);
        return 1;
    case ButtonClicked: {
        if (ignored) return 1;
        const uint32_t from = codeWord & 0xFFFF;
        if (from != 0 && from != 1) return 1;
        const bool vertical = (m_flags & kVertical) != 0;
        const bool back = from == 0;
        const uint32_t sub = back ? (vertical ? 0x8024 : 0x8028) : (vertical ? 0x8025 : 0x8029);
        uint32_t flags = SliderStep::Notch | (back ? SliderStep::Back : SliderStep::Forward);
        // Without Move the slider reports the step but keeps its value, and the receiver has to
        // apply it.
        if (m_flags & Slider::kAutoMove) flags |= SliderStep::Move;
        // Notify uses the value argument only with SetTo, so here it has no effect.
        m_slider->Notify(m_slider->GetId(), sub, flags, m_slider->GetValue());
        return 1;
    }
    case Character:
        switch (first) {
        case MWinKey::Left:
        case MWinKey::Up:
        case MWinKey::Right:
        case MWinKey::Down:
        case MWinKey::Enter: return m_slider->HandleKey(static_cast<uint32_t>(first));
        default: return 0;
        }
    // The sub code in first and the value in second pass unchanged; only the id is replaced.
    case ValueChanged: CallTargetCallback(this, Word(ValueChanged, m_id), first, second); return 1;
    default: return 0;
    }
}
