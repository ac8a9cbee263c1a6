// The map's icon manager (declared here for the campaign world's callers; the manager itself is
// built with the map display). GetMapIconManager and the icon-record look-ups that the game
// messages use are in game/shell/MapIconTarget.h.
#pragma once

#include <cstdint>

class CMapIconManager {
public:
    // The identifier of the selected icon, -1 when none.
    int32_t GetSelectedIcon() const;
};
