// The game controller's receipt of the host's issue data (GAMESYNCISSUEDATA).
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "engine/foundation/DebugLog.h"

bool classGame::ApplyWorldData(const uint8_t* record, size_t received, bool fromHost)
{
    uint32_t length = 0;
    // The check also fills in length, the size of the issue data behind the 12-byte header, which
    // the load below relies on.
    if (!CheckIssueSyncRecord(record, received, fromHost, length)) return false;
    classWorld* world = GetWorld();
    if (!world) return false;
    // Taken only once the record is accepted, and held until the load has returned.
    WorldWriteLock lock;
    return world->LoadIssuesFromSyncData(record + 12, length) != 0;
}

bool classGame::ApplyGameSyncIssueData(const std::vector<uint8_t>& issueData, bool fromHost)
{
    if (!AcceptsIssueSyncFrom(fromHost)) return false;
    classWorld* world = GetWorld();
    if (!world || issueData.empty()) return false;
    // The loader takes a 32-bit length; without this test a size of 4294967296 would be cast to 0.
    if (issueData.size() > UINT32_MAX) {
        DebugMessage("GAMESYNCISSUEDATA refused: %zu bytes of issue data.", issueData.size());
        return false;
    }
    WorldWriteLock lock;
    return world->LoadIssuesFromSyncData(issueData.data(), static_cast<uint32_t>(issueData.size())) != 0;
}
