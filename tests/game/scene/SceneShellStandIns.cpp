// Stand-ins for what the game's scene reaches beyond the scene and that these tests run without:
// no shell (so map icons keep their model scale), no candidate appearances, and the message
// record's constructor as the in-game screens define it.
#include "game/candidate/CCandidateManager.h"
#include "game/campaign/CBXMessageData.h"
#include "game/shell/CBXShell.h"

CBXShell* GetBXShell() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return m_iconOnly; }
CCandidateConfig* GetCandidateConfigFromFile(const char*) { return nullptr; }

CBXMessageData::CBXMessageData() : playerIndex(-1), stateIndex(-1) {}
CBXMessageData::~CBXMessageData() = default;
void CBXMessageData::SetObject(int32_t player) { playerIndex = player; }
void CBXMessageData::SetId(int32_t state) { stateIndex = state; }
