// The bridge's entry points the campaign and shell reach, answered "no bridge" for the tests of
// the bridge's documents (the bridge object itself is not linked into them).
#include "game/online/CTidewellReactor.h"

bool CTidewellReactor::Login() { return false; }
bool CTidewellReactor::FetchAchievements(std::vector<uint32_t>&) { return false; }
bool CTidewellReactor::PostAchievements(const std::vector<uint32_t>&) { return false; }
bool CTidewellReactor::CancelGame() { return false; }
CTidewellReactor* GetTidewellReactor() { return nullptr; }
CTidewellReactor* FindTidewellReactor() { return nullptr; }
void CTidewellReactor::ReportGameUnderway() {}
void CTidewellReactor::ReportPlayerJoined() {}
std::string CTidewellReactor::GetGameHostName() const { return std::string(); }
void CTidewellReactor::RequestVersionInfoRefresh() {}
int CTidewellReactor::IsAppUpdateRequired(int) { return 0; }
