// The map-icon manager as the map installs it: null until the map display has made its manager.
#include "game/shell/MapIconTarget.h"

#include <atomic>

#include "game/shell/AIMapAnswers.h"

namespace {
// The computer opponent's thread looks it up too.
std::atomic<CMapIconManager*> g_manager{nullptr};
}  // namespace

void SetMapIconManager(CMapIconManager* manager)
{
    // The opponent's questions are answered from the first map on (each answer finds the map of
    // the moment, so they stay installed when it goes).
    if (manager) InstallAIMapAnswers();
    g_manager.store(manager);
}
CMapIconManager* GetMapIconManager() { return g_manager.load(); }
