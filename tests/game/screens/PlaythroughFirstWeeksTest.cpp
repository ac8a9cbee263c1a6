// The first weeks of a campaign played with the mouse through the real program (shipped content,
// a fixed seed, the computer on the other side): an ad, a speech, the first headquarters upgraded,
// the ad stopped in the assets window and an activist hired, each through its dialog and checked
// by its effect on the world; the candidate moved by a right click on the map; then the poll shows
// the money spent.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/map/CMapDisplay.h"
#include "game/scene/MapIconData.h"
#include "game/screens/CNewspaperWnd.h"
#include "game/screens/CTVShowPopupWnd.h"
#include "game/shell/CPlaceInterviewProcess.h"
#include "game/shell/MapIconTarget.h"

#include "tests/game/screens/PlaythroughPlayer.h"

namespace {

using namespace playthrough;
using roads::ProgramDriver;

constexpr const char* kRoad = "first_weeks";
constexpr unsigned kSeed = 20121106;
constexpr uint32_t kLastInvitationWeek = 8;

// The player's invitation standing on the map: its forum slot and state (false when none).
bool FindLocalInvitation(int32_t& slot, int32_t& state)
{
    classWorld* world = GetWorld();
    CMapIconManager* icons = GetMapIconManager();
    const classPlayer* local = world ? world->GetPlayer(0) : nullptr;
    if (!icons || !local) return false;
    for (int32_t s = 0; s < static_cast<int32_t>(world->GetForumSlotCount()); ++s) {
        const classWorld::ForumSlot* forum = world->GetForumSlot(s);
        GameMessageIcon icon;
        const int32_t id = FindSlotInterviewIcon(s);
        // An invitation's icon wears the invited side's party.
        if (!forum || forum->owner != -1 || id == -1 || !FindMapIconRecord(*icons, id, icon)) continue;
        // Only a standing invitation: last week's icon may linger a few frames into the next.
        if (CPlaceInterviewProcess::FindIconInState(icon.stateIndex) != id) continue;
        if ((icon.iconType == 35) != (local->GetParty() == 1)) continue;
        slot = s, state = icon.stateIndex;
        return true;
    }
    return false;
}

// The state other than the given one whose anchor lies nearest to it among those a click reaches
// on the map (-1 when none).
int32_t NearestStateOnScreen(int32_t from)
{
    CMapDisplay* display = FindMapDisplay();
    if (!display || !GetWorld()) return -1;
    float origin[3];
    display->GetStateAnchor(from, origin);
    std::vector<std::pair<float, int32_t>> byDistance;
    for (int32_t state = 0; state < GetWorld()->GetStateCount(); ++state) {
        if (state == from) continue;
        float anchor[3];
        display->GetStateAnchor(state, anchor);
        const float dx = anchor[0] - origin[0], dy = anchor[1] - origin[1], dz = anchor[2] - origin[2];
        byDistance.emplace_back(dx * dx + dy * dy + dz * dz, state);
    }
    std::sort(byDistance.begin(), byDistance.end());
    for (const auto& [distance, state] : byDistance) {
        int x = 0, y = 0;
        if (Player::StatePoint(state, x, y)) return state;
    }
    return -1;
}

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
        // The week-1 ad stopped in the assets window: structures and operatives filtered out, the
        // ad's row is the one selected.
        {"stop_ad", 2,
         {{GameScreen::Main, "Candidate_Assets_Button"}, {GameScreen::AssetInfo, "AssetInfo_Filter_Button_1"},
          {GameScreen::AssetInfo, "AssetInfo_Filter_Button_3"}, {GameScreen::AssetInfo, "ActionBtn"},
          {GameScreen::AssetInfo, "DoneButton"}},
         [] { return long(LocalAds()); }, -1},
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

    // The candidate picked on the main screen and sent by a right click to the nearest state on
    // screen: the move costs money and the candidate arrives.
    player.AnswerPopups();
    const int32_t from = candidate->GetCurrentState();
    const int32_t to = NearestStateOnScreen(from);
    ASSERT_GE(to, 0) << "no other state on screen";
    ASSERT_TRUE(driver.Click(GameScreen::Main, "Main_Candidate_Model"));
    const int32_t fundsBeforeMove = local->GetFunds();
    ASSERT_TRUE(player.RightClickState(to)) << "state " << to << " is not on screen";
    EXPECT_TRUE(driver.WaitFor([&] { return candidate->GetCurrentState() == to; }, 600))
        << "the candidate stayed in state " << candidate->GetCurrentState() << ":" << CampaignState();
    EXPECT_LT(local->GetFunds(), fundsBeforeMove) << "the move cost nothing";
    player.AnswerPopups();
    player.Shot("moved");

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
    std::printf("%s frame times: %s\n", kRoad, FrameTimeSummary(driver.FrameMilliseconds()).c_str());
}

// The interview road: the invitation found on the map, the candidate sent there by a right click,
// the show's invitation accepted, the questions answered and the interview's front page read.
TEST(PlaythroughFirstWeeks, AnInterviewTakenWithTheMouse)
{
    ProgramDriver driver;
    struct KeepLog {
        ProgramDriver& driver;
        ~KeepLog() { driver.KeepLog("interview"); }
    } keepLog{driver};
    ASSERT_TRUE(driver.Start("-W")) << driver.Log();
    Player player(driver, "interview");
    std::string why;
    ASSERT_TRUE(player.StartCampaign(kSeed, why)) << why << "\n" << driver.Log();
    classWorld* world = GetWorld();
    ASSERT_NE(world, nullptr);
    classPlayer* local = world->GetPlayer(0);
    ASSERT_TRUE(local && local->GetCandidate());
    player.AnswerPopups();

    // Weeks go by until the player is invited somewhere.
    int32_t slot = -1, state = -1;
    auto invitation = [&] { return FindLocalInvitation(slot, state); };
    while (!driver.WaitFor(invitation, 30) && world->GetCurrentWeek() < kLastInvitationWeek)
        ASSERT_TRUE(player.EndWeek(why)) << why;
    ASSERT_GE(state, 0) << "no invitation by week " << world->GetCurrentWeek() << ":" << CampaignState();
    const uint32_t week = world->GetCurrentWeek();
    const int32_t from = local->GetCandidate()->GetCurrentState();
    std::printf("invited in week %u to state %d (slot %d), the candidate in state %d\n", week, state, slot, from);
    if (from != state) {
        player.AnswerPopups();
        player.Shot("invitation_on_map");
        // The candidate is picked on the main screen and sent by a right click onto the state.
        ASSERT_TRUE(driver.Click(GameScreen::Main, "Main_Candidate_Model"));
        const int32_t fundsBefore = local->GetFunds();
        ASSERT_TRUE(player.RightClickState(state)) << "state " << state << " is not on screen";
        EXPECT_TRUE(driver.WaitFor([&] { return local->GetCandidate()->GetCurrentState() == state; }, 600))
            << "the candidate stayed in state " << local->GetCandidate()->GetCurrentState() << ":" << CampaignState();
        EXPECT_LT(local->GetFunds(), fundsBefore) << "the move cost nothing";
    }
    // (A candidate already standing in the invited state is asked by the show at once: its
    // popup is left for the step below, not answered with the others.)

    // Arriving there, the show invites the candidate; Yes takes the invitation.
    CTVShowPopupWnd* tv = FindTVShowPopupWnd();
    ASSERT_NE(tv, nullptr);
    auto invited = [&] { return ProgramDriver::Shown(GameScreen::TVShowPopup) && !tv->IsNewsMode() && tv->GetForumSlot() == slot; };
    for (int round = 0; round < 10 && !invited(); ++round)
        if (!driver.WaitFor(invited, 60) && !ProgramDriver::Shown(GameScreen::TVShowPopup)) player.AnswerPopups(1);
    ASSERT_TRUE(invited()) << "no invitation offered:" << CampaignState();
    player.Shot("invitation");
    // Arriving may also claim an activist waiting there, whose announcement covers the invitation.
    auto yesReachable = [] { return Reachable(ProgramDriver::Control(GameScreen::TVShowPopup, "YesBtn")); };
    for (int round = 0; round < 10 && !yesReachable(); ++round) player.AnswerPopups(1);
    ASSERT_TRUE(yesReachable()) << CampaignState();
    ASSERT_TRUE(driver.Click(GameScreen::TVShowPopup, "YesBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Interview, 600)) << CampaignState();
    EXPECT_EQ(world->GetForumSlot(slot)->owner, 0);
    player.Shot("interview");

    // The studio: the host's lines skipped, each question answered, until the interview ends on
    // its front page.
    const int answered = player.PlayInterview();
    EXPECT_GE(answered, 1);
    ASSERT_FALSE(ProgramDriver::Shown(GameScreen::Interview)) << "the interview never ended:" << CampaignState();

    // The interview's front page tells of the player's candidate; it is no election page.
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Newspaper, 600)) << CampaignState();
    player.Shot("interview_paper");
    CNewspaperWnd* paper = FindNewspaperWnd();
    ASSERT_NE(paper, nullptr);
    EXPECT_FALSE(paper->IsElectionPage());
    const std::string lastName = local->GetCandidate()->GetLastName();
    EXPECT_NE(ScreenText(GameScreen::Newspaper, "HeadlineTile").find(lastName), std::string::npos)
        << ScreenText(GameScreen::Newspaper, "HeadlineTile");
    ASSERT_TRUE(driver.Click(GameScreen::Newspaper, "DoneBtn"));
    EXPECT_TRUE(driver.WaitFor([] { return !ProgramDriver::Shown(GameScreen::Newspaper); }, 100));
    // The taken invitation left the map; the week goes on.
    EXPECT_EQ(FindSlotInterviewIcon(slot), -1);
    EXPECT_EQ(world->GetCurrentWeek(), week);
    ASSERT_TRUE(player.EndWeek(why)) << why;
    // The week's last records are still on their way: they are read before the program stops.
    driver.WaitFor([] { return false; }, 60);
}

}  // namespace
