// The dial: the angle under the pointer, snapping, the pointer quad and the dial's callback.
#include "engine/ui/CDial.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/CVertexBufferWrapper.h"
#include "engine/ui/CDialControlNode.h"
#include "engine/ui/ControlGeometry.h"
#include "engine/ui/ToolTipSwitch.h"

namespace {
// Turns points under the mouse into an angle kept in degrees, and rotates four stored corners by
// it into the vertex buffer that the node draws. Initialize measures centre, radius and corners
// from the window's rectangle, so the event handler, CreateNode and SetPointerColor run it first
// when needed. Mouse angles pass through AngleAt and Snap before they are stored and reported to
// the parent; the public angle setters store and redraw without reporting. A drag lasts from the
// left press, which locks the focus, to the release.
constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = 180.0f / kPi;
}   // namespace

CDial::CDial(MWin* parent) : MWin(parent)
{
    m_name = "Dial Control";
    m_callback = Callback;
    m_acceptsWheel = 1;
}

CDial::~CDial()
{
    if (m_pointer) m_pointer->Release();
}

void CDial::Initialize()
{
    MWin::Initialize();
    m_pointerColor = 0xFF000000u;
    const RECT r = GetRect();
    m_radius = float(std::min(r.right - r.left, r.bottom - r.top)) / 2.0f;
    m_centreX = float(r.left + r.right) / 2.0f;
    m_centreY = float(r.top + r.bottom) / 2.0f;
    m_pointerWidth = m_radius / 5.0f;
    // The pointer at angle 0, listed around its outline so that it can be drawn as a fan. With
    // radius 50 it is 10 wide, its tip 50 above the centre and its tail about 16.7 below.
    const float corners[4][2] = {{m_centreX - m_pointerWidth / 2, m_centreY},
                                 {m_centreX, m_centreY - m_radius},
                                 {m_centreX + m_pointerWidth / 2, m_centreY},
                                 {m_centreX, m_centreY + m_radius / 3}};
    for (int i = 0; i < 4; ++i) SetColouredVertex(&m_corners[i], corners[i][0], corners[i][1], m_pointerColor, 0, 0);
    // The buffer is made once; a later Initialize only refreshes its contents.
    if (!m_pointer) {
        char name[96];
        std::snprintf(name, sizeof name, "%s_%lu_Pointer", m_name.c_str(), static_cast<unsigned long>(m_id));
        m_pointer = MakeQuadBuffer(name);
    }
    UpdatePointer();
}

void CDial::GetPointer(TextureTileVertex out[4]) const
{
    const float a = m_angle / kDegrees, c = std::cos(a), s = std::sin(a);
    for (int i = 0; i < 4; ++i) {
        // Clockwise on a screen whose y grows downwards.
        const float dx = m_corners[i].x - m_centreX, dy = m_corners[i].y - m_centreY;
        // The rotation always starts from the unrotated corners, so rounding errors do not add up.
        // At 90 degrees the tip's offset (0, -r) becomes (r, 0), pointing right.
        SetColouredVertex(&out[i], m_centreX + dx * c - dy * s, m_centreY + dx * s + dy * c, m_pointerColor, 0, 0);
    }
}

void CDial::UpdatePointer()
{
    m_dirty = 1;
    if (!m_pointer) return;
    TextureTileVertex rotated[4];
    GetPointer(rotated);
    UpdateQuadBuffer(m_pointer, rotated, 4);
}

void CDial::SetAngleDegrees(float degrees)
{
    m_angle = degrees;
    UpdatePointer();
}

void CDial::SetAngleRadians(float radians) { SetAngleDegrees(radians * kDegrees); }

float CDial::GetAngleRadians() const { return m_angle / kDegrees; }

void CDial::SetSnapStep(float degrees)
{
    if (!std::isfinite(degrees)) degrees = 0;
    // Brings the step into one turn: 450 becomes 90, -90 becomes 270, and 360 becomes 0, which
    // switches snapping off.
    degrees = std::fmod(degrees, 360.0f);
    if (degrees < 0) degrees += 360.0f;
    m_snapStep = degrees;
}

void CDial::SetPointerColor(uint32_t argb)
{
    // Has to come before the assignment, because Initialize sets the colour back to black.
    if (!m_initialised) Initialize();
    m_pointerColor = argb;
    UpdatePointer();
}

void CDial::SetInactive(int32_t on)
{
    m_inactive = on;
    m_dirty = 1;
}

bool CDial::AngleAt(POINT local, float* radians) const
{
    const float p = float(local.x) - m_radius, q = float(local.y) - m_radius;
    // The centre has no direction, so the output is left untouched.
    if (std::fabs(p) <= 0.0001f && std::fabs(q) <= 0.0001f) return false;
    // A zero p would divide by zero, so straight up and straight down are given directly.
    float a = p == 0.0f ? (q > 0 ? kPi / 2 : -kPi / 2) : std::atan(q / p);
    if (p < 0)
        a += kPi;
    else if (q > 0)
        a += 2 * kPi;
    // Moves the zero from the right-hand axis to straight up. A point directly below has π/2,
    // gains 2π and then π/2, and comes back to π, half a turn.
    a += kPi / 2;
    if (a > 2 * kPi) a -= 2 * kPi;
    *radians = a;
    return true;
}

float CDial::Snap(float degrees) const
{
    const float s = m_snapStep;
    if (!(s > 0.0f && s < 360.0f)) return degrees;
    for (float h = 0.0f; h < 360.0f; h += s) {
        // The nearest multiple wins and an exact half goes to the lower one: with a step of 90, 45
        // gives 0 and 100 gives 90. The result can be 360, as for 350.
        if (std::fabs(degrees - h) <= s / 2) return h;
        if (std::fabs(degrees - (h + s)) <= s / 2) return h + s;
    }
    return degrees;
}

void CDial::NotifyParentOf(uint32_t code)
{
    // Recorded even without a parent. As a signed 16-bit value, codes from 0x8000 up read back as
    // negative.
    m_lastNotification = static_cast<int16_t>(code);
    if (m_parent) CallOwnCallback(m_parent, MWinMsg::Word(code, m_parent->GetId()), m_id, 0);
}

bool CDial::SetAngleAt(LPARAM point)
{
    float radians = 0;
    if (!AngleAt(MWinMsg::UnpackPoint(point), &radians)) return false;
    SetAngleDegrees(Snap(radians * kDegrees));
    NotifyParentOf(DialMsg::AngleChanged);
    return true;
}

void CDial::CreateNode()
{
    if (!m_initialised) Initialize();
    if (m_node) m_node->Release();
    m_node = new CDialControlNode;
    m_node->AddRef();
    m_node->SetName(m_name.c_str());
    m_dirty = 1;
}

void CDial::FillNode()
{
    MWin::FillNode();
    auto* node = static_cast<CDialControlNode*>(m_node);
    // An inactive dial gives its node no needle, so only the window's picture and text are drawn.
    node->SetNeedleBuffer(m_inactive ? nullptr : m_pointer);
    if (!m_inactive && !m_pointer) m_dirty = 1;
}

int32_t CDial::Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    return window ? static_cast<CDial*>(window)->HandleEvent(codeWord, first, second) : 0;
}

int32_t CDial::HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second)
{
    using namespace MWinMsg;
    const uint32_t code = CodeOf(codeWord);
    // Reset for each event, so the getter tells only what the latest one reported.
    m_lastNotification = -1;
    const bool mouse = code >= 0x8004 && code <= 0x801E;
    // A disabled dial swallows mouse events, while an inactive one leaves them unhandled; disabled
    // wins when both are set.
    if (m_disabled && mouse) return 1;
    if (code > ToolTipQuery) return 0;
    if (m_inactive && mouse) return 0;
    if (!m_initialised) Initialize();
    switch (code) {
    case LeftDown:
        // The angle is tried first, so a press exactly on the centre starts no drag and takes no
        // lock.
        if (!SetAngleAt(second)) return 0;
        m_previousLock = LockFocus(this);
        m_dragging = 1;
        return 1;
    case 0x8004:
    case 0x8005:
        if (GetFocusLock() != this) return 0;
        if (!m_dragging) return 1;
        return SetAngleAt(second) ? 1 : 0;
    case LeftClick:
    case LeftUp:
    case 0x800F:
        // The dial's own lock goes before the one it displaced is put back.
        UnlockFocus(this);
        if (m_previousLock) {
            LockFocus(m_previousLock);
            m_previousLock = nullptr;
        }
        m_dragging = 0;
        return SetAngleAt(second) ? 1 : 0;
    case RightClick:
    case RightUp:
    case RightDown:
        if (m_mirror) {
            // Mirrors about the vertical axis: 30 becomes 330.
            SetAngleDegrees(360.0f - m_angle);
            NotifyParentOf(DialMsg::AngleChanged);
        } else {
            NotifyParentOf(DialMsg::MiddleAction);
        }
        return 1;
    case MiddleClick:
    case MiddleUp:
    case MiddleDown: NotifyParentOf(DialMsg::MiddleAction); return 1;
    case Wheel: {
        // Only a wheel turned over the dial itself turns it.
        const POINT at = UnpackPoint(second);
        if (at.x < 0 || at.y < 0 || at.x >= m_width || at.y >= m_height) return 1;
        // The high word is signed, with 120 to a notch, so -240 gives -2 and less than a full
        // notch gives 0.
        const int32_t notches = static_cast<int16_t>((first >> 16) & 0xFFFF) / 120;
        float change = float(notches) * m_snapStep;
        // Without a snap step each notch turns the dial by one degree; with a step of 15, two
        // notches turn it by 30.
        if (std::fabs(change) <= 0.00001f) change = float(notches);
        SetAngleDegrees(m_angle + change);
        NotifyParentOf(DialMsg::AngleChanged);
        return 1;
    }
    case ToolTipQuery:
        if (EnableToolTips) NotifyParent(this, codeWord, first, second);
        return 1;
    default: return 0;
    }
}
