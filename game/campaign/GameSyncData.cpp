// The game controller's receipt of the host's issue data (GAMESYNCISSUEDATA).
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"

bool classGame::ApplyWorldData(const uint8_t* record, size_t received, bool fromHost)
{
    uint32_t length = 0;
    if (!CheckIssueSyncRecord(record, received, fromHost, length)) return false;
    classWorld* world = GetWorld();
    return world && world->LoadIssuesFromSyncData(record + 12, length) != 0;
}
