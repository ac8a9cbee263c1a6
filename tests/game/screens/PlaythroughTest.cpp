// A campaign played with the mouse: the program runs in this process as a player starts it with
// -QUICKSTART at 1280x720 (shipped content, a fixed seed, the computer on the other side), with
// and without the render thread; only SDL events pushed into its window play it. Whatever popup
// comes up is answered by its kind, each screen reached is saved as a PNG, and each action's
// effect on the campaign is checked in the world. The frame times are printed, not asserted.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ui/MWin.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CHighScoresWnd.h"

#include "tests/game/screens/PlaythroughPlayer.h"

namespace {

using namespace playthrough;

constexpr uint32_t kSeed = 20121106;
// A wide screen shorter than the screens' 768 lines: their bottom buttons must stay reachable.
constexpr int kWidth = 1280, kHeight = 720;

// (One program per process: each variant is a CTest test of its own.)
void PlayWholeCampaign(const char* road, const char* commandLine)
{
    const auto started = std::chrono::steady_clock::now();
    roads::ProgramDriver driver;
    // The screen size the player chose in the options of an earlier run.
    std::filesystem::create_directories(driver.UserFolder());
    std::ofstream(driver.UserFolder() / "Prefs.ini") << "[Video]\nDisplayWidth=" << kWidth << "\nDisplayHeight=" << kHeight << "\n";
    // An empty high-score table (no presets): the campaign's score joins it whatever it is.
    std::ofstream(driver.UserFolder() / "HighScores.BXScoreData");
    ASSERT_TRUE(driver.Start(commandLine)) << driver.Log();
    Player player(driver, road);
    std::string why;
    ASSERT_TRUE(player.StartQuickCampaign(kSeed, why)) << why << "\n" << driver.Log();
    EXPECT_EQ(driver.ShotWidth(), kWidth);
    EXPECT_EQ(driver.ShotHeight(), kHeight);

    classWorld* world = GetWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetCurrentWeek(), 1u);
    classPlayer* local = world->GetPlayer(0);
    classPlayer* opponent = world->GetPlayer(1);
    ASSERT_TRUE(local && opponent && local->GetCandidate() && opponent->GetCandidate());
    EXPECT_NE(local->GetCandidate()->GetLastName(), opponent->GetCandidate()->GetLastName());

    // The start's popups (tips, help) are answered before play.
    player.AnswerPopups();
    player.Shot("week_1");
    MWin* mainScreen = GetGameScreen(GameScreen::Main);
    ASSERT_NE(mainScreen, nullptr);

    // A fund-raiser in the candidate's state: Begin shows the sum, OK holds it and the money comes in.
    const int32_t raisedBefore = local->GetFundsRaised();
    ASSERT_TRUE(driver.Click(GameScreen::Main, "Action_FundRaising_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::FundRaising, 300)) << driver.Log();
    player.Shot("fund_raising");
    ASSERT_TRUE(driver.Click(GameScreen::FundRaising, "BeginBtn"));
    player.Shot("fund_raising_sum");
    ASSERT_TRUE(driver.Click(GameScreen::FundRaising, "OK_Button"));
    EXPECT_FALSE(roads::ProgramDriver::Shown(GameScreen::MessageBox)) << "the fund-raiser was refused";
    EXPECT_TRUE(driver.WaitFor([&] { return local->GetFundsRaised() > raisedBefore; }, 300)) << driver.Log();
    player.AnswerPopups();
    // The candidate panel shows the money raised.
    EXPECT_TRUE(driver.WaitFor([&] { return ScreenText(GameScreen::Main, "Candidate_Funds_Value") == FundsText(local->GetFunds()); }, 100))
        << ScreenText(GameScreen::Main, "Candidate_Funds_Value") << " for " << FundsText(local->GetFunds());

    // End Week (shown once the start's help is answered) moves the campaign to week 2.
    ASSERT_TRUE(driver.Click(GameScreen::Main, "Turn_Button")) << "no End Week button in week 1";
    EXPECT_TRUE(driver.WaitFor([&] { return world->GetCurrentWeek() == 2u; }, 1200)) << driver.Log();
    player.AnswerPopups();
    player.Shot("week_2");
    EXPECT_TRUE(driver.WaitFor([&] { return ScreenText(GameScreen::Main, "Turn_Counter_Values").rfind("2/", 0) == 0; }, 100))
        << ScreenText(GameScreen::Main, "Turn_Counter_Values");

    // Week after week to the election: End Week, whatever popups come, until the campaign is over.
    const uint32_t lastWeek = world->GetLastWeek();
    for (uint32_t week = world->GetCurrentWeek(); !world->IsCampaignOver() && week <= lastWeek + 1; ++week) {
        const auto weekStarted = std::chrono::steady_clock::now();
        player.AnswerPopups();
        if (world->IsCampaignOver()) break;
        if (!player.EndWeek(why)) {
            player.Shot("stuck_week_" + std::to_string(week));
            driver.KeepLog(road);
            FAIL() << why;
        }
        std::printf("week %u ended: %.1f s\n", week,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - weekStarted).count());
    }
    ASSERT_TRUE(world->IsCampaignOver());

    // Election night: the results window opens on nothing reported and counts the states in; at
    // every frame the two tickets and the votes not yet reported make up the map's 538.
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::ElectionResults, 600)) << CampaignState();
    player.Shot("election_night");
    EXPECT_EQ(ScreenText(GameScreen::ElectionResults, "IndyResultsTitle"), "538");
    EXPECT_EQ(ScreenText(GameScreen::ElectionResults, "DemResultsTitle"), "0");
    EXPECT_EQ(ScreenText(GameScreen::ElectionResults, "RepResultsTitle"), "0");
    // The night runs on its own clock, whatever a frame lasts: it is watched for as long as states
    // keep reporting, and fails only when none reports for a long while.
    int badFrames = 0;
    std::string badTally;
    auto unreported = [] { return ScreenText(GameScreen::ElectionResults, "IndyResultsTitle"); };
    bool nightOver = false;
    for (std::string left = unreported(); !nightOver;) {
        const bool moved = driver.WaitFor([&] {
            const int total = Number(ScreenText(GameScreen::ElectionResults, "DemResultsTitle")) +
                              Number(ScreenText(GameScreen::ElectionResults, "RepResultsTitle")) + Number(unreported());
            if (total != 538 && ++badFrames == 1) badTally = std::to_string(total);
            nightOver = roads::ProgramDriver::Shown(GameScreen::Newspaper);
            return nightOver || unreported() != left;
        }, 3000);
        if (!moved) break;
        left = unreported();
    }
    ASSERT_TRUE(nightOver) << "the night stopped with " << unreported() << " votes unreported:" << CampaignState();
    EXPECT_EQ(badFrames, 0) << "a frame of the night showed " << badTally << " votes in all";
    // The whole map reported: no votes left, the winner's count at least the 270 needed.
    EXPECT_EQ(ScreenText(GameScreen::ElectionResults, "IndyResultsTitle"), "0");
    const int leftVotes = Number(ScreenText(GameScreen::ElectionResults, "DemResultsTitle"));
    const int rightVotes = Number(ScreenText(GameScreen::ElectionResults, "RepResultsTitle"));
    EXPECT_EQ(leftVotes + rightVotes, 538);
    MWin* weekCounter = roads::ProgramDriver::Control(GameScreen::Main, "Turn_Counter_Values");
    EXPECT_TRUE(weekCounter && weekCounter->IsHiddenInTree())
        << "the week counter came back on election night: " << ScreenText(GameScreen::Main, "Turn_Counter_Values");
    EXPECT_EQ(local->GetElectoralVotesWon() + opponent->GetElectoralVotesWon(), 538);
    const bool localWon = local->GetElectoralVotesWon() >= opponent->GetElectoralVotesWon();
    classPlayer* winner = localWon ? local : opponent;
    EXPECT_GE(winner->GetElectoralVotesWon(), 270);

    // The result's front page tells of the local candidate; its button opens the summary.
    const std::string localName = local->GetCandidate()->GetLastName();
    const std::string winnerName = winner->GetCandidate()->GetLastName();
    player.Shot("election_paper");
    EXPECT_NE(ScreenText(GameScreen::Newspaper, "HeadlineTile").find(localName), std::string::npos)
        << ScreenText(GameScreen::Newspaper, "HeadlineTile");
    EXPECT_FALSE(roads::ProgramDriver::Shown(GameScreen::EndGameSummary)) << "the summary came with the paper";
    ASSERT_TRUE(driver.Click(GameScreen::Newspaper, "DoneBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::EndGameSummary, 600)) << CampaignState();
    EXPECT_FALSE(roads::ProgramDriver::Shown(GameScreen::Newspaper));

    // The summary tells the local candidate's win or concession, shows the local ticket's
    // electoral votes and enters the score into the high scores once.
    player.Shot("summary");
    EXPECT_NE(ScreenText(GameScreen::EndGameSummary, "CandidateRunningmateTitle").find(localName), std::string::npos)
        << ScreenText(GameScreen::EndGameSummary, "CandidateRunningmateTitle");
    EXPECT_NE(ScreenText(GameScreen::EndGameSummary, "HeadlineTitle").find(localName), std::string::npos)
        << ScreenText(GameScreen::EndGameSummary, "HeadlineTitle");
    EXPECT_EQ(Number(ScreenText(GameScreen::EndGameSummary, "ElectoralVotesValue")), local->GetElectoralVotesWon());
    const std::string score = ScreenText(GameScreen::EndGameSummary, "ScoreValue");
    EXPECT_GT(Number(score), 0) << score;
    auto scoresEntered = [&] {
        CHighScoresWnd* table = FindHighScoresWnd();
        int count = 0;
        for (const HighScoreRecord& record : table ? table->GetScores() : std::vector<HighScoreRecord>{})
            count += record.score == Number(score) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(scoresEntered(), 1) << "score " << score;

    // The exit poll: the winner's and the loser's electoral votes, 538 together; back to the
    // summary, which does not enter the score again.
    ASSERT_TRUE(driver.Click(GameScreen::EndGameSummary, "PollsBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::ExitPoll, 600)) << CampaignState();
    player.Shot("exit_poll");
    EXPECT_EQ(Number(ScreenText(GameScreen::ExitPoll, "ElectoralValue1")), winner->GetElectoralVotesWon());
    EXPECT_EQ(Number(ScreenText(GameScreen::ExitPoll, "ElectoralValue1")) +
                  Number(ScreenText(GameScreen::ExitPoll, "ElectoralValue2")), 538);
    EXPECT_NE(ScreenText(GameScreen::ExitPoll, "WinnerLastNameTitle").find(winnerName), std::string::npos)
        << ScreenText(GameScreen::ExitPoll, "WinnerLastNameTitle");
    ASSERT_TRUE(driver.Click(GameScreen::ExitPoll, "MainMenuBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::EndGameSummary, 600)) << CampaignState();
    EXPECT_EQ(scoresEntered(), 1);

    // Main Menu leaves the campaign for the title menu.
    ASSERT_TRUE(driver.Click(GameScreen::EndGameSummary, "MenuBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 1200)) << CampaignState();
    player.AnswerPopups();
    player.Shot("title_menu");
    EXPECT_FALSE(roads::ProgramDriver::Shown(GameScreen::Main));
    // The decided campaign is over: Resume offers a saved game, not the finished one.
    EXPECT_FALSE(GetGame()->IsCampaignRunning() && !GetGame()->IsCampaignEnded());

    // The log names no missing text, picture or control, and no save that failed (the last
    // week's auto-save is not asked for).
    const std::string log = driver.Log();
    EXPECT_EQ(log.find("String Not Found"), std::string::npos);
    EXPECT_EQ(log.find("Save Game function failed"), std::string::npos);

    driver.KeepLog(road);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: %.1f s, %ld frames, %zu popups answered\n", road, seconds, driver.Frames(),
                player.SeenKinds().size());
    std::printf("%s frame times: %s\n", road, FrameTimeSummary(driver.FrameMilliseconds()).c_str());
}

TEST(Playthrough, AWholeCampaignPlayedWithTheMouse) { PlayWholeCampaign("playthrough", "-W -QUICKSTART"); }

TEST(Playthrough, AWholeCampaignWithTheRenderThread)
{
    PlayWholeCampaign("playthrough_threaded", "-W -QUICKSTART -GFXTHREAD");
}

}  // namespace
