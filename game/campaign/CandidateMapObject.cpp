// The candidate's figure on the campaign map (apart from the rest of the candidate, so that
// programs without the map's objects link the candidate without them).
#include "game/campaign/classCandidate.h"

#include <cstdio>

#include "engine/scene/CBXGameObject.h"
#include "game/campaign/classWorld.h"

void classCandidate::CreateMapObject(int32_t number)
{
    m_candidateNumber = number;
    classWorld* world = GetWorld();
    char name[32];
    std::snprintf(name, sizeof name, "Candidate %d", number);
    m_mapObjectId = world ? world->CreateMapObject(name, number, 0, "") : -1;
    // Map-icon-only mode makes no figure, so an object here is always drawn to size.
    if (CBXGameObject* object = world && m_mapObjectId != -1 ? world->GetObject(m_mapObjectId) : nullptr) {
        object->scale[0] = object->scale[1] = object->scale[2] = 0.2f;
        object->Release();
    }
}
