// Stand-ins of the computer opponent's test programs, which link the real opponent: the
// candidate creator's configurations, the string tables and the map's icon manager (none).
#include "engine/foundation/StringTableManager.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/shell/GameStrings.h"
#include "game/shell/MapIconTarget.h"

void CCandidateConfig::Randomize() {}
int32_t CCandidateConfig::GetGender() const { return 0; }
CCandidateConfig* CreateCandidateConfig(const char*)
{
    auto* c = new CCandidateConfig();
    c->AddRef();
    return c;
}
StringTableManager* g_aiStringTables = nullptr;
StringTableManager* GetStringTables() { return g_aiStringTables; }

CMapIconManager* GetMapIconManager() { return nullptr; }
bool ApplyAddIconRecord(CMapIconManager&, const GameMessageIcon&) { return false; }
bool FindMapIconRecord(CMapIconManager&, int32_t, GameMessageIcon&) { return false; }
bool DeleteMapIconRecord(CMapIconManager&, int32_t) { return false; }
