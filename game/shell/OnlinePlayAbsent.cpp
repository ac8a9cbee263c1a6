// The online services are not part of the program yet: there is no launch data, so the online
// options of the command line are read and dropped. The online play work
// deletes this file.
#include "game/online/CTidewellLaunchData.h"
#include "game/online/CTidewellReactor.h"

CTidewellLaunchData* GetTidewellLaunchData() { return nullptr; }
CTidewellLaunchData::~CTidewellLaunchData() = default;
void CTidewellLaunchData::SetLoginAndHost(const char*, const char*, const char*) {}
void CTidewellLaunchData::SetHostAddress(const char*) {}
void CTidewellLaunchData::SetGamePassword(const char*) {}
void CTidewellLaunchData::SetTestServer(const char*, int32_t) {}
void CTidewellLaunchData::SetMultiplayer(int32_t) {}
void CTidewellLaunchData::SetLobby(int32_t) {}
void CTidewellLaunchData::SetGameId(int32_t) {}
void CTidewellLaunchData::SetLan(int32_t) {}
void CTidewellLaunchData::SetDebug(int32_t) {}

CTidewellReactor* FindTidewellReactor() { return nullptr; }
bool CTidewellReactor::Login() { return false; }
bool CTidewellReactor::FetchAchievements(std::vector<uint32_t>&) { return false; }
bool CTidewellReactor::PostAchievements(const std::vector<uint32_t>&) { return false; }
CTidewellReactor* GetTidewellReactor() { return nullptr; }
void CTidewellReactor::RequestVersionInfoRefresh() {}
int CTidewellReactor::IsAppUpdateRequired(int) { return 0; }
