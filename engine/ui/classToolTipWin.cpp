// The tool-tip window: its box and border quads, the text layout, placement at the screen's
// edges, and showing and hiding.
#include "engine/ui/classToolTipWin.h"

#include <algorithm>
#include <cstdio>

#include "engine/foundation/StringTableManager.h"
#include "engine/foundation/TickCounter.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/ui/CToolTipWinNode.h"
#include "engine/ui/ControlGeometry.h"

namespace {
// Keeps a single tool-tip window for the whole program, with the string tables and timer that
// serve it. General windows reach it through a presenter object that is registered when the tip is
// created and taken back before it is destroyed. A request sets the position, lays out the text to
// find the box size, stores the text and shows the window; a second call then moves the finished
// box next to its control. Each change of geometry rebuilds two coloured quads, background and
// border, which are handed to the draw node.
classToolTipWin* g_toolTip = nullptr;
// Owned here and lent out through SetToolTipTables; general windows look up their controls' tips
// in it while they are being built.
StringTableManager* g_toolTipTables = nullptr;
float g_toolTipDelay = 1.0f;
TickCounter* g_toolTipTimer = nullptr;

CFontManager* Fonts()
{
    CDrawManager* manager = GetDrawManager();
    return manager ? manager->GetFontManager() : nullptr;
}

// Made on first use with the current delay, so a delay chosen before the window exists, or kept
// from an earlier one, still applies.
TickCounter* Timer()
{
    if (!g_toolTipTimer) {
        g_toolTipTimer = new TickCounter(0);
        g_toolTipTimer->SetSecondsPerTick(g_toolTipDelay);
    }
    return g_toolTipTimer;
}

// Corners in the order the strip draws them: bottom-left, top-left, bottom-right, top-right.
void Corners(TextureTileVertex out[4], const RECT& r, uint32_t argb)
{
    // All four edges shift by the same half pixel, so the size stays as it was: 10 to 110 becomes
    // 9.5 to 109.5.
    const float left = float(r.left) - 0.5f, top = float(r.top) - 0.5f;
    const float right = float(r.right) - 0.5f, bottom = float(r.bottom) - 0.5f;
    SetColouredVertex(&out[0], left, bottom, argb, 0, 1);
    SetColouredVertex(&out[1], left, top, argb, 0, 0);
    SetColouredVertex(&out[2], right, bottom, argb, 1, 1);
    SetColouredVertex(&out[3], right, top, argb, 1, 0);
}

// Hands the general windows' tool-tip requests to the one tool-tip window.
class ToolTipWindowPresenter final : public IToolTipPresenter {
public:
    int32_t ShowToolTip(const char* text, int32_t x, int32_t y, int32_t maxWidth) override
    {
        return ::ShowToolTip(text, x, y, maxWidth);
    }
    void PlaceToolTipNear(const RECT& control, int32_t screenWidth, int32_t screenHeight) override
    {
        ::PlaceToolTipNear(control, screenWidth, screenHeight);
    }
};
// Its address also serves as a mark: DestroyToolTipWindow compares it to see whether this
// presenter is still the registered one.
ToolTipWindowPresenter g_toolTipPresenter;
}   // namespace

classToolTipWin::classToolTipWin(MWin* parent, uint16_t id) : FormattedTextWin(parent, id)
{
    m_name = "ToolTip Win";
    // Starts hidden and lets the mouse through, so the tip does not come between the pointer and
    // the control it describes.
    m_flags |= MWinFlag::Hidden | 0x80 | MWinFlag::PassThrough;
    SetTextExtra(2, 2);
    m_textFormat = 0x110;
    Timer();
    char name[96];
    // The window id is part of both quad names, which keeps them distinct between windows.
    std::snprintf(name, sizeof name, "%s_%lu_Quad", m_name.c_str(), static_cast<unsigned long>(m_id));
    m_backgroundQuad = MakeQuadBuffer(name);
    std::snprintf(name, sizeof name, "%s_%lu_Border", m_name.c_str(), static_cast<unsigned long>(m_id));
    m_borderQuad = MakeQuadBuffer(name);
    // Position and size come last, so both quad buffers already exist when the geometry is
    // updated.
    SetPosition(0, 0);
    SetSize(100, 100);
}

classToolTipWin::~classToolTipWin()
{
    // Clears the shared pointer even when the tip is deleted by some other route than
    // DestroyToolTipWindow, so that later requests find no window instead of a dead one.
    if (g_toolTip == this) g_toolTip = nullptr;
    if (m_backgroundQuad) m_backgroundQuad->Release();
    if (m_borderQuad) m_borderQuad->Release();
}

void classToolTipWin::SetBorderWidth(int16_t pixels)
{
    // Negative widths become 0, and at 0 FillNode leaves the border out altogether.
    m_borderWidth = std::max<int16_t>(0, pixels);
    RebuildQuads();
}

// The border is a full rectangle grown on each side, not four lines, and looks like a frame once
// the background lies over it. With width 3, a box of 100 by 50 gets a border quad of 106 by 56.
void classToolTipWin::RebuildQuads()
{
    const RECT r = GetRect();
    Corners(m_backgroundCorners, r, m_backgroundColor);
    const RECT grown{r.left - m_borderWidth, r.top - m_borderWidth, r.right + m_borderWidth, r.bottom + m_borderWidth};
    Corners(m_borderCorners, grown, m_borderColor);
    UpdateQuadBuffer(m_backgroundQuad, m_backgroundCorners, 4);
    UpdateQuadBuffer(m_borderQuad, m_borderCorners, 4);
    m_dirty = 1;
}

void classToolTipWin::UpdateDrawCoordinates()
{
    FormattedTextWin::UpdateDrawCoordinates();
    RebuildQuads();
}

// Replaces the node, giving up the reference to the old one and taking one on the new. FillNode's
// cast depends on the node being of the type created here.
void classToolTipWin::CreateNode()
{
    if (!m_initialised) Initialize();
    if (m_node) m_node->Release();
    m_node = new CToolTipWinNode;
    m_node->AddRef();
    m_node->SetName(m_name.c_str());
    m_dirty = 1;
}

void classToolTipWin::FillNode()
{
    FormattedTextWin::FillNode();
    auto* node = static_cast<CToolTipWinNode*>(m_node);
    node->SetBackgroundGeometry(m_borderWidth > 0 ? m_borderQuad : nullptr);
    // Without a painter the box is the plain background quad, whose four strip corners make two
    // triangles.
    if (!m_painter) {
        node->SetQuad(m_backgroundQuad, nullptr);
        node->SetQuadTexture(nullptr);
        node->SetPrimitiveCount(2);
    }
}

// Answers 1 only when the tip was visible before the call.
int32_t classToolTipWin::Hide(int32_t)
{
    // No routing, focus or lock handling: the tip never takes any of them.
    if (m_flags & MWinFlag::Hidden) return 0;
    m_flags |= MWinFlag::Hidden;
    return 1;
}

void classToolTipWin::Show()
{
    // A tip without text stays hidden, so the text has to be set before this is called.
    if (m_text.empty()) return;
    FormattedTextWin::Show();
}

void classToolTipWin::LayoutToolTipText(const char* text, int32_t maxWidth)
{
    ++m_layoutCount;
    CFontManager* fonts = Fonts();
    if (!text || !fonts || m_fontName.empty()) return;
    const char* font = m_fontName.c_str();
    int32_t total = 0;
    // At least 1, because the loop below multiplies by it and would never end with 0.
    const int32_t base = std::max(1, fonts->GetLongestWordWidth(font, text, &total));
    RECT probe{0, 0, 1000, 1000};
    const int32_t lineHeight = std::max(0, fonts->MeasureText(font, "Ag", &probe, 0x20));
    // About three lines: the smallest whole number of base widths that reaches a third of the total.
    int32_t n = 1;
    while (n * base < total / 3) ++n;
    // With a longest word of 60 and a total of 600, the target is 200 and n stops at 4, giving a
    // width of 240. A maxWidth of 200 then cuts that to 200.
    int32_t width = n * base;
    if (maxWidth > 0 && maxWidth < width) width = maxWidth;
    const int32_t mx = m_textExtra[0], my = m_textExtra[1];
    RECT inner{m_x + mx, m_y + my, m_x + mx + width, m_y + my + lineHeight};
    // On success the measured width replaces the estimate, so the box fits the text instead of the
    // width that was tried.
    if (SUCCEEDED(fonts->CalcTextRect(font, text, &inner, m_textFormat, false, nullptr)))
        width = std::max<int32_t>(1, inner.right - inner.left);
    // The margins count on both sides: a text 200 wide with a margin of 2 gives a box of 204. The
    // height never falls below one line.
    int32_t boxW = width + 2 * mx, boxH = std::max<int32_t>(lineHeight, inner.bottom - inner.top) + 2 * my;
    SetSize(static_cast<int16_t>(boxW), static_cast<int16_t>(boxH));
    std::string wrapped;
    if (FAILED(fonts->WrapText(font, text, std::max(1, width), &wrapped)) && wrapped.empty()) wrapped = text;
    // Measures the wrapped text once more, since its line breaks may need more room than the first
    // pass found. The box can only grow here, never shrink.
    RECT again{0, 0, width, 0};
    if (SUCCEEDED(fonts->CalcTextRect(font, wrapped.c_str(), &again, m_textFormat, false, nullptr))) {
        const int32_t w = std::max(boxW, static_cast<int32_t>(again.right - again.left) + 2 * mx);
        const int32_t h = std::max(boxH, static_cast<int32_t>(again.bottom - again.top) + 2 * my);
        if (w != boxW || h != boxH) SetSize(static_cast<int16_t>(w), static_cast<int16_t>(h));
    }
}

classToolTipWin* GetToolTipWindow() { return g_toolTip; }

// Destroys an earlier tip first, so there is at most one. The tables object is created even
// without a file and is then simply left unloaded. Registration comes last, when the window is
// fully set up.
classToolTipWin* CreateToolTipWindow(const char* tableFile, const char* fontName)
{
    DestroyToolTipWindow();
    g_toolTipTables = new StringTableManager;
    if (tableFile) g_toolTipTables->LoadTables(tableFile);
    g_toolTip = new classToolTipWin(MWin::GetRootWindow(), classToolTipWin::kWindowId);
    g_toolTip->SetFontName(fontName);
    g_toolTip->SetTextColor(0xFF000000u);
    g_toolTip->SetBackgroundColor(0xFFFFFFFFu);
    g_toolTip->SetBorderColor(0xFF000000u);
    g_toolTip->SetBorderWidth(3);
    SetToolTipTables(g_toolTipTables);
    SetToolTipPresenter(&g_toolTipPresenter);
    return g_toolTip;
}

void DestroyToolTipWindow()
{
    // Presenter and tables are withdrawn before anything is deleted, and only if they are still
    // the ones registered here, so a replacement set by other code stays in place.
    if (GetToolTipPresenter() == &g_toolTipPresenter) SetToolTipPresenter(nullptr);
    if (g_toolTipTables && GetToolTipTables() == g_toolTipTables) SetToolTipTables(nullptr);
    delete g_toolTip;
    g_toolTip = nullptr;
    delete g_toolTipTables;
    g_toolTipTables = nullptr;
    delete g_toolTipTimer;
    g_toolTipTimer = nullptr;
}

int32_t ShowToolTip(const char* text, int32_t x, int32_t y, int32_t maxWidth)
{
    classToolTipWin* tip = g_toolTip;
    if (!tip) return 0;
    if (text) {
        // The same text again neither moves the tip nor lays it out anew, which keeps repeated
        // queries over one control cheap.
        if (!*tip->GetText() || std::string(tip->GetText()) != text) {
            tip->SetPosition(static_cast<int16_t>(x), static_cast<int16_t>(y));
            tip->LayoutToolTipText(text, maxWidth);
            tip->SetText(text);
        }
        tip->BringToFront(1);
        tip->Show();
    } else {
        // A null text hides the tip and restarts the timer. Clearing the stored text makes the
        // next request lay out and position the tip even if it brings the same string.
        Timer()->ResetTick();
        tip->SetText(nullptr);
        tip->Hide(0);
    }
    return 1;
}

// Tries above the control, then below, then pushes the tip up from the screen's bottom edge. For a
// tip 40 high, a control with top 300 gives y 260; one with top 30 and bottom 50 gives y 50 if the
// screen has room. Horizontally it prefers the control's right edge, then pulls the tip in from
// the screen's right edge, then tries the left side. It relies on the size from the layout, so
// ShowToolTip has to come first.
void PlaceToolTipNear(const RECT& control, int32_t screenWidth, int32_t screenHeight)
{
    classToolTipWin* tip = g_toolTip;
    if (!tip) return;
    const int32_t w = tip->GetWidth(), h = tip->GetHeight();
    int32_t x = tip->GetX(), y = tip->GetY();
    bool verticalKept = false;
    if (control.top - h > 0)
        y = control.top - h;
    else if (control.bottom + h <= screenHeight)
        y = control.bottom;
    else if (y + h > screenHeight)
        y = screenHeight - h;
    else
        verticalKept = true;
    if (control.right + w <= screenWidth)
        x = control.right;
    else if (x + w > screenWidth)
        x = screenWidth - w;
    else if (control.left - w > 0)
        x = control.left - w;
    else if (verticalKept)
        return;
    tip->SetPosition(static_cast<int16_t>(x), static_cast<int16_t>(y));
}

void SetToolTipDelay(float seconds)
{
    // The value is kept apart from the timer, so it survives DestroyToolTipWindow and is used when
    // the timer is made again. The running wait is restarted with the new length.
    g_toolTipDelay = seconds;
    Timer()->SetSecondsPerTick(seconds);
    Timer()->ResetTick();
}

float GetToolTipDelay() { return g_toolTipDelay; }
