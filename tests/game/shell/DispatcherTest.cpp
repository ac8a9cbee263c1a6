// The game-message dispatcher end to end: requests built by the controller travel as window
// message 1524 through a real message queue, are confirmed and applied; hostile records from a
// peer are dropped; deferred map-icon records wait for the map and are drained once.
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/multiplayer/MultiplayerMessages.h"
#include "game/screens/MainScreenChat.h"
#include "game/shell/SaveGameManager.h"
#include "platform/win32/PathResolver.h"
#include "tests/game/shell/DispatcherFixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace dispatchtest;

TEST_F(Dispatcher, FundRaiserRoundTripThroughTheMainWindow)
{
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const int32_t funds = Player(0)->GetFunds();
    const int32_t amount = CollectFundRaiser(*world, 0);
    ASSERT_GE(amount, 10);
    ASSERT_TRUE(game->RequestFundRaiser(0, event));

    // The request is decided: confirmed form posted, nothing applied, the waiter still waits.
    ASSERT_TRUE(PumpOne());
    EXPECT_EQ(Player(0)->GetFunds(), funds);
    EXPECT_FALSE(IsSignalled(event));

    // The confirmed form applies and resumes the waiter.
    ASSERT_TRUE(PumpOne());
    EXPECT_EQ(Player(0)->GetFunds(), funds + amount);
    EXPECT_EQ(Player(0)->GetStamina(), 7);
    EXPECT_TRUE(IsSignalled(event));
    EXPECT_FALSE(PumpOne());
    CloseHandle(event);
}

TEST_F(Dispatcher, BuildCapitalRoundTripAndRefusals)
{
    ASSERT_TRUE(game->RequestBuildCapital(1, nullptr));
    EXPECT_EQ(Pump(), 2);
    EXPECT_EQ(Player(1)->GetPoliticalCapital(), 1);
    EXPECT_EQ(Player(1)->GetStamina(), 7);

    // Not enough stamina: nothing is built or sent.
    Player(1)->GetCandidate()->AddStamina(-6);
    EXPECT_FALSE(game->RequestBuildCapital(1, nullptr));
    EXPECT_FALSE(game->RequestBuildCapital(2, nullptr));
    EXPECT_EQ(Pump(), 0);

    // Blocked requests build nothing.
    game->BlockRequests();
    EXPECT_FALSE(game->RequestFundRaiser(0, nullptr));
    EXPECT_EQ(Pump(), 0);
}

TEST_F(Dispatcher, ConfirmedFormIsValidatedAgainWhenApplied)
{
    // A confirmed fund-raiser for a side without the stamina is dropped, and its waiter resumes.
    Player(0)->GetCandidate()->AddStamina(-9);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const uint32_t token = RegisterCompletionEvent(event);
    const auto bytes = Record(Make(GAMEMSG_FUNDRAISE, FundRaisePayload{0, 500}, token));
    void* copy = AllocateGameMessage(bytes.size());
    std::memcpy(copy, bytes.data(), bytes.size());
    const int32_t funds = Player(0)->GetFunds();
    ASSERT_TRUE(PostMessageA(window, kGameMessageWindowMessage, 0, reinterpret_cast<LPARAM>(copy)));
    Pump();
    EXPECT_EQ(Player(0)->GetFunds(), funds);
    EXPECT_TRUE(IsSignalled(event));
    CloseHandle(event);
}

TEST_F(Dispatcher, EndedCampaignDropsLateRecordsAndHonoursTheCallersCopy)
{
    game->SetGameState(5);
    game->SetCampaignEnded(true);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    auto bytes = Record(Make(GAMEMSG_TURN, TurnPayload{3, 40, 0.5f}, RegisterCompletionEvent(event)));
    // wParam 1: the caller keeps the record (a double free would show under the sanitizer).
    EXPECT_EQ(game->OnGameMessage(kGameMessageWindowMessage, 1, bytes.data()), 1);
    EXPECT_EQ(game->GetGameState(), 5);
    EXPECT_EQ(world->GetCurrentWeek(), 1u);
    EXPECT_TRUE(IsSignalled(event));
    CloseHandle(event);

    EXPECT_EQ(game->OnGameMessage(kGameMessageWindowMessage, 0, nullptr), 0);
    EXPECT_EQ(game->OnGameMessage(1531, 0, nullptr), 1);
    EXPECT_EQ(game->OnGameMessage(4242, 0, nullptr), 0);
}

TEST_F(Dispatcher, WeekRequestIsSignalledWhenTheWeekTurns)
{
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(game->RequestEndWeek(0, event));
    Pump();
    EXPECT_TRUE(game->IsWeekRequested(0));
    EXPECT_FALSE(IsSignalled(event));
    game->SetWeekEndFlag(1, 1);   // as a guest's own request marks it

    // A tick within the same week leaves the waiter waiting.
    auto same = Record(Make(GAMEMSG_TURN, TurnPayload{1, 7, 0.2f}));
    game->OnGameMessage(kGameMessageWindowMessage, 1, same.data());
    EXPECT_EQ(game->GetGameState(), 7);
    EXPECT_FALSE(IsSignalled(event));
    EXPECT_EQ(g_weeksProcessed, 0);
    EXPECT_EQ(game->GetWeekEndFlag(1), 1);

    auto next = Record(Make(GAMEMSG_TURN, TurnPayload{2, 12, 0.0f}));
    game->OnGameMessage(kGameMessageWindowMessage, 1, next.data());
    EXPECT_EQ(g_weeksProcessed, 1);
    EXPECT_EQ(world->GetCurrentWeek(), 2u);
    EXPECT_FALSE(game->IsWeekRequested(0));
    EXPECT_EQ(game->GetWeekEndFlag(1), 0);
    EXPECT_TRUE(IsSignalled(event));
    CloseHandle(event);

    // After the last week, or once the campaign is over, nobody can ask for a week.
    world->SetCurrentWeek(42);
    EXPECT_FALSE(game->RequestEndWeek(0, nullptr));
    world->SetCurrentWeek(2);
    game->SetCampaignEnded(true);
    EXPECT_FALSE(game->RequestEndWeek(0, nullptr));
}

TEST_F(Dispatcher, BothWeekRequestsEndTheWeekAndAutoSaveEveryIntervalInSinglePlayer)
{
    bxtest::TempDir dir;
    SaveGameManager saves;
    saves.SetFolder(dir.str().c_str());
    saves.SetAutoSaveInterval(2);
    int saved = 0;
    // The count the file would hold: a load of the autosave waits the whole interval again.
    std::vector<uint32_t> countersSaved;
    saves.SetSaveCallback([&](const char* path) {
        ++saved;
        countersSaved.push_back(game->GetWeekCounter());
        // The manager's paths are the game's own ("folder\\name"): the file layer places them.
        std::ofstream out(bx::path::Resolve(path), std::ios::binary);
        out << std::string(1200, 's');
        return out ? 1 : 0;
    });
    SetSaveGameManager(&saves);
    for (int week = 1; week <= 4; ++week) {
        ASSERT_TRUE(game->RequestEndWeek(0, nullptr));
        Pump();
        EXPECT_TRUE(game->IsWeekRequested(0));
        ASSERT_TRUE(game->RequestEndWeek(1, nullptr));
        Pump();
        // Both asked: the week ends early and both flags clear.
        EXPECT_FALSE(game->IsWeekRequested(0));
        EXPECT_FALSE(game->IsWeekRequested(1));
    }
    EXPECT_EQ(saved, 2);
    EXPECT_TRUE(std::filesystem::exists(dir / "AutoSave.sav"));
    EXPECT_TRUE(std::filesystem::exists(dir / "PreviousAutoSave.sav"));
    EXPECT_EQ(countersSaved, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(game->GetWeekCounter(), 0u);
    SetSaveGameManager(nullptr);
}

TEST_F(Dispatcher, TheLastWeekEndsWithoutAnAutoSave)
{
    // The last week's campaign cannot be saved: the weekly auto-save must not even ask (a refused
    // save logs an error), though the week still ends and the count still restarts.
    bxtest::TempDir dir;
    SaveGameManager saves;
    saves.SetFolder(dir.str().c_str());
    saves.SetAutoSaveInterval(1);
    int saved = 0;
    saves.SetSaveCallback([&saved](const char*) { return ++saved, 1; });
    SetSaveGameManager(&saves);
    world->SetCurrentWeek(world->GetLastWeek());
    ASSERT_TRUE(game->RequestEndWeek(0, nullptr));
    ASSERT_TRUE(game->RequestEndWeek(1, nullptr));
    Pump();
    EXPECT_FALSE(game->IsWeekRequested(0));
    EXPECT_FALSE(game->IsWeekRequested(1));
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(game->GetWeekCounter(), 0u);
    SetSaveGameManager(nullptr);
}

TEST_F(Dispatcher, AddIconWaitsForTheMapAndIsDrainedOnce)
{
    GameMessage m;
    MakeGameMessage(GAMEMSG_ADDICON, m);
    std::get<AddIconPayload>(m.payload).icon.iconId = 77;
    const auto bytes = Record(m);
    ASSERT_TRUE(SendHostGameMessage92(bytes.data(), 0));
    Pump();
    EXPECT_EQ(game->GetDeferredMessages().Count(), 1u);

    // Still no map: the drain puts it back for the next frame, not twice in this one.
    EXPECT_EQ(game->DispatchDeferredMessages(), 1u);
    EXPECT_EQ(game->GetDeferredMessages().Count(), 1u);

    CMapIconManager manager;
    g_iconManager = &manager;
    EXPECT_EQ(game->DispatchDeferredMessages(), 1u);
    EXPECT_EQ(manager.appliedIconIds, std::vector<int32_t>{77});
    EXPECT_EQ(game->DispatchDeferredMessages(), 0u);
    EXPECT_EQ(manager.appliedIconIds.size(), 1u);
    g_iconManager = nullptr;
}

TEST(DeferredGameMessages, AppendsFromAnotherThreadDuringDrainsAreNeverLost)
{
    DeferredGameMessages lists;
    constexpr int kRecords = 2000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < kRecords; ++i) {
            auto* r = static_cast<uint8_t*>(AllocateGameMessage(8));
            std::memset(r, 0, 8);
            std::memcpy(r, &i, sizeof i);
            lists.Append(r, 8);
        }
        done = true;
    });
    std::vector<int> seen;
    auto take = [&](const DeferredGameMessages::Record& r) {
        int i;
        std::memcpy(&i, r.bytes, sizeof i);
        seen.push_back(i);
        FreeGameMessage(r.bytes);
    };
    while (!done) lists.Drain(take);
    producer.join();
    lists.Drain(take);
    lists.Drain(take);
    ASSERT_EQ(seen.size(), static_cast<size_t>(kRecords));
    for (int i = 0; i < kRecords; ++i) EXPECT_EQ(seen[i], i);   // order of arrival kept
}

// ---- Records from the peer ----

struct PeerCase {
    const char* what;
    bool weAreHost;
    bool fromHost;
    GameMessage message;
    bool accepted;
};

TEST(PeerAuthority, HostileRecordsAreRefused)
{
    const PeerCase cases[] = {
        {"guest sends a confirmed fund-raiser", true, false, Make(GAMEMSG_FUNDRAISE, FundRaisePayload{1, 900}), false},
        {"guest sends game sync", true, false, Make(GAMEMSG_GAMESYNCDATA, GameSyncPayload{{1, 1}, {1, 1}}), false},
        {"guest asks for the host's side", true, false, Make(GAMEMSG_FUNDRAISE_REQUEST, FundRaisePayload{0, 0}), false},
        {"guest asks for side 7", true, false, Make(GAMEMSG_BUILD_CAPITAL_REQUEST, SidePayload{7}), false},
        {"guest asks for its own side", true, false, Make(GAMEMSG_FUNDRAISE_REQUEST, FundRaisePayload{1, 0}), true},
        {"guest speaks as the host", true, false, Make(GAMEMSG_CAMPAIGN_REQUEST, CampaignPayload{0, 1, 0, 1, {}, ""}), false},
        {"guest marks the host ready", true, false, Make(GAMEMSG_READY_STATUS_REQUEST, ReadyStatusPayload{0, 1}), false},
        {"guest ad paid by the host", true, false, Make(GAMEMSG_NEWAD_REQUEST, NewAdPayload{0, 0, 0, "", 0, -1, 0, -1}), false},
        // Moves and deletions pass here; the owner of the object is the world's check.
        {"guest moves an icon", true, false, Make(GAMEMSG_ICONMOVE_REQUEST, IconMovePayload{}), true},
        {"guest deletes an icon", true, false, Make(GAMEMSG_DELETE_ICON_REQUEST, IconIdPayload{3}), true},
        {"guest deletes a host's activist", true, false, Make(GAMEMSG_ACTIVIST_DELETE_REQUEST, ActivistPayload{0, 0, 5, 7, 0, 1}), true},
        {"guest removes the host's headquarters", true, false,
         Make(GAMEMSG_HQ_DELETE_REQUEST, HeadquartersDeletePayload{0, 1, 9}), false},
        {"guest hires for the host", true, false, Make(GAMEMSG_ACTIVIST_HIRE_REQUEST, ActivistPayload{0, 0, 15, 7, 1, 0}), false},
        {"guest asks to set the host's candidate", true, false, Make(GAMEMSG_CANDIDATE_REQUEST, CandidateInfoPayload{}), false},
        {"guest asks to set its own candidate", true, false, Make(GAMEMSG_OPPONENT_REQUEST, CandidateInfoPayload{}), true},
        {"guest sends the player-joined mark", true, false, Make(kGameMessagePlayerJoined, EmptyPayload{}), false},
        {"host sends the player-joined mark", false, true, Make(kGameMessagePlayerJoined, EmptyPayload{}), true},
        {"guest sends lobby users", true, false, Make(GAMEMSG_LOBBY_USERS, NameListPayload{}), false},
        {"guest pings the host", true, false, Make(GAMEMSG_PINGPONG, PingPayload{}), false},
        {"guest answers a ping", true, false, Make(GAMEMSG_PINGPONG_RESPONSE, PingPayload{}), true},
        {"guest sends its opponent setup", true, false, Make(GAMEMSG_OPPONENT, CandidateInfoPayload{}), true},
        {"host confirms the guest's opponent setup", false, true, Make(GAMEMSG_OPPONENT, CandidateInfoPayload{}), true},
        {"host sends a request to the guest", false, true, Make(GAMEMSG_FUNDRAISE_REQUEST, FundRaisePayload{1, 0}), false},
        {"host sends a confirmed form", false, true, Make(GAMEMSG_FUNDRAISE, FundRaisePayload{1, 100}), true},
        {"a non-host connection on a guest", false, false, Make(GAMEMSG_TURN, TurnPayload{}), false},
        {"host sends a file as the guest", false, true,
         Make(GAMEMSG_CUSTOMPORTRAIT, FileTransferPayload{"x", 1, 1, {}}), false},
        {"host sends its own file", false, true, Make(GAMEMSG_CUSTOMPORTRAIT, FileTransferPayload{"x", 1, 0, {}}), true},
    };
    for (const PeerCase& c : cases) {
        std::string why;
        EXPECT_EQ(CheckPeerGameMessage(c.message, c.weAreHost, c.fromHost, &why), c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_FALSE(why.empty()) << c.what;
        }
    }
}

TEST_F(Dispatcher, NetworkReceiptDropsMalformedAndForeignRecords)
{
    game->SetMultiplayer(1, 0);   // a guest
    const int32_t funds = Player(1)->GetFunds();

    auto good = Record(Make(GAMEMSG_FUNDRAISE, FundRaisePayload{1, 100}));
    EXPECT_FALSE(game->ReceiveNetworkGameMessage(good.data(), good.size() - 1, true));   // cut short
    EXPECT_FALSE(game->ReceiveNetworkGameMessage(good.data(), 4, true));
    EXPECT_FALSE(game->ReceiveNetworkGameMessage(good.data(), good.size(), false));       // not the host
    auto bad = good;
    bad[0] = 200;                                                                            // no such identifier
    EXPECT_FALSE(game->ReceiveNetworkGameMessage(bad.data(), bad.size(), true));
    EXPECT_EQ(Player(1)->GetFunds(), funds);

    // A negative amount is never applied, even from the host.
    auto negative = Record(Make(GAMEMSG_FUNDRAISE, FundRaisePayload{1, -5000}));
    EXPECT_TRUE(game->ReceiveNetworkGameMessage(negative.data(), negative.size(), true));
    EXPECT_EQ(Player(1)->GetFunds(), funds);

    // The host's token names nothing here: the local event of the same number stays unsignalled.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const uint32_t token = RegisterCompletionEvent(event);
    auto withToken = Record(Make(GAMEMSG_FUNDRAISE, FundRaisePayload{1, 100}, token));
    EXPECT_TRUE(game->ReceiveNetworkGameMessage(withToken.data(), withToken.size(), true));
    EXPECT_EQ(Player(1)->GetFunds(), funds + 100);
    EXPECT_FALSE(IsSignalled(event));
    ForgetCompletionEvent(token);
    CloseHandle(event);

    // Game sync from the host replaces the values while a campaign runs.
    auto sync = Record(Make(GAMEMSG_GAMESYNCDATA, GameSyncPayload{{11, 22}, {3, 4}}));
    game->SetMultiplayer(1, 0);
    EXPECT_TRUE(game->ReceiveNetworkGameMessage(sync.data(), sync.size(), true));
    EXPECT_EQ(Player(1)->GetFunds(), funds + 100);      // no campaign running: ignored
    game->SetCampaignRunning(1);
    EXPECT_TRUE(game->ReceiveNetworkGameMessage(sync.data(), sync.size(), true));
    EXPECT_EQ(Player(0)->GetFunds(), 11);
    EXPECT_EQ(Player(1)->GetFunds(), 22);
    EXPECT_EQ(Player(0)->GetStamina(), 3);
    EXPECT_EQ(Player(1)->GetStamina(), 4);
    // End of campaign through window message 1532: the network game is over, late records drop.
    EXPECT_EQ(game->OnGameMessage(1532, 1535, nullptr), 1);
    EXPECT_FALSE(game->IsCampaignRunning());
    EXPECT_FALSE(game->IsMultiplayer());
    EXPECT_TRUE(game->IsGameEnded());
}

std::vector<std::string> g_chatShown;

// A game-chat packet: identifier (after a time stamp when asked) and a text field.
std::vector<uint8_t> ChatPacket(const std::string& text, bool timestamped = false, bool wide = false)
{
    RakNet::BitStream out;
    if (timestamped) {
        out.Write(static_cast<uint8_t>(RakNet::ID_TIMESTAMP));
        out.Write(uint64_t{12345});
    }
    out.Write(static_cast<uint8_t>(kPacketGameChat));
    if (wide) {
        std::u16string units(text.begin(), text.end());
        WriteEngineStringUtf16(out, units.data(), units.size());
    } else {
        WriteEngineString(out, text.data(), text.size());
    }
    return {out.GetData(), out.GetData() + out.GetNumberOfBytesUsed()};
}

TEST_F(Dispatcher, GameChatPacketsReachTheMainScreenAsPlainLines)
{
    const MainScreenChatReceiver saved = MainScreenChatHook();
    MainScreenChatHook() = [](const char* line) { g_chatShown.emplace_back(line); };
    g_chatShown.clear();
    auto handle = [&](const std::vector<uint8_t>& bytes) {
        MultiplayerPacket packet;
        packet.data = bytes.data();
        packet.length = static_cast<uint32_t>(bytes.size());
        return game->HandleMultiplayerPacket(packet);
    };

    std::string accented;
    for (int i = 0; i < 300; ++i) accented += "\xC3\xA9";   // 600 bytes of two-byte characters
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string shown;
    };
    const Case cases[] = {
        {"a line", ChatPacket("[Leo]: hello there"), "[Leo]: hello there"},
        {"format and tag characters", ChatPacket("[%n%s]: %d <CandidateName>"), "[%n%s]: %d <CandidateName>"},
        {"after a time stamp", ChatPacket("*Leo  waves", true), "*Leo  waves"},
        {"a 16-bit text", ChatPacket("[Ann]: hi", false, true), "[Ann]: hi"},
        {"a very long line", ChatPacket(accented), accented.substr(0, 256)},
        {"a line with a NUL", ChatPacket(std::string("[Leo]: a\0b", 10)), "[Leo]: a"},
    };
    for (const Case& c : cases) {
        g_chatShown.clear();
        EXPECT_EQ(handle(c.bytes), 1) << c.what;
        ASSERT_EQ(g_chatShown.size(), 1u) << c.what;
        EXPECT_EQ(g_chatShown[0], c.shown) << c.what;
    }

    // Broken text fields show nothing.
    const std::vector<uint8_t> good = ChatPacket("[Leo]: hello");
    std::vector<uint8_t> countsPastEnd = good;
    countsPastEnd[1 + 3] = 200;   // byte count 200, 200 characters
    countsPastEnd[1 + 7] = 200;
    std::vector<uint8_t> oddCounts = good;
    oddCounts[1 + 7] = 5;         // 12 bytes are neither 5 narrow nor 5 wide characters
    const std::vector<std::vector<uint8_t>> broken = {
        {good.begin(), good.begin() + 3},                       // the byte count cut short
        {good.begin(), good.begin() + 7},                       // the character count cut short
        {good.begin(), good.end() - 1},                         // the text cut short
        countsPastEnd, oddCounts, {kPacketGameChat},
    };
    g_chatShown.clear();
    for (const auto& bytes : broken) EXPECT_EQ(handle(bytes), 1);
    EXPECT_TRUE(g_chatShown.empty());

    // Without a main screen a line goes nowhere.
    MainScreenChatHook() = nullptr;
    EXPECT_EQ(handle(good), 1);
    EXPECT_TRUE(g_chatShown.empty());
    MainScreenChatHook() = saved;
}

TEST_F(Dispatcher, HostConfirmsTheGuestsRequestForBothMachines)
{
    game->SetMultiplayer(1, 1);   // the host
    const int32_t funds = Player(1)->GetFunds();
    const int32_t amount = CollectFundRaiser(*world, 1);
    auto request = Record(Make(GAMEMSG_FUNDRAISE_REQUEST, FundRaisePayload{1, 0}));
    ASSERT_TRUE(game->ReceiveNetworkGameMessage(request.data(), request.size(), false));

    // The confirmed form went to the guest with the amount the host decided...
    ASSERT_EQ(g_engineSent.size(), 1u);
    GameMessage sent;
    ASSERT_TRUE(ReadGameMessage(g_engineSent[0].data(), g_engineSent[0].size(), sent));
    EXPECT_EQ(sent.identifier, GAMEMSG_FUNDRAISE);
    EXPECT_EQ(std::get<FundRaisePayload>(sent.payload).amount, amount);
    EXPECT_EQ(sent.completionToken, 0u);
    // ...and the host applies its own copy through its main window.
    EXPECT_EQ(Player(1)->GetFunds(), funds);
    Pump();
    EXPECT_EQ(Player(1)->GetFunds(), funds + amount);

    // The guest applies the same record to its world.
    game->SetMultiplayer(1, 0);
    ASSERT_TRUE(game->ReceiveNetworkGameMessage(g_engineSent[0].data(), g_engineSent[0].size(), true));
    EXPECT_EQ(Player(1)->GetFunds(), funds + 2 * amount);   // one world here, so it counts twice
}

TEST_F(Dispatcher, PingsMeasureTheLinkBetweenHostAndGuest)
{
    game->SetMultiplayer(1, 0);   // a guest answers the host's ping and takes its estimate
    auto ping = Record(Make(GAMEMSG_PINGPONG, PingPayload{1234, 40}));
    ASSERT_TRUE(game->ReceiveNetworkGameMessage(ping.data(), ping.size(), true));
    EXPECT_FLOAT_EQ(game->GetLatencyEstimate(), 40.0f);
    ASSERT_EQ(g_engineSent.size(), 1u);
    GameMessage answer;
    ASSERT_TRUE(ReadGameMessage(g_engineSent[0].data(), g_engineSent[0].size(), answer));
    EXPECT_EQ(answer.identifier, GAMEMSG_PINGPONG_RESPONSE);
    EXPECT_EQ(std::get<PingPayload>(answer.payload).pingTick, 1234u);

    game->SetMultiplayer(1, 1);   // the host folds an answer in: ((now - sent) x 0.5 + L) x 0.5
    game->SetLatencyEstimate(0.0f);
    auto response = Record(Make(GAMEMSG_PINGPONG_RESPONSE, PingPayload{GetTickCount(), 0}));
    ASSERT_TRUE(game->ReceiveNetworkGameMessage(response.data(), response.size(), false));
    EXPECT_GE(game->GetLatencyEstimate(), 0.0f);
    EXPECT_LT(game->GetLatencyEstimate(), 1000.0f);   // the answer came back at once
}

}  // namespace
