// The MAPEDITOR start: the map editor's screen in place of the title menu. The player picks the
// map to edit from the editor's own map chooser; the game's screens stay made and hidden.
#include "game/shell/CBXShell.h"

#include "engine/foundation/DebugLog.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/MWin.h"
#include "game/map/editor/CMapEditor.h"
#include "game/map/editor/CMapEditorWnd.h"

int CBXShell::StartMapEditor()
{
    if (!m_mapEditor) return 0;
    // The editor's layouts are read from their packs; the start-up has made no pack manager for
    // them yet, so the editor brings one.
    if (!GetGlobalPackManager()) {
        IKVPackManager* packs = nullptr;
        if (::CreatePackManager(&packs, true)) SetGlobalPackManager(packs);
    }
    MWin* root = MWin::GetRootWindow();
    CMapEditorWnd* panel = root ? CreateMapEditorScreen(root) : nullptr;
    if (!panel || !FindMapEditor()) {
        // Without its layout the editor cannot be shown: the player gets the title menu.
        DebugMessage("Map editor: the screen \"screens\\MapEditorWnd.kvpack\" could not be made.");
        if (panel) panel->Close();
        return 0;
    }
    DebugMessage("Map editor started.");
    panel->OpenFilePicker(0);
    return 1;
}
