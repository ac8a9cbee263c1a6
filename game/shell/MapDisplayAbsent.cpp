// The map display and its icon manager are not part of the program yet: there is none to
// find, its settings have no display to reach, and no icon is selected. The map display's work
// deletes this file.
#include "game/map/CMapDisplay.h"
#include "game/map/CMapIconManager.h"

CMapDisplay* FindMapDisplay() { return nullptr; }
void CMapDisplay::SetDrawOutlines(int32_t) {}
void CMapDisplay::SetIconScaleFactor(float) {}
void CMapDisplay::SetSnapBackWhenRotating(int32_t) {}
void CMapDisplay::SetZoomToCursor(int32_t) {}
void CMapDisplay::SelectState(int32_t, bool) {}
ISceneNode* CMapDisplay::CreateGameObjectGraphic(int32_t, CCandidateConfig*, int32_t, int32_t) { return nullptr; }
ISceneNode* CMapDisplay::CreateGameObjectNode(int32_t, const char*) { return nullptr; }

// Without the map there is no icon manager, so no icon is selected.
int32_t CMapIconManager::GetSelectedIcon() const { return -1; }
