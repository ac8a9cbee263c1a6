// Which window re-binds its keys after a change.
#include "game/scene/CandidateWindowKeys.h"

namespace {

// Gives the keys back to one window after a change, asking the windows through a shared table of
// optional function pointers. Yes treats a null query as "no", so the tests can run before a
// window has filled its entries. Their order is the priority, and the first that holds ends the
// search.
bool Yes(bool (*query)()) { return query && query(); }

} // namespace

CandidateWindowKeyTargets& GetCandidateWindowKeyTargets()
{
    static CandidateWindowKeyTargets targets;
    return targets;
}

void RefreshCandidateWindowKeys()
{
    CKeyMapManager* keys = GetKeyMapManager();
    if (!keys) return;
    keys->ResetKeyState();
    const CandidateWindowKeyTargets& t = GetCandidateWindowKeyTargets();
    if (Yes(t.snapshotPopupShown)) return;
    if (Yes(t.candidateWindowShown)) {
        const bool snapshot = Yes(t.candidateSnapshotControlShown);
        const char* name = snapshot ? "CandidateWndSnapshotKeys" : "CandidateWndKeys";
        const IMKey* table = snapshot ? t.candidateSnapshotKeys : t.candidateKeys;
        MWin* window = t.candidateWindow ? t.candidateWindow() : nullptr;
        // The map is created only when its name is not yet known; later calls reuse it and bind it
        // to the window returned now.
        if (!keys->FindKeyMap(name)) keys->CreateKeyMap(name, t.candidateKeyCallback, window, table, -1);
        keys->BindKeyMap(name, window, t.candidateKeyCallback);
        keys->ActivateMap(name, 0);
        return;
    }
    if (Yes(t.mainScreenShown) && Yes(t.mapDisplayShown)) {
        if (t.refreshMapDisplayKeys) t.refreshMapDisplayKeys();
        return;
    }
    if (Yes(t.mapEditorShown) && t.refreshMapEditorKeys) t.refreshMapEditorKeys();
}
