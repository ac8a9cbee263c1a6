/*
 * Takes one player's program through its screens by clicks and bounded waits, and fails the
 * running test when a screen, box or week does not come. The way leads from the lobby, by
 * CreateGame or by AwaitListedGame and JoinListedGame, to AwaitWeekOne, after which PlayWeek and
 * CompareWorlds can follow week by week. Steps such as AwaitWeekOne and CompareWorlds wait for the
 * other player, so both processes have to take them. A failed ASSERT returns only from the
 * function it stands in, so a caller has to check for fatal failures before it goes on. The marker
 * counters and the saved packet callback are kept for the whole process.
 */
#include "tests/game/online/match/MatchSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/online/CLobbyWnd.h"
#include "game/online/CLoginWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/shell/CTurnIncrementProcess.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameStrings.h"
#include "tests/game/online/match/MatchWorld.h"

namespace match {

using roads::ProgramDriver;

std::string ThisTest()
{
    // The test info is null outside a running test, so call this only from within one.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

void CreateGame(MatchPlayer& player, const std::string& gameName, const std::string& password)
{
    ProgramDriver& driver = player.Driver();
    ASSERT_TRUE(driver.Click(GameScreen::Lobby, "CreateBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::WorldSetup, 600)) << driver.Log();
    ASSERT_TRUE(player.Retype(GameScreen::WorldSetup, "GameNameValue", gameName));
    player.Shot("world_setup");
    ASSERT_TRUE(driver.Click(GameScreen::WorldSetup, "Create"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::CandidateSetup, 1200)) << driver.Log();
    // The candidate is picked by a position inside the list's background control, not by a name,
    // so a change of the list's layout can change or lose the choice.
    ASSERT_TRUE(driver.ClickAt(GameScreen::CandidateSetup, "CandidateListBoxBack", 100, 36));
    player.Shot("candidate_setup");
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    // The game's password, asked before the room opens (none makes a public game).
    ASSERT_TRUE(driver.WaitFor([] { return ProgramDriver::Shown(GameScreen::Login) && FindLoginWnd() &&
                                           FindLoginWnd()->GetMode() == CLoginWnd::kHostPrivate; }, 600))
        << driver.Log();
    // Without a password the field is left as it is and the button below is still clicked, since
    // the prompt has to be answered either way.
    if (!password.empty()) ASSERT_TRUE(player.Retype(GameScreen::Login, "Quorvane_Login_Password_Value", password));
    player.Shot("host_password");
    ASSERT_TRUE(driver.Click(GameScreen::Login, "Quorvane_Login_Login_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::GameSetup, 600)) << driver.Log();
    player.Shot("room");
}

CJoinGameEntryWnd* ListedGame(const std::string& gameName)
{
    // The lobby is looked up on each call, so this can be polled before the lobby exists; it is
    // then simply "not listed".
    CLobbyWnd* lobby = FindLobbyWnd();
    if (!lobby) return nullptr;
    // Rows without data are passed over, and of several games with the same name the first row
    // wins.
    for (CJoinGameEntryWnd* row : lobby->GetListedRows())
        if (row && row->HasData() && row->GetData().gameName == gameName) return row;
    return nullptr;
}

void AwaitListedGame(MatchPlayer& player, const std::string& gameName)
{
    ProgramDriver& driver = player.Driver();
    // At most five refreshes, and none when the game is listed already. The result of each wait is
    // dropped because the loop condition and the final assert look at the list again.
    for (int i = 0; i < 5 && !ListedGame(gameName); ++i) {
        ASSERT_TRUE(driver.Click(GameScreen::Lobby, "RefreshBtn"));
        driver.WaitFor([&] { return ListedGame(gameName) != nullptr; }, 60);
    }
    ASSERT_NE(ListedGame(gameName), nullptr) << driver.Log();
}

void JoinListedGame(MatchPlayer& player, const std::string& gameName, const char* password)
{
    ProgramDriver& driver = player.Driver();
    // The row is looked up here and not passed in, so the game has to be listed at this moment;
    // AwaitListedGame sees to that.
    CJoinGameEntryWnd* row = ListedGame(gameName);
    ASSERT_NE(row, nullptr);
    const RECT list = ProgramDriver::Control(GameScreen::Lobby, "GameListBoxBack")->GetScreenRect();
    const RECT r = row->GetScreenRect();
    // The click is given relative to the list, while both rectangles are in screen coordinates. A
    // row from 100 to 300 across in a list whose left edge is at 80 is clicked at (100 + 300) / 2
    // - 80 = 120.
    ASSERT_TRUE(driver.ClickAt(GameScreen::Lobby, "GameListBoxBack", (r.left + r.right) / 2 - list.left,
                               (r.top + r.bottom) / 2 - list.top));
    ASSERT_TRUE(driver.Click(GameScreen::Lobby, "JoinBtn"));
    // Null means that no prompt is expected. An empty string is not null and still waits for the
    // prompt and answers it.
    if (!password) return;
    // The same login screen serves the host's and the guest's prompt, so the mode is checked as
    // well as its being shown.
    ASSERT_TRUE(driver.WaitFor([] { return ProgramDriver::Shown(GameScreen::Login) && FindLoginWnd() &&
                                           FindLoginWnd()->GetMode() == CLoginWnd::kJoinPrivate; }, 300))
        << driver.Log();
    ASSERT_TRUE(player.Retype(GameScreen::Login, "Quorvane_Login_Password_Value", password));
    player.Shot("join_password");
    ASSERT_TRUE(driver.Click(GameScreen::Login, "Quorvane_Login_Login_Button"));
}

void AnswerBoxBackToLobby(MatchPlayer& player, const std::string& text, const std::string& shot, int seconds)
{
    ProgramDriver& driver = player.Driver();
    // The box object is fetched before the box is shown, which is why the check below asks for
    // Shown and not only for the text.
    auto* box = dynamic_cast<CMessageBox*>(GetGameScreen(GameScreen::MessageBox));
    ASSERT_NE(box, nullptr);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    auto told = [&] { return ProgramDriver::Shown(GameScreen::MessageBox) && box->GetText() == text; };
    // The bound is in real time, so the wait's own limit is put out of reach and the clock ends
    // it. The assert after it tells whether the box or the bound came first.
    driver.WaitFor([&] { return told() || std::chrono::steady_clock::now() > bound; }, std::numeric_limits<int>::max());
    ASSERT_TRUE(told()) << "no box \"" << text << "\"; shown: \"" << box->GetTitle() << "\" \"" << box->GetText() << "\""
                        << driver.Log();
    player.Shot(shot);
    ASSERT_TRUE(driver.Click(GameScreen::MessageBox, "YesBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Lobby, 600)) << driver.Log();
    EXPECT_FALSE(ProgramDriver::Shown(GameScreen::GameSetup));
}

namespace {

// A marker the other player's program sent behind its records on one of the records' channels:
// the engine hands a channel's messages on in the order they were sent, so once the marker is
// seen every record sent before it on that channel was handed to the game.
constexpr char kMarker[] = "bx-match-marker ";
// The position in this array is also the index into g_markerSeen, so the two always have the same
// length.
constexpr int kRecordChannels[] = {kHostScopeChannel, kAnyScopeChannel};
std::atomic<int> g_markerSeen[std::size(kRecordChannels)];   // the latest round seen, by channel
std::atomic<int> g_markerRound{0};                           // the latest round sent
// The callback found on the engine when TakeMarkers was put in front of it; null when there was
// none.
MultiplayerPacketCallback g_gameCallback = nullptr;

// In front of the game's own packet callback: takes the other player's markers, hands on the rest.
int TakeMarkers(const MultiplayerPacket* packet)
{
    if (packet && packet->data) {
        const uint8_t* end = packet->data + packet->length;
        // Searched for in the whole packet, not only at its start. The "- 1" leaves out the
        // terminating zero, which is not sent.
        const uint8_t* at = std::search(packet->data, end, kMarker, kMarker + sizeof kMarker - 1);
        if (at != end) {
            int round = 0, channel = -1;
            // The packet has no terminating zero of its own; the copy gives sscanf one and ends at
            // the packet's length.
            const std::string text(at + sizeof kMarker - 1, end);
            if (std::sscanf(text.c_str(), "%d %d", &round, &channel) == 2)
                for (size_t i = 0; i < std::size(kRecordChannels); ++i)
                    if (kRecordChannels[i] == channel && g_markerSeen[i].load() < round) g_markerSeen[i].store(round);
            // A marker is taken here even when its numbers cannot be read, so the game's callback
            // never gets one.
            return 1;
        }
    }
    return g_gameCallback ? g_gameCallback(packet) : 0;
}

// Both players have applied every record the other sent before it came here. A round sends a
// marker behind the own records on each of their channels and waits for the other's. A record
// applied in the first round may be a request the other answers with a confirmed record (a
// guest's ask that its host decides for both): the second round's markers follow those answers.
void AwaitOthersRecords(MatchPlayer& player)
{
    ProgramDriver& driver = player.Driver();
    classGame* game = GetGame();
    CMultiplayerEngine* engine = game ? game->GetMultiplayerEngine() : nullptr;
    ASSERT_NE(engine, nullptr);
    // Saved only when another callback is in place: saving TakeMarkers as the game's callback
    // would make it call itself without end.
    if (engine->GetPacketCallback() != &TakeMarkers) {
        g_gameCallback = engine->GetPacketCallback();
        engine->SetPacketCallback(&TakeMarkers);
    }
    for (int pass = 0; pass < 2; ++pass) {
        // The counter runs on over calls, so an earlier call's markers cannot satisfy a later one:
        // the first call uses rounds 1 and 2, the second 3 and 4. Both players therefore have to
        // make this call equally often.
        const int round = ++g_markerRound;
        for (int channel : kRecordChannels) {
            // The channel is written into the text because TakeMarkers reads it from there, not
            // from the packet's other fields.
            const std::string marker = kMarker + std::to_string(round) + " " + std::to_string(channel);
            ASSERT_TRUE(engine->SendGameData(marker.data(), static_cast<uint32_t>(marker.size()), channel, FALSE,
                                             kGameMessagePriority))
                << "no marker sent on channel " << channel;
        }
        // What is still on its way arrives within the resends' time.
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // "At least" and not "equal", because the other player may already have sent its next
        // round.
        auto seen = [&] {
            return std::all_of(std::begin(g_markerSeen), std::end(g_markerSeen), [&](const auto& s) { return s.load() >= round; });
        };
        driver.WaitFor([&] { return seen() || std::chrono::steady_clock::now() > bound; }, std::numeric_limits<int>::max());
        ASSERT_TRUE(seen()) << "the other player's records of round " << round << " never all came; " << WeekState();
    }
    // Map-icon records wait for a frame's drain.
    ASSERT_TRUE(driver.WaitFor([&] { return game->GetDeferredMessages().Count() == 0; }, 600)) << WeekState();
}

}  // namespace

// Both players have to call this: the exchange of markers at its end waits until the other sends
// its own.
void AwaitWeekOne(MatchPlayer& player)
{
    ProgramDriver& driver = player.Driver();
    ASSERT_TRUE(driver.WaitFor([] { return ProgramDriver::Shown(GameScreen::Main); }, 3000)) << driver.Log();
    classWorld* world = GetWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetCurrentWeek(), 1u);
    player.AnswerPopups();
    // Neither the room nor the loading screen stays over the campaign.
    EXPECT_FALSE(ProgramDriver::Shown(GameScreen::GameSetup));
    EXPECT_FALSE(ProgramDriver::Shown(GameScreen::Loading));
    player.Shot("week_1");
    // Each side's week 1 began on its own, when it took the host's start: unlike a later week's,
    // whose end each side's records and end request reach the host before it ends the week for
    // both, nothing yet says what the other sent has arrived.
    ASSERT_NO_FATAL_FAILURE(AwaitOthersRecords(player));
}

void CompareWorlds(MatchPlayer& player, const std::string& when)
{
    const std::string own = WorldDigest();
    // Told before waiting, so that two players doing the same cannot block each other. The key
    // holds the moment too: for "after week 2" the step is "world after week 2=<digest>", and a
    // digest from another moment is not taken for it. Both sides must pass the same text.
    player.Tell("world " + when + "=" + own);
    const std::string other = player.AwaitValue("world " + when);
    // Empty means the other's digest never came; comparing it would only list false differences.
    ASSERT_FALSE(other.empty());
    const std::vector<std::string> differences = WorldDifferences(own, other);
    std::string listed;
    for (const std::string& d : differences) listed += "\n  " + d;
    EXPECT_TRUE(differences.empty()) << "the worlds differ " << when << " (" << MatchPlayer::Role() << " / other):" << listed;
}

// Used in failure messages at any point of a match, so each part is left out when its object is
// missing; week 0 stands for no world.
std::string WeekState()
{
    classGame* game = GetGame();
    classWorld* world = GetWorld();
    const CTurnIncrementProcess* clock = GetTurnIncrementProcess();
    std::string s = "week " + std::to_string(world ? world->GetCurrentWeek() : 0);
    if (game)
        s += " host " + std::to_string(game->IsHost()) + " net " + std::to_string(game->IsMultiplayer()) + " flags " +
             std::to_string(game->GetWeekEndFlag(0)) + std::to_string(game->GetWeekEndFlag(1)) + " tick " +
             std::to_string(game->GetGameState()) + " requests blocked " + std::to_string(game->AreRequestsBlocked());
    // The box object can be there while hidden, so its text is added only when it is on the
    // screen.
    if (auto* box = dynamic_cast<CMessageBox*>(GetGameScreen(GameScreen::MessageBox)); box && ProgramDriver::Shown(GameScreen::MessageBox))
        s += " box \"" + box->GetTitle() + "\" \"" + box->GetText() + "\"";
    if (clock)
        s += " clock active " + std::to_string(clock->IsActive()) + " turn-based " + std::to_string(clock->IsTurnBased()) +
             " end asked " + std::to_string(clock->IsWeekEndRequested()) + " left " + std::to_string(clock->GetWeekTimeLeft());
    return s;
}

namespace {
// Beside the player's installation, not inside it. LogPackets and PacketBytes both take the folder
// from here and so agree on it.
std::filesystem::path PacketFolder(MatchPlayer& player) { return player.Driver().Install().parent_path() / "packets"; }
}  // namespace

void LogPackets(MatchPlayer& player)
{
    classGame* game = GetGame();
    CMultiplayerEngine* engine = game ? game->GetMultiplayerEngine() : nullptr;
    ASSERT_NE(engine, nullptr);
    std::filesystem::create_directories(PacketFolder(player));
    engine->SetPacketLogging(TRUE, EngineTextFromUtf8(PacketFolder(player).string()).c_str());
}

std::pair<uint64_t, uint64_t> PacketBytes(MatchPlayer& player)
{
    // Lines "Snd|Rcv,type,packet,frame,name,bits,...", one per message, in a file per start.
    std::pair<uint64_t, uint64_t> bytes{0, 0};
    std::error_code error;
    // With the error code a missing folder gives an empty loop instead of an exception, so an
    // unlogged player gets 0 and 0.
    for (const auto& entry : std::filesystem::directory_iterator(PacketFolder(player), error)) {
        std::ifstream file(entry.path());
        for (std::string line; std::getline(file, line);) {
            const bool sent = line.rfind("Snd,", 0) == 0;
            if (!sent && line.rfind("Rcv,", 0) != 0) continue;
            size_t at = 0;
            // Five searches, each starting behind the last comma found, end on the comma before
            // the sixth field. In "Snd,1,7,42,move,96,..." that is the one before 96, and 96 / 8 =
            // 12 bytes are added to the sent side.
            for (int field = 0; field < 5 && at != std::string::npos; ++field) at = line.find(',', at + 1);
            // A line with fewer fields, such as one still being written, is left out.
            if (at == std::string::npos) continue;
            // The number ends at the next comma. The division is made for each message and rounds
            // down, so 97 bits also count as 12 bytes.
            const uint64_t bits = std::strtoull(line.c_str() + at + 1, nullptr, 10);
            (sent ? bytes.first : bytes.second) += bits / 8;
        }
    }
    return bytes;
}

void PlayWeek(MatchPlayer& player, uint32_t week)
{
    ProgramDriver& driver = player.Driver();
    classWorld* world = GetWorld();
    ASSERT_NE(world, nullptr);
    // The caller names the week it believes to be current; a player out of step fails here and not
    // later in the wait.
    ASSERT_EQ(world->GetCurrentWeek(), week);
    // PacketBytes counts from the start of the logs, so the week's own share is the difference of
    // two readings.
    const std::pair<uint64_t, uint64_t> before = PacketBytes(player);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(driver.Click(GameScreen::Main, "Turn_Button")) << "no End Week button in week " << week;
    // The click ends only this side's week. The number goes up once the other side has ended its
    // week too, so both players have to be in this step at about the same time.
    ASSERT_TRUE(driver.WaitFor([&] { return world->GetCurrentWeek() == week + 1; }, 900)) << WeekState() << driver.Log();
    const std::pair<uint64_t, uint64_t> after = PacketBytes(player);
    // Printed before the popups are answered, so the time covers the change of week alone.
    // MatchReferee::Run finds this line in the log by ": week ".
    std::printf("%s: week %u to %u in %.1f s; %llu bytes sent, %llu received\n", MatchPlayer::Role().c_str(), week, week + 1,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                static_cast<unsigned long long>(after.first - before.first),
                static_cast<unsigned long long>(after.second - before.second));
    player.AnswerPopups();
    // Named after the week now shown: playing week 3 saves "week_4".
    player.Shot("week_" + std::to_string(week + 1));
}

void ContinueAgainstComputer(MatchPlayer& player, uint32_t week, const char* questionKey)
{
    ProgramDriver& driver = player.Driver();
    StringTableManager* strings = GetStringTables();
    auto* box = dynamic_cast<CMessageBox*>(GetGameScreen(GameScreen::MessageBox));
    ASSERT_NE(box, nullptr);
    // The title alone identifies the notice. The question is compared separately below, so a wrong
    // text is reported while the steps go on.
    const std::string title = strings->GetString("Errors", "PlayerQuit");
    // A killed player is noticed once its connection times out (half a minute).
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    auto told = [&] { return ProgramDriver::Shown(GameScreen::MessageBox) && box->GetTitle() == title; };
    driver.WaitFor([&] { return told() || std::chrono::steady_clock::now() > bound; }, std::numeric_limits<int>::max());
    ASSERT_TRUE(told()) << "no notice of the other player leaving; " << WeekState() << driver.Log();
    player.Shot("other_left");
    EXPECT_EQ(box->GetText(), strings->GetString("Errors", questionKey));
    ASSERT_TRUE(driver.Click(GameScreen::MessageBox, "YesBtn"));
    classGame* game = GetGame();
    classWorld* world = GetWorld();
    // Read before the other side is handed over, so that the check below can show that this player
    // kept its own side.
    const uint32_t local = world->GetActivePlayer();
    // Both conditions are waited for, since the week played below needs the match to be local and
    // the computer's thread to be there.
    ASSERT_TRUE(driver.WaitFor([&] { return !game->IsMultiplayer() && game->GetAIThread(); }, 300)) << WeekState() << driver.Log();
    EXPECT_TRUE(game->IsCampaignRunning());
    // The sides are numbered 0 and 1, so 1 - local is the other one.
    ASSERT_NE(world->GetPlayer(1 - local), nullptr);
    EXPECT_EQ(world->GetPlayer(1 - local)->GetController(), 1);
    EXPECT_EQ(world->GetActivePlayer(), local);
    player.AnswerPopups();
    // The week must still be the current one, as PlayWeek asserts it: pass the week in which the
    // other player left.
    ASSERT_NO_FATAL_FAILURE(PlayWeek(player, week));
}

}  // namespace match
