// Two players through the online service's lobby, each a game program driven only by synthesised
// input: the HTTPS test service and the nat-facilitator on loopback (in a network namespace of
// the test's own when it may make one), or on the internet of a lab of NATs with each player at
// home behind its own; the test program started twice as player A (the host, logging in through
// the login window) and player B (the guest, started for the lobby by its command line), their
// steps exchanged through the referee's pipes, a screenshot at every screen reached.
#include <gtest/gtest.h>

#include <sched.h>
#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/campaign/classAd.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/online/CGameSetupWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/online/CLobbyWnd.h"
#include "engine/ui/MWin.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/foundation/TextFormatter.h"
#include "game/shell/GameStrings.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"
#include "support/TempDir.h"
#include "support/WebService.h"
#include "tests/client/multiplayer/DriverProcess.h"
#include "tests/support/ImpairedLink.h"
#include "tests/support/NatLab.h"
#include "tests/game/online/match/MatchPlayer.h"
#include "tests/game/online/match/MatchReferee.h"
#include "tests/game/online/match/MatchSteps.h"

namespace {

using namespace match;
using roads::ProgramDriver;

constexpr const char* kGameName = "Loopback Match";
constexpr uint32_t kWeeksPlayed = 3;

// The players' libraries connect them through the facilitator the service names (the
// installation's setting), each on ports of its own: both run on one machine.
void ConnectThroughTheFacilitator(MatchPlayer& player)
{
    std::ofstream(player.Driver().Install() / "Data" / "Default.ini", std::ios::app) << "\n[Online]\nNATFacilitator=1\n";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Velmora\\Norvask", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const DWORD off = 0;
    RegSetValueExW(key, u"EnableDefaultNATPorts", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
    RegCloseKey(key);
    // The connection's own lines (the library's and the engine's), kept beside the screenshots.
    static std::ofstream lines(roads::ArtefactFolder() / (MatchPlayer::Role() + "_connection.txt"));
    SetConsoleEchoStream(&lines);
    SetConsoleDebugEcho(true);
}

// The host logs in through the title menu's online button and the login window.
void LogInThroughTheWindow(MatchPlayer& player, const std::string& user, const std::string& password)
{
    ProgramDriver& driver = player.Driver();
    ASSERT_TRUE(driver.Start("-W")) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    player.Shot("title");
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_4"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Login)) << driver.Log();
    ASSERT_TRUE(player.Retype(GameScreen::Login, "Quorvane_Login_User_Value", user));
    ASSERT_TRUE(player.Retype(GameScreen::Login, "Quorvane_Login_Password_Value", password));
    player.Shot("login");
    ASSERT_TRUE(driver.Click(GameScreen::Login, "Quorvane_Login_Login_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Lobby, 1200)) << driver.Log();
    player.Shot("lobby");
}

int LocalAds(int32_t side)
{
    int count = 0;
    for (const classAd* ad = GetWorld()->GetFirstAd(); ad; ad = ad->GetNextAd()) count += ad->GetOwnerSide() == side ? 1 : 0;
    return count;
}

struct Click {
    GameScreen screen;
    const char* control;
};

// What is on screen, for a step that found its control gone.
std::string ShownScreens()
{
    std::string shown = "action mode " + std::to_string(GetWorld() ? GetWorld()->GetActionMode() : -1) + ", shown:";
    for (int32_t s = 0; s < static_cast<int32_t>(GameScreen::Count); ++s)
        if (ProgramDriver::Shown(static_cast<GameScreen>(s))) shown += " " + std::to_string(s);
    return shown;
}

// One action of the local player through its dialog, seen in the local world.
void Act(MatchPlayer& player, const char* name, const std::vector<Click>& clicks, const std::function<bool()>& done)
{
    ProgramDriver& driver = player.Driver();
    player.AnswerPopups();
    for (const Click& click : clicks) {
        ASSERT_TRUE(driver.WaitForScreen(click.screen, 300)) << name << ": no screen " << int(click.screen) << driver.Log();
        player.AnswerPopups();   // the first opening of a dialog may bring its help
        if (!driver.Click(click.screen, click.control)) {
            player.Shot(std::string("no_") + click.control);
            FAIL() << name << ": " << click.control << " not on screen; " << ShownScreens() << "; " << WeekState() << driver.Log();
        }
    }
    player.Shot(std::string("action_") + name);
    ASSERT_TRUE(driver.WaitFor(done, 600)) << name << " not seen here; " << WeekState() << driver.Log();
    player.AnswerPopups();
}

// Week 1: the host places an ad, the guest gives a speech; each machine sees both.
void ActInWeekOne(MatchPlayer& player, bool host)
{
    ProgramDriver& driver = player.Driver();
    classWorld* world = GetWorld();
    classPlayer* guest = world->GetPlayer(1);
    ASSERT_NE(guest, nullptr);
    const int32_t guestStamina = guest->GetStamina();
    const int hostAds = LocalAds(0);
    auto adSeen = [&] { return LocalAds(0) > hostAds; };
    auto speechSeen = [&] { return guest->GetStamina() < guestStamina; };
    if (host) {
        ASSERT_NO_FATAL_FAILURE(Act(player, "ad", {{GameScreen::Main, "Action_CreateAD_Button"}, {GameScreen::CreateAd, "SpeechButton"}}, adSeen));
        player.Tell("ad placed");
        ASSERT_TRUE(player.Await("speech given"));
        EXPECT_TRUE(driver.WaitFor(speechSeen, 600)) << "the guest's speech is not seen on the host; " << WeekState();
    } else {
        ASSERT_NO_FATAL_FAILURE(Act(player, "speech", {{GameScreen::Main, "Action_GiveSpeech_Button"}, {GameScreen::Campaign, "SpeechButton"}}, speechSeen));
        player.Tell("speech given");
        ASSERT_TRUE(player.Await("ad placed"));
        EXPECT_TRUE(driver.WaitFor(adSeen, 600)) << "the host's ad is not seen on the guest; " << WeekState();
    }
    player.AnswerPopups();
}

// Both in week 1 with one world, the actions, then the weeks played and compared after each.
void PlayOnlineCampaign(MatchPlayer& player, bool host)
{
    ASSERT_NO_FATAL_FAILURE(AwaitWeekOne(player));
    ASSERT_NO_FATAL_FAILURE(CompareWorlds(player, "week 1"));
    ASSERT_NO_FATAL_FAILURE(ActInWeekOne(player, host));
    for (uint32_t week = 1; week <= kWeeksPlayed; ++week) {
        ASSERT_NO_FATAL_FAILURE(PlayWeek(player, week));
        ASSERT_NO_FATAL_FAILURE(CompareWorlds(player, "week " + std::to_string(week + 1)));
    }
}

// The player of the room's slot marks itself ready, answering the boxes over the room first.
void MarkReady(MatchPlayer& player, CGameSetupWnd& room, int32_t slot)
{
    ProgramDriver& driver = player.Driver();
    const std::string box = "Game_Player_Ready_Checkbox_" + std::to_string(slot + 1);
    for (int i = 0; i < 20 && !room.IsReady(slot); ++i) {
        player.AnswerPopups();
        ASSERT_TRUE(driver.Click(GameScreen::GameSetup, box.c_str()));
        driver.WaitFor([&] { return room.IsReady(slot); }, 60);
    }
    ASSERT_TRUE(room.IsReady(slot)) << driver.Log();
}

// The guest's program starts logged in from its command line and opens the lobby.
void StartTheGuestInTheLobby(ProgramDriver& driver)
{
    ASSERT_TRUE(driver.Start("-W -MULTIPLAYER -LOBBY -USERNAME bob -PASSWORD \"pw b\"")) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Lobby, 3000)) << driver.Log();
}

// The host's room once the guest said it is in: the guest's candidate shows there.
void AwaitTheGuestInTheRoom(MatchPlayer& player, CGameSetupWnd*& room)
{
    ProgramDriver& driver = player.Driver();
    room = FindGameSetupWnd();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(player.Await("guest in room"));
    ASSERT_TRUE(driver.WaitFor([&] { return !std::string(room->GetControl(CGameSetupWnd::kGuestCandidate)->GetText()).empty(); }, 600))
        << driver.Log();
    player.Shot("room_with_guest");
}

void PlayOnlineHost()
{
    MatchPlayer player;
    ASSERT_NO_FATAL_FAILURE(ConnectThroughTheFacilitator(player));
    ProgramDriver& driver = player.Driver();
    ASSERT_NO_FATAL_FAILURE(LogInThroughTheWindow(player, "ann", "pw a"));
    ASSERT_NO_FATAL_FAILURE(LogPackets(player));
    ASSERT_NO_FATAL_FAILURE(CreateGame(player, kGameName, ""));
    player.Tell("room open");
    CGameSetupWnd* room = nullptr;
    ASSERT_NO_FATAL_FAILURE(AwaitTheGuestInTheRoom(player, room));
    // The library's note that the guest is connecting stands over the room until answered.
    ASSERT_NO_FATAL_FAILURE(MarkReady(player, *room, 0));
    ASSERT_TRUE(player.Await("guest ready"));
    ASSERT_TRUE(driver.WaitFor([&] { return room->IsReady(0) && room->IsReady(1); }, 600)) << driver.Log();
    player.Shot("both_ready");
    ASSERT_TRUE(driver.WaitFor([] { MWin* start = ProgramDriver::Control(GameScreen::GameSetup, "Game_Start_Button");
                                    return start && !start->IsDisabled(); }, 1200))
        << driver.Log();
    ASSERT_TRUE(driver.Click(GameScreen::GameSetup, "Game_Start_Button"));
    ASSERT_NO_FATAL_FAILURE(PlayOnlineCampaign(player, true));
    // The host leaves through the game's menu: its program returns to the title menu.
    player.Tell("leaving");
    ASSERT_TRUE(driver.Click(GameScreen::Main, "Menu_Button")) << "no menu button in the campaign";
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Options, 600)) << driver.Log();
    player.Shot("game_menu");
    ASSERT_TRUE(driver.Click(GameScreen::Options, "Options_Menu_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 600)) << driver.Log();
    player.Shot("title_after_leaving");
    EXPECT_FALSE(GetGame()->IsCampaignRunning());
    EXPECT_FALSE(GetGame()->IsMultiplayer());
    player.Tell("left");
    player.Await("done");
}

void PlayOnlineGuest()
{
    MatchPlayer player;
    ASSERT_NO_FATAL_FAILURE(ConnectThroughTheFacilitator(player));
    ProgramDriver& driver = player.Driver();
    // The program's online start: logged in from its command line, it opens the lobby.
    ASSERT_NO_FATAL_FAILURE(StartTheGuestInTheLobby(driver));
    player.Shot("lobby");
    ASSERT_NO_FATAL_FAILURE(LogPackets(player));
    ASSERT_TRUE(player.Await("room open"));
    ASSERT_NO_FATAL_FAILURE(AwaitListedGame(player, kGameName));
    EXPECT_FALSE(ListedGame(kGameName)->GetData().isPrivate);
    EXPECT_STREQ(ListedGame(kGameName)->GetData().playerName, "Ann");
    player.Shot("host_game_listed");
    ASSERT_NO_FATAL_FAILURE(JoinListedGame(player, kGameName, nullptr));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::GameSetup, 1200)) << driver.Log();
    CGameSetupWnd* room = FindGameSetupWnd();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(driver.WaitFor([&] { return !std::string(room->GetControl(CGameSetupWnd::kHostCandidate)->GetText()).empty(); }, 600))
        << driver.Log();
    player.Shot("guest_room");
    player.Tell("guest in room");
    ASSERT_NO_FATAL_FAILURE(MarkReady(player, *room, 1));
    player.Tell("guest ready");
    ASSERT_NO_FATAL_FAILURE(PlayOnlineCampaign(player, false));
    ASSERT_TRUE(player.Await("leaving"));
    ASSERT_NO_FATAL_FAILURE(ContinueAgainstComputer(player, kWeeksPlayed + 1, "HostQuitContinue"));
    player.Tell("done");
}

// The host's program dies once its game is listed: the service still lists it.
void PlayVanishingHost()
{
    MatchPlayer player;
    ASSERT_NO_FATAL_FAILURE(ConnectThroughTheFacilitator(player));
    ASSERT_NO_FATAL_FAILURE(LogInThroughTheWindow(player, "ann", "pw a"));
    ASSERT_NO_FATAL_FAILURE(CreateGame(player, kGameName, ""));
    player.Tell("room open");
    std::error_code ignored;
    std::filesystem::remove_all(player.Driver().Install().parent_path(), ignored);
    std::raise(SIGKILL);
}

// The guest's join of the listed game finds no host: after its attempts it is told, with the
// game's ports, and finds its way back to the lobby.
void PlayJoinerOfAGoneHost()
{
    MatchPlayer player;
    ASSERT_NO_FATAL_FAILURE(ConnectThroughTheFacilitator(player));
    ProgramDriver& driver = player.Driver();
    ASSERT_NO_FATAL_FAILURE(StartTheGuestInTheLobby(driver));
    ASSERT_TRUE(player.Await("room open"));
    ASSERT_NO_FATAL_FAILURE(AwaitListedGame(player, kGameName));
    ASSERT_NO_FATAL_FAILURE(JoinListedGame(player, kGameName, nullptr));
    classGame* game = GetGame();
    std::string text;
    TextFormatter::Format(GetStringTables()->GetString("Errors", "TidewellFailedConnect"),
                          {FormatArg(game->GetDatabasePort()), FormatArg(game->GetServerPort())}, text);
    ASSERT_NO_FATAL_FAILURE(AnswerBoxBackToLobby(player, text, "host_gone", 240));
    EXPECT_FALSE(game->IsMultiplayer());
}

// The host's data files differ from the guest's (one text changed in its installation): its
// lobby warns it, and the guest's lobby lists its game but refuses to join it.
void PlayHostWithOtherData()
{
    MatchPlayer player;
    const std::filesystem::path file = player.Driver().Install() / "Data" / "English" / "PrintShopTemplates.xml";
    std::string text = bxtest::readFile(file);
    const size_t at = text.find("A tall poster");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 13, "A taller poster");
    std::ofstream(file, std::ios::trunc) << text;
    ASSERT_NO_FATAL_FAILURE(LogInThroughTheWindow(player, "ann", "pw a"));
    ASSERT_NO_FATAL_FAILURE(AnswerBoxBackToLobby(player, GetStringTables()->GetString("Errors", "ModifiedData"), "modified_data", 120));
    ASSERT_NO_FATAL_FAILURE(CreateGame(player, kGameName, ""));
    player.Tell("room open");
    player.Await("done");
}

void PlayGuestOfOtherData()
{
    MatchPlayer player;
    ProgramDriver& driver = player.Driver();
    ASSERT_NO_FATAL_FAILURE(StartTheGuestInTheLobby(driver));
    ASSERT_TRUE(player.Await("room open"));
    ASSERT_NO_FATAL_FAILURE(AwaitListedGame(player, kGameName));
    EXPECT_FALSE(ListedGame(kGameName)->DataMatches());
    ASSERT_NO_FATAL_FAILURE(JoinListedGame(player, kGameName, nullptr));
    ASSERT_NO_FATAL_FAILURE(AnswerBoxBackToLobby(player, GetStringTables()->GetString("Errors", "DifferentDataShort"), "other_data", 120));
    EXPECT_EQ(dynamic_cast<CMessageBox*>(GetGameScreen(GameScreen::MessageBox))->GetTitle(),
              GetStringTables()->GetString("Errors", "DifferentDataCaption"));
    player.Tell("done");
}

constexpr const char* kGamePassword = "tide 42";

// The host's game has a password: it waits in its room until the guest found its way in.
void PlayPrivateHost()
{
    MatchPlayer player;
    ASSERT_NO_FATAL_FAILURE(ConnectThroughTheFacilitator(player));
    ASSERT_NO_FATAL_FAILURE(LogInThroughTheWindow(player, "ann", "pw a"));
    ASSERT_NO_FATAL_FAILURE(CreateGame(player, kGameName, kGamePassword));
    player.Tell("room open");
    CGameSetupWnd* room = nullptr;
    ASSERT_NO_FATAL_FAILURE(AwaitTheGuestInTheRoom(player, room));
    player.Tell("done");
}

// The guest asks with a wrong password first: the service refuses, the box says so over the
// lobby; the right one takes it into the room.
void PlayGuestOfPrivateGame()
{
    MatchPlayer player;
    ASSERT_NO_FATAL_FAILURE(ConnectThroughTheFacilitator(player));
    ProgramDriver& driver = player.Driver();
    ASSERT_NO_FATAL_FAILURE(StartTheGuestInTheLobby(driver));
    ASSERT_TRUE(player.Await("room open"));
    ASSERT_NO_FATAL_FAILURE(AwaitListedGame(player, kGameName));
    EXPECT_TRUE(ListedGame(kGameName)->GetData().isPrivate);
    player.Shot("private_game_listed");
    ASSERT_NO_FATAL_FAILURE(JoinListedGame(player, kGameName, "tide 24"));
    auto* box = dynamic_cast<CMessageBox*>(GetGameScreen(GameScreen::MessageBox));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(driver.WaitFor([] { return ProgramDriver::Shown(GameScreen::MessageBox); }, 600)) << driver.Log();
    player.Shot("wrong_password");
    EXPECT_NE(box->GetText().find("access"), std::string::npos) << box->GetTitle() << " / " << box->GetText();
    EXPECT_FALSE(ProgramDriver::Shown(GameScreen::GameSetup));
    ASSERT_TRUE(driver.Click(GameScreen::MessageBox, "YesBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Lobby, 600)) << driver.Log();
    ASSERT_NO_FATAL_FAILURE(AwaitListedGame(player, kGameName));
    ASSERT_NO_FATAL_FAILURE(JoinListedGame(player, kGameName, kGamePassword));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::GameSetup, 1200)) << driver.Log();
    CGameSetupWnd* room = FindGameSetupWnd();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(driver.WaitFor([&] { return !std::string(room->GetControl(CGameSetupWnd::kHostCandidate)->GetText()).empty(); }, 600))
        << driver.Log();
    player.Shot("guest_room");
    player.Tell("guest in room");
    player.Await("done");
}

// The program started for the lobby whose login fails (a wrong password, or no service where the
// settings point): the login failure's box over the title menu.
void PlayRefusedLogin(const char* password)
{
    MatchPlayer player;
    ProgramDriver& driver = player.Driver();
    ASSERT_TRUE(driver.Start(std::string("-W -MULTIPLAYER -LOBBY -USERNAME bob -PASSWORD ") + password)) << driver.Log();
    // (the screens are made on the program's first frames)
    CMessageBox* box = nullptr;
    auto told = [&] {
        box = dynamic_cast<CMessageBox*>(GetGameScreen(GameScreen::MessageBox));
        return box && ProgramDriver::Shown(GameScreen::MessageBox) &&
               box->GetText() == GetStringTables()->GetString("Errors", "TidewellLoginFailed");
    };
    ASSERT_TRUE(driver.WaitFor(told, 3000)) << (box ? box->GetTitle() + " / " + box->GetText() : "no box") << driver.Log();
    StringTableManager* strings = GetStringTables();
    EXPECT_EQ(box->GetTitle(), strings->GetString("Errors", "TidewellLoginFailedCaption"));
    EXPECT_FALSE(ProgramDriver::Shown(GameScreen::Lobby));
    player.Shot("login_failed");
    ASSERT_TRUE(driver.Click(GameScreen::MessageBox, "YesBtn"));
    EXPECT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 600)) << driver.Log();
    player.Shot("title");
}

// The players' network of their own where the test may make one (root): only a loopback, so the
// game's fixed ports meet no other test's.
void OwnLoopback()
{
    if (geteuid() != 0 || unshare(CLONE_NEWNET) != 0) return;
    if (std::system("ip link set lo up") != 0) std::printf("no loopback in the test's own network; the shared one is used\n");
}

// The service's name in the lab's homes: the name its other certificate was made for.
constexpr const char* kLabServiceName = "other-name.invalid";

// The two ends of the bad link: the host's, where the service and the facilitator run too, and
// the guest's.
constexpr const char* kLinkAddressA = "10.108.2.1";
constexpr const char* kLinkAddressB = "10.108.2.2";

// Programs that "ip netns exec" runs in the namespace resolve the name to the address (the
// namespace's own hosts file, removed with the match).
bool NameInNamespace(const std::string& ns, const std::string& name, const std::string& address)
{
    std::error_code error;
    std::filesystem::create_directories("/etc/netns/" + ns, error);
    std::ofstream hosts("/etc/netns/" + ns + "/hosts");
    hosts << "127.0.0.1 localhost\n" << address << " " << name << "\n";
    return !error && hosts.good();
}

// The referee's part: the service with both players' accounts, both players started against
// it; the player of the slot (when not -1) may be killed once it told the step. With a lab, the
// call runs in the lab's internet (the service and the facilitator start there) and each player
// in the home of a router of its own; with a bad link, the call runs at the link's host end and
// each player at an end of its own. The service's operations, in the order it received them,
// and its state at the end when asked for.
std::vector<std::string> RunOnlineMatch(const std::string& name, int killedSlot = -1, const std::string& killedAfter = "",
                                        const std::vector<std::pair<std::string, std::string>>& guestEnvironment = {},
                                        Json::Value* finalState = nullptr, const bx_test::NatLab* lab = nullptr,
                                        const bxtest::ImpairedLink* link = nullptr)
{
    const bool apart = lab || link;
    if (!apart) OwnLoopback();
    for (const char* variable : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(variable);
    // In the lab the service is reached on the internet's address, and by its control requests
    // on the loopback.
    bxtest::WebService service(apart ? bxtest::WebService::Certificate::OtherName : bxtest::WebService::Certificate::Loopback,
                               apart ? "0.0.0.0" : "127.0.0.1");
    EXPECT_TRUE(service.running()) << service.why();
    if (!service.running()) return {};
    // The facilitator, a proxy coordinator with no proxy server behind it (a forwarding asked of
    // it is refused at once), listed by the service.
    bxtest::TempDir dir;
    std::ofstream(dir.path() / "facilitator.ini") << "[Setup]\nIsProxyCoordinator=1\n";
    mp_test::FacilitatorProcess facilitator({"--settings", (dir.path() / "facilitator.ini").string()});
    EXPECT_TRUE(facilitator.ready);
    if (!facilitator.ready) return {};
    Json::Value seed, server;
    // (on loopback: the library takes no facilitator at 127.0.0.1 from the list)
    server["Address"] = lab ? bx_test::NatLab::FACILITATOR_ADDRESS : link ? kLinkAddressA : "127.0.0.2";
    server["Port"] = static_cast<int>(facilitator.port);
    seed["servers"].append(server);
    service.control("seed", seed);
    for (const auto& [login, password, player] : {std::tuple{"ann", "pw a", "Ann"}, std::tuple{"bob", "pw b", "Bob"}}) {
        Json::Value entry;
        entry["PlayerName"] = player;
        entry["DefaultPlayer"] = true;
        Json::Value players(Json::arrayValue);
        players.append(entry);
        service.seedAccount(login, password, players);
    }
    service.requestLog(true);
    std::string homes[2];
    for (unsigned router = 0; lab && router < 2; ++router) {
        homes[router] = lab->HostNamespace(router, 0);
        EXPECT_TRUE(lab->NameInNamespace(homes[router], kLabServiceName, bx_test::NatLab::FACILITATOR_ADDRESS));
    }
    for (int end = 0; link && end < 2; ++end) {
        homes[end] = link->name(end);
        EXPECT_TRUE(NameInNamespace(homes[end], kLabServiceName, kLinkAddressA));
    }
    const std::vector<std::pair<std::string, std::string>> environment = {
        {"NORVASK_SERVICE_HOST", apart ? kLabServiceName : "127.0.0.1"},
        {"NORVASK_SERVICE_PORT", std::to_string(service.port())},
        {"NORVASK_CA_FILE", service.caFile().string()},
        {"GTEST_ALSO_RUN_DISABLED_TESTS", "1"}};   // the players run the referee's test, whatever its state
    const auto started = std::chrono::steady_clock::now();
    MatchReferee referee(name);
    EXPECT_TRUE(referee.Start(0, "A", ThisTest(), homes[0], environment));
    std::vector<std::pair<std::string, std::string>> guest = environment;
    guest.insert(guest.end(), guestEnvironment.begin(), guestEnvironment.end());
    EXPECT_TRUE(referee.Start(1, "B", ThisTest(), homes[1], guest));
    if (killedSlot >= 0) referee.MayBeKilledAfter(killedSlot, killedAfter);
    const bool passed = referee.Run(std::chrono::seconds(1200));
    EXPECT_TRUE(passed) << "A:\n" << referee.Output(0) << "\nB:\n" << referee.Output(1);
    std::printf("%s: %.1f s\n", name.c_str(), std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    std::vector<std::string> operations;
    std::string listed;
    for (const Json::Value& entry : service.requestLog()) {
        operations.push_back(entry["operation"].asString());
        listed += operations.back() + " ";
    }
    std::printf("service requests: %s\n", listed.c_str());
    if (finalState) *finalState = service.control("state");
    for (int end = 0; link && end < 2; ++end) {
        std::error_code ignored;
        std::filesystem::remove_all("/etc/netns/" + homes[end], ignored);
    }
    return operations;
}

// Whether the service keeps the achievement for the player.
bool HasAchievement(const Json::Value& records, int number)
{
    for (const Json::Value& record : records)
        if (record["AchievementID"].asString() == std::to_string(number)) return true;
    return false;
}

// The service saw the road: both logins, the host's game made, the guest's join, the start,
    // the match's start earned by both players, the game the host left reported incomplete
    // before its quit.
// Over a lossy link a request whose answer was lost may come again: there each is counted at
// least as often, elsewhere exactly.
void ExpectTheMatchsRoad(const std::vector<std::string>& operations, const Json::Value& state, bool lossy = false)
{
    auto expectCount = [&](const char* operation, long count) {
        const long seen = std::count(operations.begin(), operations.end(), operation);
        if (lossy) EXPECT_GE(seen, count) << operation;
        else EXPECT_EQ(seen, count) << operation;
    };
    auto first = [&](const std::string& op) {
        for (size_t i = 0; i < operations.size(); ++i)
            if (operations[i] == op) return static_cast<long>(i);
        return -1L;
    };
    expectCount("Login", 2);
    for (const auto& [before, after] :
         {std::pair{"Login", "CreateGame"}, std::pair{"CreateGame", "JoinGame"}, std::pair{"JoinGame", "StartGame"},
          std::pair{"StartGame", "PostPlayerAchievements"}, std::pair{"StartGame", "PostIncompleteGame"},
          std::pair{"PostIncompleteGame", "QuitGame"}}) {
        EXPECT_GE(first(before), 0) << before;
        EXPECT_LT(first(before), first(after)) << before << " before " << after;
    }
    expectCount("PostPlayerAchievements", 2);
    expectCount("PostIncompleteGame", 1);
    const Json::Value& achievements = state["player_achievements"];
    EXPECT_EQ(achievements.size(), 2u) << achievements.toStyledString();
    for (const std::string& player : achievements.getMemberNames())
        EXPECT_TRUE(HasAchievement(achievements[player], 21)) << player << ": " << achievements[player].toStyledString();
    // The results of the game, as its host left it: not completed, from the host alone.
    Json::Value results;
    for (const char* list : {"games", "cancelled_games"})
        for (const Json::Value& game : state[list])
            if (game.isMember("Results")) results = game["Results"];
    ASSERT_EQ(results.size(), 1u) << state.toStyledString();
    EXPECT_FALSE(results[results.getMemberNames()[0]]["Completed"].asBool());
}

TEST(OnlineMatch, BothLogInMeetInTheLobbyAndPlayWeeksInOneWorld)
{
    const std::string role = MatchPlayer::Role();
    if (role == "A") return PlayOnlineHost();
    if (role == "B") return PlayOnlineGuest();
    Json::Value state;
    const std::vector<std::string> operations = RunOnlineMatch("online_match", -1, "", {}, &state);
    ExpectTheMatchsRoad(operations, state);
}

// The same match with each player at home behind a port-restricted cone NAT of the lab (nothing
// unasked-for comes in), the service and the facilitator on the lab's internet: the players meet
// only through the library's traversal, and the service lists the host at its router's address.
TEST(OnlineMatch, BehindTwoConeNatsThePlayersMeetThroughTheTraversal)
{
    const std::string role = MatchPlayer::Role();
    if (role == "A") return PlayOnlineHost();
    if (role == "B") return PlayOnlineGuest();
    std::string why;
    if (!bx_test::NetworkLab::Available(why)) GTEST_SKIP() << why;
    bx_test::NatLab lab({{bx_test::NatLab::PortRestricted, 1}, {bx_test::NatLab::PortRestricted, 1}});
    ASSERT_TRUE(lab.Ok());
    Json::Value state;
    std::vector<std::string> operations;
    ASSERT_TRUE(lab.RunInFacilitator([&] { operations = RunOnlineMatch("online_match_nat", -1, "", {}, &state, &lab); }));
    ExpectTheMatchsRoad(operations, state);
    // The service saw the host come from its router: behind it, the host's own address is no
    // road to it.
    for (const char* list : {"games", "cancelled_games"})
        for (const Json::Value& game : state[list])
            EXPECT_EQ(game["HostIP"].asString(), bx_test::NatLab::RouterWanAddress(0)) << game.toStyledString();
}

// The same match over a link that loses a tenth of its packets and delays each by 200 ms give or
// take 50 (and so reorders them): the service and the facilitator at the host's end, the guest
// reaching them, and the host, over the link. Both log in, meet and play their weeks in one world.
TEST(OnlineMatch, OverABadLinkThePlayersMeetAndPlayWeeksInOneWorld)
{
    const std::string role = MatchPlayer::Role();
    if (role == "A") return PlayOnlineHost();
    if (role == "B") return PlayOnlineGuest();
    bxtest::ImpairedLink link("bxobad", kLinkAddressA, kLinkAddressB, bxtest::ImpairedLink::Settings{});
    if (!link.ok()) GTEST_SKIP() << link.why();
    Json::Value state;
    std::vector<std::string> operations;
    ASSERT_TRUE(bx_test::NetworkLab::RunInNamespace(link.name(0), [&] {
        operations = RunOnlineMatch("online_match_bad_link", -1, "", {}, &state, nullptr, &link);
    }));
    ExpectTheMatchsRoad(operations, state, true);
    const bxtest::ImpairedLink::Counts counts = link.GetCounts();
    std::printf("online_match_bad_link: packets carried %llu, lost %llu, reordered %llu\n",
                static_cast<unsigned long long>(counts.carried), static_cast<unsigned long long>(counts.lost),
                static_cast<unsigned long long>(counts.reordered));
    EXPECT_GT(counts.lost, 0u);
    EXPECT_GT(counts.reordered, 0u);
}

TEST(OnlineMatch, AGuestJoiningAGoneHostIsToldAndBackInTheLobby)
{
    const std::string role = MatchPlayer::Role();
    if (role == "A") return PlayVanishingHost();
    if (role == "B") return PlayJoinerOfAGoneHost();
    RunOnlineMatch("online_match_host_gone", 0, "room open");
}

TEST(OnlineMatch, AGuestIsRefusedTheGameOfAHostWhoseDataDiffers)
{
    const std::string role = MatchPlayer::Role();
    if (role == "A") return PlayHostWithOtherData();
    if (role == "B") return PlayGuestOfOtherData();
    const std::vector<std::string> operations = RunOnlineMatch("online_other_data");
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "CreateGame"), 1);
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "JoinGame"), 0);
}

TEST(OnlineMatch, APrivateGameRefusesAWrongPasswordAndTakesTheRightOne)
{
    const std::string role = MatchPlayer::Role();
    if (role == "A") return PlayPrivateHost();
    if (role == "B") return PlayGuestOfPrivateGame();
    Json::Value state;
    const std::vector<std::string> operations = RunOnlineMatch("online_private", -1, "", {}, &state);
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "JoinGame"), 2);
    ASSERT_EQ(state["games"].size(), 1u) << state.toStyledString();
    EXPECT_EQ(state["games"][0]["PlayerIDs"].size(), 2u) << state["games"][0].toStyledString();
}

// A login from the command line refused by the service (A), or with no service where the
// settings point (B): each program says so over its title menu.
TEST(OnlineMatch, ARefusedLoginFromTheCommandLineEndsOnTheTitleMenuWithItsBox)
{
    const std::string role = MatchPlayer::Role();
    if (role == "A") return PlayRefusedLogin("wrong");
    if (role == "B") return PlayRefusedLogin("\"pw b\"");
    const std::vector<std::string> operations = RunOnlineMatch("online_login_refused", -1, "", {{"NORVASK_SERVICE_PORT", "9"}});
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "Login"), 1);
}

}  // namespace
