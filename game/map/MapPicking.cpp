// State picking over the outlines.
#include "game/map/MapPicking.h"

#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/content/CStateOutline.h"

// Finds the state under a map point by hit-testing the outlines in index order and returning the
// first hit that counts.
int32_t PickMapState(const CStateMap* map, float x, float y, bool* extensionHit)
{
    if (extensionHit) *extensionHit = false;
    if (!map) return -1;
    for (int32_t i = 0; i < map->GetStateCount(); ++i) {
        const CStateOutline* outline = map->GetStateOutline(i);
        if (!outline) continue;
        uint32_t piece = 0;
        if (!outline->HitTest(OutlinePoint{x, y}, &piece)) continue;
        const CStateMesh* mesh = map->GetStateMesh(i);
        if (outline->GetExtension(piece)) {
            // A hit on a hidden extension piece does not end the search, so a later state under
            // the same point can still be returned.
            if (!mesh || !mesh->GetShowExtension()) continue;
        } else if (extensionHit && mesh && mesh->HasExtension()) {
            *extensionHit = true;
        }
        return i;
    }
    return -1;
}
