// The base window of the interface toolkit: a node of the window tree with its rectangle,
// visibility, text, message callback and pictures, plus the router that steers mouse input
// through focus, capture, focus lock and hover.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/foundation/CHierarchical.h"
#include "platform/win32/WinTypes.h"

class MWin;
class CMWinNode;
class CDrawManagerNode;
class CSpriteWrapper;
class CSetDrawCoordinatesTask;
class CUpdateDynamicFontTask;
class CTexturePainter;
class IWindowHost;

// Message words: the code in the high 16 bits, a window id or control index in the low 16
// bits. The parameters are pointer-sized because some messages carry pointers (a leave's
// rectangle, the focus-lock rewrite, list items); points keep their 16-bit packing.
using MWinCallback = int32_t (*)(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);

namespace MWinMsg {
constexpr uint32_t Enter = 0x8001;
constexpr uint32_t Leave = 0x8002;
constexpr uint32_t MouseMove = 0x8004;
constexpr uint32_t LeftClick = 0x8006;
constexpr uint32_t LeftDoubleClick = 0x8008;
constexpr uint32_t RightClick = 0x800A;
constexpr uint32_t RightDoubleClick = 0x800C;
constexpr uint32_t LeftUp = 0x800E;
constexpr uint32_t RightUp = 0x8010;
constexpr uint32_t LeftDown = 0x8012;
constexpr uint32_t RightDown = 0x8014;
constexpr uint32_t Wheel = 0x8016;
constexpr uint32_t MiddleClick = 0x8017;
constexpr uint32_t MiddleDoubleClick = 0x8019;
constexpr uint32_t MiddleUp = 0x801B;
constexpr uint32_t MiddleDown = 0x801D;
constexpr uint32_t ButtonClicked = 0x8020;
constexpr uint32_t Character = 0x8022;
constexpr uint32_t ValueChanged = 0x8023;
constexpr uint32_t FocusGained = 0x8030;
constexpr uint32_t FocusLost = 0x8031;
constexpr uint32_t KeyUp = 0x8032;
constexpr uint32_t KeyDown = 0x8033;
constexpr uint32_t OutsideFocusLock = 0x8040;
constexpr uint32_t FrameUpdate = 0x8042;
constexpr uint32_t ToolTipQuery = 0x8500;

constexpr uint32_t Word(uint32_t code, uint32_t low = 0) { return (code << 16) | (low & 0xFFFF); }
constexpr uint32_t CodeOf(uint32_t word) { return word >> 16; }
constexpr bool IsMouseCode(uint32_t code) { return (code >= 0x8004 && code <= 0x801E) || (code >= 0x8100 && code <= 0x8102); }
// y in the high 16 bits, x in the low 16 bits, each signed 16-bit.
constexpr LPARAM PackPoint(int32_t x, int32_t y)
{
    return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x));
}
constexpr POINT UnpackPoint(LPARAM packed)
{
    return POINT{static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>((packed >> 16) & 0xFFFF)};
}
}   // namespace MWinMsg

// Key numbers of key messages (other keys keep their virtual-key code).
namespace MWinKey {
constexpr uint32_t Escape = 256, Backspace = 257, Tab = 258, Pause = 260, PageUp = 261, PageDown = 262, End = 263,
                   Home = 264, Left = 265, Up = 266, Right = 267, Down = 268, Insert = 269, Delete = 270, Enter = 271,
                   F1 = 272, F12 = 283, Ctrl = 284, Shift = 285, Space = 32;
constexpr uint32_t CtrlBit = 0x4000;
constexpr uint32_t NumberMask = 0xBFFF;
}   // namespace MWinKey

// Window flags.
namespace MWinFlag {
constexpr uint32_t Hidden = 0x8;
constexpr uint32_t Focused = 0x20;
constexpr uint32_t RefusesFocus = 0x2000;
constexpr uint32_t PassThrough = 0x4000;
constexpr uint32_t Transparent = 0x8000;
constexpr uint32_t MouseOver = 0x10000;
constexpr uint32_t HoverHighlight = 0x400000;
constexpr uint32_t Latched = 0x4000000;
constexpr uint32_t Checked = 0x10000000;
constexpr uint32_t ReadOnly = 0x100000;
constexpr uint32_t TextOutline = 0x20000000;
}   // namespace MWinFlag

class MWin : public CHierarchical<MWin*> {
public:
    // The rectangle in parent coordinates, right and bottom inclusive.
    struct LocalRect {
        int16_t left, right, top, bottom;
    };

    explicit MWin(MWin* parent = nullptr);
    ~MWin() override;
    MWin(const MWin&) = delete;
    MWin& operator=(const MWin&) = delete;

    // Tree (under the child lock).
    HRESULT AddChild(MWin* child) override;
    MWin* GetChild(unsigned index) override;
    void SetChild(unsigned index, MWin* child) override;
    int IndexOfChild(MWin* child) override;
    HRESULT RemoveChild(MWin* child) override;
    unsigned GetChildCount();

    virtual void Initialize() { m_initialised = 1; }
    virtual int32_t IsInitialized() { return m_initialised; }
    virtual void SetPosition(int16_t x, int16_t y);
    virtual void SetSize(int16_t width, int16_t height);
    virtual void Redraw() {}
    virtual void OnVisibilityChanged(int32_t) {}
    virtual int32_t AcceptsWheel() { return m_acceptsWheel; }
    virtual void SetDisabled(int32_t disabled, int32_t dim);
    virtual void SetDisabledTree(int32_t disabled, int32_t dim);
    virtual void HideChildren(int32_t includeSelf);
    virtual void UpdateDrawCoordinates();
    virtual int32_t NeedsRedraw();
    // A new node for this window (the old one released), named after it; the window is dirty.
    virtual void CreateNode();
    // This window's node and its visible children's under parentNode, later children drawn
    // above earlier ones; nothing for a closed or hidden window.
    virtual void BuildDrawTree(CDrawManagerNode* parentNode);
    virtual void SetNodeState(uint32_t state);
    // Check boxes, latched buttons, hover highlight and read-only fields: a flag each; the first
    // two also show the pressed (2) or normal (1) look.
    void SetChecked(int32_t on);
    void SetLatched(int32_t on);
    void SetHoverHighlight(int32_t on);
    void SetReadOnly(int32_t on);
    virtual uint32_t GetTextFormat() { return m_textFormat; }
    virtual int32_t HitTest(int32_t x, int32_t y);
    virtual void UpdateBounds();
    virtual RECT GetScreenRect() { return GetRect(); }
    virtual int32_t HasTextOutline() { return (m_flags & MWinFlag::TextOutline) != 0; }
    virtual int32_t GetShadowOffset() { return m_shadowOffset; }
    virtual void SetShadowOffset(int32_t pixels) { m_shadowOffset = pixels; }
    virtual const char* GetFontName() { return m_fontName.c_str(); }
    virtual const char* GetAuxName() { return m_auxName.c_str(); }
    virtual void SetFontName(const char* text);
    virtual void SetAuxName(const char* text);
    virtual void SetColor(uint8_t red, uint8_t green, uint8_t blue);
    virtual void SetColorARGB(uint32_t argb);
    virtual void SetColorEnabled(int32_t on) { m_colorEnabled = on; }
    virtual void SetText(const char* text);
    virtual const char* GetText() { return m_text.c_str(); }
    virtual int32_t GetTextLength() { return static_cast<int32_t>(m_text.size()); }
    virtual void SetAuxText(const std::string& text);
    virtual void SetAuxTextFrom(const char* text);
    virtual void SetTextColor(uint32_t argb) { m_textColor = argb; }
    virtual void SetTextOption(uint32_t value) { m_textOption = value; }
    virtual uint32_t GetShadowColor() { return m_shadowColor; }
    virtual void SetTextExtra(int16_t horizontal, int16_t vertical);
    virtual void BringToFront(int32_t on);
    // 0 when the window was already hidden.
    virtual int32_t Hide(int32_t notifyParent);
    virtual void Show();
    // The deepest window at a screen point that takes mouse messages, or null.
    virtual MWin* FindWindowAt(POINT point);

    // With toFront bit 0 the child also goes to the end (drawn last, hit first).
    void AdoptChild(MWin* child, int32_t toFront);
    void SetMessageTarget(MWin* window) { m_messageTarget = window; }
    MWin* GetMessageTarget() { return m_messageTarget ? m_messageTarget : m_parent; }
    void SetName(const char* text);
    const char* GetName() const { return m_name.c_str(); }
    void SetToolTipText(const char* text);
    const char* GetToolTipText() const { return m_toolTipText.empty() ? nullptr : m_toolTipText.c_str(); }
    MWin* FindById(uint16_t id);
    MWin* FindByName(const char* name);
    void SetFlags(uint32_t bits) { m_flags |= bits; }
    void ClearFlags(uint32_t bits) { m_flags &= ~bits; }
    uint32_t GetFlags() const { return m_flags; }
    void SetClickThrough(int32_t on);
    int32_t IsMouseTransparent() const { return (m_flags & MWinFlag::Transparent) != 0; }
    void SetTextOutline(int32_t on);
    void UpdateTransparency();
    bool ContainsPoint(int32_t x, int32_t y, int32_t margin) const;
    RECT GetParentRect() const;
    RECT GetRect();
    RECT GetBounds();
    POINT LocalToScreen(int32_t x, int32_t y) const;
    POINT ScreenToLocal(int32_t x, int32_t y) const;
    bool IsHiddenInTree() const;
    void CollectByType(uint32_t type, std::vector<MWin*>& out);
    void MoveChildrenTo(MWin* window);
    void DeleteAllChildren();
    // Keyboard navigation: 0 Left, 1 Right, 2 Up, 3 Down, 4 Enter.
    void MoveFocusToNeighbour(int32_t direction);
    void SetNavigation(uint8_t navFlags, int32_t climb) { m_navFlags = navFlags; m_navClimb = climb; }
    void SetNeighbour(int32_t direction, uint16_t id);
    // Deferred deletion: the window is deleted by a later flush.
    void Close();
    int32_t IsClosed() const { return m_closed; }
    static void SetDeletionDelay(int32_t flushes) { s_deletionDelay = flushes; }
    static int32_t GetDeletionDelay() { return s_deletionDelay; }
    static void FlushPendingDeletions();
    static size_t GetPendingDeletionCount() { return s_pending.size(); }

    // The texture-pack task's notice that the pack this window asked for has loaded: set on the
    // render thread, read on the window's own.
    void SetPackLoaded(int loaded) { m_packLoaded.store(loaded); }
    int GetPackLoaded() const { return m_packLoaded.load(); }

    // The text sprite of a draw tree rooted at this window (the old one released); it loads on
    // the render thread and the nodes below use it once it has.
    void CreateDrawRoot();
    void ReleaseDrawRoot();
    CSpriteWrapper* GetDrawRoot() const { return m_drawRoot; }
    // This window's draw root, else the nearest ancestor's (no reference added).
    CSpriteWrapper* FindDrawRoot();
    CMWinNode* GetNode() const { return m_node; }   // no reference added

    // A dynamic font is fitted to the window's box by a render task (QueueDynamicFontFit); its
    // answer, the font name and the wrapped text as the auxiliary (display) text, is taken when
    // the window next builds its node.
    void SetDynamicFont(int32_t on, const char* face, int32_t height, int32_t weight, int32_t italic);
    int32_t UsesDynamicFont() const { return m_fontSet; }
    void QueueDynamicFontFit();
    const std::string& GetAuxText() const { return m_auxText; }

    // The pictures per visual state (a reference held; null drops it).
    void SetPainter(CTexturePainter* painter);
    CTexturePainter* GetPainter() const { return m_painter; }
    void SetStateMask(uint32_t mask) { m_stateMask = mask; }
    void SetPreciseHit(int32_t on) { m_preciseHit = on; }
    void SetAcceptsWheel(int32_t on) { m_acceptsWheel = on; }

    // Accessors of the plain fields.
    MWin* GetParent() const { return m_parent; }
    uint16_t GetId() const { return m_id; }
    void SetId(uint16_t id) { m_id = id; }
    static uint16_t NextWindowId();
    uint32_t GetType() const { return m_type; }
    void SetType(uint32_t type) { m_type = type; }
    int16_t GetX() const { return m_x; }
    int16_t GetY() const { return m_y; }
    int16_t GetWidth() const { return m_width; }
    int16_t GetHeight() const { return m_height; }
    const LocalRect& GetLocalRect() const { return m_localRect; }
    void SetCallback(MWinCallback callback) { m_callback = callback; }
    MWinCallback GetCallback() const { return m_callback; }
    int32_t IsDisabled() const { return m_disabled; }
    int32_t IsDimmed() const { return m_dimmed; }
    uint32_t GetColor() const { return m_color; }
    uint32_t GetTextColor() const { return m_textColor; }
    void SetShadowColor(uint32_t argb) { m_shadowColor = argb; }
    void SetTextFormat(uint32_t format) { m_textFormat = format; }
    uint32_t GetLockChain() const { return m_lockChain; }
    int32_t IsDirty() const { return m_dirty; }
    void SetDirty() { m_dirty = 1; }
    void SetKeyTarget(MWin* window) { m_keyTarget = window; }
    MWin* GetKeyTarget() const { return m_keyTarget; }

    // Delivery.
    static LRESULT SendMessage(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
    static LRESULT CallOwnCallback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
    static LRESULT NotifyParent(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
    static LRESULT CallTargetCallback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
    static bool HasCallback(MWin* window) { return window && window->m_callback; }
    static LRESULT BroadcastDown(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
    static LRESULT RouteInputMessage(MWin* target, uint32_t codeWord, WPARAM first, LPARAM second);

    // The global windows that steer input.
    static MWin* GetRootWindow() { return s_root; }
    static MWin* GetFocus() { return s_focus; }
    static MWin* SetFocus(MWin* window);   // the previous focus
    static void KillFocus();
    static MWin* GetCapture() { return s_capture; }
    static MWin* SetCapture(MWin* window);   // the previous capture window
    static bool ReleaseCapture();
    static MWin* GetFocusLock() { return s_lock; }
    static MWin* LockFocus(MWin* window);   // the previous holder, or null (also when refused)
    static void UnlockFocus(MWin* window);
    static MWin* GetHoverWindow() { return s_hover; }

    static void SetWindowHost(IWindowHost* host) { s_host = host; }
    static IWindowHost* GetWindowHost() { return s_host; }

    // A singly linked list of windows whose callbacks receive one message together.
    struct MWinList {
        MWin* window = nullptr;
        MWinList* next = nullptr;
    };
    static void SendToList(MWinList* list, uint32_t codeWord, WPARAM first, LPARAM second);

protected:
    // Hands the window's look to its new node: the painter's picture, the text with the font,
    // the rectangle of GetScreenRect, the format and the colours. Controls add to it.
    virtual void FillNode();
    std::vector<MWin*> SnapshotChildren();
    bool IsSelfOrAncestorOf(const MWin* window) const;
    // Gives the painter the screen rectangle, now or through a retrying task.
    void MovePainter();
    // Takes a finished dynamic-font fit's answer (main thread).
    void TakeDynamicFont();
    void ClearBoundsUpward();

    MWin* m_parent = nullptr;
    int32_t m_initialised = 0;
    int32_t m_closed = 0;
    int32_t m_closeAge = 0;
    std::string m_name = "MWin";
    uint32_t m_type = 0;
    int16_t m_x = 0, m_y = 0;
    int16_t m_width = 2, m_height = 2;
    LocalRect m_localRect{0, 1, 0, 1};
    uint16_t m_id = 0;
    uint32_t m_lockChain = 0;
    int32_t m_preciseHit = 0;
    std::string m_fontName;
    std::string m_auxName;
    std::string m_text;
    std::string m_auxText;
    int32_t m_fontSet = 0;
    std::string m_fontFace;
    int32_t m_fontHeight = 0, m_fontWeight = 0, m_fontItalic = 0;
    int32_t m_shadowOffset = 0;
    uint32_t m_textOption = 0;
    uint32_t m_textColor = 0xFFFFFFFF;
    uint32_t m_shadowColor = 0xFF000000;
    uint32_t m_textFormat = 0x111;
    int16_t m_textExtra[2] = {0, 0};
    RECT m_screenRect{0, 0, 0, 0};
    RECT m_boundsRect{0, 0, 0, 0};
    float m_colorScale[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    std::string m_toolTipText;
    MWin* m_messageTarget = nullptr;
    uint32_t m_flags = 0;
    uint8_t m_navFlags = 0;
    MWinCallback m_callback = nullptr;
    int32_t m_navClimb = 0;
    uint16_t m_navNeighbours[5] = {0, 0, 0, 0, 0};
    MWin* m_keyTarget = nullptr;
    int32_t m_disabled = 0;
    int32_t m_dimmed = 0;
    int32_t m_acceptsWheel = 0;
    int32_t m_colorEnabled = 0;
    uint32_t m_color = 0xFFFFFFFF;
    std::recursive_mutex m_lock;
    CMWinNode* m_node = nullptr;              // one reference
    CSpriteWrapper* m_drawRoot = nullptr;     // one reference
    CSetDrawCoordinatesTask* m_coordinatesTask = nullptr;   // one reference, while one was queued
    CUpdateDynamicFontTask* m_fontTask = nullptr;            // one reference, until its answer is taken
    int32_t m_dirty = 1;
    CTexturePainter* m_painter = nullptr;
    uint32_t m_stateMask = 0;
    std::atomic<int> m_packLoaded{0};

private:
    static MWin* s_root;
    static MWin* s_focus;
    static MWin* s_capture;
    static MWin* s_lock;
    static MWin* s_hover;
    static std::vector<MWin*> s_pending;
    static int32_t s_deletionDelay;
    static IWindowHost* s_host;
};
