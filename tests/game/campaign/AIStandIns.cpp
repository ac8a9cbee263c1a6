// Stand-ins of the computer opponent's test programs, which link the real opponent: the
// candidate creator's configurations and the string tables (the map has no icon manager here).
#include "engine/foundation/StringTableManager.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/shell/GameStrings.h"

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

