// What reaches the game room from the other player: lobby chat (111), the host's kick (117), the
// ready marks, the connection that failed for good (15) and the campaign start (113). Each is
// checked for where it came from and what it holds before anything changes.
#include <climits>
#include <string>
#include <vector>

#include "engine/multiplayer/MultiplayerMessages.h"
#include "game/shell/CJoinGameProcess.h"
#include "game/shell/GameRoomNotices.h"
#include "tests/game/shell/DispatcherFixture.h"
#include "tests/game/shell/WindowStandIns.h"

namespace {

using namespace dispatchtest;

struct Heard {
    int joined = 0;
    std::vector<std::string> chat;
    std::vector<std::pair<int32_t, int32_t>> ready;
    std::vector<std::string> failed;
    bool shown = true;
};
Heard g_heard;

class RoomReceipts : public Dispatcher {
protected:
    void SetUp() override
    {
        Dispatcher::SetUp();
        windowstandins::Reset();
        g_heard = Heard();
        saved = GetGameRoomNotices();
        GameRoomNotices& n = GetGameRoomNotices();
        n.playerJoined = [] { ++g_heard.joined; };
        n.chatReceived = [](const char* text) { g_heard.chat.emplace_back(text); };
        n.readyReceived = [](int32_t slot, int32_t ready) { g_heard.ready.emplace_back(slot, ready); };
        n.roomShown = [] { return g_heard.shown; };
        n.connectionFailed = [](const char* address, uint16_t port) {
            g_heard.failed.push_back(std::string(address) + ":" + std::to_string(port));
        };
        strings.AddString("GameSetupWnd", "Sorry", "Sorry");
        strings.AddString("GameSetupWnd", "PlayerKicked", "Removed by the host.");
        strings.AddString("Errors", "FailedConnectCaption", "Connection Failed");
        strings.AddString("Errors", "FailedConnect", "Ports %d and %d.");
        strings.AddString("Errors", "TidewellFailedConnect", "Online ports %d and %d.");
    }
    void TearDown() override
    {
        GetGameRoomNotices() = saved;
        Dispatcher::TearDown();
    }
    int32_t Packet(const std::vector<uint8_t>& bytes, bool fromHost = true, int32_t slot = 0, const char* from = "10.1.2.3")
    {
        MultiplayerPacket packet;
        packet.data = bytes.data();
        packet.length = static_cast<uint32_t>(bytes.size());
        packet.fromHost = fromHost;
        packet.systemSlot = slot;
        RakNet::SystemAddress address;
        ParseSystemAddress(address, from, 6112);
        packet.senderAddress = address;
        return game->HandleMultiplayerPacket(packet);
    }
    static std::vector<uint8_t> Bytes(uint8_t identifier, const std::string* text = nullptr)
    {
        RakNet::BitStream out;
        out.Write(static_cast<uint8_t>(RakNet::ID_TIMESTAMP));
        out.Write(uint64_t{99});
        out.Write(identifier);
        if (text) WriteEngineString(out, text->data(), text->size());
        return {out.GetData(), out.GetData() + out.GetNumberOfBytesUsed()};
    }
    GameRoomNotices saved;
};

TEST_F(RoomReceipts, LobbyChatReachesTheShownRoomBoundedAndAsTyped)
{
    const std::string line = "[Ann]: %s%n <CandidateName>";
    EXPECT_EQ(Packet(Bytes(kPacketLobbyChat, &line)), 1);
    const std::string flood(5000, 'y');
    Packet(Bytes(kPacketLobbyChat, &flood));
    const std::string withZero("a\0b", 3);
    Packet(Bytes(kPacketLobbyChat, &withZero));
    ASSERT_EQ(g_heard.chat.size(), 3u);
    EXPECT_EQ(g_heard.chat[0], line);
    EXPECT_EQ(g_heard.chat[1].size(), 256u);
    EXPECT_EQ(g_heard.chat[2], "a");
    // A field cut short, and any line while the room is hidden, reach nothing.
    std::vector<uint8_t> cut = Bytes(kPacketLobbyChat, &line);
    cut.resize(cut.size() - 3);
    Packet(cut);
    g_heard.shown = false;
    Packet(Bytes(kPacketLobbyChat, &line));
    EXPECT_EQ(g_heard.chat.size(), 3u);
}

TEST_F(RoomReceipts, OnlyTheHostOfAJoinedRoomMayKick)
{
    struct Case {
        const char* name;
        int32_t networkMode;
        bool host, fromHost, running, kicked;
    };
    const Case cases[] = {
        {"the host kicks its guest", 2, false, true, false, true},
        {"not from the host", 2, false, false, false, false},
        {"to a host", 3, true, true, false, false},
        {"during the campaign", 2, false, true, true, false},
        {"outside a joined game", 0, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windowstandins::Reset();
        windowstandins::g_windows.room.exists = windowstandins::g_windows.room.shown = true;
        game->SetCampaignRunning(c.running ? 1 : 0);   // (an end clears the network mode)
        game->SetNetworkMode(c.networkMode);
        game->SetMultiplayer(1, c.host ? 1 : 0);
        EXPECT_EQ(Packet(Bytes(kPacketPlayerKicked), c.fromHost), 1);
        const auto& boxes = windowstandins::g_windows.boxes;
        ASSERT_EQ(boxes.size(), c.kicked ? 1u : 0u);
        EXPECT_EQ(windowstandins::g_windows.room.shown, !c.kicked) << "the kicked guest's room closes";
        if (c.kicked) {
            EXPECT_EQ(boxes[0].caption, "Sorry");
            EXPECT_EQ(boxes[0].text, "Removed by the host.");
        }
    }
    game->SetCampaignRunning(0);
}

TEST_F(RoomReceipts, ReadyMarksOutOfRangeNeverReachTheRoom)
{
    game->SetMultiplayer(1, 1);
    struct Case {
        int32_t slot;
        uint8_t ready;
        bool heard;
    };
    const Case cases[] = {{0, 1, true}, {1, 0, true}, {1, 1, true}, {2, 1, false}, {-1, 1, false},
                          {INT_MAX, 0, false}, {0, 2, false}, {1, 255, false}};
    for (const Case& c : cases) {
        g_heard.ready.clear();
        auto bytes = Record(Make(GAMEMSG_READY_STATUS, ReadyStatusPayload{c.slot, c.ready}));
        game->OnGameMessage(kGameMessageWindowMessage, 1, bytes.data());
        if (c.heard) {
            ASSERT_EQ(g_heard.ready.size(), 1u) << c.slot << " " << int(c.ready);
            EXPECT_EQ(g_heard.ready[0], std::make_pair(c.slot, int32_t(c.ready)));
        } else {
            EXPECT_TRUE(g_heard.ready.empty()) << c.slot << " " << int(c.ready);
        }
    }
}

TEST_F(RoomReceipts, AFailedConnectionTellsThePlayerAndOnlineTheLibrary)
{
    dispatchstandins::g_engineConnected = false;
    for (const bool online : {false, true}) {
        SCOPED_TRACE(online);
        windowstandins::Reset();
        g_heard.failed.clear();
        game->SetReturnWindow(online ? this : nullptr);
        EXPECT_EQ(Packet({kPacketConnectionAttemptFailed}, false, -1), 1);
        const auto& boxes = windowstandins::g_windows.boxes;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Connection Failed");
        EXPECT_EQ(boxes[0].text, online ? "Online ports 6000 and 6112." : "Ports 6000 and 6112.");
        EXPECT_EQ(g_heard.failed, online ? std::vector<std::string>{"10.1.2.3:6112"} : std::vector<std::string>{});
    }
    game->SetReturnWindow(nullptr);
    // While a join tries its host again, the engine giving up on one attempt is the join's to tell.
    windowstandins::Reset();
    {
        CJoinGameProcess join("10.1.2.3", 6200);
        join.OnInitialize();
        EXPECT_EQ(Packet({kPacketConnectionAttemptFailed}, false, -1), 1);
        EXPECT_TRUE(windowstandins::g_windows.boxes.empty());
    }
    EXPECT_EQ(Packet({kPacketConnectionAttemptFailed}, false, -1), 1);
    EXPECT_EQ(windowstandins::g_windows.boxes.size(), 1u);
    dispatchstandins::g_engineConnected = true;
}

// An online guest joins at the host's listed address while the connection after NAT traversal
// reaches the host through the library's proxy: the listed address failing for good leaves the
// guest in the joined room.
TEST_F(RoomReceipts, AFailedSecondRoadToTheHostLeavesTheMadeConnection)
{
    game->SetReturnWindow(this);
    game->SetMultiplayer(1, 0);
    game->SetNetworkMode(2);
    Packet({static_cast<uint8_t>(kPacketConnectionRequestAccepted)}, true, 0, "127.0.0.1");
    windowstandins::Reset();
    EXPECT_EQ(Packet({kPacketConnectionAttemptFailed}, false, -1), 1);
    EXPECT_TRUE(windowstandins::g_windows.boxes.empty());
    EXPECT_TRUE(g_heard.failed.empty());
    EXPECT_TRUE(game->IsMultiplayer());
    EXPECT_EQ(game->GetNetworkMode(), 2);
    game->SetReturnWindow(nullptr);
}

// However the other machine goes (it says goodbye, its connection drops, it quits the game),
// during a campaign the player left behind is told and offered the computer; before it, a
// goodbye in the room closes the room on this side as it always did.
TEST_F(RoomReceipts, TheOtherPlayerGoneDuringTheCampaignIsNamedWhateverTheNotice)
{
    struct Case {
        const char* name;
        uint8_t packet;
        bool host, running;
        const char* box;   // the box's text key, null: none
        int roomHides;
        int roomClears = 0;
    };
    const Case cases[] = {
        {"goodbye to the host in the room (the guest kicked or gone)", kPacketDisconnectionNotification, true, false, nullptr, 0, 1},
        {"goodbye to the host in the campaign", kPacketDisconnectionNotification, true, true, "GuestQuitContinue", 0},
        {"goodbye to the guest in the campaign", kPacketDisconnectionNotification, false, true, "HostQuitContinue", 0},
        {"lost by the host in the campaign", kPacketConnectionLost, true, true, "GuestQuitContinue", 0},
        {"quit to the guest in the campaign", kPacketPlayerQuit, false, true, "HostQuitContinue", 0},
        {"goodbye to the guest in the room", kPacketDisconnectionNotification, false, false, nullptr, 1},
        {"lost by the guest in the room", kPacketConnectionLost, false, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windowstandins::Reset();
        windowstandins::g_windows.room.exists = true;
        windowstandins::g_windows.room.shown = !c.running;
        game->SetCampaignRunning(c.running ? 1 : 0);
        game->SetNetworkMode(c.host ? 3 : 2);
        game->SetMultiplayer(1, c.host ? 1 : 0);
        game->SetPlayersConnected(2);
        world->SetActivePlayer(c.host ? 0 : 1);
        EXPECT_EQ(Packet({c.packet}, !c.host, 0), 1);
        const auto& boxes = windowstandins::g_windows.boxes;
        ASSERT_EQ(boxes.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes[0].text, c.box);
            EXPECT_EQ(boxes[0].command, 1535u);
            EXPECT_EQ(windowstandins::g_windows.room.resets, std::vector<int32_t>{c.host ? 1 : 0});
        }
        EXPECT_EQ(windowstandins::g_windows.room.hides, c.roomHides);
        EXPECT_EQ(windowstandins::g_windows.room.clears, c.roomClears);
    }
    game->SetCampaignRunning(0);
    world->SetActivePlayer(0);
}

// A host hears a goodbye or a lost connection of a system other than its guest's (a lobby
// client, a refused joiner): neither the room nor the campaign changes.
TEST_F(RoomReceipts, OnlyTheGuestsConnectionGoingIsTheGuestLeaving)
{
    for (const uint8_t packet : {kPacketDisconnectionNotification, kPacketConnectionLost}) {
        for (const bool running : {false, true}) {
            SCOPED_TRACE(testing::Message() << int(packet) << (running ? " in the campaign" : " in the room"));
            windowstandins::Reset();
            windowstandins::g_windows.room.exists = true;
            windowstandins::g_windows.room.shown = !running;
            game->SetCampaignRunning(running ? 1 : 0);
            game->SetNetworkMode(3);
            game->SetMultiplayer(1, 1);
            Packet({static_cast<uint8_t>(kPacketNewIncomingConnection)}, false, 3);   // the guest
            windowstandins::Reset();
            windowstandins::g_windows.room.exists = true;
            windowstandins::g_windows.room.shown = !running;
            EXPECT_EQ(Packet({packet}, false, 65535, "10.1.2.4"), 1);
            EXPECT_TRUE(windowstandins::g_windows.boxes.empty());
            EXPECT_EQ(windowstandins::g_windows.room.clears, 0);
            EXPECT_TRUE(windowstandins::g_windows.room.resets.empty());
            if (packet == kPacketDisconnectionNotification || running) {
                EXPECT_EQ(Packet({packet}, false, 65535), 1);
                EXPECT_EQ(windowstandins::g_windows.room.clears + windowstandins::g_windows.boxes.size(), 1u);
            }
        }
    }
    game->SetCampaignRunning(0);
}

// A host's engine is the client of the lobby server it ran: when the host stops that server once
// its guest came, the server's goodbye is no player's, in the room or in the campaign.
TEST_F(RoomReceipts, TheHostsOwnLobbyServerGoingIsNoPlayerLeaving)
{
    for (const uint8_t packet : {kPacketDisconnectionNotification, kPacketConnectionLost}) {
        for (const bool running : {false, true}) {
            SCOPED_TRACE(testing::Message() << int(packet) << (running ? " in the campaign" : " in the room"));
            windowstandins::Reset();
            windowstandins::g_windows.room.exists = true;
            windowstandins::g_windows.room.shown = !running;
            game->SetCampaignRunning(running ? 1 : 0);
            game->SetNetworkMode(3);
            game->SetMultiplayer(1, 1);
            game->SetPlayersConnected(2);
            world->SetActivePlayer(0);
            EXPECT_EQ(Packet({packet}, /*fromHost=*/true, 1), 1);
            EXPECT_TRUE(windowstandins::g_windows.boxes.empty());
            EXPECT_EQ(windowstandins::g_windows.room.hides, 0);
            EXPECT_TRUE(windowstandins::g_windows.room.resets.empty());
        }
    }
    game->SetCampaignRunning(0);
}

TEST_F(RoomReceipts, AJoiningGuestHasTheRoomsSettingsPublishedAgain)
{
    game->SetMultiplayer(1, 1);
    auto joined = Record(Make(kGameMessagePlayerJoined, EmptyPayload{}));
    game->OnGameMessage(kGameMessageWindowMessage, 1, joined.data());
    EXPECT_EQ(g_heard.joined, 1);
    // A player's set-up request only sends the local candidate again.
    auto setup = Record(Make(GAMEMSG_PLAYERSETUP, EmptyPayload{}));
    game->OnGameMessage(kGameMessageWindowMessage, 1, setup.data());
    EXPECT_EQ(g_heard.joined, 1);
}

TEST_F(RoomReceipts, TheCampaignStartIsTakenOnlyFromTheOtherPlayer)
{
    game->SetMultiplayer(1, 1);
    // The guest joined on connection slot 3.
    const std::vector<uint8_t> joined = {static_cast<uint8_t>(kPacketNewIncomingConnection)};
    Packet(joined, false, 3);
    game->BlockRequests();
    Packet(Bytes(kPacketPlayerReady), false, 7);   // another connection: the lobby server's
    EXPECT_TRUE(game->AreRequestsBlocked());
    Packet(Bytes(kPacketPlayerReady), false, 3);
    EXPECT_FALSE(game->AreRequestsBlocked());
}

// A program that is not in the match reaches the host's port after the guest: the room is full,
// so its connection is refused, and nothing it sends speaks for the guest's side.
TEST_F(RoomReceipts, AThirdProgramNeitherTakesTheGuestsPlaceNorSpeaksForIt)
{
    game->SetNetworkMode(3);
    game->SetMultiplayer(1, 1);
    Packet({static_cast<uint8_t>(kPacketNewIncomingConnection)}, false, 3);   // the guest
    ASSERT_EQ(game->GetPlayersConnected(), 2);
    constexpr const char* kThird = "10.1.2.9";
    Packet({static_cast<uint8_t>(kPacketNewIncomingConnection)}, false, 4, kThird);
    EXPECT_EQ(game->GetPlayersConnected(), 2);

    const int32_t funds = Player(1)->GetFunds();
    auto request = Record(Make(GAMEMSG_FUNDRAISE_REQUEST, FundRaisePayload{1, 100}));
    std::vector<uint8_t> data = {static_cast<uint8_t>(kPacketGenericGameData)};
    for (int i = 3; i >= 0; --i) data.push_back(static_cast<uint8_t>(request.size() >> (8 * i)));
    data.insert(data.end(), request.begin(), request.end());
    const std::string line = "[Eve]: hello";
    game->SetCampaignRunning(1);
    game->BlockRequests();
    for (const std::vector<uint8_t>& bytes :
         {data, Bytes(kPacketLobbyChat, &line), Bytes(kPacketPlayerReady), Bytes(kPacketJoinedGameRequestData),
          Bytes(kPacketPlayerQuit), std::vector<uint8_t>{kPacketDisconnectionNotification}}) {
        SCOPED_TRACE(int(bytes[bytes[0] == kPacketTimestamp ? 9 : 0]));
        windowstandins::Reset();
        EXPECT_EQ(Packet(bytes, false, 4, kThird), 1);
        EXPECT_TRUE(windowstandins::g_windows.boxes.empty());
    }
    EXPECT_EQ(Player(1)->GetFunds(), funds);
    EXPECT_TRUE(g_heard.chat.empty());
    EXPECT_TRUE(game->AreRequestsBlocked());
    EXPECT_TRUE(game->IsCampaignRunning());
    EXPECT_EQ(game->GetPlayersConnected(), 2);

    // The guest's own connection still speaks (its ready mark on its own slot), and once it went
    // the next program to come in is the guest.
    Packet(Bytes(kPacketPlayerReady), false, 3);
    EXPECT_FALSE(game->AreRequestsBlocked());
    game->SetCampaignRunning(0);
    windowstandins::Reset();
    Packet({static_cast<uint8_t>(kPacketDisconnectionNotification)}, false, 65535);
    Packet({static_cast<uint8_t>(kPacketNewIncomingConnection)}, false, 4, kThird);
    game->BlockRequests();
    Packet(Bytes(kPacketPlayerReady), false, 4, kThird);
    EXPECT_FALSE(game->AreRequestsBlocked());
}

// The match's messages sent out of band (the peer gives them no system slot) come from a
// program that is not in the match, and so do the engine's notices of connections with a time
// stamp (the engine never stamps its own): on a guest in its room or campaign, or on a host,
// none of them reaches the room, the campaign or the players. The match's messages on the
// connection do.
TEST_F(RoomReceipts, MessagesFromOutsideTheMatchChangeNothing)
{
    constexpr int32_t kUnconnected = 65535;
    constexpr const char* kStranger = "10.1.2.9";
    const std::string line = "[Eve]: hello";
    auto request = Record(Make(GAMEMSG_FUNDRAISE_REQUEST, FundRaisePayload{1, 100}));
    std::vector<uint8_t> data = {static_cast<uint8_t>(kPacketGenericGameData)};
    for (int i = 3; i >= 0; --i) data.push_back(static_cast<uint8_t>(request.size() >> (8 * i)));
    data.insert(data.end(), request.begin(), request.end());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool host, running;
    };
    const Case cases[] = {
        {"chat into the guest's room", Bytes(kPacketLobbyChat, &line), false, false},
        {"chat into the host's room", Bytes(kPacketLobbyChat, &line), true, false},
        {"a kick of the guest", Bytes(kPacketPlayerKicked), false, false},
        {"the host quitting, to the guest", Bytes(kPacketPlayerQuit), false, true},
        {"the guest quitting, to the host", Bytes(kPacketPlayerQuit), true, true},
        {"the guest's request, to the host", data, true, true},
        {"the start, to the host", Bytes(kPacketPlayerReady), true, true},
        {"a stamped goodbye, to the guest", Bytes(kPacketDisconnectionNotification), false, true},
        {"a stamped lost connection, to the host", Bytes(kPacketConnectionLost), true, true},
        {"a stamped new connection, to the host", Bytes(kPacketNewIncomingConnection), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windowstandins::Reset();
        g_heard = Heard();
        windowstandins::g_windows.room.exists = true;
        windowstandins::g_windows.room.shown = !c.running;
        g_heard.shown = !c.running;
        game->SetCampaignRunning(c.running ? 1 : 0);
        game->SetNetworkMode(c.host ? 3 : 2);
        game->SetMultiplayer(1, c.host ? 1 : 0);
        game->SetPlayersConnected(2);
        game->BlockRequests();
        const int32_t funds = Player(1)->GetFunds();
        EXPECT_EQ(Packet(c.bytes, false, kUnconnected, kStranger), 1);
        EXPECT_TRUE(windowstandins::g_windows.boxes.empty());
        EXPECT_TRUE(g_heard.chat.empty());
        EXPECT_EQ(windowstandins::g_windows.room.hides, 0);
        EXPECT_EQ(windowstandins::g_windows.room.clears, 0);
        EXPECT_EQ(game->IsCampaignRunning(), c.running);
        EXPECT_EQ(game->GetPlayersConnected(), 2);
        EXPECT_TRUE(game->AreRequestsBlocked());
        EXPECT_EQ(Player(1)->GetFunds(), funds);
    }
    // Not even on the connection is a stamped notice the engine's.
    windowstandins::Reset();
    game->SetCampaignRunning(1);
    game->SetMultiplayer(1, 0);
    Packet(Bytes(kPacketDisconnectionNotification), true, 0, kStranger);
    EXPECT_TRUE(windowstandins::g_windows.boxes.empty());
    EXPECT_TRUE(game->IsCampaignRunning());
    // The guest's host says the same on the connection: its chat line shows.
    windowstandins::Reset();
    g_heard = Heard();
    game->SetCampaignRunning(0);
    game->SetMultiplayer(1, 0);
    Packet(Bytes(kPacketLobbyChat, &line), true, 0, kStranger);
    EXPECT_EQ(g_heard.chat, std::vector<std::string>{line});
    game->UnblockRequests();
}

}  // namespace
