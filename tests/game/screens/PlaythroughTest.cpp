// A campaign played with the mouse: the program runs in this process from the title menu (shipped
// content, a fixed seed, the computer on the other side); only SDL events pushed into its window
// play it. Whatever popup comes up is answered by its kind, each screen reached is saved as a PNG,
// and each action's effect on the campaign is checked in the world.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/foundation/MersenneTwister.h"
#include "engine/ui/MWin.h"
#include "game/campaign/CAIThread.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CHighScoresWnd.h"
#include "game/shell/CBXPopupManager.h"

#include "tests/game/screens/ProgramDriver.h"

namespace {

constexpr const char* kRoad = "playthrough";

// A control's text on one of the screens ("<none>" when it has no such control); the panels
// refresh at the next frame, so a readout is waited for frame by frame.
std::string ScreenText(GameScreen screen, const char* name)
{
    MWin* control = roads::ProgramDriver::Control(screen, name);
    return control ? control->GetText() : "<none>";
}

// The number a readout shows, its thousands separators ignored (-1 when it shows none).
int Number(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    return digits.empty() || digits.size() > 9 ? -1 : std::stoi(digits);
}

// Funds (thousands of dollars) as the candidate panel shows them: "$1,234,000".
std::string FundsText(int64_t thousands)
{
    std::string digits = std::to_string(thousands * 1000);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(size_t(i), ",");
    return "$" + digits;
}
constexpr uint32_t kSeed = 20121106;

// How each popup the campaign may raise is answered: its screen and the buttons to try, in order.
struct PopupAnswer {
    GameScreen screen;
    const char* name;
    std::vector<const char*> buttons;
};
const std::vector<PopupAnswer>& PopupAnswers()
{
    static const std::vector<PopupAnswer> answers = {
        {GameScreen::HelpPad, "help_pad", {"HelpPad_Next_Done_Button"}},
        {GameScreen::MessageBox, "message_box", {"YesBtn", "CloseBtn"}},
        {GameScreen::TVShowPopup, "tv_show", {"YesBtn", "NoBtn"}},
        {GameScreen::Newspaper, "newspaper", {"DoneBtn"}},
        {GameScreen::AnnounceActivist, "activist", {"DoneBtn"}},
        {GameScreen::News, "news", {"DoneBtn", "DoneButton"}},
        // Mid-campaign the party asks for a running mate: the one offered first is taken.
        {GameScreen::CandidateSetup, "running_mate", {"ReadyBtn"}},
    };
    return answers;
}

// Whether a click at the control's centre reaches it: shown, enabled and not under another window.
bool Reachable(MWin* control)
{
    if (!control || control->IsHiddenInTree() || control->IsDisabled()) return false;
    const RECT r = control->GetScreenRect();
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    MWin* from = MWin::GetFocusLock();
    if (!from || !from->HitTest(centre.x, centre.y)) from = MWin::GetRootWindow();
    for (MWin* hit = from ? from->FindWindowAt(centre) : nullptr; hit; hit = hit->GetParent())
        if (hit == control) return true;
    return false;
}

// What the campaign waits for, for a week that does not end.
std::string CampaignState()
{
    std::string out;
    classGame* game = GetGame();
    classWorld* world = GetWorld();
    if (world) out += " week " + std::to_string(world->GetCurrentWeek()) + ", mode " + std::to_string(world->GetActionMode());
    if (game) {
        out += ", week asked " + std::to_string(game->IsWeekRequested(0)) + "/" + std::to_string(game->IsWeekRequested(1));
        if (CAIThread* opponent = game->GetAIThread()) out += ", opponent suspended " + std::to_string(opponent->IsSuspended());
        out += ", computer move " + std::to_string(game->IsComputerMoveUnderWay()) + ", local move " +
               std::to_string(game->IsLocalMoveUnderWay());
    }
    if (CBXPopupManager* popups = GetPopupManager()) {
        out += ", popups current " + std::to_string(popups->GetCurrentKind()) + " queued";
        for (size_t i = 0; i < popups->GetQueueLength(); ++i) out += " " + std::to_string(popups->GetRequest(int32_t(i)).kind);
    }
    for (int i = 0; i < int(GameScreen::Count); ++i)
        if (roads::ProgramDriver::Shown(GameScreen(i))) out += ", screen " + std::to_string(i);
    if (MWin* button = roads::ProgramDriver::Control(GameScreen::Main, "Turn_Button")) {
        const RECT r = button->GetScreenRect();
        const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        out += ", End Week reachable " + std::to_string(Reachable(button)) + " disabled " + std::to_string(button->IsDisabled());
        MWin* lock = MWin::GetFocusLock();
        out += std::string(", lock ") + (lock ? lock->GetName() : "none");
        out += std::string(", capture ") + (MWin::GetCapture() ? MWin::GetCapture()->GetName() : "none");
        std::string chain;
        for (MWin* hit = MWin::GetRootWindow() ? MWin::GetRootWindow()->FindWindowAt(centre) : nullptr; hit; hit = hit->GetParent())
            chain += std::string(" < ") + hit->GetName();
        out += ", at its centre" + chain;
    }
    return out;
}

class Player {
public:
    explicit Player(roads::ProgramDriver& driver) : driver_(driver) {}

    // Answers every popup shown until none is left (each kind's first picture kept); how many.
    int AnswerPopups(int maxAnswers = 40)
    {
        int answered = 0;
        for (bool any = true; any && answered < maxAnswers;) {
            any = false;
            driver_.WaitFor([] { return false; }, 4);
            // The popup in front is answered first: one under another waits until it is uncovered.
            for (const PopupAnswer& popup : PopupAnswers()) {
                if (!roads::ProgramDriver::Shown(popup.screen)) continue;
                for (const char* button : popup.buttons)
                    if (Reachable(roads::ProgramDriver::Control(popup.screen, button))) {
                        Shot(std::string("popup_") + popup.name, /*once=*/true);
                        if (!driver_.Click(popup.screen, button)) continue;
                        any = true;
                        ++answered;
                        seenKinds_.push_back(popup.name);
                        break;
                    }
                if (any) break;
            }
        }
        return answered;
    }

    // One PNG per screen (a name already saved is skipped when once is set).
    void Shot(const std::string& step, bool once = false)
    {
        for (const std::string& taken : shots_)
            if (once && taken == step) return;
        shots_.push_back(step);
        driver_.Shot(kRoad, std::to_string(shots_.size()) + "_" + step);
        EXPECT_GT(driver_.ShotWidth(), 0) << step << ": no screenshot";
        EXPECT_GT(driver_.ShotColours(), 16) << step << ": the frame is blank";
    }

    const std::vector<std::string>& SeenKinds() const { return seenKinds_; }

private:
    roads::ProgramDriver& driver_;
    std::vector<std::string> shots_;
    std::vector<std::string> seenKinds_;
};

TEST(Playthrough, AWholeCampaignPlayedWithTheMouse)
{
    const auto started = std::chrono::steady_clock::now();
    roads::ProgramDriver driver;
    ASSERT_TRUE(driver.Start("-W")) << driver.Log();
    Player player(driver);
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    GlobalMersenneTwister().Seed(kSeed);
    srand(kSeed);
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_1"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::WorldSetup)) << driver.Log();
    ASSERT_TRUE(driver.Click(GameScreen::WorldSetup, "Create"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::CandidateSetup, 1200)) << driver.Log();
    player.Shot("candidate_setup");
    auto* setup = dynamic_cast<CCandidateSetupWnd*>(GetGameScreen(GameScreen::CandidateSetup));
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(driver.ClickAt(GameScreen::CandidateSetup, "CandidateListBoxBack", 100, 36));
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    ASSERT_TRUE(driver.WaitFor([&] { return setup->GetMode() == 1; }, 300)) << driver.Log();
    ASSERT_TRUE(driver.ClickAt(GameScreen::CandidateSetup, "CandidateListBoxBack", 100, 36));
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Main, 3000)) << "no campaign after Start\n" << driver.Log();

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
        ASSERT_TRUE(driver.WaitFor([] { return Reachable(roads::ProgramDriver::Control(GameScreen::Main, "Turn_Button")); }, 600))
            << "no End Week button in week " << week << ":" << CampaignState();
        const std::string before = CampaignState();
        ASSERT_TRUE(driver.Click(GameScreen::Main, "Turn_Button"));
        ASSERT_TRUE(driver.WaitFor([&] { return GetGame()->IsWeekRequested(0) || world->GetCurrentWeek() > week; }, 600))
            << "End Week not taken in week " << week << "; before:" << before << "\nafter:" << CampaignState();
        // While the opponent plays its part, its interviews and news come up: they are answered too.
        auto weekOver = [&] { return world->GetCurrentWeek() > week || world->IsCampaignOver(); };
        for (int round = 0; round < 12 && !weekOver(); ++round) {
            driver.WaitFor(weekOver, 200);
            if (!weekOver()) player.AnswerPopups();
        }
        if (!weekOver()) {
            player.Shot("stuck_week_" + std::to_string(week));
            driver.KeepLog(kRoad);
            FAIL() << "week " << week << " never ended:" << CampaignState();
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
    int badFrames = 0;
    std::string badTally;
    const bool nightOver = driver.WaitFor([&] {
        const int total = Number(ScreenText(GameScreen::ElectionResults, "DemResultsTitle")) +
                          Number(ScreenText(GameScreen::ElectionResults, "RepResultsTitle")) +
                          Number(ScreenText(GameScreen::ElectionResults, "IndyResultsTitle"));
        if (total != 538 && ++badFrames == 1) badTally = std::to_string(total);
        return roads::ProgramDriver::Shown(GameScreen::EndGameSummary);
    }, 6000);
    ASSERT_TRUE(nightOver) << CampaignState();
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

    // The summary tells the local candidate's win or concession, shows the local ticket's
    // electoral votes and enters the score into the high scores once.
    player.Shot("summary");
    const std::string localName = local->GetCandidate()->GetLastName();
    const std::string winnerName = winner->GetCandidate()->GetLastName();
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
    EXPECT_EQ(scoresEntered(), 1);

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

    driver.KeepLog(kRoad);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: %.1f s, %ld frames, %zu popups answered\n", kRoad, seconds, driver.Frames(),
                player.SeenKinds().size());
}

}  // namespace
