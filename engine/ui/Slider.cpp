// The slider: value, notches and steps, the pointer mapped to a value, drags under the focus
// lock, track clicks, the wheel and the arrow keys, and the track, fill and thumb it draws.
#include "engine/ui/Slider.h"

#include <algorithm>

#include "engine/render/CIndexBufferWrapper.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/ui/CSliderNode.h"

namespace {
// Keeps a value between 0 and m_range and turns pointer, wheel and key input into changes of it.
// Input runs from HandleEvent or HandleKey to Notify, which may move the value through SetValue or
// Step and then tells the listeners and the message target. SetValue snaps to notches and has
// ComputePositions derive the thumb and fill pixels, which need the track length from ComputeTrack
// and the direction from SetSize. A value change marks the node dirty, and FillNode then draws the
// fill and thumb anew.
int32_t Clamp(int64_t v, int32_t high) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::max(0, high))); }
}   // namespace

Slider::Slider(MWin* parent, uint16_t id) : MWin(parent)
{
    m_name = "Slider";
    m_callback = Callback;
    m_id = id;
    m_acceptsWheel = 1;   // the thumb is shown
}

Slider::~Slider()
{
    SetThumbPainter(nullptr);
    if (m_fillVertices) m_fillVertices->Release();
    if (m_fillIndices) m_fillIndices->Release();
}

void Slider::SetThumbPainter(CTexturePainter* painter)
{
    // The new reference is taken before the old one is dropped, so setting the same painter again
    // cannot free it.
    if (painter) painter->AddRef();
    if (m_thumbPainter) m_thumbPainter->Release();
    m_thumbPainter = painter;
    m_dirty = 1;
}

void Slider::ComputeTrack()
{
    int32_t length = (m_flags & kVertical) ? m_height : m_width;
    const int32_t offset = (m_flags & kVertical) ? m_thumbOffsetY : m_thumbOffsetX;
    // A negative offset lengthens the track: length 100 with offset -8 gives 108. A positive one
    // leaves it as it is.
    if (offset < 0) length -= offset;
    m_trackLength = static_cast<uint16_t>(std::max(0, length));
}

void Slider::ComputePositions()
{
    if (m_range > 0) {
        // The thumb travels the track less its own length, while the fill uses all of it. With
        // range 100, value 25, track 200 and thumb 20, the thumb sits at 25 * 180 / 100 = 45 and
        // the fill is 50 long. The products are 64-bit to avoid overflow.
        m_thumbPosition = static_cast<int32_t>(int64_t(m_value) * (m_trackLength - m_effectiveThumbLength) / m_range);
        m_fillLength = static_cast<int32_t>(int64_t(m_trackLength) * m_value / m_range);
        m_fillOriginLength = static_cast<int32_t>(int64_t(m_trackLength) * std::clamp(m_fillOrigin, 0, m_range) / m_range);
    } else {
        m_value = m_thumbPosition = m_fillLength = m_fillOriginLength = 0;
    }
}

void Slider::SetFillOrigin(int32_t value)
{
    // Stored as given; ComputePositions limits it to the current range, so a larger range later
    // can bring it back.
    m_fillOrigin = value;
    if (m_range > 1)
        ComputePositions();
    else
        m_fillOriginLength = 0;
    m_fillBuilt = 0;
    m_dirty = 1;
    Redraw();
}

void Slider::SetRange(int32_t range, int32_t notchCount)
{
    m_range = std::max(0, range);
    m_value = std::min(m_value, m_range);
    // At a range of 1 the value also drops to 0, so a caller has to set the value after the range.
    if (m_range > 1)
        ComputePositions();
    else
        m_value = m_thumbPosition = m_fillLength = m_fillOriginLength = 0;
    m_notchCount = notchCount;
    // A range smaller than the notch count would give a step of 0: the step is at least 1.
    m_notchStep = notchCount > 1 ? std::max(1, m_range / (notchCount - 1)) : 1;
    m_fillBuilt = 0;
    m_dirty = 1;
    Redraw();
}

void Slider::SetValue(int32_t v)
{
    const int32_t old = m_value;
    int32_t value = Clamp(v, m_range);
    const int32_t s = m_notchStep;
    if (m_notchCount > 0 && s > 0 && value % s != 0) {
        // The old value decides the direction. With notches 25 apart, 60 becomes 75 when coming
        // from 50, and 50 when coming from 75.
        const int32_t f = value / s;
        // Raised: the higher notch; lowered: the lower one.
        int32_t candidate = v > old ? (f + 1) * s : f * s;
        // The last notch absorbs the remainder: with range 100 and step 33, raising to 70 gives
        // 99, which is less than a step from the end and becomes 100.
        if (m_range - candidate < s) candidate = m_range;
        if (candidate < s) candidate = 0;
        value = candidate;
    }
    m_value = value;
    ComputePositions();
    m_fillBuilt = 0;
    m_dirty = 1;
    Redraw();
}

void Slider::Step(uint32_t flags)
{
    int32_t step = static_cast<int32_t>(flags);
    if (flags & SliderStep::Page)
        step = m_pageStep;
    else if (flags & SliderStep::Notch)
        step = m_notchStep <= 1 ? m_lineStep : m_notchStep;
    // SetValue limits and snaps the sum. Back from 100 by 33 gives 67, which is lowered to the
    // notch at 66.
    SetValue((flags & SliderStep::Back) ? m_value - step : m_value + step);
}

void Slider::SetThumbLength(int16_t length, int16_t grabLength)
{
    m_thumbLength = length;
    // A hidden thumb takes no track space; m_thumbLength keeps the real length for ShowThumb to
    // restore.
    m_effectiveThumbLength = (m_flags & kThumbHidden) ? 0 : length;
    m_grabLength = grabLength ? grabLength : length;
    if (m_range > 1)
        ComputePositions();
    else
        m_thumbPosition = m_fillLength = m_fillOriginLength = 0;
    m_dirty = 1;
    Redraw();
}

void Slider::ShowThumb(int32_t on)
{
    if (on)
        m_flags &= ~kThumbHidden;
    else
        m_flags |= kThumbHidden;
    m_effectiveThumbLength = on ? m_thumbLength : 0;
    m_acceptsWheel = on ? 1 : 0;
    m_dirty = 1;
}

void Slider::SetThumbOffset(int32_t x, int32_t y)
{
    m_thumbOffsetX = x;
    m_thumbOffsetY = y;
    ComputeTrack();
}

void Slider::AddListener(MWin* window)
{
    // The window is not owned and must be removed before it is deleted. One added twice is told
    // twice, until RemoveListener drops all its entries.
    if (window) m_listeners.push_back(window);
}

void Slider::RemoveListener(MWin* window)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), window), m_listeners.end());
}

void Slider::Notify(uint16_t id, uint32_t subCode, uint32_t flags, int32_t value)
{
    // SetTo stops without telling anyone when the value is unchanged, while Move reports even a
    // step that changed nothing. With neither flag the value argument is unused and the slider
    // stays put. What goes out is m_value after snapping, not the requested value.
    if (flags & SliderStep::SetTo) {
        if (value == m_value) return;
        SetValue(value);
    } else if (flags & SliderStep::Move) {
        Step(flags);
    }
    const uint32_t word = MWinMsg::Word(SliderMsg::ValueChanged, id);
    // Runs over a copy, so a listener may add or remove listeners while it is being told.
    for (MWin* listener : std::vector<MWin*>(m_listeners))
        if (!listener->IsHiddenInTree()) CallOwnCallback(listener, word, subCode, m_value);
    CallTargetCallback(this, word, subCode, m_value);
}

int32_t Slider::ValueAt(POINT local, bool dragging) const
{
    if (m_range == 0) return 0;
    const int32_t c = (m_flags & kHorizontal) ? local.x : local.y;
    // With no thumb length, the whole track maps straight to the range: 50 on a track of 200 gives
    // 25 of 100.
    if (dragging && (m_flags & kHorizontal) && m_thumbLength == 0)
        return m_trackLength ? Clamp(int64_t(c) * m_range / m_trackLength, m_range) : 0;
    const int32_t g = static_cast<uint16_t>(m_grabLength);
    const int32_t track = m_trackLength;
    if (c < g / 2) return 0;
    if (c > track - g / 2) return m_range;
    // A track no longer than the grab length has no span to divide: either end.
    if (track <= g) return 2 * c > track ? m_range : 0;
    // With range 100, track 200 and grab length 20, a point at 100 gives 95 * 100 / 180 = 52. At
    // 190 the quotient is 102, which the clamp brings back to 100.
    return Clamp(int64_t(c - g / 4) * m_range / (track - g), m_range);
}

void Slider::SetSize(int16_t width, int16_t height)
{
    MWin::SetSize(width, height);
    m_flags &= ~(kHorizontal | kVertical);
    m_flags |= m_height < m_width ? kHorizontal : kVertical;
    // Reads the direction flag set just above, and the positions below need its track length.
    ComputeTrack();
    if (m_range > 1)
        ComputePositions();
    else
        m_thumbPosition = m_fillLength = m_fillOriginLength = 0;
}

RECT Slider::ThumbRectAt() const
{
    const POINT origin = LocalToScreen(0, 0);
    RECT r = m_thumbRect;
    // The thumb position counts along one axis only, the offsets along both: origin 300, offset -8
    // and position 45 shift a horizontal thumb by 337.
    const int32_t dx = origin.x + m_thumbOffsetX + ((m_flags & kHorizontal) ? m_thumbPosition : 0);
    const int32_t dy = origin.y + m_thumbOffsetY + ((m_flags & kHorizontal) ? 0 : m_thumbPosition);
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

void Slider::UpdateDrawCoordinates()
{
    MWin::UpdateDrawCoordinates();
    const POINT origin = LocalToScreen(0, 0);
    // Leaves out the thumb's offset and position; FillNode gives the painter the full rectangle
    // from ThumbRectAt when it draws the thumb.
    m_thumbScreenRect = RECT{m_thumbRect.left + origin.x, m_thumbRect.top + origin.y, m_thumbRect.right + origin.x,
                             m_thumbRect.bottom + origin.y};
    if (m_thumbPainter) m_thumbPainter->SetDrawRect(m_thumbScreenRect);
    // Called for its effects: positions are renewed, the node becomes dirty, and a value off the
    // notches is snapped.
    SetValue(m_value);
    if (m_parent) m_parent->UpdateBounds();
}

void Slider::UpdateBounds()
{
    MWin::UpdateBounds();
    const POINT origin = LocalToScreen(0, 0);
    const RECT thumb{m_thumbRect.left + m_thumbOffsetX + origin.x, m_thumbRect.top + m_thumbOffsetY + origin.y,
                     m_thumbRect.right + m_thumbOffsetX + origin.x, m_thumbRect.bottom + m_thumbOffsetY + origin.y};
    if (m_flags & kThumbHidden) return;
    m_boundsRect.left = std::min(m_boundsRect.left, thumb.left);
    m_boundsRect.top = std::min(m_boundsRect.top, thumb.top);
    m_boundsRect.right = std::max(m_boundsRect.right, thumb.right);
    m_boundsRect.bottom = std::max(m_boundsRect.bottom, thumb.bottom);
}

void Slider::SetColor(uint8_t red, uint8_t green, uint8_t blue)
{
    MWin::SetColor(red, green, blue);
    if (!m_colorEnabled) return;
    // State 2 is the one FillNode builds the fill from, so the colour tints the fill.
    if (m_painter) m_painter->SetStateRGB(red, green, blue, 2);
    if (m_thumbPainter && m_thumbTinted) m_thumbPainter->SetColourRGB(red, green, blue);
    m_fillBuilt = 0;
}

void Slider::SetColorARGB(uint32_t argb)
{
    MWin::SetColorARGB(argb);
    if (!m_colorEnabled) return;
    if (m_painter) m_painter->SetStateRGB(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), 2);
    if (m_thumbPainter && m_thumbTinted) m_thumbPainter->SetColour(argb, false);
    m_fillBuilt = 0;
}

void Slider::CreateNode()
{
    if (!m_initialised) Initialize();
    if (m_node) m_node->Release();
    // Has to be a CSliderNode, because FillNode casts m_node to it to reach the overlays.
    m_node = new CSliderNode;
    m_node->AddRef();
    m_node->SetName(m_name.c_str());
    m_dirty = 1;
}

void Slider::FillNode()
{
    if (m_painter && m_painter->GetState() != 1 && !m_disabled) m_painter->SetState(1);
    // Has to come before the fill and thumb: it may clear m_dirty, which the last line sets again
    // if either of them fails.
    MWin::FillNode();
    auto* node = static_cast<CSliderNode*>(m_node);
    bool built = true;
    if (m_painter && GetFillEnd() > GetFillStart()) {
        const int32_t from = GetFillStart(), to = GetFillEnd();
        const RECT fill = (m_flags & kHorizontal) ? RECT{from, 0, to, m_height} : RECT{0, from, m_width, to};
        CMWinNode* overlay = node->GetOverlay();
        if (m_painter->BuildStateTiles(fill, &m_fillVertices, &m_fillIndices, false, 2, false, overlay) <= 0)
            built = false;
        overlay->Release();
    }
    m_fillBuilt = built ? 1 : 0;
    if (m_thumbPainter && !(m_flags & kThumbHidden)) {
        CMWinNode* thumb = node->GetSecondOverlay();
        if (m_thumbUsesPainter) {
            if (FAILED(m_thumbPainter->SetDrawRect(ThumbRectAt())) || FAILED(m_thumbPainter->UpdateNode(thumb)))
                built = false;
        }
        thumb->Release();
    }
    if (!built) m_dirty = 1;   // tried again at the next draw
}

int32_t Slider::Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    // The cast is unchecked, so this callback may be installed only on a Slider, as the
    // constructor does.
    return window ? static_cast<Slider*>(window)->HandleEvent(codeWord, first, second) : 0;
}

int32_t Slider::HandleKey(uint32_t key)
{
    using namespace SliderStep;
    const uint32_t move = (m_flags & kAutoMove) ? Move : 0;
    const bool vertical = (m_flags & kVertical) != 0, horizontal = (m_flags & kHorizontal) != 0;
    switch (key) {
    case MWinKey::Left:
        // An arrow across the slider's direction is consumed without a step. With neither
        // direction flag set, all four arrows step.
        if (!vertical) Notify(m_id, SliderMsg::StepBackHorizontal, Notch | Back | move, m_value);
        return 1;
    case MWinKey::Up:
        if (!horizontal) Notify(m_id, SliderMsg::StepBackVertical, Notch | Back | move, m_value);
        return 1;
    case MWinKey::Right:
        if (!vertical) Notify(m_id, SliderMsg::StepForwardHorizontal, Notch | Forward | move, m_value);
        return 1;
    case MWinKey::Down:
        if (!horizontal) Notify(m_id, SliderMsg::StepForwardVertical, Notch | Forward | move, m_value);
        return 1;
    case MWinKey::Enter: return 1;
    default: return 0;
    }
}

int32_t Slider::HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second)
{
    using namespace MWinMsg;
    const uint32_t code = CodeOf(codeWord);
    const bool mouse = code >= 0x8004 && code <= 0x801E;
    if (m_disabled && mouse) return 1;
    if (code < 0x8004 || code > 0x8033) return 0;
    // A progress bar takes no input at all.
    if ((m_flags & kInputIgnored) && (mouse || code == Wheel)) return 1;
    const bool thumbHidden = (m_flags & kThumbHidden) != 0;
    const uint32_t setTo = (m_flags & kAutoMove) ? SliderStep::SetTo : 0;
    const POINT at = UnpackPoint(second);
    switch (code) {
    case 0x8004:
    case 0x8005:
        if (GetFocusLock() != this) return 0;
        if (thumbHidden) return 0;
        if (m_flags & kDragging) Notify(m_id, SliderMsg::Dragged, setTo, ValueAt(at, true));
        return 1;
    case LeftClick:
        // Moves nothing: the target gets the current value and the value under the pointer.
        CallTargetCallback(this, Word(SliderMsg::Clicked, m_id), static_cast<WPARAM>(m_value), ValueAt(at, false));
        return 1;
    case LeftUp:
    case 0x800F:
        if (thumbHidden) return 0;
        if (m_flags & kDragging) {
            UnlockFocus(this);
            if (m_previousLock) {
                LockFocus(m_previousLock);
                m_previousLock = nullptr;
            }
            // Cleared before Notify, so code called from there finds the drag over.
            m_flags &= ~kDragging;
            Notify(m_id, SliderMsg::DragEnded, setTo, ValueAt(at, true));
            Redraw();
        }
        return 1;
    case LeftDown: {
        if (thumbHidden) return 0;
        SetFocus(this);
        const bool horizontal = (m_flags & kHorizontal) != 0;
        const int32_t c = horizontal ? at.x : at.y;
        // Both ends belong to the thumb: a thumb from 0 to 20 at position 45 is hit from 45 to 65,
        // and a press at 66 pages forward. Only a hit takes the focus lock.
        const int32_t start = (horizontal ? m_thumbRect.left + m_thumbOffsetX : m_thumbRect.top + m_thumbOffsetY) +
                              m_thumbPosition;
        const int32_t end = (horizontal ? m_thumbRect.right + m_thumbOffsetX : m_thumbRect.bottom + m_thumbOffsetY) +
                            m_thumbPosition;
        const uint32_t move = (m_flags & kAutoMove) ? SliderStep::Move : 0;
        if (c >= start && c <= end) {
            m_previousLock = LockFocus(this);
            m_flags |= kDragging;
            Redraw();
        } else if (c < start) {
            Notify(m_id, horizontal ? SliderMsg::TrackBeforeHorizontal : SliderMsg::TrackBeforeVertical,
                   SliderStep::Page | SliderStep::Back | move, m_value);
        } else {
            Notify(m_id, horizontal ? SliderMsg::TrackAfterHorizontal : SliderMsg::TrackAfterVertical,
                   SliderStep::Page | SliderStep::Forward | move, m_value);
        }
        return 1;
    }
    case Wheel: {
        // The high word is signed, and 120 is one wheel notch, so smaller turns give 0. On a
        // vertical slider 240 takes 50 to 48, and with value notches 25 apart SetValue lowers that
        // to 25.
        const int32_t d = static_cast<int16_t>((first >> 16) & 0xFFFF) / 120;
        const int32_t target = Clamp(int64_t(m_value) + ((m_flags & kHorizontal) ? d : -d), m_range);
        // SetTo is passed whatever kAutoMove says, so the wheel moves the value by itself. At an
        // end the target equals the value and nothing is sent.
        Notify(m_id, SliderMsg::Dragged, SliderStep::SetTo, target);
        Redraw();
        return 1;
    }
    case Character:
    case KeyDown: return HandleKey(static_cast<uint32_t>(first));
    default: return 0;
    }
}
