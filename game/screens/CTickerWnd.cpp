// The news ticker's window.
#include "game/screens/CTickerWnd.h"

#include <new>

#include "game/screens/CTickerNode.h"

namespace {
// Feeds a list of moving texts to a draw node. Frame events advance the CTicker, and a move or a
// changed text marks the window dirty so that FillNode copies the visible entries, clip and
// colours into the node. The free functions reach the current window through g_ticker, which does
// not own it.
CTickerWnd* g_ticker = nullptr;
}

CTickerWnd* GetTickerWnd() { return g_ticker; }
void SetTickerWnd(CTickerWnd* window) { g_ticker = window; }

void AddTickerText(const char* text)
{
    if (g_ticker) g_ticker->AddText(text);
}

void ClearTickerText()
{
    if (g_ticker) g_ticker->DropPending();
}

CTickerWnd::CTickerWnd(MWin* parent) : classEditFieldWin(parent) {}

CTickerWnd::~CTickerWnd()
{
    // A window already replaced by a newer one must not clear the newer one's pointer.
    if (g_ticker == this) g_ticker = nullptr;
}

MWin* CTickerWnd::CreateFromLayout(MWin* parent, MemManager*, uint16_t id)
{
    auto* window = new (std::nothrow) CTickerWnd(parent);
    if (!window) return nullptr;
    window->SetId(id);
    // The old window is closed before the pointer moves on, so its destructor may run during Close
    // or later without unsetting the new window.
    if (g_ticker) g_ticker->Close();
    g_ticker = window;
    return window;
}

void CTickerWnd::Initialize()
{
    // A second pass would replace the CTicker and lose the texts it holds.
    if (IsInitialized()) return;
    m_ticker = std::make_unique<CTicker>();
    m_ticker->SetSpeed(100.0f);
    m_ticker->SetFont(GetFontName());
    m_ticker->SetRect(GetScreenRect());
    m_ticker->SetSpacing(30);
    classEditFieldWin::Initialize();
    StartFrameUpdates();
}

void CTickerWnd::Show()
{
    if (!IsInitialized()) Initialize();
    MWin::Show();
}

void CTickerWnd::CreateNode()
{
    if (!IsInitialized()) Initialize();
    if (m_node) m_node->Release();
    m_node = new CTickerNode;
    m_node->AddRef();
    m_node->SetName(m_name.c_str());
    // The new node has no entries yet, so it has to be filled.
    m_dirty = 1;
}

void CTickerWnd::FillNode()
{
    MWin::FillNode();
    auto* node = dynamic_cast<CTickerNode*>(m_node);
    if (!node || !m_ticker) return;
    node->SetText("");
    node->SetEntries(m_ticker->GetVisibleEntries());
    node->SetClip(m_ticker->GetRect());
    node->SetColors(m_ticker->GetTextColor(), m_ticker->GetShadowOffset(), m_ticker->GetShadowColor());
}

int32_t CTickerWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM first, LPARAM)
{
    if (MWinMsg::CodeOf(codeWord) != MWinMsg::FrameUpdate || !m_ticker) return 0;
    if (m_ticker->Update(static_cast<uint32_t>(first))) SetDirty();
    return 1;
}

void CTickerWnd::AddText(const char* text)
{
    // A text can arrive before the first show; m_ticker exists only after Initialize.
    if (!IsInitialized()) Initialize();
    m_ticker->AddText(text);
    SetDirty();
}

void CTickerWnd::DropPending()
{
    if (!m_ticker) return;
    m_ticker->DropPending();
    SetDirty();
}

void CTickerWnd::SetNodeTextColor(uint32_t argb)
{
    if (!IsInitialized()) Initialize();
    m_ticker->SetNodeTextColor(argb);
    SetDirty();
}

void CTickerWnd::SetNodeShadow(int32_t offset, uint32_t argb)
{
    if (!IsInitialized()) Initialize();
    m_ticker->SetNodeShadow(offset, argb);
    SetDirty();
}
