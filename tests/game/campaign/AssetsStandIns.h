// Stand-ins of the asset tests: a map-icon table behind the icon manager's calls and a map
// display that records the states it is asked to select.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "game/shell/GameMessages.h"

class CMapIconManager {
public:
    std::map<int32_t, GameMessageIcon> icons;
    bool refuseAdds = false;          // ApplyAddIconRecord answers false and keeps nothing
};

namespace assetstandins {
extern bool g_mapDisplayExists;
extern std::vector<std::pair<int32_t, bool>> g_selectedStates;   // (state, sound)
}  // namespace assetstandins
