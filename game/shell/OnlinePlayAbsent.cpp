// The online services are not part of the program yet: there is no launch data and no social
// client, so the online options of the command line are read and dropped. The online play work
// deletes this file.
#include "game/online/CTidewellLaunchData.h"
#include "game/online/CTidewellReactor.h"
#include "game/online/FacebookClient.h"
#include "game/online/HTTPPoster.h"
#include "platform/win32/Errors.h"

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

FacebookClient* GetFacebookClient() { return nullptr; }
void FacebookClient::Configure(const char*, const char*, const char*, const char*, const char*, const char*) {}

CTidewellReactor* FindTidewellReactor() { return nullptr; }
bool CTidewellReactor::Login() { return false; }
bool CTidewellReactor::FetchAchievements(std::vector<uint32_t>&) { return false; }
bool CTidewellReactor::PostAchievements(const std::vector<uint32_t>&) { return false; }
CTidewellReactor* GetTidewellReactor() { return nullptr; }
void CTidewellReactor::RequestVersionInfoRefresh() {}
int CTidewellReactor::IsAppUpdateRequired(int) { return 0; }

// Without the online play nothing can be posted: every post answers "not connected".
HTTPPoster::HTTPPoster(const char* name, const char* address) : m_name(name ? name : ""), m_address(address ? address : "") {}
HTTPPoster::~HTTPPoster() = default;
uint32_t HTTPPoster::Post(const char*, std::string* reply)
{
    if (reply) reply->clear();
    return ERROR_NOT_CONNECTED;
}
