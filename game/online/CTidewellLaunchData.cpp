// The launch data of the online services, filled from the command line.
#include "game/online/CTidewellLaunchData.h"

#include <cerrno>
#include <cstdlib>

#include "engine/multiplayer/CMultiplayerEngine.h"

namespace {

// Holds the launch values behind setters that turn null texts into empty ones, with one record
// shared by all callers. SetLoginAndHost passes its address to SetHostAddress, which also sets the
// port and the multiplayer flag.
std::string TextOrEmpty(const char* text) { return text ? std::string(text) : std::string(); }

// A port text as a number from 1 to 65535, else -1.
int32_t ParsePort(const std::string& text)
{
    if (text.empty()) return -1;
    // strtoll sets errno on overflow but never resets it, so an old error would otherwise reject a
    // good port.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || value < 1 || value > 65535) return -1;
    return static_cast<int32_t>(value);
}

} // namespace

CTidewellLaunchData::~CTidewellLaunchData() = default;

void CTidewellLaunchData::SetLoginAndHost(const char* userName, const char* password, const char* hostAddress)
{
    m_userName = TextOrEmpty(userName);
    m_password = TextOrEmpty(password);
    SetHostAddress(hostAddress);
}

void CTidewellLaunchData::SetHostAddress(const char* text)
{
    m_hostAddress = TextOrEmpty(text);
    // An empty address leaves the port and the multiplayer flag from earlier calls as they were.
    if (m_hostAddress.empty()) return;
    const size_t colon = m_hostAddress.find(':');
    if (colon != std::string::npos) {
        // "host:7000" gives port 7000 and the address "host"; with "host:70:80" the rest "70:80"
        // fails to parse, so the port stays and the address is still cut to "host".
        const int32_t port = ParsePort(m_hostAddress.substr(colon + 1));
        if (port > 0) m_port = port;
        m_hostAddress.resize(colon);
    }
    m_multiplayer = 1;
}

void CTidewellLaunchData::SetGamePassword(const char* text) { m_gamePassword = TextOrEmpty(text); }

void CTidewellLaunchData::SetGameData(const char* text) { m_gameData = TextOrEmpty(text); }

void CTidewellLaunchData::SetTestServer(const char* address, int32_t port)
{
    m_testServerAddress = TextOrEmpty(address);
    if (!m_testServerAddress.empty())
        m_testServerPort = port != 0 ? port : static_cast<int32_t>(GetMultiplayerEngineSettings().serverPort);
}

void CTidewellLaunchData::SetMultiplayer(int32_t on) { m_multiplayer = on; }
void CTidewellLaunchData::SetLobby(int32_t on) { m_lobby = on; }
void CTidewellLaunchData::SetGameId(int32_t id) { m_gameId = id; }
void CTidewellLaunchData::SetLan(int32_t on) { m_lan = on; }
void CTidewellLaunchData::SetDebug(int32_t on) { m_debug = on; }

CTidewellLaunchData* GetTidewellLaunchData()
{
    // Created on the first call and kept until the program ends; callers must not delete it.
    static CTidewellLaunchData launch;
    return &launch;
}
