// The online services' bridge is not part of the program yet. The online play work deletes this
// file.
#include "game/online/CTidewellReactor.h"

CTidewellReactor* FindTidewellReactor() { return nullptr; }
bool CTidewellReactor::Login() { return false; }
bool CTidewellReactor::FetchAchievements(std::vector<uint32_t>&) { return false; }
bool CTidewellReactor::PostAchievements(const std::vector<uint32_t>&) { return false; }
CTidewellReactor* GetTidewellReactor() { return nullptr; }
void CTidewellReactor::RequestVersionInfoRefresh() {}
int CTidewellReactor::IsAppUpdateRequired(int) { return 0; }
