// The one editor's registration.
#include "game/candidate/CCandidateWnd.h"

namespace {
CCandidateWnd* g_editor = nullptr;
}   // namespace

CCandidateWnd::CCandidateWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("CandidateWnd");
    SetLayoutName("screens\\CandidateWnd.kvpack");
    if (!g_editor) g_editor = this;
}

CCandidateWnd::~CCandidateWnd()
{
    if (g_editor == this) g_editor = nullptr;
}

CCandidateWnd* FindCandidateWnd() { return g_editor; }
void SetCandidateWnd(CCandidateWnd* editor) { g_editor = editor; }
