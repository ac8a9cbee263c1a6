// The colour picker until the candidate creator's own lands: a hidden popup window that keeps
// its palette and selection and answers accept and cancel. Delete this file when the real
// CColorSelectWnd joins the program.
#include "game/candidate/CColorSelectWnd.h"

CColorSelectWnd::CColorSelectWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("ColorSelectWnd");
    Hide(0);
}

CColorSelectWnd::~CColorSelectWnd() = default;

void CColorSelectWnd::ClearEntries() { m_entries.clear(); }
void CColorSelectWnd::AddColorEntry(uint32_t argb) { m_entries.push_back(argb); }
void CColorSelectWnd::AddTextureEntry(const char*) { m_entries.push_back(0); }

void CColorSelectWnd::SelectColor(uint32_t argb, int32_t)
{
    m_color = argb;
    m_texture.clear();
}

void CColorSelectWnd::SelectTexture(const char* fileName, int32_t) { m_texture = fileName ? fileName : ""; }

void CColorSelectWnd::SetAcceptCallback(Callback callback, void* context)
{
    m_accept = callback;
    m_acceptContext = context;
}

void CColorSelectWnd::SetCancelCallback(Callback callback, void* context)
{
    m_cancel = callback;
    m_cancelContext = context;
}

void CColorSelectWnd::Accept()
{
    if (m_accept) m_accept(this, m_acceptContext);
    Hide(0);
}

void CColorSelectWnd::Cancel()
{
    if (m_cancel) m_cancel(this, m_cancelContext);
    Hide(0);
}

void CColorSelectWnd::Show() { MWin::Show(); }
