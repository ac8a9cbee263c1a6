// The first weeks of a campaign played with the mouse through the real program (shipped content,
// a fixed seed, the computer on the other side): an ad, a speech, the first headquarters upgraded
// and an activist hired, each through its dialog and checked by its effect on the world; then the
// poll shows the money spent.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"

#include "tests/game/screens/PlaythroughPlayer.h"

namespace {

using namespace playthrough;
using roads::ProgramDriver;

constexpr const char* kRoad = "first_weeks";
constexpr unsigned kSeed = 20121106;

int LocalAds()
{
    int count = 0;
    for (const classAd* ad = GetWorld()->GetFirstAd(); ad; ad = ad->GetNextAd()) count += ad->GetOwnerSide() == 0 ? 1 : 0;
    return count;
}

// One action of the week: the clicks that make it, each on a screen that must show first, and the
// number it must change.
struct Click {
    GameScreen screen;
    const char* control;
};
struct Action {
    const char* name;
    uint32_t week;
    std::vector<Click> clicks;
    std::function<long()> measure;
    int change;   // +1 the number grows, -1 it shrinks
};

TEST(PlaythroughFirstWeeks, EachActionThroughItsDialog)
{
    const auto started = std::chrono::steady_clock::now();
    ProgramDriver driver;
    // The program's log is kept beside the pictures however the road ends.
    struct KeepLog {
        ProgramDriver& driver;
        ~KeepLog() { driver.KeepLog(kRoad); }
    } keepLog{driver};
    ASSERT_TRUE(driver.Start("-W")) << driver.Log();
    Player player(driver, kRoad);
    std::string why;
    ASSERT_TRUE(player.StartCampaign(kSeed, why)) << why << "\n" << driver.Log();
    classWorld* world = GetWorld();
    ASSERT_NE(world, nullptr);
    classPlayer* local = world->GetPlayer(0);
    ASSERT_TRUE(local && local->GetCandidate());
    player.AnswerPopups();
    player.Shot("week_1");

    // The week's actions through their dialogs, the player's own first ad among them.
    classCandidate* candidate = local->GetCandidate();
    auto levelHere = [&] {
        const classState* here = world->GetClassState(candidate->GetCurrentState());
        return here ? long(here->GetStructureLevel(0)) : 0L;
    };
    // (An operative costs five points of political capital, which the campaign has by week 6.)
    const std::vector<Action> actions = {
        {"ad", 1, {{GameScreen::Main, "Action_CreateAD_Button"}, {GameScreen::CreateAd, "SpeechButton"}}, [] { return long(LocalAds()); }, +1},
        {"speech", 1, {{GameScreen::Main, "Action_GiveSpeech_Button"}, {GameScreen::Campaign, "SpeechButton"}},
         [&] { return long(candidate->GetCurrentStamina()); }, -1},
        // The candidate starts at home, beside the campaign's first headquarters: Build upgrades it.
        {"headquarters", 2, {{GameScreen::Main, "Action_Build_Button"}, {GameScreen::Headquarters, "UpgradeBtn"}}, levelHere, +1},
        {"activist", 6,
         {{GameScreen::Main, "Action_Interest_Button"}, {GameScreen::SpecialInterest, "OperativeBtn"},
          {GameScreen::PoliticalCapital, "EndorsementBtn1"}, {GameScreen::PoliticalCapital, "WinBtn"}},
         [&] { return long(local->GetPoliticalCapitalSpent()); }, +1},
    };
    int32_t spentBefore = local->GetFundsSpent();
    for (const Action& action : actions) {
        SCOPED_TRACE(action.name);
        while (world->GetCurrentWeek() < action.week) ASSERT_TRUE(player.EndWeek(why)) << why;
        player.AnswerPopups();
        const long before = action.measure();
        for (const Click& click : action.clicks) {
            ASSERT_TRUE(driver.WaitForScreen(click.screen, 300)) << "no screen " << int(click.screen) << ":" << CampaignState();
            player.AnswerPopups();   // the first opening of a dialog may bring its help
            player.Shot(std::string("action_") + action.name, true);
            ASSERT_TRUE(Reachable(ProgramDriver::Control(click.screen, click.control))) << click.control << ":" << CampaignState();
            ASSERT_TRUE(driver.Click(click.screen, click.control)) << click.control;
        }
        EXPECT_FALSE(ProgramDriver::Shown(GameScreen::MessageBox)) << "refused: " << ScreenText(GameScreen::MessageBox, "DialogueTitle");
        const bool changed = driver.WaitFor([&] { return (action.measure() - before) * action.change > 0; }, 300);
        EXPECT_TRUE(changed) << "still " << action.measure();
        player.AnswerPopups();
    }
    EXPECT_GT(local->GetFundsSpent(), spentBefore);

    // The poll during the campaign puts the player first: the money spent so far.
    ASSERT_TRUE(driver.Click(GameScreen::Main, "Infobar_Polls_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::ExitPoll, 300)) << CampaignState();
    player.Shot("poll");
    EXPECT_TRUE(driver.WaitFor([&] { return ScreenText(GameScreen::ExitPoll, "MoneyValue1") == FundsText(local->GetFundsSpent()); }, 60))
        << ScreenText(GameScreen::ExitPoll, "MoneyValue1") << " for " << FundsText(local->GetFundsSpent());
    ASSERT_TRUE(driver.Click(GameScreen::ExitPoll, "MainMenuBtn"));
    ASSERT_TRUE(driver.WaitFor([] { return !ProgramDriver::Shown(GameScreen::ExitPoll); }, 300));

    const std::string log = driver.Log();
    EXPECT_EQ(log.find("String Not Found"), std::string::npos);
    std::printf("%s: %.1f s, %ld frames\n", kRoad,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), driver.Frames());
}

}  // namespace
