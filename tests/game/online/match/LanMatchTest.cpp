// Two players on one local network, each a game program driven only by synthesised input: two
// network namespaces on one link (root and iproute2; skipped otherwise), the test program started
// once in each as player A (the host) and player B (the guest), their steps exchanged through the
// referee's pipes, a screenshot at every screen reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/online/CGameSetupWnd.h"
#include "game/online/CJoinGameEntryWnd.h"
#include "game/online/CLobbyWnd.h"
#include "game/online/CLoginWnd.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/shell/CTurnIncrementProcess.h"
#include "game/screens/CMessageBox.h"
#include "engine/foundation/StringTableManager.h"
#include "game/shell/GameStrings.h"
#include "tests/game/online/NamespaceLink.h"
#include "tests/game/online/match/MatchPlayer.h"
#include "tests/game/online/match/MatchReferee.h"
#include "tests/game/online/match/MatchSteps.h"
#include "tests/game/online/match/MatchWorld.h"
#include "tests/game/online/match/StrangerPeer.h"
#include "tests/support/ImpairedLink.h"
#include "tests/game/screens/PlaythroughPlayer.h"
#include "platform/raknet/PacketPriority.h"
#include "platform/raknet/PluginInterface.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"

namespace {

using namespace match;
using roads::ProgramDriver;

constexpr const char* kAddressA = "10.108.1.1";
constexpr const char* kAddressB = "10.108.1.2";
constexpr const char* kGameName = "Link Match";
constexpr const char* kGamePassword = "Oak 7";

// From the title menu through the login window's local-network button, naming the player, to
// the lobby; the engine's messages logged from the start when asked.
void ToLobby(MatchPlayer& player, const std::string& name, bool logPackets = false)
{
    ProgramDriver& driver = player.Driver();
    ASSERT_TRUE(driver.Start("-W -LAN")) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    if (logPackets) {
        ASSERT_NO_FATAL_FAILURE(LogPackets(player));
    }
    player.Shot("title");
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_4"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Login)) << driver.Log();
    player.Shot("login");
    // The local-network switch shows the window's network-play button.
    ASSERT_TRUE(driver.Click(GameScreen::Login, "Quorvane_Login_Lan_Button")) << "no local-network button";
    // Without a remembered name the window asks for one.
    if (driver.WaitForScreen(GameScreen::MessageBox, 30)) {
        player.Shot("no_name_box");
        ASSERT_TRUE(driver.Click(GameScreen::MessageBox, "YesBtn"));
    }
    ASSERT_TRUE(player.Retype(GameScreen::Login, "Quorvane_Login_User_Value", name));
    player.Shot("player_name");
    ASSERT_TRUE(driver.Click(GameScreen::Login, "Quorvane_Login_Login_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Lobby, 600)) << driver.Log();
    player.Shot("lobby");
}

// What the room shows of the world's settings: each setting's code, slider and text, and the
// scenario's name.
std::string RoomSettings(CGameSetupWnd& room)
{
    using W = CGameSetupWnd;
    std::string shown;
    const struct {
        const char* name;
        size_t offset;
        int32_t slider, text;
    } settings[] = {
        {"length", WorldSetupLayout::kCampaignLength, W::kLengthSlider, W::kLengthText},
        {"speed", WorldSetupLayout::kGameSpeed, W::kSpeedSlider, W::kSpeedText},
        {"funds", WorldSetupLayout::kStartingFunds, W::kFundsSlider, W::kFundsText},
        {"difficulty", WorldSetupLayout::kDifficulty, W::kDifficultySlider, W::kDifficultyText},
    };
    for (const auto& s : settings)
        shown += std::string(s.name) + " " + std::to_string(room.Setting(s.offset)) + " at " +
                 std::to_string(room.GetControlPosition(s.slider)) + " \"" + room.GetControl(s.text)->GetText() + "\"; ";
    return shown + "scenario \"" + room.GetControl(W::kScenarioName)->GetText() + "\"";
}

// The host moves a setting one step by its arrows (down unless it is at its lowest).
void StepRoomSetting(MatchPlayer& player, CGameSetupWnd& room, size_t offset, int number)
{
    const std::string arrow = std::string(room.Setting(offset) > 0 ? "Game_Setting_Slider_Down_" : "Game_Setting_Slider_Up_") +
                              std::to_string(number);
    const int32_t before = room.Setting(offset);
    ASSERT_TRUE(player.Driver().Click(GameScreen::GameSetup, arrow.c_str())) << arrow;
    EXPECT_NE(room.Setting(offset), before) << arrow;
}

// The guest's room shows what the host's shows, once the host's settings arrived.
void ExpectHostsSettings(MatchPlayer& player, CGameSetupWnd& room, const std::string& key)
{
    const std::string host = player.AwaitValue(key);
    ASSERT_FALSE(host.empty());
    player.Driver().WaitFor([&] { return RoomSettings(room) == host; }, 300);
    EXPECT_EQ(RoomSettings(room), host) << "the guest's room (" << key << ")";
}

// How the guest leaves the campaign: through the game's menu in week 3, or its program killed
// in week 2 (no goodbye reaches the host, which notices the silence).
enum class Leaving { ThroughTheMenu, Killed };

uint32_t LeavingWeek(Leaving leaving) { return leaving == Leaving::ThroughTheMenu ? 3 : 2; }

// Both in week 1 with one world, then the weeks up to the guest's leaving played, the worlds
// compared after each.
void PlayCampaign(MatchPlayer& player, Leaving leaving)
{
    ASSERT_NO_FATAL_FAILURE(AwaitWeekOne(player));
    ASSERT_NO_FATAL_FAILURE(CompareWorlds(player, "week 1"));
    for (uint32_t week = 1; week < LeavingWeek(leaving); ++week) {
        ASSERT_NO_FATAL_FAILURE(PlayWeek(player, week));
        ASSERT_NO_FATAL_FAILURE(CompareWorlds(player, "week " + std::to_string(week + 1)));
    }
}

// The guest leaves: through the running game's menu its program returns to the title menu with
// the network game over; killed, it ends at once.
void LeaveCampaign(MatchPlayer& player, Leaving leaving)
{
    ProgramDriver& driver = player.Driver();
    player.Tell("leaving");
    if (leaving == Leaving::Killed) {
        player.Shot("before_dying");
        // Nothing of the program's is left behind: its folders go first (what it holds open
        // stays readable until it ends).
        std::error_code ignored;
        std::filesystem::remove_all(driver.Install().parent_path(), ignored);
        std::raise(SIGKILL);
    }
    ASSERT_TRUE(driver.Click(GameScreen::Main, "Menu_Button")) << "no menu button in the campaign";
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Options, 600)) << driver.Log();
    player.Shot("game_menu");
    ASSERT_TRUE(driver.Click(GameScreen::Options, "Options_Menu_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 600)) << driver.Log();
    player.Shot("title_after_leaving");
    classGame* game = GetGame();
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->IsCampaignRunning());
    EXPECT_FALSE(game->IsMultiplayer());
    player.Tell("left");
}

// The host's lobby hosts its server; once the guest's lobby is on it, the host creates its
// private game and its room opens.
void HostTheGame(MatchPlayer& player, bool logPackets = false)
{
    ProgramDriver& driver = player.Driver();
    ASSERT_NO_FATAL_FAILURE(ToLobby(player, "Ann", logPackets));
    CLobbyWnd* lobby = FindLobbyWnd();
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(driver.WaitFor([&] { return lobby->IsHostingLANServer(); }, 300)) << driver.Log();
    player.Tell("hosting");
    ASSERT_TRUE(player.Await("connected"));
    ASSERT_NO_FATAL_FAILURE(CreateGame(player, kGameName, kGamePassword));
    ASSERT_NE(FindGameSetupWnd(), nullptr);
}

// The guest shown in the host's room; the host is asked whether its lobby server may stop: it
// may, and the match goes on without it.
void StopLobbyServerForTheGuest(MatchPlayer& player, CGameSetupWnd& room)
{
    ProgramDriver& driver = player.Driver();
    ASSERT_TRUE(player.Await("guest in room"));
    ASSERT_TRUE(driver.WaitFor([&] { return !std::string(room.GetControl(CGameSetupWnd::kGuestCandidate)->GetText()).empty(); }, 600))
        << driver.Log();
    EXPECT_FALSE(std::string(room.GetControl(CGameSetupWnd::kHostCandidate)->GetText()).empty());
    player.Shot("room_with_guest");
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MessageBox, 600)) << driver.Log();
    auto* box = dynamic_cast<CMessageBox*>(GetGameScreen(GameScreen::MessageBox));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetTitle(), GetStringTables()->GetString("LobbyWnd", "LANServerPromptTitle"));
    ASSERT_TRUE(driver.Click(GameScreen::MessageBox, "YesBtn"));
    CLobbyWnd* lobby = FindLobbyWnd();
    ASSERT_NE(lobby, nullptr);
    const bool closed = driver.WaitFor([&] { return !ProgramDriver::Shown(GameScreen::MessageBox) && !lobby->IsHostingLANServer(); }, 300);
    player.Shot("lan_server_stopped");
    ASSERT_TRUE(closed) << box->GetTitle() << " / " << box->GetText() << " hosting " << lobby->IsHostingLANServer() << driver.Log();
}

// Both ready, the host starts: both programs reach the campaign's first week.
void ReadyAndStart(MatchPlayer& player, CGameSetupWnd& room)
{
    ProgramDriver& driver = player.Driver();
    ASSERT_TRUE(driver.Click(GameScreen::GameSetup, "Game_Player_Ready_Checkbox_1"));
    ASSERT_TRUE(player.Await("guest ready"));
    ASSERT_TRUE(driver.WaitFor([&] { return room.IsReady(0) && room.IsReady(1); }, 600)) << driver.Log();
    player.Shot("both_ready");
    // Start is open once the game's own windows are made and both are ready.
    ASSERT_TRUE(driver.WaitFor([] { MWin* start = ProgramDriver::Control(GameScreen::GameSetup, "Game_Start_Button");
                                    return start && !start->IsDisabled(); }, 1200))
        << driver.Log();
    ASSERT_TRUE(driver.Click(GameScreen::GameSetup, "Game_Start_Button"));
}

void PlayHost(Leaving leaving)
{
    MatchPlayer player;
    ASSERT_NO_FATAL_FAILURE(HostTheGame(player));
    CGameSetupWnd* room = FindGameSetupWnd();
    // The host's settings reach the guest when it joins, and each later change as it is made.
    ASSERT_NO_FATAL_FAILURE(StepRoomSetting(player, *room, WorldSetupLayout::kCampaignLength, 1));
    ASSERT_NO_FATAL_FAILURE(StepRoomSetting(player, *room, WorldSetupLayout::kStartingFunds, 3));
    player.Tell("settings before joining=" + RoomSettings(*room));
    player.Tell("room open");
    // The guest's wrong password never gets in; the right one does, and the room shows both.
    ASSERT_NO_FATAL_FAILURE(StopLobbyServerForTheGuest(player, *room));
    ASSERT_NO_FATAL_FAILURE(StepRoomSetting(player, *room, WorldSetupLayout::kStartingFunds, 3));
    player.Tell("settings changed=" + RoomSettings(*room));
    ASSERT_NO_FATAL_FAILURE(ReadyAndStart(player, *room));
    ASSERT_NO_FATAL_FAILURE(PlayCampaign(player, leaving));
    ASSERT_TRUE(player.Await("leaving"));
    ASSERT_NO_FATAL_FAILURE(ContinueAgainstComputer(player, LeavingWeek(leaving), "GuestQuitContinue"));
    if (leaving == Leaving::ThroughTheMenu) {
        player.Tell("done");
        player.Await("left");
    }
}

// The guest's lobby on the host's lobby server: its address typed into the server field.
void ConnectToHostsLobby(MatchPlayer& player)
{
    ProgramDriver& driver = player.Driver();
    ASSERT_TRUE(player.Retype(GameScreen::Lobby, "IPAdressValue", kAddressA));
    driver.Key(SDLK_RETURN);
    CLobbyWnd* lobby = FindLobbyWnd();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->GetServerAddress(), kAddressA);
    EXPECT_FALSE(lobby->IsHostingLANServer());
}

// The guest's lobby on the host's lobby server once the host hosts it, until the host's room is
// open.
void AwaitHostsRoom(MatchPlayer& player, bool logPackets = false)
{
    ASSERT_NO_FATAL_FAILURE(ToLobby(player, "Bob", logPackets));
    ASSERT_TRUE(player.Await("hosting"));
    ASSERT_NO_FATAL_FAILURE(ConnectToHostsLobby(player));
    player.Shot("lobby_on_host_server");
    player.Tell("connected");
    ASSERT_TRUE(player.Await("room open"));
}

// The joined room shown with the host's candidate.
void AwaitRoomWithHost(MatchPlayer& player)
{
    ProgramDriver& driver = player.Driver();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::GameSetup, 1200)) << driver.Log();
    CGameSetupWnd* room = FindGameSetupWnd();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(driver.WaitFor([&] { return !std::string(room->GetControl(CGameSetupWnd::kHostCandidate)->GetText()).empty(); }, 600))
        << driver.Log();
}

// The guest's ready mark; it takes once the game's own windows are made (they are made while
// the room is open).
void MarkGuestReady(MatchPlayer& player, CGameSetupWnd& room)
{
    ProgramDriver& driver = player.Driver();
    for (int i = 0; i < 20 && !room.IsReady(1); ++i) {
        ASSERT_TRUE(driver.Click(GameScreen::GameSetup, "Game_Player_Ready_Checkbox_2"));
        driver.WaitFor([&] { return room.IsReady(1); }, 60);
    }
    ASSERT_TRUE(room.IsReady(1)) << driver.Log();
    player.Tell("guest ready");
}

void PlayGuest(Leaving leaving)
{
    MatchPlayer player;
    ASSERT_NO_FATAL_FAILURE(AwaitHostsRoom(player));
    // The host's game is listed with its name once the list is asked again.
    ASSERT_NO_FATAL_FAILURE(AwaitListedGame(player, kGameName));
    EXPECT_TRUE(ListedGame(kGameName)->GetData().isPrivate);
    EXPECT_STREQ(ListedGame(kGameName)->GetData().playerName, "Ann");
    EXPECT_EQ(ListedGame(kGameName)->GetAddress().substr(0, ListedGame(kGameName)->GetAddress().find(':')), kAddressA);
    EXPECT_STREQ(ListedGame(kGameName)->GetData().ipAddress, kAddressA);
    player.Shot("host_game_listed");

    ASSERT_NO_FATAL_FAILURE(JoinListedGame(player, kGameName, "wrong 8"));
    ASSERT_NO_FATAL_FAILURE(
        AnswerBoxBackToLobby(player, GetStringTables()->GetString("Errors", "WrongPassword"), "wrong_password_refused", 60));
    ASSERT_NO_FATAL_FAILURE(AwaitListedGame(player, kGameName));
    ASSERT_NO_FATAL_FAILURE(JoinListedGame(player, kGameName, kGamePassword));
    ASSERT_NO_FATAL_FAILURE(AwaitRoomWithHost(player));
    CGameSetupWnd* room = FindGameSetupWnd();
    ASSERT_NO_FATAL_FAILURE(ExpectHostsSettings(player, *room, "settings before joining"));
    player.Shot("guest_room");
    player.Tell("guest in room");
    ASSERT_NO_FATAL_FAILURE(ExpectHostsSettings(player, *room, "settings changed"));
    ASSERT_NO_FATAL_FAILURE(MarkGuestReady(player, *room));
    ASSERT_NO_FATAL_FAILURE(PlayCampaign(player, leaving));
    ASSERT_NO_FATAL_FAILURE(LeaveCampaign(player, leaving));
    player.Await("done");
}

// A failed join: the host kicks its guest from the room; the guest is told and finds its way back
// to the lobby, the host's room shows no guest.
void PlayKickingHost()
{
    MatchPlayer player;
    ProgramDriver& driver = player.Driver();
    ASSERT_NO_FATAL_FAILURE(HostTheGame(player));
    player.Tell("room open");
    ASSERT_TRUE(player.Await("guest in room"));
    CGameSetupWnd* room = FindGameSetupWnd();
    ASSERT_NE(room, nullptr);
    auto guestShown = [&] { return !std::string(room->GetControl(CGameSetupWnd::kGuestCandidate)->GetText()).empty(); };
    ASSERT_TRUE(driver.WaitFor(guestShown, 600)) << driver.Log();
    // The host keeps its lobby server.
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MessageBox, 600)) << driver.Log();
    ASSERT_TRUE(driver.Click(GameScreen::MessageBox, "NoBtn"));
    ASSERT_TRUE(driver.WaitFor([] { return !ProgramDriver::Shown(GameScreen::MessageBox); }, 300)) << driver.Log();
    ASSERT_TRUE(driver.Click(GameScreen::GameSetup, "Game_Edit_Button_2")) << "no kick button";
    ASSERT_TRUE(driver.WaitFor([&] { return !guestShown(); }, 600)) << driver.Log();
    EXPECT_TRUE(ProgramDriver::Shown(GameScreen::GameSetup));
    player.Shot("guest_kicked");
    player.Tell("kicked");
    player.Await("done");
}

void PlayKickedGuest()
{
    MatchPlayer player;
    ProgramDriver& driver = player.Driver();
    ASSERT_NO_FATAL_FAILURE(AwaitHostsRoom(player));
    ASSERT_NO_FATAL_FAILURE(AwaitListedGame(player, kGameName));
    ASSERT_NO_FATAL_FAILURE(JoinListedGame(player, kGameName, kGamePassword));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::GameSetup, 1200)) << driver.Log();
    player.Tell("guest in room");
    StringTableManager* strings = GetStringTables();
    ASSERT_NO_FATAL_FAILURE(AnswerBoxBackToLobby(player, strings->GetString("GameSetupWnd", "PlayerKicked"), "kicked", 120));
    ASSERT_TRUE(player.Await("kicked"));
    player.Tell("done");
}

// --- A third program on the link that is not in the match -------------------------------------

// The stranger's rounds: in the full room, and in the campaign's first week. Each asks with a
// wrong password, joins with the right one and sends out of band, each from a port of its own,
// so that the players' log lines of each are told apart by the address they name.
struct StrangerRound {
    const char* name;
    uint16_t askPort, joinPort, outOfBandPort;
};
constexpr StrangerRound kStrangerRounds[] = {{"room", 6301, 6302, 6303}, {"campaign", 6311, 6312, 6313}};

std::string Key(const StrangerRound& round, const char* what) { return std::string(round.name) + " " + what; }

// The lines of the player's log that name the stranger's port.
std::vector<std::string> LinesNaming(ProgramDriver& driver, uint16_t port)
{
    const std::string address = std::string(kAddressB) + ":" + std::to_string(port);
    std::vector<std::string> lines;
    std::istringstream log(driver.Log());
    for (std::string line; std::getline(log, line);)
        if (line.find(address) != std::string::npos) lines.push_back(line);
    return lines;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

// Every whole packet of the game-message receipt's fuzz seeds, as the stranger sends them.
std::vector<std::vector<uint8_t>> StrangersPackets()
{
    const char* source = std::getenv("BX_SOURCE_DIR");
    if (!source) return {};
    return PacketSeeds(std::filesystem::path(source) / "tests/game/shell/corpus/gamemsg_receipt");
}

// Of the packets sent out of band from the round's port to this player, each identifier this
// player's peer does not take out of band was dropped by the peer with one line naming the
// sender; the ones it takes were handed on, never dropped by the peer (the game may still
// refuse one with a line of its own, as a host token naming another game); each average-ping
// request was answered.
void ExpectOutOfBandRefused(MatchPlayer& player, const StrangerRound& round, const char* to)
{
    ProgramDriver& driver = player.Driver();
    const std::vector<std::vector<uint8_t>> packets = StrangersPackets();
    const std::string told = player.AwaitValue(Key(round, to));
    const size_t colon = told.find(':');
    const size_t sent = std::stoul("0" + told.substr(0, colon));
    ASSERT_GT(sent, 0u);
    ASSERT_EQ(sent, packets.size()) << "the stranger sent only some of its packets";
    classGame* game = GetGame();
    CMultiplayerEngine* engine = game ? game->GetMultiplayerEngine() : nullptr;
    ASSERT_NE(engine, nullptr);
    const RakNet::RakPeer* peer = engine->GetPeer();
    std::map<unsigned, size_t> refused;
    size_t taken = 0, pingRequests = 0;
    for (const std::vector<uint8_t>& packet : packets) {
        if (peer->OutOfBandDropReason(packet[0])) ++refused[packet[0]];
        else ++taken;
        if (packet[0] == MP_MSG_REQUEST_AVERAGE_PING) ++pingRequests;
    }
    size_t refusals = 0;
    for (const auto& [identifier, count] : refused) refusals += count;
    const std::string refusal = "Out-of-band message ";
    auto peersRefusals = [&] {
        std::map<unsigned, size_t> seen;
        for (const std::string& line : LinesNaming(driver, round.outOfBandPort))
            if (const size_t at = line.find(refusal); at != std::string::npos)
                ++seen[static_cast<unsigned>(std::stoul(line.substr(at + refusal.size())))];
        return seen;
    };
    // What is under way arrives within a few frames; then a few more, for anything beyond.
    driver.WaitFor([&] {
        size_t seen = 0;
        for (const auto& [identifier, count] : peersRefusals()) seen += count;
        return seen >= refusals;
    }, 600);
    driver.WaitFor([] { return false; }, 20);
    const std::vector<std::string> lines = LinesNaming(driver, round.outOfBandPort);
    EXPECT_EQ(peersRefusals(), refused) << Joined(lines);
    size_t others = 0;
    for (const std::string& line : lines) {
        EXPECT_NE(line.find("dropped"), std::string::npos) << line;
        if (line.find(refusal) == std::string::npos) ++others;
    }
    EXPECT_LE(others, taken) << Joined(lines);
    EXPECT_EQ(std::stoul("0" + (colon == std::string::npos ? std::string() : told.substr(colon + 1))), pingRequests)
        << "average-ping requests the stranger saw answered";
}

// The host's log after a round: the wrong password refused with one line; the join refused as a
// further connection with one line, and each of its packets that arrived before the connection
// closed dropped with one line; each packet out of band dropped with one line.
void ExpectHostsRefusals(MatchPlayer& player, const StrangerRound& round)
{
    ProgramDriver& driver = player.Driver();
    ASSERT_TRUE(player.Await(Key(round, "done")));
    ASSERT_NO_FATAL_FAILURE(ExpectOutOfBandRefused(player, round, "out of band to host"));
    const std::vector<std::string> asked = LinesNaming(driver, round.askPort);
    ASSERT_EQ(asked.size(), 1u) << Joined(asked);
    EXPECT_NE(asked[0].find("refused: wrong password"), std::string::npos) << asked[0];
    const size_t sent = std::stoul("0" + player.AwaitValue(Key(round, "joined and sent")));
    const std::vector<std::string> joined = LinesNaming(driver, round.joinPort);
    size_t refusals = 0, dropped = 0;
    for (const std::string& line : joined) {
        if (line.find("A further connection") != std::string::npos && line.find("refused") != std::string::npos)
            ++refusals;
        else if (line.find("dropped") != std::string::npos)
            ++dropped;
        else
            EXPECT_NE(line.find("went; the game goes on"), std::string::npos) << line;
    }
    EXPECT_EQ(refusals, 1u) << Joined(joined);
    // The stranger's engine asks for the room's data once accepted, besides what it sent.
    EXPECT_LE(dropped, sent + 1) << Joined(joined);
}

// A box telling that the other player left or that this one was removed.
bool QuitOrKickShown()
{
    auto* box = dynamic_cast<CMessageBox*>(GetGameScreen(GameScreen::MessageBox));
    if (!box || !ProgramDriver::Shown(GameScreen::MessageBox)) return false;
    StringTableManager* strings = GetStringTables();
    return box->GetTitle() == strings->GetString("Errors", "PlayerQuit") ||
           box->GetTitle() == strings->GetString("GameSetupWnd", "Sorry");
}

// What a room shows: its settings, both candidates and its chat.
std::string RoomView(CGameSetupWnd& room)
{
    return RoomSettings(room) + "; host \"" + room.GetControl(CGameSetupWnd::kHostCandidate)->GetText() + "\"; guest \"" +
           room.GetControl(CGameSetupWnd::kGuestCandidate)->GetText() + "\"; chat \"" + room.GetChatText() + "\"";
}

// The guest tells the address its host knows it by, for the stranger to send to.
void TellOwnAddress(MatchPlayer& player, const StrangerRound& round)
{
    classGame* game = GetGame();
    CMultiplayerEngine* engine = game ? game->GetMultiplayerEngine() : nullptr;
    ASSERT_NE(engine, nullptr);
    player.Tell(Key(round, "guest address") + "=" + engine->GetInternalAddress().ToString(true));
}

// Both in week 1, and the worlds compared after each of two weeks.
void PlayTwoWeeks(MatchPlayer& player)
{
    for (uint32_t week = 1; week < 3; ++week) {
        ASSERT_NO_FATAL_FAILURE(PlayWeek(player, week));
        ASSERT_NO_FATAL_FAILURE(CompareWorlds(player, "week " + std::to_string(week + 1)));
    }
}

void PlayHostBesideAStranger()
{
    MatchPlayer player;
    ASSERT_NO_FATAL_FAILURE(HostTheGame(player, true));
    CGameSetupWnd* room = FindGameSetupWnd();
    player.Tell("room open");
    ASSERT_NO_FATAL_FAILURE(StopLobbyServerForTheGuest(player, *room));

    // The room is full: the stranger's round changes nothing in it.
    const std::string view = RoomView(*room);
    const int32_t connected = GetGame()->GetPlayersConnected();
    player.Tell("room full");
    ASSERT_NO_FATAL_FAILURE(ExpectHostsRefusals(player, kStrangerRounds[0]));
    player.Shot("room_after_stranger");
    EXPECT_TRUE(ProgramDriver::Shown(GameScreen::GameSetup));
    EXPECT_FALSE(ProgramDriver::Shown(GameScreen::MessageBox));
    EXPECT_EQ(RoomView(*room), view);
    EXPECT_EQ(GetGame()->GetPlayersConnected(), connected);
    ASSERT_NO_FATAL_FAILURE(ReadyAndStart(player, *room));
    ASSERT_NO_FATAL_FAILURE(AwaitWeekOne(player));
    ASSERT_NO_FATAL_FAILURE(CompareWorlds(player, "week 1"));

    // The campaign runs: the stranger's round changes nothing in it either.
    player.Tell("campaign full");
    ASSERT_NO_FATAL_FAILURE(ExpectHostsRefusals(player, kStrangerRounds[1]));
    EXPECT_FALSE(QuitOrKickShown());
    EXPECT_TRUE(GetGame()->IsCampaignRunning());
    EXPECT_TRUE(GetGame()->IsMultiplayer());
    EXPECT_EQ(GetGame()->GetPlayersConnected(), connected);
    ASSERT_NO_FATAL_FAILURE(PlayTwoWeeks(player));
    player.Tell("host finished");
    player.Await("guest finished");
}

void PlayGuestBesideAStranger()
{
    MatchPlayer player;
    ProgramDriver& driver = player.Driver();
    ASSERT_NO_FATAL_FAILURE(AwaitHostsRoom(player, true));
    ASSERT_NO_FATAL_FAILURE(AwaitListedGame(player, kGameName));
    // Any program on the link finds the host's game where the lobby lists it.
    player.Tell("listed game=" + ListedGame(kGameName)->GetAddress());
    ASSERT_NO_FATAL_FAILURE(JoinListedGame(player, kGameName, kGamePassword));
    ASSERT_NO_FATAL_FAILURE(AwaitRoomWithHost(player));
    CGameSetupWnd* room = FindGameSetupWnd();
    player.Tell("guest in room");
    // The room as it stands once the host has answered its prompt and called the room full, and
    // again after the stranger's round.
    ASSERT_TRUE(player.Await("room full"));
    driver.WaitFor([] { return false; }, 30);
    const std::string view = RoomView(*room);
    ASSERT_NO_FATAL_FAILURE(TellOwnAddress(player, kStrangerRounds[0]));
    ASSERT_TRUE(player.Await(Key(kStrangerRounds[0], "done")));
    ASSERT_NO_FATAL_FAILURE(ExpectOutOfBandRefused(player, kStrangerRounds[0], "out of band to guest"));
    player.Shot("room_after_stranger");
    EXPECT_TRUE(ProgramDriver::Shown(GameScreen::GameSetup));
    EXPECT_FALSE(ProgramDriver::Shown(GameScreen::MessageBox));
    EXPECT_EQ(RoomView(*room), view);

    ASSERT_NO_FATAL_FAILURE(MarkGuestReady(player, *room));
    ASSERT_NO_FATAL_FAILURE(AwaitWeekOne(player));
    ASSERT_NO_FATAL_FAILURE(CompareWorlds(player, "week 1"));
    ASSERT_NO_FATAL_FAILURE(TellOwnAddress(player, kStrangerRounds[1]));
    ASSERT_TRUE(player.Await(Key(kStrangerRounds[1], "done")));
    ASSERT_NO_FATAL_FAILURE(ExpectOutOfBandRefused(player, kStrangerRounds[1], "out of band to guest"));
    EXPECT_FALSE(QuitOrKickShown());
    EXPECT_TRUE(GetGame()->IsCampaignRunning());
    EXPECT_TRUE(GetGame()->IsMultiplayer());
    ASSERT_NO_FATAL_FAILURE(PlayTwoWeeks(player));
    player.Await("host finished");
    player.Tell("guest finished");
}

// The stranger: no game of its own; in each round it asks the private host to connect with a
// wrong password, joins the full room with the right one and sends every whole packet of the
// game-message receipt's fuzz seeds on that connection, then out of band to both players.
void PlayStranger()
{
    ASSERT_NE(std::getenv("BX_SOURCE_DIR"), nullptr);
    const std::vector<std::vector<uint8_t>> packets = StrangersPackets();
    std::set<uint8_t> identifiers;
    for (const std::vector<uint8_t>& packet : packets)
        identifiers.insert(packet[0] == kPacketTimestamp && packet.size() > 9 ? packet[9] : packet[0]);
    for (uint8_t wanted : {133, 135, 136, 111, 117}) EXPECT_TRUE(identifiers.count(wanted)) << int(wanted);
    StrangerPeer stranger;
    const std::string host = stranger.AwaitValue("listed game", std::chrono::seconds(1200));
    const size_t colon = host.find(':');
    ASSERT_NE(colon, std::string::npos) << host;
    const uint16_t hostPort = static_cast<uint16_t>(std::stoul(host.substr(colon + 1)));
    for (const StrangerRound& round : kStrangerRounds) {
        ASSERT_TRUE(stranger.Await(Key(round, "full"), std::chrono::seconds(1200)));
        const std::string guest = stranger.AwaitValue(Key(round, "guest address"), std::chrono::seconds(600));
        EXPECT_TRUE(stranger.AskWithPassword(kAddressA, hostPort, round.askPort, "wrong 9")) << round.name;
        const StrangerPeer::Join join = stranger.JoinWith(kAddressA, hostPort, round.joinPort, kGamePassword, packets);
        EXPECT_TRUE(join.accepted) << round.name;
        EXPECT_TRUE(join.closed) << round.name << ": the host kept the connection";
        stranger.Tell(Key(round, "joined and sent") + "=" + std::to_string(join.sent));
        // "<sent>:<average-ping requests answered>"
        for (const auto& [to, address] : {std::pair{"out of band to host", host}, std::pair{"out of band to guest", guest}}) {
            const StrangerPeer::OutOfBand told = stranger.SendOutOfBand(address, round.outOfBandPort, packets);
            stranger.Tell(Key(round, to) + "=" + std::to_string(told.sent) + ":" + std::to_string(told.pingsAnswered));
        }
        stranger.Tell(Key(round, "done"));
    }
}

// --- A bad link ---------------------------------------------------------------------------------

// The weeks played over the bad link before its outage, the outage, and the peer's time-out
// margin (the lost connection is noticed at the peer's next pass after its time-out).
constexpr uint32_t kBadLinkWeeks = 3;
constexpr auto kOutage = std::chrono::seconds(10);
constexpr auto kNoticeMargin = std::chrono::seconds(5);

// The reliable messages the local peer's reliability layer sent (resends too) and took, by
// connection: "<sender's port>><receiver's port>".
class ReliableTally : public RakNet::PluginInterface {
public:
    void OnReliabilityMessage(const RakNet::ReliabilityMessage& message, bool sent) override
    {
        if (message.reliability != RakNet::RELIABLE && message.reliability != RakNet::RELIABLE_ORDERED &&
            message.reliability != RakNet::RELIABLE_SEQUENCED)
            return;
        const uint16_t local = message.localAddress.GetPort(), remote = message.remoteAddress.GetPort();
        std::lock_guard<std::mutex> hold(m_mutex);
        if (sent) m_sent[Key(local, remote)].push_back({message.time, message.packetNumber});
        else m_received[Key(remote, local)].push_back(message.packetNumber);
    }
    // "<key>:<first>:<last>" for each connection, space-separated: the messages numbered from
    // <first> were first sent once the receiver's tally was on (at 'since' on the peers' shared
    // monotonic clock), and <last> is the highest sent. A message is numbered once, when first
    // sent: the highest number sent before 'since' is the last the receiver may have taken
    // untallied.
    std::string Sent(RakNet::Time since) const
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        std::string text;
        for (const auto& [key, sends] : m_sent) {
            uint32_t first = 0, last = 0;
            for (const auto& [time, number] : sends) {
                if (time < since) first = std::max(first, number + 1);
                last = std::max(last, number);
            }
            text += key + ":" + std::to_string(first) + ":" + std::to_string(last) + " ";
        }
        return text;
    }
    std::vector<uint32_t> Received(const std::string& key) const
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        const auto found = m_received.find(key);
        return found == m_received.end() ? std::vector<uint32_t>() : found->second;
    }

private:
    static std::string Key(uint16_t from, uint16_t to) { return std::to_string(from) + ">" + std::to_string(to); }
    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<std::pair<RakNet::Time, uint32_t>>> m_sent;
    std::map<std::string, std::vector<uint32_t>> m_received;
};

// One tally for the player's whole run: the peer may still call it while the program ends.
ReliableTally& Tally()
{
    static ReliableTally* tally = new ReliableTally;
    return *tally;
}

// When this player's tally came on, on the peer's clock (the system's monotonic clock, which
// both programs share).
RakNet::Time& TallyOn()
{
    static RakNet::Time on = 0;
    return on;
}

// The host's tally comes on before the guest connects, the guest's once it is in the host's
// room: the host's sees the whole connection, and knows which of its messages the guest's may
// have missed.
void AttachTally()
{
    CMultiplayerEngine* engine = GetGame() ? GetGame()->GetMultiplayerEngine() : nullptr;
    ASSERT_TRUE(engine && engine->GetPeer());
    engine->GetPeer()->AttachPlugin(&Tally());
    TallyOn() = engine->GetPeer()->GetTime();
}

// What one connection's tally took, against what its sender told: each number once, and every
// one from the first sent once the tally was on to the last sent. Later ones, sent after the
// sender told, may still be on their way; earlier ones may have been taken before the tally.
struct ReliableCount {
    size_t doubled = 0;   // numbers taken more than once
    size_t missing = 0;   // numbers from 'first' to 'last' not taken
};

ReliableCount CountReliable(std::vector<uint32_t> got, uint32_t first, uint32_t last)
{
    ReliableCount count;
    std::sort(got.begin(), got.end());
    const size_t taken = got.size();
    got.erase(std::unique(got.begin(), got.end()), got.end());
    count.doubled = taken - got.size();
    if (first > last) return count;
    const auto from = std::lower_bound(got.begin(), got.end(), first);
    const auto to = std::upper_bound(from, got.end(), last);
    count.missing = static_cast<size_t>(last - first) + 1 - static_cast<size_t>(to - from);
    return count;
}

// Named to run in the bad link's entry, beside the match whose messages it counts.
TEST(LanMatch, OverABadLinkReliableMessagesCountFromTheTallyToTheLastTold)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> got;
        uint32_t first, last;
        ReliableCount want;
    };
    const Case cases[] = {
        {"all of them", {4, 5, 6, 7}, 4, 7, {0, 0}},
        {"taken out of order", {6, 4, 7, 5}, 4, 7, {0, 0}},
        {"later ones on their way, one of them lost for now", {4, 5, 6, 7, 9, 12}, 4, 7, {0, 0}},
        {"a resend of one taken before the tally, its followers too", {2, 6, 7, 8}, 6, 8, {0, 0}},
        {"a hole", {4, 5, 7, 8}, 4, 8, {0, 1}},
        {"the first lost", {5, 6, 7}, 4, 7, {0, 1}},
        {"the last not taken", {4, 5, 8}, 4, 6, {0, 1}},
        {"one taken twice", {4, 5, 5, 6}, 4, 6, {1, 0}},
        {"none sent since the tally", {1, 2}, 5, 4, {0, 0}},
    };
    for (const Case& c : cases) {
        const ReliableCount got = CountReliable(c.got, c.first, c.last);
        EXPECT_EQ(got.doubled, c.want.doubled) << c.name;
        EXPECT_EQ(got.missing, c.want.missing) << c.name;
    }
}

// Each player tells when its tally came on and what it sent since the other's came on; the other
// checks that it took every one of those reliable messages of the match's connection, each once.
void ExpectEveryReliableMessageOnce(MatchPlayer& player, const std::string& when)
{
    player.Tell("tally on " + when + "=" + std::to_string(TallyOn()));
    const RakNet::Time othersOn = std::stoull(player.AwaitValue("tally on " + when));
    player.Tell("reliable sent " + when + "=" + Tally().Sent(othersOn));
    std::istringstream told(player.AwaitValue("reliable sent " + when));
    size_t checked = 0;
    for (std::string entry; told >> entry;) {
        const size_t colon = entry.find(':'), second = entry.find(':', colon + 1);
        const std::string key = entry.substr(0, colon);
        const uint32_t first = static_cast<uint32_t>(std::stoul(entry.substr(colon + 1, second - colon - 1)));
        const uint32_t last = static_cast<uint32_t>(std::stoul(entry.substr(second + 1)));
        if (Tally().Received(key).empty()) continue;   // a connection of the other's with another program
        // What is still on its way arrives within the resends' time.
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        player.Driver().WaitFor([&] {
            return CountReliable(Tally().Received(key), first, last).missing == 0 ||
                   std::chrono::steady_clock::now() > bound;
        }, std::numeric_limits<int>::max());
        const ReliableCount count = CountReliable(Tally().Received(key), first, last);
        EXPECT_EQ(count.doubled, 0u) << key << ": messages taken twice " << when;
        EXPECT_EQ(count.missing, 0u) << key << ": of messages " << first << " to " << last << ", some missing " << when;
        ++checked;
    }
    EXPECT_GT(checked, 0u) << "no connection with the other player " << when;
}

// The player left alone saves the campaign with the game menu's Quick Save and loads the save
// back from the save screen: the same world, played on against the computer.
void SaveAndLoadBack(MatchPlayer& player)
{
    ProgramDriver& driver = player.Driver();
    static const std::string road = MatchPlayer::Role() + "_alone";
    playthrough::Player saver(driver, road.c_str());
    const uint32_t week = GetWorld()->GetCurrentWeek();
    const int32_t other = 1 - static_cast<int32_t>(GetWorld()->GetActivePlayer());
    std::string saved, why;
    ASSERT_TRUE(saver.QuickSave(why, [&] { saved = WorldDigest(); })) << why << driver.Log();
    const std::string name = playthrough::SaveGameText("QuickSave");
    const std::filesystem::path file = driver.UserFolder() / "Saves" / (name + ".BX3Save");
    ASSERT_TRUE(driver.WaitFor([&] { return std::filesystem::exists(file); }, 60)) << "no quick save at " << file;
    player.Shot("saved");
    ASSERT_TRUE(saver.LoadFromSaveScreen(name, week, why)) << why << driver.Log();
    player.Shot("loaded");
    // The week, the settings, every state and both sides come back as they were saved, the side
    // the computer took over played by the computer still.
    std::string listed;
    for (const std::string& d : WorldDifferences(saved, WorldDigest())) listed += "\n  " + d;
    EXPECT_TRUE(listed.empty()) << MatchPlayer::Role() << ": the loaded world differs from the saved one (saved / loaded):" << listed;
    EXPECT_FALSE(GetGame()->IsMultiplayer());
    EXPECT_TRUE(GetGame()->IsCampaignRunning());
    classPlayer* computer = GetWorld()->GetPlayer(other);
    ASSERT_NE(computer, nullptr);
    EXPECT_EQ(computer->GetController(), 1) << MatchPlayer::Role() << ": the other side is not the computer's after the load";
}

// Both in week 1; weeks over the bad link with the worlds compared after each; in the next week
// the link goes down for ten seconds while both end the week, which ends once it is back with
// every message taken once; in the week after it goes down for good while the news window is
// open, and each player is told the other is gone within the peer's time-out, goes on against
// the computer, saves the campaign and loads it back.
void PlayOverABadLink(MatchPlayer& player)
{
    ProgramDriver& driver = player.Driver();
    const bool host = MatchPlayer::Role() == "A";
    ASSERT_NO_FATAL_FAILURE(AwaitWeekOne(player));
    ASSERT_NO_FATAL_FAILURE(CompareWorlds(player, "week 1"));
    classGame* game = GetGame();
    ASSERT_NE(game, nullptr);
    CMultiplayerEngine* engine = game->GetMultiplayerEngine();
    ASSERT_TRUE(engine && engine->GetPeer());
    ASSERT_EQ(Tally().GetPeer(), engine->GetPeer()) << "the match's peer is not the one the tally came on with";

    const auto started = std::chrono::steady_clock::now();
    for (uint32_t week = 1; week < kBadLinkWeeks; ++week) {
        ASSERT_NO_FATAL_FAILURE(PlayWeek(player, week));
        ASSERT_NO_FATAL_FAILURE(CompareWorlds(player, "week " + std::to_string(week + 1)));
    }
    const double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 60;
    // In the referee's log beside each week's figures.
    std::printf("%s: week 1 to %u over the bad link, %.2f weeks per minute\n", MatchPlayer::Role().c_str(), kBadLinkWeeks,
                (kBadLinkWeeks - 1) / minutes);

    // The outage, in the middle of the week: the week's end waits for the link.
    classWorld* world = GetWorld();
    const uint32_t week = kBadLinkWeeks;
    ASSERT_EQ(world->GetCurrentWeek(), week);
    if (host) player.Tell("cut for a while");
    ASSERT_TRUE(player.Await("link down"));
    const auto cut = std::chrono::steady_clock::now();
    ASSERT_TRUE(driver.Click(GameScreen::Main, "Turn_Button"));
    const auto bound = cut + std::chrono::seconds(120);
    driver.WaitFor([&] { return world->GetCurrentWeek() == week + 1 || std::chrono::steady_clock::now() > bound; },
                   std::numeric_limits<int>::max());
    ASSERT_EQ(world->GetCurrentWeek(), week + 1) << WeekState() << driver.Log();
    EXPECT_GE(std::chrono::steady_clock::now() - cut, kOutage) << "the week ended while the link was down";
    std::printf("%s: week %u to %u through the outage in %.1f s\n", MatchPlayer::Role().c_str(), week, week + 1,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - cut).count());
    EXPECT_FALSE(QuitOrKickShown()) << WeekState();
    player.AnswerPopups();
    player.Shot("after_outage");
    ASSERT_NO_FATAL_FAILURE(CompareWorlds(player, "after the outage"));
    ASSERT_NO_FATAL_FAILURE(ExpectEveryReliableMessageOnce(player, "after the outage"));
    player.Tell("counted after the outage");
    ASSERT_TRUE(player.Await("counted after the outage"));

    // The link gone for good while a window stands over the main screen: the week's news, as a
    // player reads it. Noticed once nothing came for the peer's time-out (counted from the last
    // message, which came before the cut).
    ASSERT_TRUE(driver.Click(GameScreen::Main, "Infobar_News_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::News, 300)) << driver.Log();
    player.Shot("news_open");
    if (host) player.Tell("cut for good");
    ASSERT_TRUE(player.Await("link down for good"));
    const auto lost = std::chrono::steady_clock::now();
    const auto timeout = std::chrono::milliseconds(GetMultiplayerEngineSettings().timeoutMs);
    StringTableManager* strings = GetStringTables();
    auto told = [&] {
        auto* box = dynamic_cast<CMessageBox*>(GetGameScreen(GameScreen::MessageBox));
        return box && ProgramDriver::Shown(GameScreen::MessageBox) && box->GetTitle() == strings->GetString("Errors", "PlayerQuit");
    };
    driver.WaitFor([&] { return told() || std::chrono::steady_clock::now() > lost + timeout + kNoticeMargin; },
                   std::numeric_limits<int>::max());
    const auto noticed = std::chrono::steady_clock::now() - lost;
    ASSERT_TRUE(told()) << "no notice of the lost connection; " << WeekState() << driver.Log();
    std::printf("%s: week %u, the lost link noticed after %.1f s (time-out %.1f s)\n", MatchPlayer::Role().c_str(), week + 1,
                std::chrono::duration<double>(noticed).count(), std::chrono::duration<double>(timeout).count());
    ASSERT_NO_FATAL_FAILURE(ContinueAgainstComputer(player, week + 1, host ? "GuestQuitContinue" : "HostQuitContinue"));
    ASSERT_NO_FATAL_FAILURE(SaveAndLoadBack(player));
}

void PlayHostOverABadLink()
{
    MatchPlayer player;
    ASSERT_NO_FATAL_FAILURE(HostTheGame(player));
    ASSERT_NO_FATAL_FAILURE(AttachTally());
    CGameSetupWnd* room = FindGameSetupWnd();
    player.Tell("room open");
    ASSERT_NO_FATAL_FAILURE(StopLobbyServerForTheGuest(player, *room));
    ASSERT_NO_FATAL_FAILURE(ReadyAndStart(player, *room));
    ASSERT_NO_FATAL_FAILURE(PlayOverABadLink(player));
}

void PlayGuestOverABadLink()
{
    MatchPlayer player;
    ASSERT_NO_FATAL_FAILURE(AwaitHostsRoom(player));
    ASSERT_NO_FATAL_FAILURE(AwaitListedGame(player, kGameName));
    ASSERT_NO_FATAL_FAILURE(JoinListedGame(player, kGameName, kGamePassword));
    ASSERT_NO_FATAL_FAILURE(AwaitRoomWithHost(player));
    ASSERT_NO_FATAL_FAILURE(AttachTally());
    CGameSetupWnd* room = FindGameSetupWnd();
    player.Tell("guest in room");
    ASSERT_NO_FATAL_FAILURE(MarkGuestReady(player, *room));
    ASSERT_NO_FATAL_FAILURE(PlayOverABadLink(player));
}

// The referee's part of the bad link: the link between the two namespaces is this process's, and
// the host's steps cut it.
void RunMatchOverABadLink(const std::string& name)
{
    bxtest::ImpairedLink link("bxbad", kAddressA, kAddressB, bxtest::ImpairedLink::Settings{});
    if (!link.ok()) GTEST_SKIP() << link.why();
    const auto started = std::chrono::steady_clock::now();
    match::MatchReferee referee(name);
    referee.OnStep([&](int, const std::string& step) -> std::string {
        if (step == "cut for a while") {
            link.CutFor(kOutage);
            return "link down";
        }
        if (step == "cut for good") {
            link.CutForGood();
            return "link down for good";
        }
        return "";
    });
    ASSERT_TRUE(referee.Start(0, "A", ThisTest(), link.name(0)));
    ASSERT_TRUE(referee.Start(1, "B", ThisTest(), link.name(1)));
    const bool passed = referee.Run(std::chrono::seconds(1200));
    EXPECT_TRUE(passed) << "A:\n" << referee.Output(0) << "\nB:\n" << referee.Output(1);
    const bxtest::ImpairedLink::Counts counts = link.GetCounts();
    std::printf("%s: %.1f s; packets carried %llu, lost %llu, reordered %llu, cut off %llu\n", name.c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                static_cast<unsigned long long>(counts.carried), static_cast<unsigned long long>(counts.lost),
                static_cast<unsigned long long>(counts.reordered), static_cast<unsigned long long>(counts.cut));
    // The link did what it is for.
    EXPECT_GT(counts.lost, 0u);
    EXPECT_GT(counts.reordered, 0u);
    EXPECT_GT(counts.cut, 0u);
}

// --- The long match ---------------------------------------------------------------------------

constexpr uint32_t kLongMatchSeed = 4111;

// End Week, and whatever the week brings answered (a show's invitation taken and its interview
// played) until the week after begins or the election ends the campaign; End Week again when a
// popup took the click.
void PlayLongWeek(MatchPlayer& player, playthrough::Player& answers, uint32_t week)
{
    ProgramDriver& driver = player.Driver();
    classGame* game = GetGame();
    classWorld* world = GetWorld();
    const int32_t side = static_cast<int32_t>(world->GetActivePlayer());
    auto over = [&] { return world->GetCurrentWeek() > week || world->IsCampaignOver(); };
    const auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < 60 && !over(); ++round) {
        answers.AnswerPopups();
        if (!game->IsWeekRequested(side) && playthrough::Reachable(ProgramDriver::Control(GameScreen::Main, "Turn_Button")))
            driver.Click(GameScreen::Main, "Turn_Button");
        driver.WaitFor(over, 200);
    }
    ASSERT_TRUE(over()) << "week " << week << " never ended; " << WeekState() << driver.Log();
    std::printf("%s: week %u ended in %.1f s\n", MatchPlayer::Role().c_str(), week,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

// The whole campaign of the seed, week after week to the election, the worlds compared after each.
void PlayLongMatch(MatchPlayer& player)
{
    ASSERT_NO_FATAL_FAILURE(AwaitWeekOne(player));
    classWorld* world = GetWorld();
    // The campaign is drawn from the host's set-up.
    if (MatchPlayer::Role() == "A") EXPECT_EQ(world->GetSetupValue(WorldSetupLayout::kSeed), kLongMatchSeed);
    ASSERT_EQ(world->GetLastWeek(), 41u);
    ASSERT_NO_FATAL_FAILURE(CompareWorlds(player, "week 1"));
    static const std::string road = MatchPlayer::Role() + "_long";
    playthrough::Player answers(player.Driver(), road.c_str());
    const auto started = std::chrono::steady_clock::now();
    uint32_t weeks = 0;
    for (uint32_t week = 1; !world->IsCampaignOver(); ++week) {
        ASSERT_LE(week, world->GetLastWeek()) << "the campaign goes on after its last week; " << WeekState();
        ASSERT_NO_FATAL_FAILURE(PlayLongWeek(player, answers, week));
        ++weeks;
        // The guest's election is the host's to decide: it may come a little after the last
        // week has turned.
        if (week == world->GetLastWeek())
            ASSERT_TRUE(player.Driver().WaitFor([&] { return world->IsCampaignOver(); }, 2000))
                << "no election after the last week; " << WeekState();
        ASSERT_NO_FATAL_FAILURE(CompareWorlds(player, "after week " + std::to_string(week)));
    }
    const double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 60;
    std::printf("%s: %u weeks to the election in %.1f min, %.2f weeks per minute\n", MatchPlayer::Role().c_str(), weeks,
                minutes, weeks / minutes);
    EXPECT_EQ(weeks, 41u);
    player.Shot("election");
    ASSERT_NO_FATAL_FAILURE(CompareWorlds(player, "the end"));
    player.Tell("finished");
    player.Await("finished");
}

void PlayLongHost()
{
    MatchPlayer player;
    ASSERT_NO_FATAL_FAILURE(HostTheGame(player));
    CGameSetupWnd* room = FindGameSetupWnd();
    // One campaign whatever the clock, the whole of it: the length of 41 weeks set by the room's
    // arrows before the guest joins.
    GetWorld()->SetSetupValue(WorldSetupLayout::kSeed, kLongMatchSeed);
    for (int i = 0; i < 3 && room->Setting(WorldSetupLayout::kCampaignLength) != 1; ++i)
        ASSERT_TRUE(player.Driver().Click(GameScreen::GameSetup, room->Setting(WorldSetupLayout::kCampaignLength) < 1
                                                                    ? "Game_Setting_Slider_Up_1"
                                                                    : "Game_Setting_Slider_Down_1"));
    ASSERT_EQ(CampaignLengthToLastWeek(room->Setting(WorldSetupLayout::kCampaignLength)), 41u) << RoomSettings(*room);
    player.Tell("room open");
    ASSERT_NO_FATAL_FAILURE(StopLobbyServerForTheGuest(player, *room));
    ASSERT_NO_FATAL_FAILURE(ReadyAndStart(player, *room));
    ASSERT_NO_FATAL_FAILURE(PlayLongMatch(player));
}

void PlayLongGuest()
{
    MatchPlayer player;
    ASSERT_NO_FATAL_FAILURE(AwaitHostsRoom(player));
    ASSERT_NO_FATAL_FAILURE(AwaitListedGame(player, kGameName));
    ASSERT_NO_FATAL_FAILURE(JoinListedGame(player, kGameName, kGamePassword));
    ASSERT_NO_FATAL_FAILURE(AwaitRoomWithHost(player));
    CGameSetupWnd* room = FindGameSetupWnd();
    player.Tell("guest in room");
    ASSERT_NO_FATAL_FAILURE(MarkGuestReady(player, *room));
    ASSERT_NO_FATAL_FAILURE(PlayLongMatch(player));
}

// The referee's part: the two players in two network namespaces on one link; the player of
// the slot (when not -1) may be killed once it told the step; a stranger, when asked for, runs
// beside the guest.
void RunMatch(const std::string& name, int killedSlot = -1, const std::string& killedAfter = "", bool stranger = false,
              std::chrono::seconds bound = std::chrono::seconds(1200))
{
    bxtest::NamespaceLink link("bxlan", kAddressA, kAddressB);
    if (!link.ok()) GTEST_SKIP() << link.why();
    const auto started = std::chrono::steady_clock::now();
    match::MatchReferee referee(name);
    ASSERT_TRUE(referee.Start(0, "A", ThisTest(), link.name(0)));
    ASSERT_TRUE(referee.Start(1, "B", ThisTest(), link.name(1)));
    if (stranger) {
        ASSERT_TRUE(referee.Start(2, "C", ThisTest(), link.name(1)));
    }
    if (killedSlot >= 0) referee.MayBeKilledAfter(killedSlot, killedAfter);
    const bool passed = referee.Run(bound);
    EXPECT_TRUE(passed) << "A:\n" << referee.Output(0) << "\nB:\n" << referee.Output(1)
                        << (stranger ? "\nC:\n" + referee.Output(2) : std::string());
    std::printf("%s: %.1f s\n", name.c_str(), std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

// The guest leaves in week 3 through the game's menu; the host goes on against the computer.
TEST(LanMatch, TheGuestJoinsThePrivateRoomAndBothPlayWeeksInOneWorld)
{
    const std::string role = MatchPlayer::Role();
    if (role == "A") return PlayHost(Leaving::ThroughTheMenu);
    if (role == "B") return PlayGuest(Leaving::ThroughTheMenu);
    RunMatch("lan_match");
}

TEST(LanMatch, TheHostGoesOnAgainstTheComputerWhenTheGuestsProgramIsKilled)
{
    const std::string role = MatchPlayer::Role();
    if (role == "A") return PlayHost(Leaving::Killed);
    if (role == "B") return PlayGuest(Leaving::Killed);
    RunMatch("lan_match_killed", 1, "leaving");
}

TEST(LanMatch, AKickedGuestIsToldAndBackInTheLobbyAndTheHostsRoomHasNoGuest)
{
    const std::string role = MatchPlayer::Role();
    if (role == "A") return PlayKickingHost();
    if (role == "B") return PlayKickedGuest();
    RunMatch("lan_match_kicked");
}

// Over a link that loses a tenth of its packets and delays each by 200 ms give or take 50 (and so
// reorders them): the weeks end with one world; a ten-second outage in a week's middle delays its
// end and loses or doubles no message; a link gone for good ends the match for both within the
// peer's time-out, each going on against the computer and able to save and load its campaign.
TEST(LanMatch, OverABadLinkTheWorldsAgreeAndAnOutageIsOutlived)
{
    const std::string role = MatchPlayer::Role();
    if (role == "A") return PlayHostOverABadLink();
    if (role == "B") return PlayGuestOverABadLink();
    RunMatchOverABadLink("lan_match_bad_link");
}

// A whole campaign of one seed, 41 weeks to the election, each player ending its weeks and
// answering what they bring: the two worlds agree after every week, to the end.
TEST(LanMatch, ALongMatchKeepsOneWorldToTheElection)
{
    const std::string role = MatchPlayer::Role();
    if (role == "A") return PlayLongHost();
    if (role == "B") return PlayLongGuest();
    RunMatch("lan_match_long", -1, "", false, std::chrono::seconds(3300));
}

// A third program on the link, not in the match, asks the private host with a wrong password,
// joins the full room and sends the receipt's seeds in the room and in the campaign: every one is
// refused with one line, and the match goes on as if it had never come.
TEST(LanMatch, AStrangerOnTheLinkChangesNothingInTheMatch)
{
    const std::string role = MatchPlayer::Role();
    if (role == "A") return PlayHostBesideAStranger();
    if (role == "B") return PlayGuestBesideAStranger();
    if (role == "C") return PlayStranger();
    RunMatch("lan_match_stranger", -1, "", true);
}

}  // namespace
