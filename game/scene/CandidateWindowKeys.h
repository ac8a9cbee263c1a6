// The re-binding of key maps when the candidate windows, the main screen or the map editor
// change: which window re-binds its keys is decided here, the windows do the binding.
#pragma once

#include "engine/ui/CKeyMapManager.h"

// What the windows offer; each window's owner fills its entries when the window is made and
// clears them when it goes. A missing entry reads as a window that does not exist.
struct CandidateWindowKeyTargets {
    bool (*snapshotPopupShown)() = nullptr;
    bool (*candidateWindowShown)() = nullptr;
    bool (*candidateSnapshotControlShown)() = nullptr;
    MWin* (*candidateWindow)() = nullptr;
    const IMKey* candidateKeys = nullptr;           // the table of "CandidateWndKeys"
    const IMKey* candidateSnapshotKeys = nullptr;   // the table of "CandidateWndSnapshotKeys"
    KeyMapCallback candidateKeyCallback = nullptr;
    bool (*mainScreenShown)() = nullptr;
    bool (*mapDisplayShown)() = nullptr;
    void (*refreshMapDisplayKeys)() = nullptr;
    bool (*mapEditorShown)() = nullptr;   // the editor and its panel window
    void (*refreshMapEditorKeys)() = nullptr;
};

CandidateWindowKeyTargets& GetCandidateWindowKeyTargets();

// Without a key-map manager nothing happens. Otherwise the key state is reset and, unless the
// snapshot popup is shown, the first of these re-binds: the shown candidate window (its snapshot
// or plain key map), the shown main screen's map display, the shown map editor.
void RefreshCandidateWindowKeys();
