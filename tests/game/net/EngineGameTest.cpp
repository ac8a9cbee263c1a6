// Host and guest of a network game as two processes over the real multiplayer engine, every
// datagram both ways through a socket layer that loses one in ten: the set-up exchange, the
// guest's requests decided on the host, and both worlds equal once the engine has delivered
// everything. A loopback TCP connection carries only the test's own control lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/shell/GameMessages.h"
#include "platform/win32/Windows.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/game/net/SocketEngine.h"
#include "tests/game/shell/DispatcherStandIns.h"
#include "tests/game/shell/TestMainWindow.h"
#include "tests/support/LossySocketLayer.h"

namespace {

// Plays one network game between this process and a copy of itself started by the host test. In
// each process a Machine builds the world, players, controller and engine, and its Step moves
// packets and window messages along. The control lines set the order: the host sends its UDP port,
// the guest reports its requests as sent, the host asks for dumps until both worlds match, then
// says goodbye. Control waits are given StepMachine, which reaches the current Machine through
// g_machine, so the game keeps running while a test waits.
constexpr int kBoundMs = 30000;
// Its presence tells the guest test that it is the child process; in an ordinary run it is unset
// and that test skips itself.
constexpr const char* kControlPortVariable = "BX_ENGINE_GAME_CONTROL_PORT";

// Holds the engine between its creation in Machine and the controller's request for it. TakeEngine
// empties the slot, so a second request gets null and not an engine that already has an owner.
CMultiplayerEngine* g_madeEngine = nullptr;
CMultiplayerEngine* TakeEngine()
{
    CMultiplayerEngine* engine = g_madeEngine;
    g_madeEngine = nullptr;
    return engine;
}

// The payload of a game message travels as a pointer in lParam. Without a controller, such a
// message falls through to the default handling like any other.
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kGameMessageWindowMessage && GetGame())
        return GetGame()->OnGameMessage(message, wParam, reinterpret_cast<void*>(lParam));
    return DefWindowProcA(window, message, wParam, lParam);
}

// One side: the same map and candidates on both machines; the controller owns the real engine.
class Machine {
public:
    // The order matters towards the end: the engine gets its lossy socket layer first, then goes
    // into the factory slot, and only then does Init run, so the controller that asks the factory
    // for an engine finds this one.
    Machine(bool host, RakNet::SocketLayer* layer) : m_host(host)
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
            candidate[side].SetPoliticalParty(side);
            candidate[side].SetHomeState(side, "TestMap");
            // The candidates are members, as is the string table, so both outlive the destructor
            // body, which resets the campaign and clears the string pointer before they go.
            world->CreatePlayer(side, &candidate[side], nullptr, nullptr, nullptr, 0);
        }
        CreateGame();
        game = GetGame();
        window = bxtest::CreateTestMainWindow(host ? "BxEngineHostWindow" : "BxEngineGuestWindow", MainWindowProc);
        engine = new CMultiplayerEngine();
        engine->SetSocketLayer(layer);
        engine->EnableNetworkThread(0);
        g_madeEngine = engine;
        SetMultiplayerEngineFactory(&TakeEngine);
        game->Init(window);
        game->SetMultiplayer(1, host ? 1 : 0);
        game->SetNetworkMode(host ? 3 : 2);
    }
    // The engine is not deleted here, because the controller owns it. The controller goes before
    // the window and the world, and the factory is cleared so that no later controller calls
    // TakeEngine.
    ~Machine()
    {
        game->Shutdown();
        DestroyGame();
        SetMultiplayerEngineFactory(nullptr);
        DestroyWindow(window);
        standins::g_strings = nullptr;
        world->ResetCampaign();
        world->SetStateMap(nullptr);
    }

    // Packets come first, so whatever their handlers post to the window is dispatched in the same
    // step. The null window in PeekMessageA takes messages for every window of this thread, until
    // none is left.
    void Step()
    {
        engine->ProcessPackets();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }

    // Writes one name=value row per field. The guest's text crosses the control connection and is
    // compared whole with the host's, so a field added here must be one both machines agree on,
    // and its value must not contain a line break.
    std::string Dump()
    {
        std::ostringstream out;
        out << "week=" << world->GetCurrentWeek() << "\n";
        for (int side = 0; side < 2; ++side) {
            classPlayer* p = world->GetPlayer(side);
            out << "p" << side << ".funds=" << p->GetFunds() << "\n";
            out << "p" << side << ".capital=" << p->GetPoliticalCapital() << "\n";
            for (int s = 0; s < world->GetStateCount(); ++s)
                out << "p" << side << ".s" << s << ".fundRaisers=" << world->GetClassState(s)->GetFundRaisersHeld(side)
                    << "\n";
            const CandidateSetupBlock b = ReadCandidateSetupBlock(world->GetWorldSetup(), side);
            out << "setup" << side << ".candidate=" << b.candidateName << "\n";
            out << "setup" << side << ".party=" << b.party << "\n";
        }
        out << "speed=" << world->GetSetupValue(12) << "\n";
        return out.str();
    }

    bool m_host;
    classWorld* world = nullptr;
    classGame* game = nullptr;
    TestStateMap* map = nullptr;
    StringTableManager strings;
    classCandidateFromFile candidate[2];
    CMultiplayerEngine* engine = nullptr;   // owned by the controller
    HWND window = nullptr;
};

// WaitControl takes a bare function pointer, which cannot carry a Machine, so the current one is
// kept here. While it is null, StepMachine only sleeps.
Machine* g_machine = nullptr;
void StepMachine()
{
    if (g_machine) g_machine->Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Steps before each check, so the condition sees the effect of the newest packets. It gives false
// once kBoundMs has passed, which the callers turn into a test failure.
bool StepUntil(Machine& m, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    while (std::chrono::steady_clock::now() < end) {
        m.Step();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Host and guest pass different seeds, 1 and 2, so the two directions need not lose the same
// datagrams.
bx_test::LossySocketLayer::Settings Loss(uint32_t seed)
{
    bx_test::LossySocketLayer::Settings settings;
    settings.drop = 0.10;
    settings.seed = seed;
    return settings;
}

TEST(EngineGame, GuestProcess)
{
    const char* portText = std::getenv(kControlPortVariable);
    if (!portText) GTEST_SKIP() << "runs as the guest process of EngineGame.HostAndGuestWorldsAgreeOverLossyUdp";
    const int socket = ConnectToLoopback(static_cast<uint16_t>(std::atoi(portText)));
    ASSERT_GE(socket, 0);
    SocketEngine control(socket, true);
    // Declared outside the block below so that it outlives the engine, which is given its address.
    bx_test::LossySocketLayer lossy(Loss(2));
    std::string line;
    {
        Machine guest(false, &lossy);
        g_machine = &guest;
        CandidateSetupBlock mine;
        mine.playerName = "Guest Player";
        mine.candidateName = "GuestCand";
        mine.partyName = guest.world->GetPartyName(1);
        mine.homeState = 1;
        mine.party = 1;
        // The guest fills only its own side, slot 1, and does so before connecting, so the choice
        // is there when the set-up exchange starts. The host checks that GuestCand arrived.
        WriteCandidateSetupBlock(guest.world->GetWorldSetup(), 1, mine);

        ASSERT_TRUE(control.WaitControl(line, kBoundMs, &StepMachine));
        // A search with rfind limited to position 0 is a starts-with test. The port text begins
        // after these four characters, so udp:27000 gives 27000 below.
        ASSERT_EQ(line.rfind("udp:", 0), 0u);
        // A guest's engine: a client of the host, which it records as its server.
        ASSERT_TRUE(guest.engine->StartAsClient("127.0.0.1", static_cast<uint32_t>(std::atoi(line.c_str() + 4))));
        ASSERT_TRUE(StepUntil(guest, [&] { return guest.engine->IsConnectedToServer(FALSE) != FALSE; }));
        ASSERT_TRUE(guest.engine->SendSimpleMessage(kPacketPlayerReady, TRUE, FALSE, 2));
        // The exchange needs several trips over a lossy link, so the guest keeps stepping until
        // its controller takes requests.
        ASSERT_TRUE(StepUntil(guest, [&] { return !guest.game->AreRequestsBlocked(); }));

        // True says only that the request was taken, not that it was granted. The host decides,
        // and the outcome shows in the dumps.
        EXPECT_TRUE(guest.game->RequestFundRaiser(1, nullptr));
        EXPECT_TRUE(guest.game->RequestBuildCapital(1, nullptr));
        EXPECT_TRUE(guest.game->RequestFundRaiser(0, nullptr));   // the host's side: refused there
        ASSERT_TRUE(control.SendControl("requests-sent"));
        // The host may ask for several dumps before the worlds match, so the guest answers each
        // one. Any other line ends the loop and must be the goodbye checked below.
        for (;;) {
            ASSERT_TRUE(control.WaitControl(line, kBoundMs, &StepMachine));
            if (line != "dump") break;
            guest.Step();
            ASSERT_TRUE(control.SendControl(guest.Dump()));
        }
        EXPECT_EQ(line, "bye");
        // Cleared while the Machine still exists, so StepMachine cannot reach a destroyed one.
        g_machine = nullptr;
    }
}

TEST(EngineGame, HostAndGuestWorldsAgreeOverLossyUdp)
{
    uint16_t controlPort = 0;
    const int listener = ListenOnLoopback(controlPort);
    ASSERT_GE(listener, 0);
    // The listener is already open, so the child's connection attempt is queued even if it comes
    // before AcceptOne.
    const int child = SpawnSelfAsPeer("EngineGame.GuestProcess", kControlPortVariable, controlPort);
    ASSERT_GT(child, 0);
    const int socket = AcceptOne(listener, kBoundMs);
    close(listener);
    ASSERT_GE(socket, 0);
    SocketEngine control(socket, false);
    bx_test::LossySocketLayer lossy(Loss(1));
    {
        Machine host(true, &lossy);
        g_machine = &host;
        CandidateSetupBlock mine;
        mine.playerName = "Host Player";
        mine.candidateName = "HostCand";
        mine.partyName = host.world->GetPartyName(0);
        mine.homeState = 0;
        mine.party = 0;
        WriteCandidateSetupBlock(host.world->GetWorldSetup(), 0, mine);
        // Set on the host only, so the guest's speed of 3 at the end shows that the world set-up
        // crossed the link.
        host.world->SetSetupValue(12, 3);

        // A host's engine listens on a port of the test's choosing.
        MultiplayerStartupSettings settings;
        settings.role = MultiplayerStartupSettings::Server;
        settings.maximumConnections = 2;
        // The process id spreads simultaneous test runs over ports 20000 to 49999, and each retry
        // moves on by 131 in case a port is taken. Process 1000 tries 27000, then 27131.
        for (int tries = 0; tries < 20 && !host.engine->IsStarted(); ++tries) {
            settings.ports = {static_cast<uint32_t>(20000 + (getpid() * 7 + tries * 131) % 30000)};
            host.engine->Startup(&settings);
        }
        ASSERT_TRUE(host.engine->IsStarted());
        ASSERT_TRUE(control.SendControl("udp:" + std::to_string(host.engine->GetPeer()->GetBoundAddress(0).GetPort())));
        // Packets wait in the engine's queue until the server is recorded below.
        const auto connectBy = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
        // RakNet accepts the connection on its own thread, so the count rises without a call to
        // Step.
        while (host.engine->GetPeer()->NumberOfConnections() == 0 && std::chrono::steady_clock::now() < connectBy)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(host.engine->GetPeer()->NumberOfConnections(), 1u);
        // The host records its guest as its server, as the connection process does once the
        // players are connected: the game's senders need a recorded server on both sides.
        const RakNet::SystemAddress guestAddress = host.engine->GetPeer()->GetSystemAddressFromIndex(0);
        // Exactly one connection was asserted above, so index 0 is the guest. ToString(false)
        // leaves the port out of the text because it is passed separately.
        host.engine->ConnectToServer(guestAddress.ToString(false).c_str(), guestAddress.GetPort(), 0, FALSE);
        ASSERT_TRUE(host.engine->IsConnectedToServer(FALSE));
        // The guest's engine announced itself (108) when accepted; the host then sent the set-up.
        ASSERT_TRUE(host.engine->SendSimpleMessage(kPacketPlayerReady, TRUE, FALSE, 2));
        ASSERT_TRUE(StepUntil(host, [&] { return !host.game->AreRequestsBlocked(); }));

        std::string line;
        // The host steps during this wait and so keeps answering the guest, which may still be
        // waiting for its requests to be unblocked.
        ASSERT_TRUE(control.WaitControl(line, kBoundMs, &StepMachine));
        ASSERT_EQ(line, "requests-sent");
        EXPECT_TRUE(host.game->RequestFundRaiser(0, nullptr));
        // Enough traffic that the loss shows: chat lines the game leaves to its screens.
        const std::string chat(1000, 'c');
        // If each line takes one datagram, the chance that none of the 60 is lost is 0.9 to the
        // power 60, about 0.2 percent. The check on Dropped below relies on this traffic.
        for (int i = 0; i < 60; ++i)
            ASSERT_TRUE(host.engine->SendGameChat(chat.c_str(), static_cast<uint32_t>(chat.size()), RakNet::UNASSIGNED_SYSTEM_ADDRESS));

        // Lost datagrams are sent again: ask until both worlds show every decision.
        std::map<std::string, std::string> hostDump, guestDump;
        // Splits each row at its first equals sign, so p1.capital=1 becomes the key p1.capital
        // with the value 1. Rows without the sign are ignored.
        auto parse = [](const std::string& text) {
            std::map<std::string, std::string> fields;
            std::istringstream in(text);
            std::string row;
            while (std::getline(in, row))
                if (row.find('=') != std::string::npos) fields[row.substr(0, row.find('='))] = row.substr(row.find('=') + 1);
            return fields;
        };
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
        // Equal dumps alone are not enough, since both worlds also match before any decision is
        // applied; the loop therefore waits for the results of the guest's and the host's requests
        // too. At the deadline it stops, and the checks below report what still differs.
        do {
            for (int i = 0; i < 20; ++i) StepMachine();
            ASSERT_TRUE(control.SendControl("dump"));
            ASSERT_TRUE(control.WaitControl(line, kBoundMs, &StepMachine));
            hostDump = parse(host.Dump());
            guestDump = parse(line);
        } while ((hostDump != guestDump || hostDump["p1.capital"] != "1" || hostDump["p0.s0.fundRaisers"] != "1") &&
                 std::chrono::steady_clock::now() < end);
        EXPECT_EQ(hostDump, guestDump);
        EXPECT_EQ(hostDump["p1.capital"], "1");
        EXPECT_EQ(hostDump["p1.s1.fundRaisers"], "1");
        EXPECT_EQ(hostDump["p0.s0.fundRaisers"], "1");
        EXPECT_EQ(hostDump["setup1.candidate"], "GuestCand");
        EXPECT_EQ(guestDump["setup0.candidate"], "HostCand");
        EXPECT_EQ(guestDump["speed"], "3");
        EXPECT_GT(lossy.Sent(), 0u);
        // Counts this process's layer only; the guest has its own. Without a loss here the run
        // would not have exercised resending from the host.
        EXPECT_GT(lossy.Dropped(), 0u) << lossy.Sent() << " sent";
        ASSERT_TRUE(control.SendControl("bye"));
        g_machine = nullptr;
    }
    std::string why;
    // The host's engine is gone by now. A failed check in the guest reaches this process only
    // through the child's exit status.
    EXPECT_TRUE(PeerEndedCleanly(child, kBoundMs, why)) << why;
}

}  // namespace
