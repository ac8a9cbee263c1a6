// The base window: tree, geometry, visibility, focus, capture, focus lock, routing and
// deferred deletion.
#include "engine/ui/MWin.h"

#include <algorithm>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/ui/CMWinNode.h"
#include "engine/ui/CSetDrawCoordinatesTask.h"
#include "engine/ui/CUpdateDynamicFontTask.h"
#include "engine/ui/CKeyMapManager.h"
#include "engine/ui/IWindowHost.h"

MWin* MWin::s_root = nullptr;
MWin* MWin::s_focus = nullptr;
MWin* MWin::s_capture = nullptr;
MWin* MWin::s_lock = nullptr;
MWin* MWin::s_hover = nullptr;
std::vector<MWin*> MWin::s_pending;
int32_t MWin::s_deletionDelay = 5;
IWindowHost* MWin::s_host = nullptr;

namespace {
uint16_t g_nextWindowId = 1;

bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }
}   // namespace

uint16_t MWin::NextWindowId() { return g_nextWindowId++; }

MWin::MWin(MWin* parent) : m_parent(parent), m_messageTarget(parent)
{
    if (!parent) {
        if (!s_root) s_root = this;
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(parent->m_lock);
    parent->m_children.push_back(this);
}

MWin::~MWin()
{
    m_toolTipText.clear();
    if (s_lock == this) UnlockFocus(this);
    // Nobody may keep a freed window: its parent's list and every global window drop it.
    if (m_parent) {
        std::lock_guard<std::recursive_mutex> guard(m_parent->m_lock);
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    if (s_focus == this) s_focus = nullptr;
    if (s_capture == this) s_capture = nullptr;
    if (s_hover == this) s_hover = nullptr;
    if (s_root == this) s_root = nullptr;
    s_pending.erase(std::remove(s_pending.begin(), s_pending.end(), this), s_pending.end());
    if (CKeyMapManager* keys = GetKeyMapManager()) keys->ForgetWindow(this);
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (!m_children.empty()) {
            EchoDebugMessage("Not all child windows deleted for window ID: %d, pos %d, %d, size %d, %d.", m_id, m_x, m_y,
                             m_width, m_height);
            for (MWin* child : m_children) {
                EchoDebugMessage("Child %s with ID: %d, pos %d, %d, size %d, %d.", child->m_name.c_str(), child->m_id,
                                 child->m_x, child->m_y, child->m_width, child->m_height);
                child->m_parent = nullptr;
                if (child->m_messageTarget == this) child->m_messageTarget = nullptr;
            }
            m_children.clear();
        }
    }
    SetPainter(nullptr);
    if (m_fontTask) m_fontTask->Release();
    if (m_node) m_node->Release();
    m_node = nullptr;
    ReleaseDrawRoot();
}

// ---- tree ----

HRESULT MWin::AddChild(MWin* child)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_children.push_back(child);
    return S_OK;
}

MWin* MWin::GetChild(unsigned index)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return index < m_children.size() ? m_children[index] : nullptr;
}

void MWin::SetChild(unsigned index, MWin* child)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (index < m_children.size()) m_children[index] = child;
}

int MWin::IndexOfChild(MWin* child)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return CHierarchical<MWin*>::IndexOfChild(child);
}

HRESULT MWin::RemoveChild(MWin* child)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return CHierarchical<MWin*>::RemoveChild(child);
}

unsigned MWin::GetChildCount()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return static_cast<unsigned>(m_children.size());
}

std::vector<MWin*> MWin::SnapshotChildren()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_children;
}

bool MWin::IsSelfOrAncestorOf(const MWin* window) const
{
    for (; window; window = window->m_parent)
        if (window == this) return true;
    return false;
}

void MWin::AdoptChild(MWin* child, int32_t toFront)
{
    // A window cannot become a child of itself or of one of its descendants.
    if (!child || child->IsSelfOrAncestorOf(this)) return;
    if (child->m_parent && child->m_parent != this) child->m_parent->RemoveChild(child);
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (child->m_parent == this) CHierarchical<MWin*>::RemoveChild(child);
        m_children.push_back(child);
        child->m_parent = this;
        child->m_messageTarget = this;
    }
    if (toFront & 1) child->BringToFront(1);
    ClearBoundsUpward();
}

void MWin::BringToFront(int32_t on)
{
    if (!on || !m_parent) return;
    std::lock_guard<std::recursive_mutex> guard(m_parent->m_lock);
    if (m_parent->CHierarchical<MWin*>::RemoveChild(this) == S_OK) m_parent->m_children.push_back(this);
}

void MWin::MoveChildrenTo(MWin* window)
{
    if (!window || window == this) return;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        std::lock_guard<std::recursive_mutex> other(window->m_lock);
        for (MWin* child : m_children) {
            window->m_children.push_back(child);
            if (!child->m_messageTarget || child->m_messageTarget == this) child->m_messageTarget = window;
            child->m_parent = window;
        }
        m_children.clear();
    }
    UpdateDrawCoordinates();
    UpdateBounds();
    window->UpdateDrawCoordinates();
    window->UpdateBounds();
}

void MWin::DeleteAllChildren()
{
    for (MWin* child : SnapshotChildren()) {
        child->DeleteAllChildren();
        delete child;   // takes itself out of this window's list
    }
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_children.clear();
}

MWin* MWin::FindById(uint16_t id)
{
    if (m_id == id) return this;
    for (unsigned i = 0;; ++i) {
        MWin* child = GetChild(i);
        if (!child) return nullptr;
        if (MWin* found = child->FindById(id)) return found;
    }
}

MWin* MWin::FindByName(const char* name)
{
    if (!name) return nullptr;
    if (m_name == name) return this;
    for (unsigned i = 0;; ++i) {
        MWin* child = GetChild(i);
        if (!child) return nullptr;
        if (MWin* found = child->FindByName(name)) return found;
    }
}

void MWin::CollectByType(uint32_t type, std::vector<MWin*>& out)
{
    for (MWin* child : SnapshotChildren()) {
        if (child->m_type == type)
            out.push_back(child);
        else
            child->CollectByType(type, out);
    }
}

// ---- geometry ----

void MWin::SetPosition(int16_t x, int16_t y)
{
    m_x = x;
    m_y = y;
    m_localRect = {x, x, y, y};
    UpdateDrawCoordinates();
}

void MWin::SetSize(int16_t width, int16_t height)
{
    if (width == 0 || height == 0) {
        EchoDebugMessage("%s setting size %d x %d", m_name.c_str(), width, height);
        if (width == 0) width = height;
        if (height == 0) height = width;
    }
    m_width = width;
    m_height = height;
    m_localRect = {m_x, static_cast<int16_t>(m_x + width - 1), m_y, static_cast<int16_t>(m_y + height - 1)};
    UpdateDrawCoordinates();
}

bool MWin::ContainsPoint(int32_t x, int32_t y, int32_t margin) const
{
    return x >= m_x - margin && x <= m_x + m_width + margin && y >= m_y - margin && y <= m_y + m_height + margin;
}

RECT MWin::GetParentRect() const { return RECT{m_x, m_y, m_x + m_width, m_y + m_height}; }

POINT MWin::LocalToScreen(int32_t x, int32_t y) const
{
    for (const MWin* w = this; w; w = w->m_parent) {
        x += w->m_x;
        y += w->m_y;
    }
    return POINT{x, y};
}

POINT MWin::ScreenToLocal(int32_t x, int32_t y) const
{
    for (const MWin* w = this; w; w = w->m_parent) {
        x -= w->m_x;
        y -= w->m_y;
    }
    return POINT{x, y};
}

RECT MWin::GetRect()
{
    if (IsEmpty(m_screenRect)) {
        const POINT origin = LocalToScreen(0, 0);
        m_screenRect = RECT{origin.x, origin.y, origin.x + m_width, origin.y + m_height};
    }
    return m_screenRect;
}

RECT MWin::GetBounds()
{
    if (IsEmpty(m_boundsRect)) {
        m_boundsRect = GetRect();
        for (MWin* child : SnapshotChildren()) {
            const RECT b = child->GetBounds();
            if (IsEmpty(b)) continue;
            m_boundsRect.left = std::min(m_boundsRect.left, b.left);
            m_boundsRect.top = std::min(m_boundsRect.top, b.top);
            m_boundsRect.right = std::max(m_boundsRect.right, b.right);
            m_boundsRect.bottom = std::max(m_boundsRect.bottom, b.bottom);
        }
    }
    return m_boundsRect;
}

// A moved or resized window invalidates the bounds it and its ancestors cached; they are
// recomputed when next asked for.
void MWin::ClearBoundsUpward()
{
    for (MWin* w = this; w; w = w->m_parent) w->m_boundsRect = RECT{0, 0, 0, 0};
}

void MWin::UpdateDrawCoordinates()
{
    const POINT origin = LocalToScreen(0, 0);
    m_screenRect = RECT{origin.x, origin.y, origin.x + m_width, origin.y + m_height};
    ClearBoundsUpward();
    // The node holds the text rectangle and the painter the picture's place: both are made again.
    m_dirty = 1;
    if (m_painter) MovePainter();
    for (MWin* child : SnapshotChildren()) child->UpdateDrawCoordinates();
}

void MWin::UpdateBounds()
{
    m_dirty = 1;
    const POINT origin = LocalToScreen(0, 0);
    m_screenRect = RECT{origin.x, origin.y, origin.x + m_width, origin.y + m_height};
    m_boundsRect = m_screenRect;
    for (MWin* child : SnapshotChildren()) {
        child->UpdateBounds();
        const RECT b = child->m_boundsRect;
        m_boundsRect.left = std::min(m_boundsRect.left, b.left);
        m_boundsRect.top = std::min(m_boundsRect.top, b.top);
        m_boundsRect.right = std::max(m_boundsRect.right, b.right);
        m_boundsRect.bottom = std::max(m_boundsRect.bottom, b.bottom);
    }
}

int32_t MWin::HitTest(int32_t x, int32_t y)
{
    if (m_closed) return 0;
    const RECT b = GetBounds();
    if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) return 0;
    if (m_preciseHit && m_painter) {
        const POINT local = ScreenToLocal(x, y);
        return m_painter->IsOpaqueAt(local) ? 1 : 0;
    }
    return 1;
}

bool MWin::IsHiddenInTree() const
{
    if (m_closed) return true;
    for (const MWin* w = this; w; w = w->m_parent)
        if (w->m_flags & MWinFlag::Hidden) return true;
    return false;
}

// ---- look ----

void MWin::SetPainter(CTexturePainter* painter)
{
    if (painter) painter->AddRef();
    if (m_painter) m_painter->Release();
    m_painter = painter;
    if (m_coordinatesTask) m_coordinatesTask->Release();   // it moves the old painter
    m_coordinatesTask = nullptr;
    if (m_painter) {
        m_painter->SetName(m_name.c_str());
        m_painter->SetDrawRect(GetRect());
    }
    m_dirty = 1;
}

void MWin::SetName(const char* text)
{
    m_name = text ? text : "";
    if (m_painter) m_painter->SetName(m_name.c_str());
}

void MWin::SetToolTipText(const char* text)
{
    if (!text || !*text)
        m_toolTipText.clear();
    else
        m_toolTipText = text;
}

void MWin::SetNodeState(uint32_t state)
{
    m_dirty = 1;
    if (!m_painter) return;
    if ((state == 2 && !(m_stateMask & 0x2)) || (state == 3 && !(m_stateMask & 0x4)) ||
        (state == 4 && !(m_stateMask & 0x8)))
        return;
    m_painter->SetState(state);
}

void MWin::SetDisabled(int32_t disabled, int32_t dim)
{
    if (disabled == m_disabled) return;
    m_dirty = 1;
    m_disabled = disabled;
    if (disabled && dim) {
        if (m_painter && (m_stateMask & 0x8))
            SetNodeState(4);
        else if (m_painter)
            m_painter->SetCurrentStateAlpha(102);
        m_dimmed = 1;
    } else if (!disabled && m_dimmed) {
        if (m_painter && (m_stateMask & 0x8))
            SetNodeState(1);
        else if (m_painter)
            m_painter->SetCurrentStateAlpha(255);
        m_dimmed = 0;
    }
}

// The children follow the first argument, so that enabling a tree enables all of it.
void MWin::SetDisabledTree(int32_t disabled, int32_t dim)
{
    SetDisabled(disabled, dim);
    for (MWin* child : SnapshotChildren()) child->SetDisabledTree(disabled, dim);
}

void MWin::SetColor(uint8_t red, uint8_t green, uint8_t blue)
{
    m_dirty = 1;
    m_color = 0xFF000000u + (uint32_t(red) << 16) + (uint32_t(green) << 8) + blue;
    if (m_colorEnabled && m_painter) m_painter->SetColourRGB(red, green, blue);
    for (MWin* child : SnapshotChildren()) child->SetColor(red, green, blue);
}

void MWin::SetColorARGB(uint32_t argb)
{
    m_dirty = 1;
    m_color = argb;
    if (m_colorEnabled && m_painter) m_painter->SetColour(argb, false);
    for (MWin* child : SnapshotChildren()) child->SetColorARGB(argb);
}

void MWin::SetFontName(const char* text)
{
    if (!text) return;
    m_fontName = text;
    m_dirty = 1;
}

void MWin::SetAuxName(const char* text)
{
    if (text) m_auxName = text;
}

void MWin::SetText(const char* text)
{
    m_dirty = 1;
    if (text)
        m_text = text;
    else
        m_text.clear();
}

void MWin::SetAuxText(const std::string& text)
{
    m_auxText = text;
    m_dirty = 1;
}

void MWin::SetAuxTextFrom(const char* text)
{
    m_auxText = text ? text : "";
    m_dirty = 1;
}

void MWin::SetTextExtra(int16_t horizontal, int16_t vertical)
{
    m_textExtra[0] = horizontal;
    m_textExtra[1] = vertical;
}

void MWin::SetClickThrough(int32_t on)
{
    if (on)
        m_flags |= MWinFlag::PassThrough;
    else
        m_flags &= ~MWinFlag::PassThrough;
}

void MWin::SetTextOutline(int32_t on)
{
    if (on)
        m_flags |= MWinFlag::TextOutline;
    else
        m_flags &= ~MWinFlag::TextOutline;
}

void MWin::UpdateTransparency()
{
    bool allTransparent = true;
    for (MWin* child : SnapshotChildren()) {
        child->UpdateTransparency();
        if (!(child->m_flags & MWinFlag::Transparent)) allTransparent = false;
    }
    if ((m_flags & MWinFlag::PassThrough) && allTransparent)
        m_flags |= MWinFlag::Transparent;
    else
        m_flags &= ~MWinFlag::Transparent;
}

int32_t MWin::NeedsRedraw()
{
    if (m_closed || IsHiddenInTree()) return 0;
    if (m_dirty) return 1;
    for (MWin* child : SnapshotChildren())
        if (child->NeedsRedraw()) return 1;
    return 0;
}

// ---- visibility ----

void MWin::Show()
{
    if (!m_initialised) Initialize();
    if (!(m_flags & MWinFlag::Hidden)) return;
    m_lockChain &= ~4u;
    m_dirty = 1;
    m_flags &= ~MWinFlag::Hidden;
    struct Walk {
        static void Focus(MWin* w)
        {
            if (w->m_navFlags & 1) SetFocus(w);
            for (MWin* child : w->SnapshotChildren()) Focus(child);
        }
    };
    Walk::Focus(this);
    OnVisibilityChanged(0);
}

int32_t MWin::Hide(int32_t notifyParent)
{
    if (m_flags & MWinFlag::Hidden) return 0;
    if ((m_lockChain & 1) && s_lock && IsSelfOrAncestorOf(s_lock)) UnlockFocus(s_lock);
    RouteInputMessage(this, MWinMsg::Word(MWinMsg::Leave), 0, 0);
    m_flags |= MWinFlag::Hidden;
    OnVisibilityChanged(0);
    m_lockChain |= 4;
    if (notifyParent == 1 && m_parent) m_parent->OnVisibilityChanged(0);
    if (s_focus && IsSelfOrAncestorOf(s_focus)) KillFocus();
    if (s_root && s_host) {
        const POINT at = s_host->GetMousePosition();
        RouteInputMessage(s_root, MWinMsg::Word(MWinMsg::MouseMove), reinterpret_cast<WPARAM>(&s_root->m_localRect),
                          MWinMsg::PackPoint(at.x, at.y));
    }
    return 1;
}

void MWin::HideChildren(int32_t includeSelf)
{
    if (includeSelf) Hide(1);
    for (MWin* child : SnapshotChildren()) child->Hide(1);
}

// ---- deferred deletion ----

void MWin::Close()
{
    if (m_closed) return;
    m_closeAge = 1;
    s_pending.push_back(this);
    m_closed = 1;
}

void MWin::FlushPendingDeletions()
{
    std::vector<MWin*> due;
    for (MWin* w : s_pending)
        if (++w->m_closeAge >= s_deletionDelay) due.push_back(w);
    for (MWin* w : due) {
        // An earlier deletion of this flush may already have taken it off the list.
        if (std::find(s_pending.begin(), s_pending.end(), w) == s_pending.end()) continue;
        delete w;
    }
}

// ---- navigation ----

void MWin::SetNeighbour(int32_t direction, uint16_t id)
{
    if (direction >= 0 && direction < 5) m_navNeighbours[direction] = id;
}

void MWin::MoveFocusToNeighbour(int32_t direction)
{
    if (direction < 0 || direction >= 5 || !m_parent) return;
    MWin* start = m_parent;
    for (int32_t i = 0; i < m_navClimb && start->m_parent; ++i) start = start->m_parent;
    MWin* found = start->FindById(m_navNeighbours[direction]);
    if (found && (found->m_navFlags & 2) && !found->IsHiddenInTree()) SetFocus(found);
}

// ---- delivery ----

LRESULT MWin::SendMessage(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    if (!window) return 0;
    if (window->m_callback) return window->m_callback(window, (codeWord & 0xFFFF0000u) | window->m_id, first, second);
    if (window->m_parent && window->m_parent->m_callback)
        return window->m_parent->m_callback(window->m_parent, codeWord, first, second);
    return 0;
}

LRESULT MWin::CallOwnCallback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    return window && window->m_callback ? window->m_callback(window, codeWord, first, second) : 0;
}

LRESULT MWin::NotifyParent(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    if (!window || !window->m_parent || !window->m_parent->m_callback) return 0;
    return window->m_parent->m_callback(window->m_parent, codeWord, first, second);
}

LRESULT MWin::CallTargetCallback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    MWin* target = window ? window->GetMessageTarget() : nullptr;
    return target && target->m_callback ? target->m_callback(target, codeWord, first, second) : 0;
}

LRESULT MWin::BroadcastDown(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    if (!window) return 0;
    const std::vector<MWin*> children = window->SnapshotChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        MWin* child = *it;
        if (child->m_closed || child->IsHiddenInTree()) continue;
        if (LRESULT result = BroadcastDown(child, codeWord, first, second)) return result;
    }
    return SendMessage(window, codeWord, first, second);
}

void MWin::SendToList(MWinList* list, uint32_t codeWord, WPARAM first, LPARAM second)
{
    for (; list; list = list->next) {
        MWin* w = list->window;
        if (w && w->m_callback && !w->m_closed && !w->IsHiddenInTree()) w->m_callback(w, codeWord, first, second);
    }
}

MWin* MWin::FindWindowAt(POINT point)
{
    if (m_closed || IsHiddenInTree() || !HitTest(point.x, point.y)) return nullptr;
    if (!(m_flags & MWinFlag::Transparent)) {
        const std::vector<MWin*> children = SnapshotChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            MWin* child = *it;
            if (child->IsHiddenInTree() || (child->m_flags & MWinFlag::Transparent)) continue;
            if (MWin* found = child->FindWindowAt(point)) return found;
        }
    }
    return (m_flags & MWinFlag::PassThrough) ? nullptr : this;
}

LRESULT MWin::RouteInputMessage(MWin* target, uint32_t codeWord, WPARAM first, LPARAM second)
{
    using namespace MWinMsg;
    const uint32_t code = CodeOf(codeWord);
    const bool mouse = IsMouseCode(code);
    const POINT screen = UnpackPoint(second);

    if (mouse && s_capture) {
        const POINT local = s_capture->ScreenToLocal(screen.x, screen.y);
        return SendMessage(s_capture, codeWord, first, PackPoint(local.x, local.y));
    }
    if (mouse && s_lock && target && !target->m_parent) {
        MWin* lock = s_lock;
        if (lock->HitTest(screen.x, screen.y)) {
            target = lock;
            codeWord = Word(code, lock->m_id);
            first = reinterpret_cast<WPARAM>(&lock->m_localRect);
            const POINT local = lock->ScreenToLocal(screen.x, screen.y);
            second = PackPoint(local.x, local.y);
        } else {
            SendMessage(lock, Word(OutsideFocusLock), first, second);
            UnlockFocus(lock);
        }
    }
    if (!target || target->IsHiddenInTree()) return 0;

    LRESULT result = 0;
    if (target->GetChildCount() > 0) {
        if (mouse) {
            MWin* walk = target->FindWindowAt(screen);
            bool tipAnswered = false;
            bool leaveSent = false;
            MWin* stoppedAt = nullptr;
            for (MWin* w = walk; w; w = w->m_parent) {
                const POINT local = w->ScreenToLocal(screen.x, screen.y);
                const LPARAM localPoint = PackPoint(local.x, local.y);
                if (code == MouseMove && w != s_hover) {
                    if (s_hover && !leaveSent) {
                        leaveSent = true;
                        SendMessage(s_hover, Word(Leave), reinterpret_cast<WPARAM>(&s_hover->m_localRect), 0);
                    }
                    result = SendMessage(w, Word(Enter), first, localPoint);
                }
                if (code == MouseMove && !tipAnswered && SendMessage(w, Word(ToolTipQuery), first, localPoint))
                    tipAnswered = true;
                if (result) {
                    stoppedAt = w;
                    break;
                }
                // Only windows that take the wheel themselves see it.
                const bool skip = (w->m_flags & MWinFlag::PassThrough) || (code == Wheel && !w->AcceptsWheel());
                if (!skip) {
                    // The window's own id in the low word, so that a window without a callback of
                    // its own is known to the parent that receives its input.
                    result = SendMessage(w, Word(code, w->m_id), first, localPoint);
                    if (result) {
                        stoppedAt = w;
                        break;
                    }
                }
            }
            s_hover = stoppedAt;
            if (code == MouseMove && !tipAnswered && s_root) SendMessage(s_root, Word(ToolTipQuery), first, second);
        } else {
            result = SendMessage(target, codeWord, first, second);
            if (!result) result = BroadcastDown(target, codeWord, first, second);
            if (code == Leave)
                for (MWin* child : target->SnapshotChildren())
                    SendMessage(child, Word(Leave), reinterpret_cast<WPARAM>(&target->m_localRect), 0);
        }
        if (result) return result;
    }
    if (code == Wheel && !target->AcceptsWheel()) return result;
    return SendMessage(target, codeWord, first, second);
}

// ---- focus, capture, lock ----

MWin* MWin::SetFocus(MWin* window)
{
    if (!window) return nullptr;
    if (window == s_focus || (window->m_flags & MWinFlag::RefusesFocus)) return s_focus;
    MWin* previous = s_focus;
    KillFocus();
    s_focus = window;
    if (window->m_callback) window->m_callback(window, MWinMsg::Word(MWinMsg::FocusGained, window->m_id), 0, 0);
    // The callback may have deleted the window.
    if (s_focus == window) {
        window->m_flags |= MWinFlag::Focused;
        window->Redraw();
    }
    return previous;
}

void MWin::KillFocus()
{
    MWin* window = s_focus;
    if (!window) return;
    if (window->m_callback) window->m_callback(window, MWinMsg::Word(MWinMsg::FocusLost, window->m_id), 0, 0);
    if (s_focus == window) {
        window->m_flags &= ~MWinFlag::Focused;
        window->Redraw();
    }
    s_focus = nullptr;
}

MWin* MWin::SetCapture(MWin* window)
{
    MWin* previous = s_capture;
    s_capture = window;
    return previous;
}

bool MWin::ReleaseCapture()
{
    const bool held = s_capture != nullptr;
    s_capture = nullptr;
    return held;
}

MWin* MWin::LockFocus(MWin* window)
{
    if (!window || window->IsHiddenInTree()) {
        ConsoleDebugMessage("Unable to lock focus for hidden windows.");
        return nullptr;
    }
    MWin* previous = s_lock;
    if (s_lock) UnlockFocus(s_lock);
    s_lock = window;
    for (MWin* w = window; w; w = w->m_parent) w->m_lockChain |= 1;
    return previous;
}

void MWin::UnlockFocus(MWin* window)
{
    if (!window || window != s_lock) return;
    s_lock = nullptr;
    for (MWin* w = window; w; w = w->m_parent) w->m_lockChain &= ~1u;
}

void MWin::MovePainter()
{
    // A retry still pending takes the newer rectangle, so that it never puts back an older one.
    if (m_coordinatesTask && !m_coordinatesTask->IsDone()) {
        m_coordinatesTask->SetRect(m_screenRect);
        return;
    }
    if (m_coordinatesTask) m_coordinatesTask->Release();
    m_coordinatesTask = nullptr;
    // Given at once on this thread; a painter still making its tiles refuses, and a task gives it
    // the rectangle once it can take it.
    if (SUCCEEDED(m_painter->SetDrawRect(m_screenRect))) return;
    CDrawManager* manager = GetDrawManager();
    if (!manager) return;
    m_coordinatesTask = new CSetDrawCoordinatesTask(m_painter, m_screenRect);
    m_coordinatesTask->AddRef();
    manager->QueueTask(m_coordinatesTask);
}

// ---- control states ----

void MWin::SetChecked(int32_t on)
{
    if (on)
        m_flags |= MWinFlag::Checked;
    else
        m_flags &= ~MWinFlag::Checked;
    SetNodeState(on ? 2 : 1);
}

void MWin::SetLatched(int32_t on)
{
    if (on)
        m_flags |= MWinFlag::Latched;
    else
        m_flags &= ~MWinFlag::Latched;
    SetNodeState(on ? 2 : 1);
    Redraw();
}

void MWin::SetHoverHighlight(int32_t on)
{
    if (on)
        m_flags |= MWinFlag::HoverHighlight;
    else
        m_flags &= ~MWinFlag::HoverHighlight;
}

void MWin::SetReadOnly(int32_t on)
{
    if (on)
        m_flags |= MWinFlag::ReadOnly;
    else
        m_flags &= ~MWinFlag::ReadOnly;
    m_dirty = 1;
    Redraw();
}
