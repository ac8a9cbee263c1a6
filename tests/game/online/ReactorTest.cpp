// The bridge against the HTTPS test service on loopback, through libnorvask.so: login with
// credentials, remembered (non-ASCII, stored by the library) or neither; hosting, starting and
// quitting; the reactor thread listing the lobby into rows; joining a listed game. The library
// takes the service's address from its environment when it loads, so the test starts the
// service, then runs the bridge's cases in a child process of this program that has it.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/VLCrashReporter.h"
#include "game/campaign/GameSetupData.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/online/CBXTidewellReactor.h"
#include "game/online/OnlineGameLeave.h"
#include "game/shell/GameFlowServices.h"
#include "platform/win32/Errors.h"
#include "support/TempDir.h"
#include "support/WebService.h"
#include "tests/game/content/ContentStandIns.h"

namespace {

// What the bridge handed to the shell's parts, waited for with a bound.
struct Delivered {
    std::mutex lock;
    std::condition_variable changed;
    int loginWindows = 0;
    std::vector<std::vector<std::string>> listings;   // game names per delivered listing
    std::vector<std::vector<uint8_t>> worldSetups;
    std::vector<std::pair<std::string, uint32_t>> joins;

    template <class Pred>
    bool WaitFor(Pred pred)
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(20), pred);
    }
};

Delivered* g_delivered = nullptr;

// The service's accounts and seeded game, made by the parent.
Json::Value SeedService(bxtest::WebService& service)
{
    Json::Value player;
    player["PlayerName"] = "Harriet";
    player["DefaultPlayer"] = true;
    Json::Value players(Json::arrayValue);
    players.append(player);
    service.seedAccount("hattie", "s3cret", players);
    players[0]["PlayerName"] = "Zo\xC3\xAB";
    service.seedAccount("zo\xC3\xAB", "p\xC3\xA4ssw\xE2\x9C\x93", players);
    players[0]["PlayerName"] = "Osgood";
    const int hostId = service.seedAccount("osgood", "pw", players)["players"][0].asInt();
    Json::Value seed, game;
    game["GameName"] = "Seeded";
    game["HostPlayerID"] = hostId;
    game["HostPlayerName"] = "Osgood";
    game["PlayerIDs"].append(hostId);
    game["GameStateID"] = 1;
    game["MaxPlayers"] = 2;
    game["GameVersion"] = "1.00.003";
    game["HostIP"] = "127.0.0.1";
    game["HostPort"] = 6200;
    seed["games"].append(game);
    // A host the service knows no address of: its guests can reach it only through the NAT path.
    game["GameName"] = "Unaddressed";
    game.removeMember("HostIP");
    game.removeMember("HostPort");
    seed["games"].append(game);
    const Json::Value games = service.control("seed", seed)["games"];
    setenv("BX_BRIDGE_UNADDRESSED_GAME", std::to_string(games[1].asInt()).c_str(), 1);
    return games[0];
}

// The bridge's cases run only in the child, where the library knows the service.
class Bridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* game = std::getenv("BX_BRIDGE_SEEDED_GAME");
        if (!game) GTEST_SKIP() << "runs in the child of ServiceRun";
        s_gameId = static_cast<uint32_t>(std::strtoul(game, nullptr, 10));
        contenttest::UseFolders(m_dir.str(), m_dir.str() + "/user");
        m_prefs = std::make_unique<PrefsFile>((m_dir.str() + "/prefs.ini").c_str(), true);
        contenttest::SetPreferences(m_prefs.get());
        g_delivered = &m_delivered;
        TidewellShellServices& services = CBXTidewellReactor::Services();
        services = TidewellShellServices();
        services.showLoginWindow = [] {
            std::lock_guard<std::mutex> hold(g_delivered->lock);
            ++g_delivered->loginWindows;
        };
        services.deliverGameRows = [](std::vector<std::unique_ptr<CJoinGameDataHelper>> rows) {
            std::vector<std::string> names;
            for (const auto& row : rows) names.emplace_back(row->GetData().gameName);
            std::lock_guard<std::mutex> hold(g_delivered->lock);
            g_delivered->listings.push_back(std::move(names));
            g_delivered->changed.notify_all();
        };
        services.postWorldSetup = [](std::vector<uint8_t> setup) {
            std::lock_guard<std::mutex> hold(g_delivered->lock);
            g_delivered->worldSetups.push_back(std::move(setup));
        };
        services.joinHost = [](const std::string& host, uint32_t port) {
            std::lock_guard<std::mutex> hold(g_delivered->lock);
            g_delivered->joins.emplace_back(host, port);
        };
        services.onlineFlag = [] { return true; };
    }

    void TearDown() override
    {
        DestroyTidewellReactor();
        CBXTidewellReactor::Services() = TidewellShellServices();
        contenttest::SetPreferences(nullptr);
        g_delivered = nullptr;
    }

    static uint32_t s_gameId;
    bxtest::TempDir m_dir;
    std::unique_ptr<PrefsFile> m_prefs;
    Delivered m_delivered;
};

uint32_t Bridge::s_gameId = 0;

std::vector<uint8_t> HostSetup(const char* scenario)
{
    std::vector<uint8_t> block(WorldSetupLayout::kSize, 0);
    std::strcpy(reinterpret_cast<char*>(block.data() + WorldSetupLayout::kGameName), "Iowa caucus");
    std::strcpy(reinterpret_cast<char*>(block.data() + WorldSetupLayout::kScenarioName), scenario);
    CandidateSetupBlock host;
    host.playerName = "Harriet";
    host.candidateName = "Whitlock";
    host.party = 1;
    WriteCandidateSetupBlock(block.data(), 0, host);
    return block;
}

TEST_F(Bridge, LoginWithoutCredentialsOpensTheLoginWindowAndCallsNothing)
{
    CTidewellReactor* bridge = GetTidewellReactor();
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(FindTidewellReactor(), bridge);
    EXPECT_EQ(bridge->Login(), 0);
    EXPECT_EQ(m_delivered.loginWindows, 1);   // the parent counts the service's logins
}

TEST_F(Bridge, LoginKeepsThePlayerNameAndTheLibrarysRememberedPairLogsInAgain)
{
    CTidewellReactor* bridge = GetTidewellReactor();
    bridge->SetCredentials("zo\xC3\xAB", "p\xC3\xA4ssw\xE2\x9C\x93");
    ASSERT_EQ(bridge->Login(), 1);
    EXPECT_EQ(bridge->GetPlayerName(), "Zo\xC3\xAB");
    EXPECT_NE(bridge->GetPlayerId(), 0u);
    EXPECT_EQ(m_prefs->ReadString("SetupOptions", "PlayerName", ""), "Zo\xC3\xAB");
    bridge->RefreshCharacters();
    ASSERT_EQ(bridge->GetCharacters().size(), 1u);
    EXPECT_EQ(bridge->GetCharacters()[0].name, "Zo\xC3\xAB");
    DestroyTidewellReactor();

    // A new start: no credentials, but the library remembered the pair for this user.
    bridge = GetTidewellReactor();
    ASSERT_EQ(bridge->LoadRememberedLogin(), 1);
    ASSERT_EQ(bridge->Login(), 1);
    EXPECT_EQ(bridge->GetPlayerName(), "Zo\xC3\xAB");
    EXPECT_EQ(m_delivered.loginWindows, 0);

    // Wrong credentials fail and change nothing.
    bridge->SetCredentials("hattie", "wrong");
    EXPECT_EQ(bridge->Login(), 0);
}

TEST_F(Bridge, HostStartsOnceQuitsAndNeverListsWhileHosting)
{
    m_prefs->WriteInt("Multiplayer", "DefaultDefaultServerPort", 6310);
    CTidewellReactor* bridge = GetTidewellReactor();
    bridge->SetCredentials("hattie", "s3cret");
    ASSERT_EQ(bridge->Login(), 1);
    std::vector<uint8_t> setup = HostSetup("Classic");
    ASSERT_EQ(bridge->HostOnlineGame(setup), 1);
    const TidewellGameRecord game = bridge->GetGameRecord();
    EXPECT_EQ(game.texts[TidewellGameRecord::kGameName], "Iowa caucus");
    EXPECT_EQ(game.numbers[TidewellGameRecord::kTitleMapID], 4u);   // "C"
    EXPECT_EQ(game.numbers[TidewellGameRecord::kTitleTypeID], 2u);
    EXPECT_EQ(game.isPrivateGame, 0u);
    // A host naming no address of its own is listed at the one the service saw it come from.
    EXPECT_EQ(game.texts[TidewellGameRecord::kHostIP], "127.0.0.1");
    EXPECT_EQ(bridge->GetHostAddress(), "127.0.0.1");
    // Listed with the port this installation's host listens on, as the service keeps it.
    EXPECT_EQ(game.numbers[TidewellGameRecord::kHostPort], 6310u);
    EXPECT_EQ(bridge->GetHostPort(), 6310u);
    EXPECT_NE(game.texts[TidewellGameRecord::kGameData].find("<CandidateID>Whitlock</CandidateID>"), std::string::npos);
    EXPECT_TRUE(bridge->IsHosting());
    EXPECT_TRUE(bridge->IsHost());

    _QPL_GameDataExA* list = nullptr;
    EXPECT_EQ(bridge->ListGames(&list), 0);   // the parent finds no listing in this case's run
    ASSERT_EQ(bridge->StartGame(), 1);
    EXPECT_EQ(bridge->StartGame(), 1);        // the parent finds one start
    EXPECT_EQ(bridge->PostAchievements({}), 0);
    EXPECT_TRUE(bridge->IsStarted());
    EXPECT_EQ(bridge->QuitGame(), 1);
    EXPECT_FALSE(bridge->IsHosting());
    EXPECT_EQ(bridge->GetGameRecord().texts[TidewellGameRecord::kGameName], "");

    EXPECT_EQ(CTidewellReactor::ScenarioCode("Bayou"), 0u);
    EXPECT_EQ(CTidewellReactor::ScenarioCode("Atlantic"), 1u);
}

TEST_F(Bridge, TheReactorThreadListsTheLobbyIntoRowsAndAJoinHandsOverTheHostsSetup)
{
    CTidewellReactor* bridge = GetTidewellReactor();
    bridge->SetCredentials("hattie", "s3cret");
    ASSERT_EQ(bridge->Login(), 1);
    ASSERT_EQ(ResumeReactorThread(), 1);
    ASSERT_TRUE(m_delivered.WaitFor([this] {
        for (const auto& names : m_delivered.listings)
            for (const std::string& name : names)
                if (name == "Seeded") return true;
        return false;
    }));
    EXPECT_EQ(PauseReactorThread(), 1);

    ASSERT_EQ(bridge->JoinGame(s_gameId, nullptr, nullptr, 0), 1);
    EXPECT_TRUE(bridge->HasJoined());
    EXPECT_EQ(bridge->GetGameHostName(), "Osgood");
    std::lock_guard<std::mutex> hold(m_delivered.lock);
    ASSERT_EQ(m_delivered.worldSetups.size(), 1u);
    EXPECT_EQ(m_delivered.worldSetups[0].size(), WorldSetupLayout::kSize);
    ASSERT_EQ(m_delivered.joins.size(), 1u);
    EXPECT_EQ(m_delivered.joins[0].first, "127.0.0.1");
    EXPECT_EQ(m_delivered.joins[0].second, 6200u);
}

TEST_F(Bridge, AJoinOfAHostWithoutAListedAddressLeavesTheConnectionToTheNatPath)
{
    CTidewellReactor* bridge = GetTidewellReactor();
    bridge->SetCredentials("zo\xC3\xAB", "p\xC3\xA4ssw\xE2\x9C\x93");
    ASSERT_EQ(bridge->Login(), 1);
    const char* game = std::getenv("BX_BRIDGE_UNADDRESSED_GAME");
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(bridge->JoinGame(static_cast<uint32_t>(std::strtoul(game, nullptr, 10)), nullptr, nullptr, 0), 1);
    EXPECT_TRUE(bridge->HasJoined());
    EXPECT_EQ(bridge->GetHostAddress(), "");
    std::lock_guard<std::mutex> hold(m_delivered.lock);
    EXPECT_EQ(m_delivered.worldSetups.size(), 1u);
    // A direct join towards no address fails at once and sends the player back to the lobby
    // with a connection-failure box, while the NAT path may still connect.
    EXPECT_TRUE(m_delivered.joins.empty());
}

TEST_F(Bridge, HostUpdatesOffTheMainThreadSendThePlayersTheMainThreadLastSaw)
{
    ASSERT_TRUE(InitializeWorld());
    ASSERT_TRUE(CreateGame());
    classWorld* world = GetWorld();
    world->CreatePlayer(0, 0)->SetName("Harriet");
    world->CreatePlayer(1, 1)->SetName("Osgood");
    auto* bridge = static_cast<CBXTidewellReactor*>(GetTidewellReactor());
    struct Built {
        int32_t result = -1;
        std::vector<std::pair<std::string, uint32_t>> players;
    };
    auto buildElsewhere = [bridge] {
        Built built;
        std::thread([&] {
            _QPL_Player_UpdateDataA* array = nullptr;
            uint32_t count = 0;
            built.result = bridge->BuildPlayerUpdates(&array, &count);
            for (uint32_t i = 0; i < count; ++i) built.players.emplace_back(array[i].PlayerName, array[i].IsConnected);
            delete[] array;
        }).join();
        return built;
    };
    // No campaign runs: the update carries no players.
    bridge->TakePlayerSnapshot();
    Built built = buildElsewhere();
    EXPECT_EQ(built.result, 1);
    EXPECT_TRUE(built.players.empty());

    GetGame()->SetCampaignRunning(1);
    bridge->TakePlayerSnapshot();
    world->GetPlayer(0)->SetName("Renamed after the frame");
    built = buildElsewhere();
    EXPECT_EQ(built.players, (std::vector<std::pair<std::string, uint32_t>>{{"Harriet", 1}, {"Osgood", 0}}))
        << "the reactor thread sends the frame's copy, never the campaign as it changes";
    bridge->TakePlayerSnapshot();
    EXPECT_EQ(buildElsewhere().players[0].first, "Renamed after the frame");

    GetGame()->SetCampaignRunning(0);
    DestroyGame();
    DeleteWorld();
}

// The program's flow services end the world's online game through the bridge.
struct OnlineLeaveServices : IGameFlowServices {
    void LeaveOnlineGame() override { LeaveStartedOnlineGame(); }
};

// A world with both players, whose game the bridge hosts on the service and has started; the
// campaign runs in a game made through the online service (the controller's return window set).
class StartedOnlineGame {
public:
    explicit StartedOnlineGame(CTidewellReactor*& bridge)
    {
        EXPECT_TRUE(InitializeWorld());
        EXPECT_TRUE(CreateGame());
        classPlayer* host = GetWorld()->CreatePlayer(0, 0);
        host->SetName("Harriet");
        host->SetElectoralVotesWon(123);
        GetWorld()->CreatePlayer(1, 1)->SetName("Osgood");
        SetGameFlowServices(&m_services);
        bridge = GetTidewellReactor();
        bridge->SetCredentials("hattie", "s3cret");
        EXPECT_EQ(bridge->Login(), 1);
        std::vector<uint8_t> setup = HostSetup("Classic");
        EXPECT_EQ(bridge->HostOnlineGame(setup), 1);
        EXPECT_EQ(bridge->StartGame(), 1);
        GetGame()->SetReturnWindow(this);
        GetGame()->SetCampaignRunning(1);
    }
    ~StartedOnlineGame()
    {
        GetGame()->SetReturnWindow(nullptr);
        SetGameFlowServices(nullptr);
        DestroyGame();
        DeleteWorld();
    }

private:
    OnlineLeaveServices m_services;
};

// The roads that end the campaign stop it first (the lobby's, the quit's, the window's): the
// world's end still finds the game undecided and reports it, once, with both players.
TEST_F(Bridge, TheWorldsEndReportsAStartedGameIncompleteOnceAndQuitsIt)
{
    CTidewellReactor* bridge = nullptr;
    StartedOnlineGame game(bridge);
    GetGame()->SetCampaignRunning(0);
    GetWorld()->EndCurrentGame();
    EXPECT_FALSE(bridge->IsStarted());
    EXPECT_FALSE(bridge->IsHosting());
    GetWorld()->EndCurrentGame();   // nothing left to report or quit
}

// A menu that left the game first (its own report and quit) leaves the world's end nothing.
TEST_F(Bridge, AGameTheMenuLeftIsNotReportedAgainByTheWorldsEnd)
{
    CTidewellReactor* bridge = nullptr;
    StartedOnlineGame game(bridge);
    EXPECT_EQ(QuitOnlineGame(*bridge), 1);
    GetGame()->SetCampaignRunning(0);
    GetWorld()->EndCurrentGame();
}

// A game whose election was held is decided: quit, never reported incomplete; a game of no
// online service (no return window) is not the bridge's to end.
TEST_F(Bridge, ADecidedGameIsQuitUnreportedAndALocalGameLeavesTheBridgeAlone)
{
    CTidewellReactor* bridge = nullptr;
    StartedOnlineGame game(bridge);
    GetGame()->SetReturnWindow(nullptr);
    GetWorld()->EndCurrentGame();
    EXPECT_TRUE(bridge->IsStarted());
    GetGame()->SetReturnWindow(&game);
    GetWorld()->SetCampaignOver(true);
    GetGame()->SetCampaignRunning(0);
    GetWorld()->EndCurrentGame();
    EXPECT_FALSE(bridge->IsStarted());
}

// A report of this case's child reached the service: the parent answers on this pipe.
void AwaitParent(const char* byte)
{
    const char* fds = std::getenv("BX_BRIDGE_SYNC_FDS");
    if (!fds) return;
    int toParent = -1, fromParent = -1;
    ASSERT_EQ(std::sscanf(fds, "%d,%d", &toParent, &fromParent), 2);
    ASSERT_EQ(write(toParent, byte, 1), 1);
    char answer = 0;
    ASSERT_EQ(read(fromParent, &answer, 1), 1);
}

TEST_F(Bridge, ACrashOfAnEarlierRunIsUploadedWhenTheBridgeStarts)
{
    const std::string dumps = m_dir.str() + "/Dumps";
    const pid_t crashed = fork();
    ASSERT_GE(crashed, 0);
    if (crashed == 0) {
        VLCrashReporter reporter("Ballotrix", "1.00", "", dumps.c_str(), nullptr);
        if (!reporter.IsArmed()) _exit(3);
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 42;
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(crashed, &status, 0), crashed);
    // Dead of the signal, or ended by a sanitizer's own report after the crash report.
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3))
        << status;

    // The next start: the report is packed and handed to the bridge when it starts; the
    // service takes it once the player has signed in. An archive that cannot be read is never
    // uploaded.
    VLCrashReporter reporter("Ballotrix", "1.00", "", dumps.c_str(), nullptr);
    ASSERT_EQ(reporter.GetPreviousCrash().exceptionCode, 0xC0000005u);
    CTidewellReactor* bridge = GetTidewellReactor();
    bridge->SetCredentials("hattie", "s3cret");
    ASSERT_EQ(bridge->Login(), 1);
    CBXTidewellReactor::UploadCrashReport(nullptr, (dumps + "/missing.zip").c_str(), "2026-12-14T08:00:00:00");
    AwaitParent("u");
}

TEST_F(Bridge, ConnectionCallbacksKeepThePeerTableAndRefuseWhatTheyCannotUse)
{
    auto* bridge = dynamic_cast<CBXTidewellReactor*>(GetTidewellReactor());
    ASSERT_NE(bridge, nullptr);
    EXPECT_TRUE(bridge->SetPeerAddress(7, "10.0.0.5", 6112));
    EXPECT_TRUE(bridge->SetPeerAddress(8, "10.0.0.6:7000", 6112));   // the text's own port wins
    EXPECT_TRUE(bridge->SetPeerAddress(7, "10.0.0.9", 6200));        // replaces player 7's entry
    EXPECT_FALSE(bridge->SetPeerAddress(9, "", 6112));
    EXPECT_FALSE(bridge->SetPeerAddress(9, nullptr, 6112));
    EXPECT_FALSE(bridge->SetPeerAddress(9, "10.0.0.7", 70000));
    const std::vector<TidewellPeerAddress> peers = bridge->GetPeerAddresses();
    ASSERT_EQ(peers.size(), 2u);
    EXPECT_EQ(peers[0].playerId, 7u);
    EXPECT_EQ(peers[0].address.ToString(), "10.0.0.9:6200");
    EXPECT_EQ(peers[1].address.ToString(), "10.0.0.6:7000");

    int connections = 0;
    std::vector<std::string> boxes;
    CBXTidewellReactor::Services().connectPeer = [&](const std::string&, uint32_t, uint32_t, int32_t, int32_t, int) {
        ++connections;
    };
    CBXTidewellReactor::Services().textBox = [&](const char*, const char*, const char*, const char* key,
                                                  std::vector<std::string> arguments) {
        boxes.push_back(std::string(key) + ":" + (arguments.empty() ? "" : arguments[0]));
    };
    // An empty or missing address: nothing is started.
    EXPECT_EQ(CBXTidewellReactor::OnNATCompleteCallback("", 6112, "1.2.3.4", 6113, 7, 0), E_FAIL);
    EXPECT_EQ(CBXTidewellReactor::OnNATCompleteCallback(nullptr, 6112, "1.2.3.4", 6113, 7, 0), E_FAIL);
    EXPECT_EQ(connections, 0);
    // The callback runs on a library thread and never looks at the engine, which the main thread
    // makes and deletes (there is none here): the connection process on the main thread does.
    ASSERT_EQ(GetGame() ? GetGame()->GetMultiplayerEngine() : nullptr, nullptr);
    EXPECT_EQ(CBXTidewellReactor::OnNATCompleteCallback("10.0.0.5", 6112, "1.2.3.4", 6113, 7, 0), 0);
    EXPECT_EQ(connections, 1);

    CBXTidewellReactor::OnAttemptNATConnectCallback(nullptr, nullptr, 0);
    _QPL_PlayerDataA player{};
    CBXTidewellReactor::OnAttemptNATConnectCallback(&player, nullptr, 0);   // no name: nothing
    player.PlayerName = const_cast<char*>("Gus");
    player.IP = const_cast<char*>("10.0.0.8");
    player.Port = 6300;
    player.PlayerID = 11;
    CBXTidewellReactor::OnAttemptNATConnectCallback(&player, nullptr, 0);
    EXPECT_EQ(boxes, (std::vector<std::string>{"OnAttemptNATConnectHost:Gus"}));
    ASSERT_EQ(bridge->GetPeerAddresses().size(), 3u);
    EXPECT_EQ(bridge->GetPeerAddresses()[2].address.ToString(), "10.0.0.8:6300");
    // A guest's failure names the player and the game it left (the library's empty records here).
    CBXTidewellReactor::OnNATFailedCallback(11, nullptr, 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].rfind("OnNATFailedGuest:", 0), 0u) << boxes[1];
}

// The library's threads ask whether this player hosts while the main thread changes the
// controller's network mode (the host's is set by work queued for it): the bridge's own game
// answers, so a host hears of its guest's attempt whatever the controller says yet.
TEST_F(Bridge, TheConnectionCallbacksTellTheHostByTheBridgesGameNotTheControllersMode)
{
    CTidewellReactor* bridge = GetTidewellReactor();
    bridge->SetCredentials("hattie", "s3cret");
    ASSERT_EQ(bridge->Login(), 1);
    std::vector<uint8_t> setup = HostSetup("Classic");
    ASSERT_EQ(bridge->HostOnlineGame(setup), 1);
    ASSERT_TRUE(CreateGame());   // made after the creation's work ran: its mode is not set yet
    std::mutex lock;
    std::vector<std::string> boxes;
    CBXTidewellReactor::Services().textBox = [&](const char*, const char*, const char*, const char* key,
                                                  std::vector<std::string> arguments) {
        std::lock_guard<std::mutex> hold(lock);
        boxes.push_back(std::string(key) + ":" + (arguments.empty() ? "" : arguments[0]));
    };
    _QPL_PlayerDataA player{};
    player.PlayerName = const_cast<char*>("Gus");
    player.IP = const_cast<char*>("10.0.0.8");
    player.Port = 6300;
    player.PlayerID = 11;
    std::atomic<bool> done{false};
    std::thread library([&] {
        for (int i = 0; i < 50; ++i) CBXTidewellReactor::OnAttemptNATConnectCallback(&player, nullptr, 0);
        done = true;
    });
    for (int32_t mode = 0; !done; mode = (mode + 1) % 3) GetGame()->SetNetworkMode(mode);
    library.join();
    std::lock_guard<std::mutex> hold(lock);
    ASSERT_EQ(boxes.size(), 50u);
    for (const std::string& box : boxes) EXPECT_EQ(box, "OnAttemptNATConnectGuest:Gus");
    EXPECT_EQ(bridge->QuitGame(), 1);
    DestroyGame();
}

TEST_F(Bridge, TheControllersReceiptTakesOnlyTokensAndRecordsItMayTake)
{
    CTidewellReactor* bridge = GetTidewellReactor();
    bridge->SetCredentials("hattie", "s3cret");
    ASSERT_EQ(bridge->Login(), 1);
    std::vector<uint8_t> setup = HostSetup("Classic");
    ASSERT_EQ(bridge->HostOnlineGame(setup), 1);
    ASSERT_TRUE(CreateGame());   // the controller, without an engine: nothing is sent
    classGame* game = GetGame();
    const std::string own = std::to_string(bridge->GetPlayerId()) + ";" + std::to_string(bridge->GetGameId());
    struct Case {
        std::string token;
        bool taken;
    };
    const Case cases[] = {
        {own, true},
        {std::to_string(bridge->GetPlayerId()) + ";" + std::to_string(bridge->GetGameId() + 1), false},
        {std::to_string(bridge->GetPlayerId() + 1) + ";" + std::to_string(bridge->GetGameId()), false},
        {own + ";", false},
        {";" + std::to_string(bridge->GetGameId()), false},
        {"99999999999;1", false},
        {"", false},
        {own + " ", false},
    };
    uint16_t port = 7000;
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes{133};
        bytes.insert(bytes.end(), c.token.begin(), c.token.end());
        MultiplayerPacket packet;
        packet.data = bytes.data();
        packet.length = static_cast<uint32_t>(bytes.size());
        packet.senderAddress = RakNet::SystemAddress(0x0100007Fu, ++port);
        const RakNet::SystemAddress before = bridge->GetHostSystemAddress();
        EXPECT_EQ(game->HandleMultiplayerPacket(packet), 1);
        EXPECT_EQ(bridge->GetHostSystemAddress() == packet.senderAddress, c.taken) << c.token;
        if (!c.taken) {
            EXPECT_EQ(bridge->GetHostSystemAddress(), before) << c.token;
        }
    }

    // A game record from a guest (this player hosts) is never taken.
    BridgeMessages::GameData record;
    record.texts[0] = "Renamed";
    record.texts[3] = "guessed";
    const std::vector<uint8_t> bytes = BridgeMessages::WriteGameData(1, record);
    MultiplayerPacket packet;
    packet.data = bytes.data();
    packet.length = static_cast<uint32_t>(bytes.size());
    packet.fromHost = false;
    EXPECT_EQ(game->HandleMultiplayerPacket(packet), 1);
    EXPECT_EQ(bridge->GetGameRecord().texts[TidewellGameRecord::kGameName], "Iowa caucus");
    EXPECT_EQ(bridge->QuitGame(), 1);
    DestroyGame();
}

// Starts the service, seeds it, and runs one bridge case in a child with the library's
// environment; then reads what the service saw.
std::string DecodeBase64(const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const size_t value = alphabet.find(c);
        if (value == std::string::npos) continue;
        bits = bits << 6 | static_cast<uint32_t>(value);
        if ((count += 6) >= 8) out.push_back(static_cast<char>(bits >> (count -= 8) & 0xFF));
    }
    return out;
}

// Runs one case in a child. With awaited, the child stops once (AwaitParent) until the
// request log holds that operation (bounded) and the child is let go.
std::string RunChild(bxtest::WebService& service, const std::string& gameId, const char* filter,
                     const char* awaited = nullptr)
{
    service.requestLog(true);
    bxtest::TempDir home;   // a user of its own: nothing remembered from an earlier case
    int toParent[2] = {-1, -1}, fromParent[2] = {-1, -1};
    if (awaited) {
        EXPECT_EQ(pipe(toParent), 0);
        EXPECT_EQ(pipe(fromParent), 0);
    }
    const pid_t child = fork();
    if (child == 0) {
        setenv("HOME", home.str().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home.str() + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home.str() + "/.local/share").c_str(), 1);
        setenv("NORVASK_SERVICE_HOST", "127.0.0.1", 1);
        setenv("NORVASK_SERVICE_PORT", std::to_string(service.port()).c_str(), 1);
        setenv("NORVASK_CA_FILE", service.caFile().c_str(), 1);
        setenv("BX_BRIDGE_SEEDED_GAME", gameId.c_str(), 1);
        if (awaited)
            setenv("BX_BRIDGE_SYNC_FDS", (std::to_string(toParent[1]) + "," + std::to_string(fromParent[0])).c_str(), 1);
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const std::string filterArg = std::string("--gtest_filter=Bridge.") + filter;
        execl(self.c_str(), self.c_str(), filterArg.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (awaited) {
        close(toParent[1]);
        close(fromParent[0]);
        char byte = 0;
        if (read(toParent[0], &byte, 1) == 1) {
            bool seen = false;
            for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                 !seen && std::chrono::steady_clock::now() < until;) {
                for (const Json::Value& entry : service.requestLog())
                    seen = seen || entry["operation"].asString() == awaited;
                if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            EXPECT_TRUE(seen) << awaited << " never reached the service";
        }
        EXPECT_EQ(write(fromParent[1], "g", 1), 1);
        close(toParent[0]);
        close(fromParent[1]);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << filter << " failed in the child";
    std::string operations;
    for (const Json::Value& entry : service.requestLog()) operations += entry["operation"].asString() + " ";
    return operations;
}

size_t Count(const std::string& operations, const std::string& name)
{
    size_t n = 0;
    for (size_t at = operations.find(name + " "); at != std::string::npos; at = operations.find(name + " ", at + 1))
        if (at == 0 || operations[at - 1] == ' ') ++n;
    return n;
}

TEST(ServiceRun, TheBridgeCasesAgainstTheTestService)
{
    if (std::getenv("BX_BRIDGE_SEEDED_GAME")) GTEST_SKIP() << "the child runs the cases";
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    bxtest::WebService service;
    ASSERT_TRUE(service.running()) << service.why();
    const std::string gameId = std::to_string(SeedService(service).asInt());

    std::string operations = RunChild(service, gameId, "LoginWithoutCredentials*");
    EXPECT_EQ(Count(operations, "Login"), 0u) << operations;

    operations = RunChild(service, gameId, "LoginKeeps*");
    EXPECT_EQ(Count(operations, "Login"), 3u) << operations;   // typed, remembered, wrong

    operations = RunChild(service, gameId, "HostStarts*");
    EXPECT_EQ(Count(operations, "CreateGame"), 1u) << operations;
    EXPECT_EQ(Count(operations, "StartGame"), 1u) << operations;
    EXPECT_EQ(Count(operations, "GetAvailableGames"), 0u) << operations;
    EXPECT_EQ(Count(operations, "QuitGame"), 1u) << operations;

    // The world's end of a started online game: one report from the host, carrying the host's
    // result (the world still held its players when it was made), then one quit.
    for (const auto& [filter, reports] : {std::pair{"TheWorldsEndReports*", 1u}, std::pair{"AGameTheMenuLeft*", 1u},
                                          std::pair{"ADecidedGameIsQuit*", 0u}}) {
        operations = RunChild(service, gameId, filter);
        EXPECT_EQ(Count(operations, "PostIncompleteGame"), reports) << filter << ": " << operations;
        EXPECT_EQ(Count(operations, "QuitGame"), 1u) << filter << ": " << operations;
        EXPECT_EQ(Count(operations, "CancelGame"), 0u) << filter << ": " << operations;
        for (const Json::Value& entry : service.requestLog()) {
            if (entry["operation"].asString() != "PostIncompleteGame") continue;
            const std::string report = DecodeBase64(entry["body_base64"].asString());
            EXPECT_NE(report.find("<VictoryCondition>123</VictoryCondition>"), std::string::npos) << report;
        }
    }

    RunChild(service, gameId, "ConnectionCallbacks*");
    RunChild(service, gameId, "HostUpdatesOffTheMainThread*");

    // The crashed run's archive, uploaded once (after the login) with the faulting module and
    // the exception's name.
    operations = RunChild(service, gameId, "ACrashOfAnEarlierRun*", "LogError");
    EXPECT_EQ(Count(operations, "InitUpload"), 1u) << operations;
    std::string logged;
    for (const Json::Value& entry : service.requestLog())
        if (entry["operation"].asString() == "LogError") logged = DecodeBase64(entry["body_base64"].asString());
    EXPECT_NE(logged.find("EXCEPTION_ACCESS_VIOLATION"), std::string::npos) << logged;
    const size_t at = logged.find("Unhandled exception at ");
    ASSERT_NE(at, std::string::npos) << logged;
    const std::string place = logged.substr(at, logged.find('<', at) - at);
    EXPECT_NE(place.find("test_online_bridge"), std::string::npos) << place;
    EXPECT_NE(place.find(" + 0x"), std::string::npos) << place;
    RunChild(service, gameId, "TheControllersReceipt*");
    RunChild(service, gameId, "TheConnectionCallbacksTellTheHost*");

    operations = RunChild(service, gameId, "TheReactorThread*");
    EXPECT_GE(Count(operations, "GetAvailableGames"), 1u) << operations;
    EXPECT_EQ(Count(operations, "JoinGame"), 1u) << operations;

    operations = RunChild(service, gameId, "AJoinOfAHostWithoutAListedAddress*");
    EXPECT_EQ(Count(operations, "JoinGame"), 1u) << operations;

    const Json::Value problems = service.takeProblems();
    EXPECT_EQ(problems["violations"].size(), 0u) << problems.toStyledString();
}

} // namespace
