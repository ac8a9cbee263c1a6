// The map display for tests that draw objects without it: there is none, so nothing is copied.
#include "game/map/CMapDisplay.h"

ISceneNode* MapDisplayCreateGameObjectNode(int32_t, const char*) { return nullptr; }
ISceneNode* MapDisplayCreateGameObjectGraphic(int32_t, CCandidateConfig*, int32_t, int32_t) { return nullptr; }
