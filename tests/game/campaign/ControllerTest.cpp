// The game controller's keyboard commands, its reaction to a network connection, the lobby flag
// shutting the multiplayer engine down, and the schedules of street activists and interviews
// (their draws pinned against values worked out from the rules for given seeds).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/MersenneTwister.h"
#include "game/campaign/CampaignFlowServices.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/SaveGameHooks.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CForum.h"
#include "game/content/CScenario.h"
#include "game/content/CStateMap.h"
#include "game/screens/CMessageBox.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CInterviewProcess.h"
#include "game/shell/CStartGameWaitProcess.h"
#include "game/shell/GameFlowServices.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/ControllerStandIns.h"
#include "tests/game/shell/WindowStandIns.h"

extern int g_standInBridgeLookups;   // WorldStandIns.cpp

namespace {

using controllerstandins::ScheduledActivist;
namespace cs = controllerstandins;
namespace ws = windowstandins;

// Answers as a connected engine and reports success for whatever is sent, so the controller takes
// its network paths without a real connection. Tests read the counters and the two message lists
// afterwards.
class RecordingEngine : public CMultiplayerEngine {
public:
    BOOL IsConnectedToServer(BOOL) override { return TRUE; }
    BOOL SendGameData(const void* data, uint32_t length, int, BOOL, int) override
    {
        // The bytes are copied during the call, so a test can look at a packet after the sender's
        // buffer is gone.
        const auto* bytes = static_cast<const uint8_t*>(data);
        sent.emplace_back(bytes, bytes + length);
        return TRUE;
    }
    void Shutdown() override { ++shutdowns; }
    void ProcessPackets() override { ++pumps; }
    BOOL SendEngineMessage(uint8_t message, int32_t value) override
    {
        engineMessages.emplace_back(message, value);
        return TRUE;
    }
    void DisconnectAll(BOOL) override { ++disconnects; }
    // Counted apart from DisconnectAll and Shutdown: when the host leaves the guest's room,
    // PlayerQuitTable expects one of these but no disconnect.
    void RequestShutdown(BOOL, BOOL) override { ++leaves; }
    std::vector<std::vector<uint8_t>> sent;
    std::vector<std::pair<uint8_t, int32_t>> engineMessages;
    int shutdowns = 0, pumps = 0, disconnects = 0, leaves = 0;
};

// The popup requests the controller queued, with their option words and payloads.
class RecordingPresenter : public ICampaignPresenter {
public:
    // A row with a payload owns one reference to it, taken in QueuePopupWithOption and given back
    // in Clear.
    struct Request {
        int32_t kind;
        int32_t option;
        CMessageData* payload;
    };
    ~RecordingPresenter() override { Clear(); }
    void AddTickerMessage(const std::string&) override {}
    void AddNewsItem(CNewsItem*) override {}
    // Stored with option -1, so a table row can tell a plain request from one that carries an
    // option word.
    void QueuePopup(int32_t kind, CMessageData* payload) override { QueuePopupWithOption(kind, -1, payload); }
    void QueuePopupWithOption(int32_t kind, int32_t option, CMessageData* payload) override
    {
        // The popup table inspects the payload after the opener has returned, so the recorder
        // needs a reference of its own.
        if (payload) payload->AddRef();   // kept
        requests.push_back({kind, option, payload});
    }
    bool StartCameraMove(const float target[3], float duration) override
    {
        // A refused move is not recorded. Switching hasMap off is how the opening camera test
        // plays the time before a map exists.
        if (!hasMap) return false;
        moves.push_back({target[0], target[1], target[2], duration});
        return true;
    }
    void ClearCampaignPresentation() override { ++campaignClears; }
    // Releases the payloads before dropping the rows that point to them. The destructor calls it
    // too, so a test may end with requests still queued.
    void Clear()
    {
        for (Request& r : requests)
            if (r.payload) r.payload->Release();
        requests.clear();
    }
    std::vector<Request> requests;
    std::vector<std::vector<float>> moves;
    int campaignClears = 0;
    bool hasMap = true;
};

// Overrides one call and leaves the others to the interface's defaults, so a test that needs the
// real schedulers behind the hook must install another object.
class RecordingFlow : public IGameFlowServices {
public:
    void SetWorldActionMode(int32_t mode) override { actionModes.push_back(mode); }
    std::vector<int32_t> actionModes;
};

// A world of `states` states with an optional scenario of `forums` forums, and a controller.
class Controller : public ::testing::Test {
protected:
    // May run several times in one test, as the seed loops do. With forums at 0 it sets no
    // scenario of its own and does not clear one either, so callers that build repeatedly with
    // forums drop the old scenario themselves.
    void Build(int32_t states, int32_t forums, uint32_t lengthOption)
    {
        cs::Reset();
        ws::Reset();
        InitializeWorld();
        world = GetWorld();
        world->ResetCampaign();
        if (forums > 0) {
            auto* scenario = new CScenario();
            for (int32_t i = 0; i < forums; ++i) {
                auto* forum = new CForum();
                forum->SetTag(("FORUM" + std::to_string(i)).c_str());
                forum->AddRef();
                scenario->AddForum(forum);
            }
            world->SetScenario(scenario);
        }
        auto* map = new TestStateMap();
        for (int32_t i = 0; i < states; ++i) map->AddState(new TestState(("S" + std::to_string(i)).c_str(), 100, 50, 50, 0, 3));
        world->SetStateMap(map);
        // This is an option number and not a count of weeks: in the tables below 0 goes with a
        // campaign of 21 weeks and 1 with one of 41.
        world->SetSetupValue(WorldSetupLayout::kCampaignLength, lengthOption);
        // The schedulers attach their processes to this manager, which lets the tests count them
        // and remove them between rows.
        SetHandOverProcessManager(&manager);
        SetGameFlowServices(&flow);
    }
    // Pointers to fixture members are withdrawn here before those members are destroyed, and the
    // world is put back to plain values so that one test's week, side or role does not reach the
    // next.
    void TearDown() override
    {
        manager.RemoveAll(false);
        SetHandOverProcessManager(nullptr);
        SetGameFlowServices(nullptr);
        // Tests install presenters that live on their own stack and are gone by now, so the hook
        // is cleared before the controller and the world are shut down.
        SetCampaignPresenter(nullptr);
        game.Shutdown();
        world->ResetCampaign();
        world->SetScenario(nullptr);
        world->SetStateMap(nullptr);
        world->SetCurrentWeek(1);
        world->SetLastWeek(0);
        world->SetCampaignOver(false);
        world->SetActivePlayer(0);
        world->SetNetworkRole(0);
        // Walks the whole set-up block in steps of 4 bytes, so a seed or campaign length stored by
        // one test is not read by the next.
        for (size_t off = 0; off < classWorld::kWorldSetupSize; off += 4) world->SetSetupValue(off, 0);
    }

    // Null until Build runs. TearDown uses it without a check, so a test has to call Build first.
    classWorld* world = nullptr;
    classGame game;
    CProcessManager manager;
    RecordingFlow flow;
};

// ---- Street activists ----

TEST_F(Controller, RandomActivistsFollowTheDrawsOfTheSeed)
{
    struct Case {
        uint32_t seed;
        uint32_t lengthOption;
        int32_t states;
        std::vector<ScheduledActivist> expected;   // week, state, kind
    };
    // Seed 7 starts in week 3, and gaps of 3, 3, 3, 3 and 4 lead to 6, 9, 12, 15 and 19. The next
    // gap would be at least 3 and give week 22 or later, past the 21 weeks, so that list ends at
    // six rows.
    const Case cases[] = {
        // 21 weeks: first week 2..4, then every 3 or 4 weeks, all below 21.
        {7, 0, 5, {{3, 2, 11}, {6, 1, 6}, {9, 4, 7}, {12, 3, 3}, {15, 1, 2}, {19, 3, 11}}},
        {1234, 1, 51, {{2, 9, 7}, {5, 4, 3}, {8, 28, 10}, {11, 4, 6}, {15, 5, 12}, {19, 38, 11}, {22, 47, 11},
                       {25, 0, 3}, {29, 50, 5}, {33, 26, 9}, {36, 4, 9}, {40, 18, 2}}},
    };
    for (const Case& c : cases) {
        Build(c.states, 0, c.lengthOption);
        // Reseeding comes after Build, so nothing drawn while building can shift the pinned
        // sequence.
        ReseedGameGenerators(c.seed);
        game.ScheduleRandomActivists();
        EXPECT_EQ(cs::g_activists, c.expected) << "seed " << c.seed;
        // One process is attached per scheduled row. The RemoveAll below keeps this count from
        // including the previous case's processes.
        EXPECT_EQ(manager.GetProcessCount(), c.expected.size());
        manager.RemoveAll(false);
    }
}

TEST_F(Controller, NoActivistsOnAGuestOrARestoredCampaign)
{
    Build(5, 0, 0);
    struct Case { int mp, host; bool restored; bool scheduled; };
    // The guest and the restored campaign plan nothing, while the host and the single player both
    // do. The generators are reseeded per row, so the rows differ by their flags and not by their
    // draws.
    const Case cases[] = {{1, 0, false, false}, {0, 0, true, false}, {1, 1, false, true}, {0, 0, false, true}};
    for (const Case& c : cases) {
        // Empties the record only. Processes planned by an earlier row are not removed here, which
        // does no harm because this test does not count them.
        cs::Reset();
        game.SetMultiplayer(c.mp, c.host);
        game.SetRestored(c.restored);
        ReseedGameGenerators(7);
        game.ScheduleRandomActivists();
        EXPECT_EQ(!cs::g_activists.empty(), c.scheduled) << c.mp << c.host << c.restored;
    }
    // A single event obeys the same guest rule as the whole schedule, and its result tells the
    // caller: false for the guest, true for the host.
    game.SetMultiplayer(1, 0);
    EXPECT_FALSE(game.ScheduleActivistEvent(3, 1, 2));
    game.SetMultiplayer(1, 1);
    EXPECT_TRUE(game.ScheduleActivistEvent(3, 1, 2));
    // The last table row left its schedule in the list, so the new event is looked for at the end
    // and not by the list's size.
    EXPECT_EQ(cs::g_activists.back(), (ScheduledActivist{3, 1, 2}));
}

// ---- Interviews ----

TEST_F(Controller, InterviewsFollowTheDrawsOfTheSeed)
{
    // The forum is given as an index and compared through the tag Build made from it, so 1 stands
    // for FORUM1.
    struct Row { int32_t week, state, side, forum; };
    struct Case {
        uint32_t seed;
        uint32_t lengthOption;
        int32_t states, forums;
        std::vector<Row> expected;
    };
    // An interview week gives two rows, side 0 and then side 1, so 6 weeks make 12 rows and 4
    // weeks make 8. The forum is not tied to the week: in week 23 side 0 has forum 0 and side 1
    // has forum 1.
    const Case cases[] = {
        // 6 interview weeks of 41; three states, never the same state twice in a row.
        {11, 1, 3, 2, {{5, 2, 0, 1}, {5, 1, 1, 1}, {13, 0, 0, 0}, {13, 2, 1, 0}, {20, 0, 0, 1}, {20, 1, 1, 1},
                       {23, 2, 0, 0}, {23, 1, 1, 1}, {29, 2, 0, 0}, {29, 0, 1, 0}, {36, 2, 0, 0}, {36, 1, 1, 0}}},
        // 4 weeks of 21; two states, so the states alternate.
        {3, 0, 2, 1, {{6, 1, 0, 0}, {6, 0, 1, 0}, {9, 1, 0, 0}, {9, 0, 1, 0}, {13, 1, 0, 0}, {13, 0, 1, 0},
                      {17, 1, 0, 0}, {17, 0, 1, 0}}},
    };
    for (const Case& c : cases) {
        Build(c.states, c.forums, c.lengthOption);
        ReseedGameGenerators(c.seed);
        // This generator gets its own seed after the general reseed, 5 alongside seed 11 and 9
        // alongside seed 3. The expected rows belong to these pairs, so changing either seed means
        // working the rows out again.
        GlobalMersenneTwister().Seed(c.seed == 11 ? 5 : 9);
        game.ScheduleInterviews();
        // Stops the test on a wrong size, because the loop below indexes the recorded list by the
        // length of the expected one.
        ASSERT_EQ(cs::g_interviews.size(), c.expected.size()) << "seed " << c.seed;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const auto& got = cs::g_interviews[i];
            const Row& want = c.expected[i];
            EXPECT_EQ(got.week, want.week) << i;
            EXPECT_EQ(got.state, want.state) << i;
            EXPECT_EQ(got.side, want.side) << i;
            EXPECT_EQ(got.forumName, "FORUM" + std::to_string(want.forum)) << i;
            EXPECT_EQ(got.secondText, "") << i;
        }
        EXPECT_EQ(manager.GetProcessCount(), c.expected.size());
        manager.RemoveAll(false);
        world->SetScenario(nullptr);
    }
}

TEST_F(Controller, InterviewWeeksStayWithinTheCampaign)
{
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // Where the table above pins exact rows, this checks rules that must hold whatever is
        // drawn: 40 seeds with two campaign lengths make 80 schedules.
        for (uint32_t length : {0u, 3u}) {
            Build(4, 2, length);
            ReseedGameGenerators(seed);
            game.ScheduleInterviews();
            const int32_t last = static_cast<int32_t>(CampaignLengthToLastWeek(length));
            // With two rows per interview week, 8 to 12 rows mean 4 to 6 weeks.
            ASSERT_GE(cs::g_interviews.size(), 8u);
            ASSERT_LE(cs::g_interviews.size(), 12u);
            for (size_t i = 0; i < cs::g_interviews.size(); ++i) {
                const auto& row = cs::g_interviews[i];
                EXPECT_GE(row.week, 2);
                EXPECT_LE(row.week, last);
                // Sides alternate strictly by position: even rows are side 0 and odd rows side 1.
                EXPECT_EQ(row.side, static_cast<int32_t>(i % 2));
                if (i > 0) {
                    // A week may repeat, since both sides share it, but a state may not. Comparing
                    // neighbouring rows also covers the step between weeks: row 2 opens a new week
                    // and still has to differ from row 1.
                    EXPECT_GE(row.week, cs::g_interviews[i - 1].week);
                    EXPECT_NE(row.state, cs::g_interviews[i - 1].state);
                }
            }
            manager.RemoveAll(false);
            world->SetScenario(nullptr);
        }
    }
}

TEST_F(Controller, NoInterviewsInANetworkGameOrWithoutForums)
{
    // Built without forums, so even a single-player game has nowhere to place an interview.
    Build(4, 0, 1);
    game.ScheduleInterviews();
    EXPECT_TRUE(cs::g_interviews.empty());
    world->SetStateMap(nullptr);
    Build(4, 2, 1);
    // The host is tried here on purpose: it does plan activists, as tested above, but no
    // interviews.
    game.SetMultiplayer(1, 1);
    game.ScheduleInterviews();
    EXPECT_TRUE(cs::g_interviews.empty());
    // A loaded campaign keeps the invitations it was saved with and plans none of its own.
    game.SetMultiplayer(0, 0);
    game.SetRestored(true);
    game.ScheduleInterviews();
    EXPECT_TRUE(cs::g_interviews.empty());
    game.SetRestored(false);
    // Once the flags are back to a fresh single-player game the same build does plan, which shows
    // that the empty lists since the second Build came from the guards.
    game.ScheduleInterviews();
    EXPECT_FALSE(cs::g_interviews.empty());
}

// ---- Keys ----

TEST_F(Controller, KeyTable)
{
    Build(4, 0, 1);
    world->CreatePlayer(0, 0);
    world->CreatePlayer(1, 0);
    cs::g_main.exists = cs::g_main.shown = true;
    cs::g_main.selectedState = 2;

    // A mode of -1 means that no such call may be made. The modes do not follow the key order: 52
    // gives action mode 7 and 53 gives 12, while 272 gives map mode 4 and 273 gives 1. Keys 55 and
    // 277 lie just past the two handled runs, and 54 is tested on its own below.
    struct Case { int32_t key; bool handled; int32_t actionMode; int32_t mapMode; };
    const Case cases[] = {
        {49, true, 2, -1}, {50, true, 3, -1}, {51, true, 4, -1}, {52, true, 7, -1}, {53, true, 12, -1},
        {272, true, -1, 4}, {273, true, -1, 1}, {274, true, -1, 3}, {275, true, -1, 2}, {276, true, -1, 7},
        {55, false, -1, -1}, {277, false, -1, -1}, {0, false, -1, -1},
    };
    // The records are emptied per key, so a row sees its own calls and the comparison with a
    // one-element vector also catches a call made twice.
    for (const Case& c : cases) {
        flow.actionModes.clear();
        cs::g_main.mapModes.clear();
        cs::g_main.viewButtons.clear();
        EXPECT_EQ(game.HandleGameKey(c.key), c.handled) << c.key;
        if (c.actionMode >= 0) EXPECT_EQ(flow.actionModes, std::vector<int32_t>{c.actionMode}) << c.key;
        else EXPECT_TRUE(flow.actionModes.empty()) << c.key;
        if (c.mapMode >= 0) {
            // A map key has to keep three things in step: the mode stored in the world, the mode
            // the screen shows and the view button that is pressed.
            EXPECT_EQ(world->GetMapMode(), static_cast<uint32_t>(c.mapMode)) << c.key;
            EXPECT_EQ(cs::g_main.mapModes, std::vector<int32_t>{c.mapMode}) << c.key;
            EXPECT_EQ(cs::g_main.viewButtons, std::vector<int32_t>{c.mapMode}) << c.key;
        } else {
            EXPECT_TRUE(cs::g_main.mapModes.empty()) << c.key;
        }
    }

    // "6": the selected state's details for the local side; nothing without a selection.
    world->SetActivePlayer(1);
    // The local side is 1 and the selected state 2, two different non-zero values, so swapping
    // them or falling back to side 0 would show in the recorded pair.
    EXPECT_TRUE(game.HandleGameKey(54));
    ASSERT_EQ(cs::g_main.stateDetails.size(), 1u);
    EXPECT_EQ(cs::g_main.stateDetails[0].first, 2);
    EXPECT_EQ(cs::g_main.stateDetails[0].second, world->GetPlayer(1));
    cs::g_main.selectedState = -1;
    // Without a selection the key is reported as not handled, and the count below stays at one.
    EXPECT_FALSE(game.HandleGameKey(54));
    EXPECT_EQ(cs::g_main.stateDetails.size(), 1u);
}

TEST_F(Controller, ChatKeyOnlyInARunningNetworkGameAndAloneOnceTheCampaignIsOver)
{
    Build(4, 0, 1);
    world->CreatePlayer(0, 0);
    world->CreatePlayer(1, 0);
    cs::g_main.exists = cs::g_main.shown = true;
    // The conditions are added one at a time: the key is refused in single player, refused again
    // in a network game that is not running, and accepted once both hold.
    EXPECT_FALSE(game.HandleGameKey(84));   // single player
    game.SetMultiplayer(1, 0);
    EXPECT_FALSE(game.HandleGameKey(84));   // no campaign runs
    game.SetCampaignRunning(1);
    world->SetActivePlayer(1);
    world->GetPlayer(1)->SetParty(1);
    EXPECT_TRUE(game.HandleGameKey(84));
    world->GetPlayer(1)->SetParty(0);
    EXPECT_TRUE(game.HandleGameKey(84));
    // Either party: the chat box is toggled.
    EXPECT_EQ(cs::g_main.chatBalloons, (std::vector<int32_t>{-1, -1}));

    world->SetCampaignOver(true);
    // KeyTable shows 49, 54 and 272 handled during a campaign. Once it is over they are refused,
    // and the two checks below make sure that no mode changed despite the false result.
    for (int32_t key : {32, 49, 54, 272}) EXPECT_FALSE(game.HandleGameKey(key)) << key;
    EXPECT_TRUE(flow.actionModes.empty());
    EXPECT_TRUE(cs::g_main.mapModes.empty());
    EXPECT_TRUE(game.HandleGameKey(84));
    EXPECT_EQ(cs::g_main.chatBalloons.size(), 3u);
    game.SetCampaignRunning(0);
}

// ---- Network connection and the lobby flag ----

TEST_F(Controller, NetworkConnectionNeedsAnEngine)
{
    Build(4, 0, 1);
    // Init accepts a null engine. The connection then changes nothing, although the mode is
    // already 3, the one that makes a host in the next test.
    game.Init(nullptr, nullptr);
    game.SetNetworkMode(3);
    game.OnNetworkConnected();
    EXPECT_FALSE(game.IsMultiplayer());
    EXPECT_FALSE(game.IsHost());
}

TEST_F(Controller, NetworkConnectionOfTheHostSendsItsSetup)
{
    Build(4, 0, 1);
    RecordingEngine engine;
    // The senders route through the process's controller.
    CreateGame();
    classGame& host = *GetGame();
    host.Init(nullptr, &engine);
    // The mode set before the connection decides the role: 3 makes this side the host, while the
    // guest test sets no mode and ends up in 2.
    host.SetNetworkMode(3);
    cs::g_lobby.exists = cs::g_lobby.hostingLAN = true;
    host.SetSoloRestartMark(1);   // left by an earlier match whose guest went
    host.OnNetworkConnected();
    EXPECT_TRUE(host.IsMultiplayer());
    EXPECT_TRUE(host.IsHost());
    EXPECT_EQ(host.GetNetworkMode(), 3);
    EXPECT_EQ(host.GetSoloRestartMark(), 0u) << "the new match is played by two";
    // GAMEMSG_WORLDSETUP went to the peer.
    ASSERT_FALSE(engine.sent.empty());
    // Only the first packet is pinned, by its size: the set-up block plus 8 bytes. Further packets
    // may follow it without failing the test.
    EXPECT_EQ(engine.sent[0].size(), WorldSetupLayout::kSize + 8);
    EXPECT_EQ(cs::g_lobby.prompts, 1);   // the local-network server may be shut down
    EXPECT_EQ(cs::g_lobby.connections, 0);
    // The controller holds a pointer to the engine on this stack, so it is shut down and destroyed
    // before the test returns.
    host.Shutdown();
    DestroyGame();
}

TEST_F(Controller, NetworkConnectionOfAGuest)
{
    Build(4, 0, 1);
    RecordingEngine engine;
    // Joined through the online service: this machine plays side 1.
    game.Init(nullptr, &engine);
    // Only the address counts: a non-null return window marks a game joined through the online
    // service.
    int returnWindow = 0;
    game.SetReturnWindow(&returnWindow);
    game.OnNetworkConnected();
    EXPECT_TRUE(game.IsMultiplayer());
    EXPECT_FALSE(game.IsHost());
    EXPECT_EQ(game.GetNetworkMode(), 2);
    EXPECT_EQ(world->GetActivePlayer(), 1u);
    EXPECT_EQ(world->GetNetworkRole(), 2u);

    // Joined through the lobby of a local network: the shown lobby takes the connection.
    game.Init(nullptr, &engine);
    // With no return window and a shown lobby the connection is handed to the lobby, and the
    // controller does not turn multiplayer itself.
    game.SetReturnWindow(nullptr);
    cs::g_lobby.exists = cs::g_lobby.shown = true;
    game.OnNetworkConnected();
    EXPECT_EQ(cs::g_lobby.connections, 1);
    EXPECT_FALSE(game.IsMultiplayer());
}

TEST_F(Controller, LeavingTheLobbyShutsTheEngineDown)
{
    Build(4, 0, 1);
    RecordingEngine engine;
    game.Init(nullptr, &engine);
    struct Case { int32_t before, on; bool multiplayer, shutdown; };
    // A shutdown needs three things together: the flag was set, it is now cleared, and the game is
    // a network game. The last three rows take away one of these each.
    const Case cases[] = {
        {1, 0, true, true},      // leaving the lobby of a network game
        {1, 0, false, false},    // no network game
        {0, 0, true, false},     // the flag was not set
        {1, 1, true, false},     // still in the lobby
    };
    for (const Case& c : cases) {
        engine.shutdowns = 0;
        // The starting flag is set before this row's network game is switched on, so preparing a
        // row does not itself count as leaving the lobby.
        game.SetLobbyFlag(c.before);
        game.SetNetworkMode(3);
        game.SetMultiplayer(c.multiplayer, 1);
        game.SetLobbyFlag(c.on);
        EXPECT_EQ(engine.shutdowns, c.shutdown ? 1 : 0) << c.before << c.on << c.multiplayer;
        // The shutdown also ends multiplayer and the host role. In the second row the host flag is
        // passed without multiplayer, and IsHost is still expected to be false.
        EXPECT_EQ(game.IsMultiplayer(), c.multiplayer && !c.shutdown);
        EXPECT_EQ(game.IsHost(), c.multiplayer && !c.shutdown);
        EXPECT_EQ(game.GetLobbyFlag(), c.on);
    }
}

// The host of a network game leaves the opponent's block to its guest; once its guest has left
// (the room's mark), the host chooses and sends the opponent itself, and only until that game is
// left: the next match's guest chooses its own again.
TEST_F(Controller, AHostWhoseGuestLeftSetsTheOpponentUntilTheGameIsLeft)
{
    Build(4, 0, 1);
    RecordingEngine engine;
    CreateGame();
    classGame& host = *GetGame();
    host.Init(nullptr, &engine);
    host.SetNetworkMode(3);
    // Tries to set the opponent as host, then reads side 1's block back from the world set-up;
    // true means the name got through. It switches multiplayer on again per call because leaving
    // the game turns it off.
    auto opponentSent = [&](const char* name) {
        host.SetMultiplayer(1, 1);
        CandidateSetupBlock block;
        block.candidateName = name;
        block.homeState = 2;
        host.SetOpponentInfo(block);
        return ReadCandidateSetupBlock(world->GetWorldSetup(), 1).candidateName == name;
    };
    EXPECT_FALSE(opponentSent("Guest's Choice")) << "the guest's block is the guest's to send";
    host.SetSoloRestartMark(1);
    // The mark shows up as the lobby flag too, the flag whose clearing shuts the engine down in
    // the test above.
    EXPECT_EQ(host.GetLobbyFlag(), 1);
    EXPECT_TRUE(opponentSent("Computer Choice"));
    // Leaving drops the mark and ends the network part with a single engine shutdown. The lambda
    // then sets up a new hosted game, in which the opponent is refused again.
    world->EndCurrentGame();
    EXPECT_EQ(engine.shutdowns, 1);
    EXPECT_FALSE(host.IsMultiplayer());
    EXPECT_FALSE(opponentSent("Next Guest's Choice"));
    host.Shutdown();
    DestroyGame();
}


TEST_F(Controller, AnOnlineGuestHidesTheGameWindowsAndOpensTheGameRoom)
{
    Build(4, 0, 1);
    RecordingEngine engine;
    RecordingPresenter presenter;
    SetCampaignPresenter(&presenter);
    ws::g_windows.candidateSetupExists = true;
    // The room popup depends on this: PopupOpenersQueueTheirKinds shows that the opener returns
    // false and queues nothing when the window does not exist.
    ws::g_windows.room.exists = true;
    game.Init(nullptr, &engine);
    int returnWindow = 0;
    game.SetReturnWindow(&returnWindow);
    game.OnNetworkConnected();
    EXPECT_EQ(ws::g_windows.hideAllCalls, 1);
    EXPECT_EQ(ws::g_windows.candidateChecks, 1);
    ASSERT_EQ(presenter.requests.size(), 1u);
    EXPECT_EQ(presenter.requests[0].kind, 6);
    // PopupOpenersQueueTheirKinds expects option 3 with network mode 3. A guest's mode is 2, so in
    // both tests the option equals the mode.
    EXPECT_EQ(presenter.requests[0].option, 2);   // the room opens for a guest
}

// ---- Popup openers, the engine's pump and kicking a player ----

TEST_F(Controller, PopupOpenersQueueTheirKinds)
{
    Build(4, 0, 1);
    RecordingPresenter presenter;
    SetCampaignPresenter(&presenter);
    // This mode comes back as the option word in the game room row, which expects 3.
    game.SetNetworkMode(3);
    auto* scenario = new CScenario();
    scenario->scenarioName = "Campaign 2012";
    world->SetScenario(scenario);   // the world holds the only reference

    struct Case {
        const char* name;
        // The lambdas capture nothing and so convert to plain function pointers, which lets one
        // table hold openers with different arguments.
        bool (*open)(classGame&);
        bool windowsExist;
        bool result;
        int32_t kind;          // -1: nothing queued
        int32_t option;
        int32_t setupMode;     // candidate set-up payload mode, -1: another or no payload
    };
    // Three openers share kind 11 and are told apart by the mode in their payload: 1 for the
    // opponent choice, 5 for the print shop and 0 for the scenario. The lobby and the game room
    // appear twice, because they need their windows to exist.
    const Case cases[] = {
        {"world setup", [](classGame& g) { return g.OpenWorldSetup(); }, false, true, 1, -1, -1},
        {"candidate setup", [](classGame& g) { return g.OpenCandidateSetup(); }, false, true, 2, -1, -1},
        {"ladder", [](classGame& g) { return g.OpenPopup3(); }, false, true, 3, -1, -1},
        {"lobby without its window", [](classGame& g) { return g.ReturnToLobby(); }, false, false, -1, -1, -1},
        {"lobby", [](classGame& g) { return g.ReturnToLobby(); }, true, true, 4, -1, -1},
        {"game room without its window", [](classGame& g) { return g.OpenGameSetup(); }, false, false, -1, -1, -1},
        {"game room", [](classGame& g) { return g.OpenGameSetup(); }, true, true, 6, 3, -1},
        {"opponent choice", [](classGame& g) { return g.OpenCandidateSetupWithData(); }, false, true, 11, -1, 1},
        {"print shop set-up", [](classGame& g) { return g.OpenCandidateSetupForScenario(true); }, false, true, 11, -1, 5},
        {"scenario set-up", [](classGame& g) { return g.OpenCandidateSetupForScenario(false); }, false, true, 11, -1, 0},
        {"print shop", [](classGame& g) { return g.OpenPopup15(); }, false, true, 15, -1, -1},
        {"loading", [](classGame& g) { return g.ShowLoadingScreen(nullptr, nullptr); }, false, true, 39, -1, -1},
    };
    for (const Case& c : cases) {
        presenter.Clear();
        cs::g_lobby.exists = c.windowsExist;
        ws::g_windows.room.exists = c.windowsExist;
        EXPECT_EQ(c.open(game), c.result) << c.name;
        if (c.kind < 0) {
            EXPECT_TRUE(presenter.requests.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(presenter.requests.size(), 1u) << c.name;
        const RecordingPresenter::Request& r = presenter.requests[0];
        EXPECT_EQ(r.kind, c.kind) << c.name;
        EXPECT_EQ(r.option, c.option) << c.name;
        // Casting a null payload or one of another type gives null, which reads as -1 and matches
        // the rows that expect no set-up payload.
        auto* setup = dynamic_cast<CCandidateSetupMessageData*>(r.payload);
        EXPECT_EQ(setup ? setup->mode : -1, c.setupMode) << c.name;
        if (c.kind == 39) {
            EXPECT_NE(dynamic_cast<CLoadingWndMsg*>(r.payload), nullptr);
        }
    }
    // The scenario was there: neither opener replaced it.
    EXPECT_EQ(world->GetScenario(), scenario);

    // While the ladder panel exists the candidate set-up prepares it for a new run first.
    presenter.Clear();
    ws::g_windows.ladderExists = true;
    EXPECT_TRUE(game.OpenCandidateSetup());
    EXPECT_EQ(ws::g_windows.ladderRefreshes, 1);
    ASSERT_EQ(presenter.requests.size(), 1u);
    EXPECT_EQ(presenter.requests[0].kind, 2);
    EXPECT_EQ(world->GetScenario(), scenario);

    // Without a presenter the payloads are freed (the sanitizers see a leak otherwise).
    SetCampaignPresenter(nullptr);
    // The result is true although nothing was queued, so a caller cannot take it as proof that a
    // popup will appear.
    EXPECT_TRUE(game.OpenCandidateSetupWithData());
}

TEST_F(Controller, OnlyTheHostKicksAndOnlyAPlayerSide)
{
    Build(4, 0, 1);
    RecordingEngine engine;
    game.Init(nullptr, &engine);
    struct Case { int mp, host; int32_t side; bool sent; };
    // Sides 0 and 1 are accepted, and 2 and -1 test the values just past either end. The last two
    // rows use a valid side, so their refusal comes from the role alone.
    const Case cases[] = {
        {1, 1, 0, true}, {1, 1, 1, true}, {1, 1, 2, false}, {1, 1, -1, false},
        {1, 0, 1, false},   // a guest cannot kick
        {0, 0, 1, false},   // no network game
    };
    for (const Case& c : cases) {
        engine.engineMessages.clear();
        game.SetMultiplayer(c.mp, c.host);
        EXPECT_EQ(game.KickPlayer(c.side), c.sent) << c.mp << c.host << c.side;
        if (c.sent) {
            ASSERT_EQ(engine.engineMessages.size(), 1u);
            // The side number travels as the value of the message, so the kicked player is named
            // by side and not by connection.
            EXPECT_EQ(engine.engineMessages[0], std::make_pair(uint8_t{117}, c.side));
        } else {
            EXPECT_TRUE(engine.engineMessages.empty());
        }
    }
    game.PumpNetwork();
    EXPECT_EQ(engine.pumps, 1);
    // A controller that was never given an engine must take both calls: the pump does nothing and
    // the kick reports false.
    classGame noEngine;
    noEngine.PumpNetwork();   // nothing to pump
    EXPECT_FALSE(noEngine.KickPlayer(0));
}

// ---- A player leaving a network game ----

TEST_F(Controller, PlayerQuitTable)
{
    Build(4, 0, 1);
    world->CreatePlayer(0, 0);
    world->CreatePlayer(1, 0);
    // Sets the boundary for two rows of the table: in week 21 the box still offers to go on, while
    // in week 22 it only tells that the host has left.
    world->SetLastWeek(21);
    RecordingEngine engine;
    RecordingPresenter presenter;
    SetCampaignPresenter(&presenter);
    // Names the screen that is up when the notice comes. For Campaign neither the lobby nor the
    // room is shown, but the hidden room still exists and is told who left.
    enum Where { Lobby, Room, Campaign };
    struct Case {
        const char* name;
        Where where;
        int32_t mode;           // network mode
        bool online;            // made through the online service
        uint32_t local;
        int32_t left;
        bool running;
        uint32_t week;
        // Expected.
        const char* text;       // the box's text key, null: no box
        bool yesNo;
        int hides, clears, disconnects, leaves;
        std::vector<int32_t> popups;
        // Sides passed to the room's reset, in order. The campaign rows leave it empty, because
        // the check at the end of the loop expects the leaving side there instead.
        std::vector<int32_t> resets;
    };
    // A host who stays keeps the room open and has it cleared; in the other room rows the room
    // hides and the lobby popup, kind 4, is queued. The engine disconnects only in the rows where
    // the local side itself leaves the room.
    const Case cases[] = {
        {"in the lobby", Lobby, 3, false, 0, 1, false, 1, nullptr, false, 0, 0, 0, 0, {}, {}},
        {"room: we left", Room, 3, true, 0, 0, false, 1, nullptr, false, 1, 0, 1, 1, {4}, {0}},
        {"room: the guest left the host", Room, 3, false, 0, 1, false, 1, nullptr, false, 0, 1, 0, 0, {}, {}},
        {"room: the host left the guest", Room, 2, false, 1, 0, false, 1, nullptr, false, 1, 0, 0, 1, {4}, {0, 0}},
        {"room: the online guest left", Room, 2, true, 1, 1, false, 1, nullptr, false, 1, 0, 1, 1, {4}, {1}},
        {"campaign: we left", Campaign, 3, false, 0, 0, true, 5, nullptr, false, 0, 0, 0, 0, {}, {}},
        {"campaign: the guest left", Campaign, 3, false, 0, 1, true, 5, "GuestQuitContinue", true, 0, 0, 0, 0, {}, {}},
        {"campaign: the host left in the last week", Campaign, 2, false, 1, 0, true, 21, "HostQuitContinue", true, 0, 0, 0, 0, {}, {}},
        {"campaign: after the last week", Campaign, 2, false, 1, 0, true, 22, "HostQuit", false, 0, 0, 0, 0, {}, {}},
        {"no campaign running", Campaign, 3, false, 0, 1, false, 5, "GuestQuit", false, 0, 0, 0, 0, {}, {}},
    };
    int returnWindow = 0;
    for (const Case& c : cases) {
        // The window records are emptied before this row's room is described, since the box, hide
        // and reset checks below expect this row's calls alone.
        ws::Reset();
        cs::g_lobby = cs::Lobby();
        presenter.Clear();
        engine.disconnects = engine.leaves = 0;
        // A new controller per row keeps the player count and the running flag from carrying over.
        // The world is shared between rows, so its side and week are set again below.
        classGame g;
        g.Init(nullptr, &engine);
        g.SetMultiplayer(1, c.local == 0);
        g.SetNetworkMode(c.mode);
        g.SetReturnWindow(c.online ? &returnWindow : nullptr);
        // Starting at two makes the drop to one visible. It is expected in all rows, our own
        // departure included.
        g.SetPlayersConnected(2);
        world->SetActivePlayer(c.local);
        world->SetCurrentWeek(c.week);
        cs::g_lobby.exists = true;
        cs::g_lobby.shown = c.where == Lobby;
        ws::g_windows.room.exists = c.where != Lobby;
        ws::g_windows.room.shown = c.where == Room;
        if (c.running) g.SetCampaignRunning(1);

        g_standInBridgeLookups = 0;
        const classGame::PlayerQuitNotice n = g.OnPlayerQuit(c.left);
        // Leaving an online room, host or guest, goes to the bridge so the service lets the game go.
        const bool leftOnlineRoom = c.online && c.where == Room && c.left == static_cast<int32_t>(c.local);
        EXPECT_EQ(g_standInBridgeLookups, leftOnlineRoom ? 1 : 0) << c.name;
        EXPECT_EQ(g.GetPlayersConnected(), 1) << c.name;
        EXPECT_EQ(n.show, c.text != nullptr) << c.name;
        if (c.text) {
            EXPECT_STREQ(n.text, c.text) << c.name;
            // Stops the test if there is no box, because the checks below read the first one.
            ASSERT_EQ(ws::g_windows.boxes.size(), 1u) << c.name;
            // Without string tables the box shows the keys.
            EXPECT_EQ(ws::g_windows.boxes[0].text, c.text) << c.name;
            EXPECT_EQ(ws::g_windows.boxes[0].caption, "PlayerQuit") << c.name;
            EXPECT_EQ(ws::g_windows.boxes[0].buttons, c.yesNo ? CMessageBox::kYesNo : CMessageBox::kOk) << c.name;
            // The command goes with the offer to continue: 1535 for the yes/no box and 0 for a
            // plain notice.
            EXPECT_EQ(ws::g_windows.boxes[0].command, c.yesNo ? 1535u : 0u) << c.name;
        } else {
            EXPECT_TRUE(ws::g_windows.boxes.empty()) << c.name;
        }
        EXPECT_EQ(n.offersContinue, c.yesNo) << c.name;
        EXPECT_EQ(ws::g_windows.room.hides, c.hides) << c.name;
        EXPECT_EQ(ws::g_windows.room.clears, c.clears) << c.name;
        EXPECT_EQ(engine.disconnects, c.disconnects) << c.name;
        EXPECT_EQ(engine.leaves, c.leaves) << c.name;
        std::vector<int32_t> kinds;
        for (const auto& r : presenter.requests) kinds.push_back(r.kind);
        EXPECT_EQ(kinds, c.popups) << c.name;
        if (c.where == Campaign) {
            // The room (hidden) still hears which side left.
            EXPECT_EQ(ws::g_windows.room.resets, std::vector<int32_t>{c.left}) << c.name;
        } else {
            EXPECT_EQ(ws::g_windows.room.resets, c.resets) << c.name;
        }
        g.SetCampaignRunning(0);
        g.Shutdown();
    }
    world->SetCurrentWeek(1);
}

// ---- The controller's answers to the game-flow processes, and the opening camera move ----

TEST_F(Controller, FlowServicesRunTheControllersSchedules)
{
    Build(5, 2, 0);
    // The services object is handed no controller and works on the process-wide one, so that has
    // to exist before the first call.
    CreateGame();
    CampaignFlowServices services;
    ReseedGameGenerators(7);
    services.PlanRandomEvents();
    EXPECT_EQ(cs::g_activists.size(), 6u);   // the seed-7 schedule of a 21-week campaign
    services.ScheduleInterviews();
    EXPECT_FALSE(cs::g_interviews.empty());
    EXPECT_EQ(cs::g_interviews.size() % 2, 0u);   // both sides per interview week
    // Called on the services object directly, so the mode reaches the world; the fixture's
    // recorder sees only calls made through the installed hook.
    services.SetWorldActionMode(12);
    EXPECT_EQ(world->GetActionMode(), 12);
    DestroyGame();
}

// The start's schedules come from the campaign's seed: two campaigns with one seed get the same
// invitations and activists whatever the generators held before (the menus draw from them), and
// another seed gets others.
TEST_F(Controller, TheStartsSchedulesFollowTheCampaignsSeedAlone)
{
    // No game windows are built in this test, so the base class's answer is replaced by true to
    // let the start go ahead.
    struct ReadyServices : CampaignFlowServices {
        bool AreGameWindowsCreated() override { return true; }
    };
    struct Schedules {
        // Kept as triples of week, state and side, because ScheduledInterview has no operator==
        // that the defaulted comparison below could use.
        std::vector<std::vector<int32_t>> interviews;
        std::vector<ScheduledActivist> activists;
        bool operator==(const Schedules&) const = default;
    };
    // Runs one start from a newly built world. The schedules are returned as copies, since the
    // next run's Build empties the shared records.
    auto start = [&](uint32_t campaignSeed, uint32_t earlierDraws) {
        Build(51, 2, 0);
        CreateGame();
        ReadyServices services;
        // Build has just installed the fixture's recorder, and this replaces it so that the start
        // reaches the real schedulers. The recorder is put back further down, because this object
        // dies when the lambda returns.
        SetGameFlowServices(&services);
        world->SetSetupValue(WorldSetupLayout::kSeed, campaignSeed);
        // Plays the part of draws made before the start. If the start did not reseed from the
        // campaign's seed, this value would show in the schedules.
        ReseedGameGenerators(earlierDraws);
        // Both sides' details are marked as received beforehand, so the single update below is
        // enough for the start to run.
        GetGame()->SetCandidateInfoReceived(true);
        GetGame()->SetOpponentInfoReceived(true);
        manager.Attach(SmartPtr<CProcess>(new CStartGameWaitProcess()));
        manager.UpdateProcesses(16);
        Schedules got;
        for (const auto& row : cs::g_interviews) got.interviews.push_back({row.week, row.state, row.side});
        got.activists = cs::g_activists;
        manager.RemoveAll(false);
        SetGameFlowServices(&flow);
        DestroyGame();
        return got;
    };
    const Schedules first = start(20121106, 1);
    // Two empty schedules would compare equal, so the first run must be seen to hold something
    // before the comparisons mean anything.
    EXPECT_FALSE(first.interviews.empty());
    EXPECT_FALSE(first.activists.empty());
    EXPECT_EQ(start(20121106, 987654), first);
    // Uses the same earlier seed as the first run, so the campaign's seed alone accounts for the
    // difference.
    EXPECT_NE(start(20121107, 1), first);
}

TEST_F(Controller, FlowServicesReadTheMarksTheGameIsLeftWithout)
{
    Build(4, 0, 1);
    RecordingEngine engine;
    CreateGame();
    classGame& g = *GetGame();
    g.Init(nullptr, &engine);
    CampaignFlowServices services;

    // The solo-restart mark holds until the game is left; leaving a network game with it set
    // ends the network part as well.
    EXPECT_FALSE(services.TakeSoloRestartMark());
    g.SetSoloRestartMark(1);
    EXPECT_TRUE(services.TakeSoloRestartMark());
    // Asked a second time on purpose: in spite of its name the call does not use the mark up.
    EXPECT_TRUE(services.TakeSoloRestartMark());
    g.SetMultiplayer(1, 1);
    g.ClearSoloRestartMark();
    EXPECT_FALSE(services.TakeSoloRestartMark());
    EXPECT_FALSE(g.IsMultiplayer());
    EXPECT_EQ(engine.shutdowns, 1);
    g.SetMultiplayer(1, 0);
    g.ClearSoloRestartMark();   // no mark: the network game goes on
    EXPECT_TRUE(g.IsMultiplayer());
    EXPECT_EQ(engine.shutdowns, 1);
    g.SetMultiplayer(0, 0);

    // The turn suspension the controller starts with.
    EXPECT_TRUE(g.AreRequestsBlocked());
    services.ClearTurnSuspension();
    EXPECT_FALSE(g.AreRequestsBlocked());

    // Both marks go with the campaign.
    g.SetSoloRestartMark(1);
    world->SetPresentationSkipped(true);
    EXPECT_TRUE(services.IsPresentationSkipped());
    // Ending the game through the world clears the world's own mark and also the one held by the
    // process-wide controller.
    world->EndCurrentGame();
    EXPECT_FALSE(services.IsPresentationSkipped());
    EXPECT_FALSE(services.TakeSoloRestartMark());
    g.Shutdown();
    DestroyGame();
}

TEST_F(Controller, WaitingForTheStartReplacesTheFlowProcesses)
{
    Build(4, 0, 1);
    // An interview scheduled by an earlier start and an earlier wait: both are game-flow processes.
    auto* interview = new CInterviewProcess();
    interview->Set(3, 0, 0, "", "F");
    // This extra reference keeps the interview alive even if the manager lets go of it, so that
    // IsDead can still be asked below.
    SmartPtr<CProcess> earlier(interview);
    manager.Attach(earlier);
    game.StartGameWait();
    game.StartGameWait();
    EXPECT_TRUE(earlier->IsDead());
    // Hides the fixture's member of the same name for the rest of this test.
    ProcessList flow;
    // The list may still hold killed processes that the manager has not dropped, so the loop skips
    // the dead ones instead of trusting the list's size.
    manager.FindProcessesOfType(10, flow, false, 0);
    size_t waiting = 0;
    for (const SmartPtr<CProcess>& p : flow) {
        if (!p->IsDead()) {
            ++waiting;
            EXPECT_NE(dynamic_cast<CStartGameWaitProcess*>(p.Get()), nullptr);
        }
    }
    EXPECT_EQ(waiting, 1u);   // the second wait killed the first
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix and leaves the rest of the name open.
    EXPECT_EQ(std::string(game.GetCurrentMusic()).rfind("Ambient", 0), 0u);
}

TEST_F(Controller, TheOpeningCameraMoveFliesOnceAMapExistsAndAgainInTheNextCampaign)
{
    Build(4, 0, 1);
    RecordingPresenter presenter;
    presenter.hasMap = false;
    SetCampaignPresenter(&presenter);
    world->StartOpeningCameraMove();
    // A refused move must leave the mark unset, otherwise the call made once the map exists would
    // do nothing.
    EXPECT_FALSE(world->IsOpeningCameraMoveDone());   // no map yet: it waits
    presenter.hasMap = true;
    world->StartOpeningCameraMove();
    // The repeated call must add no second move, which the size check below confirms.
    world->StartOpeningCameraMove();
    ASSERT_EQ(presenter.moves.size(), 1u);
    const CStateMap* map = world->GetStateMap();
    // The first three numbers are the target, made of the map's view centre and 170.34, and the
    // fourth is the duration.
    EXPECT_EQ(presenter.moves[0], (std::vector<float>{map->GetViewCentreX(), map->GetViewCentreY(), 170.34f, 50.0f}));
    EXPECT_TRUE(world->IsOpeningCameraMoveDone());

    // Leaving the campaign empties the news and the map's icons, and the next campaign flies again.
    world->EndCurrentGame();
    EXPECT_EQ(presenter.campaignClears, 1);
    EXPECT_FALSE(world->IsOpeningCameraMoveDone());
}

}  // namespace
