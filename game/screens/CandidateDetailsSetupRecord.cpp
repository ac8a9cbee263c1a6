// The candidate details' reading of the set-up's records, apart from the window so that a program
// (or a test) without the candidate set-up screen can still have the window.
#include "game/screens/CCandidateDetailsWnd.h"

#include "game/screens/CCandidateSetupWnd.h"

bool CCandidateDetailsWnd::ReadSetupRecord(uint8_t* out, bool own)
{
    CCandidateSetupWnd* setup = FindCandidateSetupWnd();
    return setup && setup->GetCandidateData(out, own);
}
