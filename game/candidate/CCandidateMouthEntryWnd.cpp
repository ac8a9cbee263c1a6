// CCandidateMouthEntryWnd: the mouth grid's entry.
#include "game/candidate/CCandidateMouthEntryWnd.h"

// Passes the grid entry base the mouth entry's own window name and layout file, nothing more.
CCandidateMouthEntryWnd::CCandidateMouthEntryWnd(MWin* list)
    : CCandidateGridEntryWnd(list, "CandidateMouthEntryWnd", "screens\\CandidateMouthEntryWnd.kvpack")
{
}

CCandidateMouthEntryWnd::~CCandidateMouthEntryWnd() = default;
