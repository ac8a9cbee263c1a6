// The whole program's flow around its network set-up, driven by input: a guest whose host left
// while it chose its candidate (the room opened next is run from this side; the player chooses
// the world and the candidates again and plays alone against the computer), a quick start, and
// a join whose host never answers.
#include <gtest/gtest.h>

#include <string>

#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/online/CGameSetupWnd.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/ui/MWin.h"
#include "game/online/CLobbyWnd.h"
#include "tests/engine/multiplayer/EngineTestSupport.h"
#include "tests/game/screens/ProgramDriver.h"

namespace {

using roads::ProgramDriver;

void SetBlock(uint8_t* record, int32_t side, const char* player, const char* candidate, int32_t party)
{
    CandidateSetupBlock block = ReadCandidateSetupBlock(record, side);
    block.playerName = player;
    block.candidateName = candidate;
    block.party = party;
    block.homeState = 5;
    WriteCandidateSetupBlock(record, side, block);
}

TEST(ProgramFlow, AGuestWhoseHostLeftChoosesItsSetUpAgainAndPlaysAlone)
{
    ProgramDriver driver;
    ASSERT_TRUE(driver.Start("-W")) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    classGame* game = GetGame();
    classWorld* world = GetWorld();
    ASSERT_TRUE(game && world);

    // The controller as a local-network join leaves a guest: the host's set-up, the guest player 1.
    game->SetMultiplayer(1, 0);
    game->SetNetworkMode(2);
    world->SetActivePlayer(1);
    SetBlock(world->GetWorldSetup(), 0, "Osgood", "DesmondWhitlock", 0);
    SetBlock(world->GetWorldSetup(), 1, "Hattie", "GarrisonThale", 1);
    GetGameScreen(GameScreen::MainMenu)->Hide(1);
    ASSERT_TRUE(game->OpenGameSetup());
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::GameSetup)) << driver.Log();
    CGameSetupWnd* room = FindGameSetupWnd();
    auto* setup = dynamic_cast<CCandidateSetupWnd*>(GetGameScreen(GameScreen::CandidateSetup));
    ASSERT_TRUE(room && setup);
    EXPECT_FALSE(room->IsHostMode());
    driver.Shot("program_flow", "01_guest_room");

    // The guest edits its candidate; meanwhile its host leaves (the receipt's hand-over) and says so.
    ASSERT_TRUE(driver.Click(GameScreen::GameSetup, "Game_Edit_Button_2"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::CandidateSetup, 1200)) << driver.Log();
    ASSERT_EQ(setup->GetMode(), 1);
    game->OnPlayerQuit(0);
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MessageBox, 300)) << "no notice of the host's leaving\n" << driver.Log();
    ASSERT_TRUE(driver.Click(GameScreen::MessageBox, "YesBtn"));
    ASSERT_TRUE(driver.WaitFor([] { return !ProgramDriver::Shown(GameScreen::MessageBox); }, 200));
    EXPECT_NE(game->GetSoloRestartMark(), 0u);

    // Ready brings the room back, run from this side.
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::GameSetup, 600)) << driver.Log();
    EXPECT_TRUE(room->IsHostMode());
    // Whatever road the player takes from here (the world set-up, or Edit) is a single player's.
    EXPECT_FALSE(game->IsMultiplayer());
    EXPECT_EQ(game->GetNetworkMode(), 0);
    EXPECT_EQ(world->GetActivePlayer(), 0u);
    driver.Shot("program_flow", "02_room_alone");

    // The world set-up chosen again, then the own candidate and the computer's.
    ASSERT_TRUE(driver.Click(GameScreen::GameSetup, "Game_Settings_More_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::WorldSetup, 600)) << driver.Log();
    ASSERT_TRUE(driver.Click(GameScreen::WorldSetup, "Create"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::CandidateSetup, 1200)) << driver.Log();
    ASSERT_EQ(setup->GetMode(), 0);
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    ASSERT_TRUE(driver.WaitFor([&] { return ProgramDriver::Shown(GameScreen::CandidateSetup) && setup->GetMode() == 1; },
                               300))
        << "no choice of the opponent after the own candidate (room shown: "
        << ProgramDriver::Shown(GameScreen::GameSetup) << ")\n"
        << driver.Log();
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Main, 3000)) << "no campaign after Start\n" << driver.Log();
    driver.Shot("program_flow", "03_campaign");

    EXPECT_NE(driver.Log().find("GameStarted"), std::string::npos);
    EXPECT_FALSE(game->IsMultiplayer());
    EXPECT_EQ(game->GetNetworkMode(), 0);
    EXPECT_EQ(world->GetActivePlayer(), 0u);
    EXPECT_EQ(world->GetCurrentWeek(), 1u);
    classPlayer* own = world->GetPlayer(0);
    classPlayer* computer = world->GetPlayer(1);
    ASSERT_TRUE(own && computer);
    EXPECT_TRUE(own->GetCandidate() && computer->GetCandidate());
    EXPECT_EQ(computer->GetController(), 1);
    driver.KeepLog("program_flow");
}

// The quick start asks for the candidate set-up through the game controller while the first
// screen is chosen: the request reaches the screens.
TEST(ProgramFlow, AQuickStartOpensTheOwnCandidatesSetUp)
{
    ProgramDriver driver;
    ASSERT_TRUE(driver.Start("-W -QUICKSTART")) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::CandidateSetup, 3000)) << driver.Log();
    auto* setup = dynamic_cast<CCandidateSetupWnd*>(GetGameScreen(GameScreen::CandidateSetup));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetMode(), 0);
    EXPECT_FALSE(ProgramDriver::Shown(GameScreen::MainMenu));
}

// The local network lobby's join of a listed game whose host never answers: five attempts, each
// started once the last one ended, then the box with the lobby database's and the game's ports,
// and the title menu.
TEST(ProgramFlow, AJoinOfAHostThatNeverAnswersEndsOnTheTitleMenuWithItsPorts)
{
    ProgramDriver driver;
    ASSERT_TRUE(driver.Start("-W")) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    classGame* game = GetGame();
    CMultiplayerEngine* engine = game ? game->GetMultiplayerEngine() : nullptr;
    ASSERT_NE(engine, nullptr);
    engine->SetAttemptLimit(1);   // each attempt is one try of the engine's
    const uint16_t dead = mp_test::FreeUdpPort();
    GetGameScreen(GameScreen::MainMenu)->Hide(1);
    const LobbyServices& lobby = GetLobbyServices();
    ASSERT_TRUE(lobby.joinHost);
    lobby.joinHost("127.0.0.1", dead);
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MessageBox, 6000)) << driver.Log();
    // One box, once the join has given up: the engine's own give-ups are the join's to report.
    EXPECT_FALSE(engine->IsStarted()) << "a box while the join still tries";
    MWin* text = ProgramDriver::Control(GameScreen::MessageBox, "DialogueTitle");
    ASSERT_TRUE(text && text->GetText());
    const std::string shown = text->GetText();
    EXPECT_NE(shown.find("6000"), std::string::npos) << shown;
    EXPECT_NE(shown.find(std::to_string(dead)), std::string::npos) << shown;
    driver.Shot("program_flow", "join_failed");
    ASSERT_TRUE(driver.Click(GameScreen::MessageBox, "YesBtn"));
    EXPECT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 300)) << driver.Log();
    EXPECT_FALSE(driver.WaitForScreen(GameScreen::MessageBox, 60)) << "a second box";
}

}  // namespace
