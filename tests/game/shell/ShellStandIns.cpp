// Stand-ins for the shell program's tests (see ShellStandIns.h). The launch data is the real
// record's behaviour, kept here until the online play defines it.
#include "tests/game/shell/ShellStandIns.h"

#include <cstdlib>
#include <string>

#include "game/online/CTidewellLaunchData.h"
#include "game/online/CTidewellReactor.h"
#include "game/online/FacebookClient.h"
#include "game/online/HTTPPoster.h"
#include "game/shell/CBXShell.h"

namespace shellstandins {
namespace {

std::filesystem::path MakeHome()
{
    // mkdtemp replaces the X's in place, so the pattern must be a writable array. The path object
    // below takes its own copy, because the array ends with this function.
    char pattern[] = "/tmp/bx-shell-home-XXXXXX";
    const char* made = mkdtemp(pattern);
    std::filesystem::path home = made ? made : "/tmp";
    // The last argument 1 replaces a value already set, so the player's own folders don't show
    // through in a test run.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("BX_MESSAGEBOX", "stderr", 1);
    return home;
}

// Made while statics are constructed: before any shell asks for a folder.
const std::filesystem::path g_home = MakeHome();
// Declared after g_home on purpose: statics of one file are destroyed in reverse order, so the
// path still exists when this destructor reads it.
struct Cleanup {
    ~Cleanup()
    {
        // The overload taking an error code reports failure there instead of throwing; an
        // exception leaving a destructor at exit would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(g_home, ignored);
    }
} g_cleanup;

bool g_rootReady = true;

} // namespace

// The list is made on the first call and shared by reference, so events pile up across tests until
// one clears it, as the ShellInput fixture does in SetUp.
std::vector<Event>& Routed()
{
    static std::vector<Event> events;
    return events;
}

std::vector<Event>& Delivered()
{
    static std::vector<Event> events;
    return events;
}

void SetRootReady(bool ready) { g_rootReady = ready; }
bool IsRootReady() { return g_rootReady; }
const std::filesystem::path& Home() { return g_home; }
// Only composes the path; nothing is created here.
std::filesystem::path UserFolder() { return g_home / "Documents" / "My Games" / "Ballotrix"; }

PosterRecord& Poster()
{
    static PosterRecord record;
    return record;
}

} // namespace shellstandins


namespace {
// One record for the whole program: what one test sets stays for the next, so tests put back the
// login and the multiplayer mark themselves.
CTidewellLaunchData g_launch;
}
CTidewellLaunchData* GetTidewellLaunchData() { return &g_launch; }
CTidewellLaunchData::~CTidewellLaunchData() = default;
void CTidewellLaunchData::SetLoginAndHost(const char* userName, const char* password, const char* hostAddress)
{
    m_userName = userName ? userName : "";
    m_password = password ? password : "";
    SetHostAddress(hostAddress);
}
void CTidewellLaunchData::SetHostAddress(const char* text)
{
    m_hostAddress = text ? text : "";
    if (m_hostAddress.empty()) return;
    const size_t colon = m_hostAddress.find(':');
    if (colon != std::string::npos) {
        // Must come before the resize, which cuts the port's digits off.
        m_port = std::atoi(m_hostAddress.c_str() + colon + 1);
        m_hostAddress.resize(colon);
    }
    // Naming a host implies multiplayer, but a later SetMultiplayer call overrides this.
    m_multiplayer = 1;
}
void CTidewellLaunchData::SetGamePassword(const char* text) { m_gamePassword = text ? text : ""; }
void CTidewellLaunchData::SetTestServer(const char* address, int32_t port)
{
    m_testServerAddress = address ? address : "";
    // Port 0 means not given and becomes 2509; with an empty address the earlier port stays.
    if (!m_testServerAddress.empty()) m_testServerPort = port ? port : 2509;
}
void CTidewellLaunchData::SetMultiplayer(int32_t on) { m_multiplayer = on; }
void CTidewellLaunchData::SetLobby(int32_t on) { m_lobby = on; }
void CTidewellLaunchData::SetGameId(int32_t id) { m_gameId = id; }
void CTidewellLaunchData::SetLan(int32_t on) { m_lan = on; }
void CTidewellLaunchData::SetDebug(int32_t on) { m_debug = on; }

FacebookClient* GetFacebookClient() { return nullptr; }
void FacebookClient::Configure(const char*, const char*, const char*, const char*, const char*, const char*) {}
CTidewellReactor* FindTidewellReactor() { return nullptr; }
int32_t CTidewellReactor::GetPlayerAchievements(std::vector<uint32_t>&) { return 0; }
int32_t CTidewellReactor::PostAchievements(const std::vector<uint32_t>&) { return 0; }
std::string CTidewellReactor::GetGameHostName() const { return std::string(); }
// With no reactor to find, callers take their path without an online service; the members defined
// around it let the program link.
CTidewellReactor* GetTidewellReactor() { return nullptr; }
int32_t CTidewellReactor::IsUpdateRequired() { return 0; }
void CTidewellReactor::SetCredentials(const char*, const char*) {}
void CTidewellReactor::SetHostAddressOverride(const char*, uint32_t) {}
// What the title menu and world setup ask of the bridge (no bridge here).
bool CTidewellReactor::IsStarted() const { return false; }
bool CTidewellReactor::IsHosting() const { return false; }
bool CTidewellReactor::HasJoined() const { return false; }
int32_t CTidewellReactor::QuitGame() { return 0; }
int32_t CTidewellReactor::CancelGame() { return 0; }
int32_t CTidewellReactor::PostIncompleteGame() { return 0; }
int32_t CTidewellReactor::StartGame() { return 0; }
void CTidewellReactor::ResetGameState() {}
std::string CTidewellReactor::GetPlayerName() const { return std::string(); }

HTTPPoster::HTTPPoster(const char* name, const char* address) : m_name(name ? name : ""), m_address(address ? address : "") {}
HTTPPoster::~HTTPPoster() = default;
// Sends nothing: it records the request for the test to inspect and answers with the reply and
// result the test put in Poster() beforehand. The reply is copied even when the result is an error
// code.
uint32_t HTTPPoster::Post(const char* request, std::string* reply)
{
    shellstandins::Poster().name = m_name;
    shellstandins::Poster().address = m_address;
    shellstandins::Poster().request = request ? request : "";
    if (reply) *reply = shellstandins::Poster().reply;
    return shellstandins::Poster().result;
}
