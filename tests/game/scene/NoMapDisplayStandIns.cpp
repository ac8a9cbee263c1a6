// The map display for tests that draw objects without it: there is none, so nothing is copied.
#include "game/map/CMapDisplay.h"

CMapDisplay* FindMapDisplay() { return nullptr; }
ISceneNode* CMapDisplay::CreateGameObjectNode(int32_t, const char*) { return nullptr; }
ISceneNode* CMapDisplay::CreateGameObjectGraphic(int32_t, CCandidateConfig*, int32_t, int32_t) { return nullptr; }
