// The front end played as a player plays it: the program runs in this process from a fresh user
// folder and only SDL events pushed into its window drive it, screen by screen, with a screenshot
// of each screen reached.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "engine/ui/MWin.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/shell/CBXShell.h"

#include "tests/game/screens/ProgramDriver.h"

namespace {

#ifdef BX_ROADS_THREADED
constexpr const char* kThread = "-GFXTHREAD -W";
constexpr const char* kRoadSuffix = "_threaded";
#else
constexpr const char* kThread = "-W";
constexpr const char* kRoadSuffix = "";
#endif

// A shot of a real screen is neither blank nor one flat colour.
void ExpectDrawn(const roads::ProgramDriver& driver, const std::string& what)
{
    EXPECT_GT(driver.ShotWidth(), 0) << what << ": no screenshot";
    EXPECT_GT(driver.ShotColours(), 16) << what << ": the frame is blank";
}

TEST(FrontEndRoads, Road1SinglePlayerFromTheTitleMenuToWeekTwo)
{
    const std::string road = std::string("road1") + kRoadSuffix;
    const auto started = std::chrono::steady_clock::now();
    roads::ProgramDriver driver;
    ASSERT_TRUE(driver.Start(kThread)) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    driver.Shot(road, "01_title");
    ExpectDrawn(driver, "title menu");

    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_1"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::WorldSetup)) << driver.Log();
    EXPECT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::MainMenu); }, 200))
        << "the title menu stays over the world setup";
    driver.Shot(road, "02_world_setup");
    ExpectDrawn(driver, "world setup");

    // The names typed, the difficulty raised twice, then Create.
    ASSERT_TRUE(driver.Click(GameScreen::WorldSetup, "GameNameValue"));
    driver.TypeText("Road One");
    ASSERT_TRUE(driver.Click(GameScreen::WorldSetup, "DifficultySliderRight"));
    ASSERT_TRUE(driver.Click(GameScreen::WorldSetup, "DifficultySliderRight"));
    driver.Shot(road, "03_world_setup_filled");
    ASSERT_TRUE(driver.Click(GameScreen::WorldSetup, "Create"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::CandidateSetup, 1200)) << driver.Log();
    driver.Shot(road, "04_candidate_setup");
    ExpectDrawn(driver, "candidate setup");
    // The banner of the chosen candidate wears the party's colour: red for the list's default
    // (a Conservative), blue once the first row (a Progressive) is clicked.
    auto bannerPixel = [&] {
        MWin* stats = roads::ProgramDriver::Control(GameScreen::CandidateSetup, "CandidateStatsWnd");
        const RECT r = stats ? stats->GetScreenRect() : RECT{};
        return driver.ShotPixel(r.right - 18, r.top + 14);
    };
    auto bannerIs = [&](bool blue) {
        const uint32_t p = bannerPixel();
        const int r = (p >> 16) & 0xFF, b = p & 0xFF;
        return blue ? b > r + 60 : r > b + 60;
    };
    EXPECT_TRUE(bannerIs(false)) << std::hex << bannerPixel();
    ASSERT_TRUE(driver.ClickAt(GameScreen::CandidateSetup, "CandidateListBoxBack", 100, 36));
    driver.Shot(road, "05_candidate_chosen");
    EXPECT_TRUE(bannerIs(true)) << std::hex << bannerPixel();
    auto* setup = dynamic_cast<CCandidateSetupWnd*>(GetGameScreen(GameScreen::CandidateSetup));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetMode(), 0);

    // Ready: the opponent's turn (mode 1); the first row of the other party, then Start.
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    ASSERT_TRUE(driver.WaitFor([&] { return setup->GetMode() == 1; }, 300)) << driver.Log();
    driver.Shot(road, "06_opponent_setup");
    ExpectDrawn(driver, "opponent setup");
    ASSERT_TRUE(driver.ClickAt(GameScreen::CandidateSetup, "CandidateListBoxBack", 100, 36));
    driver.Shot(road, "07_opponent_chosen");
    EXPECT_TRUE(bannerIs(false)) << std::hex << bannerPixel();

    // Start takes the opponent.
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    EXPECT_TRUE(driver.WaitFor([&] { return driver.Log().find("Opponent chosen") != std::string::npos; }, 60))
        << "Start did not take the opponent";
    // The campaign starts: the main screen in week 1 with both players' candidates.
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Main, 3000)) << "no campaign after Start\n" << driver.Log();
    classWorld* world = GetWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetCurrentWeek(), 1u);
    std::string lastNames[2];
    for (int side = 0; side < 2; ++side) {
        classPlayer* player = world->GetPlayer(side);
        ASSERT_TRUE(player && player->GetCandidate()) << "side " << side << " has no candidate";
        lastNames[side] = player->GetCandidate()->GetLastName();
        EXPECT_FALSE(lastNames[side].empty());
    }
    EXPECT_NE(lastNames[0], lastNames[1]);
    driver.Shot(road, "08_week_1");
    ExpectDrawn(driver, "main screen");

    // A fresh player gets the campaign tips first; their Done closes them.
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::HelpPad, 300)) << "no campaign tips in week 1";
    ASSERT_TRUE(driver.Click(GameScreen::HelpPad, "HelpPad_Back_Button"));
    EXPECT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::HelpPad); }, 60));

    // The week ends through the main screen's turn button; the computer then plays its week.
    ASSERT_TRUE(driver.Click(GameScreen::Main, "Turn_Button"));
    ASSERT_TRUE(driver.WaitFor([&] { return world->GetCurrentWeek() == 2u; }, 1200)) << driver.Log();
    for (int side = 0; side < 2; ++side) {
        classPlayer* player = world->GetPlayer(side);
        ASSERT_TRUE(player && player->GetCandidate()) << "side " << side << " lost its candidate";
        EXPECT_EQ(player->GetCandidate()->GetLastName(), lastNames[side]);
    }
    EXPECT_TRUE(driver.WaitForScreen(GameScreen::Main, 300));
    driver.Shot(road, "09_week_2");
    ExpectDrawn(driver, "main screen in week 2");
    // Neither side of the computer's thread waited the other out.
    for (const char* stall : {"did not answer the pause request", "hand-over timed out"})
        EXPECT_EQ(driver.Log().find(stall), std::string::npos) << stall;

    driver.KeepLog(road);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: %.1f s, %ld frames\n", road.c_str(), seconds, driver.Frames());
}

}  // namespace
