// The bridge of the title menu's test: the operations the menu and the world's end of game reach,
// over RecordingBridge (no client library is initialised or shut down).
#include "tests/game/screens/RecordingBridge.h"

#include "game/campaign/classGame.h"

namespace {
// Not owned: the test that sets a bridge keeps it alive and sets null again afterwards. Null means
// that no bridge exists.
RecordingBridge* g_bridge = nullptr;

// Stores the state at the moment of the call, so a test can prove the order of steps: a stored
// shutdown count of 0 means the service heard before the engine went down. Without a game both
// flags are stored as false.
void Record(const char* name)
{
    classGame* game = GetGame();
    RecordingBridge::Calls().push_back({name, game && game->IsCampaignRunning(), game && game->IsMultiplayer(),
                                        RecordingBridge::EngineShutdowns()});
}
}   // namespace

std::vector<RecordingBridge::Call>& RecordingBridge::Calls()
{
    // The list lives as long as the program and carries over between tests, so a test clears it
    // before it counts.
    static std::vector<Call> calls;
    return calls;
}
size_t& RecordingBridge::EngineShutdowns()
{
    static size_t count = 0;
    return count;
}
int32_t& RecordingBridge::UpdateRequired()
{
    // Starts at 1, an update required. Tests change the answer through the returned reference.
    static int32_t answer = 1;
    return answer;
}
int& RecordingBridge::UpdateQueries()
{
    static int count = 0;
    return count;
}
void SetRecordingBridge(RecordingBridge* bridge) { g_bridge = bridge; }
CTidewellReactor* GetTidewellReactor() { return g_bridge; }
CTidewellReactor* FindTidewellReactor() { return g_bridge; }

CTidewellReactor::CTidewellReactor(const char*, const char*, const char*, const char*, const char*, const char*,
                                   const char*, uint32_t)
{
}
CTidewellReactor::~CTidewellReactor() = default;
int32_t CTidewellReactor::Login() { return 0; }
void CTidewellReactor::RefreshCharacters() {}
int32_t CTidewellReactor::JoinGame(uint32_t, const char*, const char*, int32_t) { return 0; }
int32_t CTidewellReactor::BroadcastGameData(int32_t) { return 0; }
int32_t CTidewellReactor::OnGameDataMessage(const uint8_t*, uint32_t) { return 0; }
int32_t CTidewellReactor::BroadcastPlayerData(int32_t) { return 0; }
int32_t CTidewellReactor::OnPlayerDataMessage(const uint8_t*, uint32_t) { return 0; }
int32_t CTidewellReactor::CreateGame() { return 0; }

bool CTidewellReactor::IsHosting() const { return m_hosting; }
bool CTidewellReactor::HasJoined() const { return m_joined; }
bool CTidewellReactor::IsStarted() const { return m_started; }
int32_t CTidewellReactor::IsUpdateRequired()
{
    // Counted before the answer is given, so a test can show that two presses of the button asked
    // only once.
    ++RecordingBridge::UpdateQueries();
    return RecordingBridge::UpdateRequired();
}
void CTidewellReactor::ResetGameState() { m_hosting = m_joined = m_started = false; }
int32_t CTidewellReactor::QuitGame()
{
    Record("QuitGame");
    // Quitting also clears the three game flags; CancelGame below records its call and leaves them
    // set.
    ResetGameState();
    return 1;
}
int32_t CTidewellReactor::CancelGame()
{
    Record("CancelGame");
    return 1;
}
// As the bridge: only the game's host posts.
int32_t CTidewellReactor::PostIncompleteGame()
{
    // The result is 1 either way, so a caller cannot tell from it whether anything was posted;
    // only the recorded calls show that.
    if (m_hosting) Record("PostIncompleteGame");
    return 1;
}
int32_t CTidewellReactor::GetPlayerAchievements(std::vector<uint32_t>&) { return 0; }
int32_t CTidewellReactor::PostAchievements(const std::vector<uint32_t>&) { return 0; }
