// Which state of the loaded map lies under a point of the map plane.
#pragma once

#include <cstdint>

class CStateMap;

// The first state in index order whose outline holds the point: a state's extension piece
// counts only while its mesh shows its extension pieces, and a hit on a state that has some sets
// the optional flag. -1 when no state is there (or without a map); empty entries are skipped.
int32_t PickMapState(const CStateMap* map, float x, float y, bool* extensionHit);
