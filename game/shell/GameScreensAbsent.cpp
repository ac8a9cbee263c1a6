// The screens whose classes are not part of the program yet: each maker gives a plain hidden
// window named after its screen, so the start-up's order, its marks and the popup manager's
// holds work on real windows. Each screen's work replaces its line here with the real maker.
#include "engine/ui/MWin.h"
#include "game/shell/GameScreens.h"

namespace {

MWin* PlainScreen(MWin* parent, const char* name)
{
    auto* window = new MWin(parent);
    window->SetName(name);
    window->Hide(0);
    return window;
}

} // namespace

MWin* CreateCandidateWnd(MWin* parent) { return PlainScreen(parent, "CandidateWnd"); }
