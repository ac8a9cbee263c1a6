// What the game-message dispatcher needs of the map-icon manager, which the map builds: whether
// it exists yet, and how an icon record from GAMEMSG_ADDICON is applied to it.
#pragma once

#include <cstdint>

class CMapIconManager;
struct GameMessageIcon;

// Null until the map's icon manager exists.
CMapIconManager* GetMapIconManager();
// Overwrites the icon with the record's identifier, or adds it when there is none; true when the
// icon exists afterwards (the caller then records the asset row).
bool ApplyAddIconRecord(CMapIconManager& manager, const GameMessageIcon& icon);
