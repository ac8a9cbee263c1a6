// Host and guest of a network game as two processes joined over loopback by the engine's test
// double: the world-setup and candidate exchange, guest requests decided on the host and
// confirmed back, a request for the host's side refused, and both worlds compared field by field.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/CampaignOperations.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "platform/win32/Windows.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/game/net/SocketEngine.h"
#include "tests/game/shell/DispatcherStandIns.h"
#include "tests/game/shell/TestMainWindow.h"


namespace {

constexpr int kBoundMs = 20000;   // an upper bound only: every step waits for its own event
constexpr const char* kGuestPortVariable = "BX_NET_GUEST_PORT";

SocketEngine* g_madeEngine = nullptr;
CMultiplayerEngine* TakeEngine()
{
    CMultiplayerEngine* engine = g_madeEngine;
    g_madeEngine = nullptr;
    return engine;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kGameMessageWindowMessage && GetGame()) {
        return GetGame()->OnGameMessage(message, wParam, reinterpret_cast<void*>(lParam));
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void PumpWindow()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// One side of the game: the same map and candidates on both machines, the engine double.
class Machine {
public:
    // rightFirst: player 0 plays the Right party, player 1 the Left.
    Machine(int socket, bool host, bool rightFirst = false) : m_host(host)
    {
        InitializeWorld();
        world = GetWorld();
        world->ResetCampaign();
        map = new TestStateMap();
        map->AddIssue(new TestIssue("TAXES", false, 8, 0));
        map->AddState(new TestState("A", 100, 50, 50, 0, 3));
        map->AddState(new TestState("B", 100, 50, 50, 0, 3));
        world->SetStateMap(map);
        world->SetLastWeek(41);
        world->SetCurrentWeek(1);
        strings.AddString("Common", "Female", "Woman");
        strings.AddString("Common", "Male", "Man");
        standins::g_strings = &strings;
        for (int side = 0; side < 2; ++side) {
            candidate[side].SetMoney(1000);
            candidate[side].SetStamina(6);
            candidate[side].SetFundRaisingAbility(5);
            candidate[side].SetPoliticalParty(rightFirst ? 1 - side : side);
            candidate[side].SetHomeState(side, "TestMap");
            world->CreatePlayer(side, &candidate[side], nullptr, nullptr, nullptr, 0);
        }
        CreateGame();
        game = GetGame();
        window = bxtest::CreateTestMainWindow("BxNetworkMainWindow", MainWindowProc);
        // The controller asks the factory for its engine: here the socket double.
        engine = new SocketEngine(socket, !host);
        g_madeEngine = engine;
        SetMultiplayerEngineFactory(&TakeEngine);
        game->Init(window);
        game->SetMultiplayer(1, host ? 1 : 0);
        game->SetNetworkMode(host ? 3 : 2);
    }
    ~Machine()
    {
        game->Shutdown();
        DestroyGame();   // the controller destroys the engine it was given
        SetMultiplayerEngineFactory(nullptr);
        DestroyWindow(window);
        standins::g_strings = nullptr;
        world->ResetCampaign();
        world->SetStateMap(nullptr);
    }

    void Step()
    {
        engine->ProcessPackets();
        PumpWindow();
    }

    // Every field both machines must agree on, by name.
    std::string Dump()
    {
        std::ostringstream out;
        out << "week=" << world->GetCurrentWeek() << "\n";
        for (int side = 0; side < 2; ++side) {
            classPlayer* p = world->GetPlayer(side);
            out << "p" << side << ".funds=" << p->GetFunds() << "\n";
            out << "p" << side << ".stamina=" << p->GetStamina() << "\n";
            out << "p" << side << ".capital=" << p->GetPoliticalCapital() << "\n";
            out << "p" << side << ".clout=" << p->GetPRClout() << "\n";
            for (int s = 0; s < world->GetStateCount(); ++s) {
                classState* state = world->GetClassState(s);
                out << "p" << side << ".s" << s << ".fundRaisers=" << state->GetFundRaisersHeld(side) << "\n";
                out << "p" << side << ".s" << s << ".awareness=" << state->GetPlayerStateValue(side) << "\n";
            }
            const CandidateSetupBlock b = ReadCandidateSetupBlock(world->GetWorldSetup(), side);
            out << "setup" << side << ".player=" << b.playerName << "\n";
            out << "setup" << side << ".candidate=" << b.candidateName << "\n";
            out << "setup" << side << ".party=" << b.party << "\n";
            out << "setup" << side << ".home=" << b.homeState << "\n";
            out << "setup" << side << ".value=" << b.setupValue << "\n";
            out << "path" << side << "=" << b.candidateFile << "\n";
        }
        out << "ads=" << world->GetAdCount() << "\n";
        for (classAd* ad = world->GetFirstAd(); ad; ad = ad->GetNextAd())
            out << "ad" << ad->GetId() << ".owner=" << ad->GetOwnerSide() << "\n";
        out << "speed=" << world->GetSetupValue(12) << "\n";
        out << "length=" << world->GetSetupValue(8) << "\n";
        return out.str();
    }

    bool m_host;
    classWorld* world = nullptr;
    classGame* game = nullptr;
    TestStateMap* map = nullptr;
    StringTableManager strings;
    classCandidateFromFile candidate[2];
    SocketEngine* engine = nullptr;   // owned by the controller
    HWND window = nullptr;
};

Machine* g_machine = nullptr;
void StepMachine()
{
    if (g_machine) g_machine->Step();
}

std::map<std::string, std::string> Parse(const std::string& dump)
{
    std::map<std::string, std::string> fields;
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

std::vector<uint8_t> Packet(uint8_t identifier) { return {identifier}; }

// The guest's part; runs only in the process the host test starts.
TEST(NetworkGame, GuestProcess)
{
    const char* portText = std::getenv(kGuestPortVariable);
    if (!portText) GTEST_SKIP() << "runs as the guest process of NetworkGame.HostAndGuestWorldsAgree";
    const int socket = ConnectToLoopback(static_cast<uint16_t>(std::atoi(portText)));
    ASSERT_GE(socket, 0);
    Machine guest(socket, false);
    g_machine = &guest;

    CandidateSetupBlock mine;
    mine.playerName = "Guest Player";
    mine.candidateFile = "/home/guest/private/GuestCand.candidatexml";
    mine.candidateName = "GuestCand";
    mine.partyName = guest.world->GetPartyName(1);
    mine.homeState = 1;
    mine.party = 1;
    mine.setupValue = 7;
    WriteCandidateSetupBlock(guest.world->GetWorldSetup(), 1, mine);

    std::string control;
    ASSERT_TRUE(guest.engine->WaitControl(control, kBoundMs, &StepMachine));
    ASSERT_EQ(control, "ready");
    guest.engine->DeliverLocal(Packet(kPacketPlayerReady));
    ASSERT_FALSE(guest.game->AreRequestsBlocked());

    // The guest's own requests, and one for the host's side that the host must refuse. A guest
    // decides nothing: its requests go to the host only, nothing is posted to its own window.
    EXPECT_TRUE(guest.game->RequestFundRaiser(1, nullptr));
    EXPECT_TRUE(guest.game->RequestBuildCapital(1, nullptr));
    EXPECT_TRUE(guest.game->RequestFundRaiser(0, nullptr));
    MSG pending;
    EXPECT_FALSE(PeekMessageA(&pending, nullptr, 0, 0, PM_NOREMOVE)) << "a guest never applies its own request";
    ASSERT_TRUE(guest.engine->SendControl("requests-sent"));

    ASSERT_TRUE(guest.engine->WaitControl(control, kBoundMs, &StepMachine));
    ASSERT_EQ(control, "dump");
    guest.Step();
    ASSERT_TRUE(guest.engine->SendControl(guest.Dump()));
    ASSERT_TRUE(guest.engine->WaitControl(control, kBoundMs, &StepMachine));
    EXPECT_EQ(control, "bye");
    g_machine = nullptr;
}

TEST(NetworkGame, HostAndGuestWorldsAgree)
{
    uint16_t port = 0;
    const int listener = ListenOnLoopback(port);
    ASSERT_GE(listener, 0);

    // The guest: this test program again, running only its guest test.
    const int child = SpawnSelfAsPeer("NetworkGame.GuestProcess", kGuestPortVariable, port);
    ASSERT_GT(child, 0);

    const int socket = AcceptOne(listener, kBoundMs);
    close(listener);
    ASSERT_GE(socket, 0);
    {
        Machine host(socket, true);
        g_machine = &host;

        CandidateSetupBlock mine;
        mine.playerName = "Host Player";
        mine.candidateFile = "/home/host/private/HostCand.candidatexml";
        mine.candidateName = "HostCand";
        mine.partyName = host.world->GetPartyName(0);
        mine.homeState = 0;
        mine.party = 0;
        WriteCandidateSetupBlock(host.world->GetWorldSetup(), 0, mine);
        host.world->SetSetupValue(12, 3);
        host.world->SetSetupValue(8, 2);

        // The guest joined: the host sends the world setup and the player-joined mark; the
        // guest answers with its choice.
        host.engine->DeliverLocal(Packet(kPacketJoinedGameRequestData));
        host.Step();
        host.engine->DeliverLocal(Packet(kPacketPlayerReady));
        ASSERT_TRUE(host.engine->SendControl("ready"));

        std::string control;
        ASSERT_TRUE(host.engine->WaitControl(control, kBoundMs, &StepMachine));
        ASSERT_EQ(control, "requests-sent");
        host.Step();
        // The host acts for itself as well; its confirmed forms reach both worlds.
        EXPECT_TRUE(host.game->RequestFundRaiser(0, nullptr));
        host.Step();
        host.Step();

        ASSERT_TRUE(host.engine->SendControl("dump"));
        ASSERT_TRUE(host.engine->WaitControl(control, kBoundMs, &StepMachine));
        const auto hostFields = Parse(host.Dump());
        const auto guestFields = Parse(control);
        ASSERT_EQ(hostFields.size(), guestFields.size());
        for (const auto& [key, value] : hostFields) {
            if (key == "path0") continue;   // the host's own path stays local
            EXPECT_EQ(guestFields.at(key), value) << key;
        }
        // The guest's request was applied once, the one for the host's side never; the host's
        // own fund-raiser was.
        EXPECT_EQ(hostFields.at("p1.capital"), "1");
        EXPECT_EQ(hostFields.at("p1.s1.fundRaisers"), "1");
        EXPECT_EQ(hostFields.at("p0.s0.fundRaisers"), "1");
        EXPECT_EQ(hostFields.at("setup1.candidate"), "GuestCand");
        EXPECT_EQ(guestFields.at("setup0.candidate"), "HostCand");
        EXPECT_EQ(guestFields.at("speed"), "3");
        // Candidate-file paths never cross the wire.
        EXPECT_EQ(hostFields.at("path0"), "/home/host/private/HostCand.candidatexml");
        EXPECT_EQ(guestFields.at("path0"), "");
        EXPECT_EQ(hostFields.at("path1"), "");
        ASSERT_TRUE(host.engine->SendControl("bye"));
        g_machine = nullptr;
    }

    std::string why;
    EXPECT_TRUE(PeerEndedCleanly(child, kBoundMs, why)) << why;
}

// Both machines with player 0 (the host) on the Right, "KillAds" on and the real week pass: each
// side places a television ad (cost 450, upkeep 30); the host's side keeps 20, too little for the
// first week's upkeep.
void PrepareUnpaidAds(Machine& m)
{
    dispatchstandins::g_realWeekPass = true;
    SetUnpaidAdsKilledForTesting(1);
    m.world->GetPlayer(0)->SetFunds(470);
    m.world->GetPlayer(1)->SetFunds(1000);
}

NewAdPayload TelevisionAd(int side) { return NewAdPayload{side, side, 2, "TAXES", 1, -1, 0, -1}; }

TEST(NetworkGame, UnpaidAdsGuestProcess)
{
    const char* portText = std::getenv(kGuestPortVariable);
    if (!portText) GTEST_SKIP() << "runs as the guest process of NetworkGame.UnpaidAdsLeaveBothWorlds";
    const int socket = ConnectToLoopback(static_cast<uint16_t>(std::atoi(portText)));
    ASSERT_GE(socket, 0);
    Machine guest(socket, false, true);
    g_machine = &guest;
    PrepareUnpaidAds(guest);

    std::string control;
    ASSERT_TRUE(guest.engine->WaitControl(control, kBoundMs, &StepMachine));
    ASSERT_EQ(control, "ready");
    guest.engine->DeliverLocal(Packet(kPacketPlayerReady));
    ASSERT_TRUE(guest.game->RequestNewAd(TelevisionAd(1), nullptr));
    ASSERT_TRUE(guest.engine->SendControl("ad-sent"));

    ASSERT_TRUE(guest.engine->WaitControl(control, kBoundMs, &StepMachine));
    ASSERT_EQ(control, "dump");
    guest.Step();
    ASSERT_TRUE(guest.engine->SendControl(guest.Dump()));
    ASSERT_TRUE(guest.engine->WaitControl(control, kBoundMs, &StepMachine));
    EXPECT_EQ(control, "bye");
    g_machine = nullptr;
}

TEST(NetworkGame, UnpaidAdsLeaveBothWorlds)
{
    uint16_t port = 0;
    const int listener = ListenOnLoopback(port);
    ASSERT_GE(listener, 0);
    const int child = SpawnSelfAsPeer("NetworkGame.UnpaidAdsGuestProcess", kGuestPortVariable, port);
    ASSERT_GT(child, 0);
    const int socket = AcceptOne(listener, kBoundMs);
    close(listener);
    ASSERT_GE(socket, 0);
    {
        Machine host(socket, true, true);
        g_machine = &host;
        PrepareUnpaidAds(host);
        host.engine->DeliverLocal(Packet(kPacketJoinedGameRequestData));
        host.Step();
        host.engine->DeliverLocal(Packet(kPacketPlayerReady));
        ASSERT_TRUE(host.engine->SendControl("ready"));

        std::string control;
        ASSERT_TRUE(host.engine->WaitControl(control, kBoundMs, &StepMachine));
        ASSERT_EQ(control, "ad-sent");
        for (int i = 0; i < 3; ++i) host.Step();
        ASSERT_TRUE(host.game->RequestNewAd(TelevisionAd(0), nullptr));
        for (int i = 0; i < 3; ++i) host.Step();
        ASSERT_EQ(host.world->GetAdCount(), 2u);
        ASSERT_EQ(host.world->GetPlayer(0)->GetFunds(), 20);

        // The clock moves both worlds into week 2; the week pass finds the host's ad unpaid.
        GameMessage turn;
        MakeGameMessage(GAMEMSG_TURN, turn);
        turn.payload = TurnPayload{2, 40, 0.0f};
        const std::vector<uint8_t> bytes = WriteGameMessage(turn);
        ASSERT_TRUE(SendHostGameMessage20(bytes.data(), static_cast<uint32_t>(bytes.size())));
        for (int i = 0; i < 5; ++i) host.Step();

        ASSERT_TRUE(host.engine->SendControl("dump"));
        ASSERT_TRUE(host.engine->WaitControl(control, kBoundMs, &StepMachine));
        const auto hostFields = Parse(host.Dump());
        const auto guestFields = Parse(control);
        ASSERT_EQ(hostFields.size(), guestFields.size());
        for (const auto& [key, value] : hostFields) {
            if (key == "path0") continue;
            EXPECT_EQ(guestFields.at(key), value) << key;
        }
        // Gone on both machines; the guest's paid ad stays on both.
        EXPECT_EQ(hostFields.at("week"), "2");
        EXPECT_EQ(hostFields.at("ads"), "1");
        EXPECT_EQ(guestFields.at("ads"), "1");
        EXPECT_EQ(guestFields.at("ad0.owner"), "1");
        EXPECT_EQ(guestFields.at("p0.funds"), "20");
        EXPECT_EQ(guestFields.at("p1.funds"), "520");
        ASSERT_TRUE(host.engine->SendControl("bye"));
        g_machine = nullptr;
    }
    std::string why;
    EXPECT_TRUE(PeerEndedCleanly(child, kBoundMs, why)) << why;
}

}  // namespace
