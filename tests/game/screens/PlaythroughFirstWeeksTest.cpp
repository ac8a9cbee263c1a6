// The first weeks of a campaign played with the mouse through the real program (shipped content,
// a fixed seed, the computer on the other side): an ad, a speech, the first headquarters upgraded,
// the ad stopped in the assets window, an outreach centre built and upgraded in a neighbouring
// state the candidate reaches by a right click on the map, an endorsement won with its clout and
// an activist hired, each through its dialog and checked by its effect on the world; the
// invitation to an interview taken where it stands on the map; then the poll shows the money
// spent.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/campaign/CNewsItem.h"
#include "game/campaign/PartyTriple.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CQRBase.h"
#include "game/content/CScenario.h"
#include "game/content/CState.h"
#include "game/content/InterestGroup.h"
#include "game/map/CMapDisplay.h"
#include "game/scene/MapIconData.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/CNewsWnd.h"
#include "game/screens/CNewspaperWnd.h"
#include "game/screens/CPoliticalCapitalWnd.h"
#include "game/screens/CStateDetailsWnd.h"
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
constexpr uint32_t kEndorsementWeek = 6;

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
    // Of the three nearest the player can click, the wealthiest: which neighbours show depends on
    // the display's framing, and two fund-raisers in a poor one do not pay for the upgrade.
    int32_t best = -1, reachable = 0;
    uint32_t bestWealth = 0;
    for (const auto& [distance, state] : byDistance) {
        int x = 0, y = 0;
        if (!Player::StatePoint(state, x, y)) continue;
        const CState* s = GetWorld()->GetState(state);
        const uint32_t wealth = s ? s->GetWealth() : 0;
        if (best < 0 || wealth > bestWealth) best = state, bestWealth = wealth;
        if (++reachable == 3) break;
    }
    return best;
}

int LocalAds()
{
    int count = 0;
    for (const classAd* ad = GetWorld()->GetFirstAd(); ad; ad = ad->GetNextAd()) count += ad->GetOwnerSide() == 0 ? 1 : 0;
    return count;
}

// The candidate's national stance on every issue, by upper-case name: what an interview's
// answers move.
std::map<std::string, float> NationalStances(classPlayer& player)
{
    std::map<std::string, float> stances;
    classWorld* world = GetWorld();
    for (int32_t i = 0; i < world->GetIssueCount(); ++i)
        if (const CIssue* issue = world->GetIssueByIndex(i)) {
            std::string name = issue->GetName();
            for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
            stances[name] = player.GetModifier(name.c_str(), -1);
        }
    return stances;
}

// The local candidate picked on the main screen and sent by a right click onto the state: the
// move costs money and the candidate arrives.
void MoveCandidate(ProgramDriver& driver, Player& player, int32_t state)
{
    classPlayer* local = GetWorld()->GetPlayer(0);
    player.AnswerPopups();
    ASSERT_TRUE(driver.Click(GameScreen::Main, "Main_Candidate_Model"));
    const int32_t fundsBefore = local->GetFunds();
    ASSERT_TRUE(player.RightClickState(state)) << "state " << state << " is not on screen";
    EXPECT_TRUE(driver.WaitFor([&] { return local->GetCandidate()->GetCurrentState() == state; }, 600))
        << "the candidate stayed in state " << local->GetCandidate()->GetCurrentState() << ":" << CampaignState();
    EXPECT_LT(local->GetFunds(), fundsBefore) << "the move cost nothing";
}

// The player's invitation taken as a player takes it: the candidate sent by a right click onto
// the invited state (unless standing there already), the show's Yes, the questions answered and
// the interview's front page read. The world then holds it: the forum slot is the player's, the
// answers moved the candidate's stances, the interview is in the news and its icon left the map.
void TakeInvitation(ProgramDriver& driver, Player& player, int32_t slot, int32_t state)
{
    classWorld* world = GetWorld();
    classPlayer* local = world->GetPlayer(0);
    const uint32_t week = world->GetCurrentWeek();
    const auto stancesBefore = NationalStances(*local);
    const size_t responsesBefore = player.GivenResponses().size();
    if (local->GetCandidate()->GetCurrentState() != state) {
        player.AnswerPopups();
        player.Shot("invitation_on_map");
        ASSERT_NO_FATAL_FAILURE(MoveCandidate(driver, player, state));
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

    // Each answer moved the candidate's national stance on the issues its response names.
    int named = 0, moved = 0;
    for (size_t i = responsesBefore; i < player.GivenResponses().size(); ++i) {
        const CResponse* response = world->GetScenario()->FindResponse(player.GivenResponses()[i].c_str());
        ASSERT_NE(response, nullptr) << player.GivenResponses()[i];
        for (const ResponseModifier& modifier : response->GetModifiers()) {
            if (modifier.values[0][size_t(local->GetParty())] == 0 || !stancesBefore.count(modifier.issue)) continue;
            ++named;
            moved += local->GetModifier(modifier.issue.c_str(), -1) != stancesBefore.at(modifier.issue) ? 1 : 0;
        }
    }
    EXPECT_GT(named, 0) << "no answer names an issue of the map";
    EXPECT_GT(moved, 0) << "the answers moved no stance";
    // The interview is in the week's news, as the player's.
    CNewsWnd* news = FindNewsWnd();
    ASSERT_NE(news, nullptr);
    int items = 0;
    for (const CNewsItem* item : news->GetArchive().GetWeek(int32_t(week)))
        items += item->GetType() == CNewsItem::kInterview && item->GetPlayer() == 0 ? 1 : 0;
    EXPECT_EQ(items, 1) << "interviews of the player in the news of week " << week;
    // The taken invitation left the map; the week goes on.
    EXPECT_EQ(FindSlotInterviewIcon(slot), -1);
    EXPECT_EQ(world->GetCurrentWeek(), week);
}

// One action of the week: the clicks that make it, each on a screen that must show first (a
// control named, or chosen when its screen shows), and the number it must change; a step to take
// before (the candidate moved).
struct Click {
    GameScreen screen;
    std::string control;
    std::function<std::string()> choose = nullptr;
};
struct Action {
    const char* name;
    uint32_t week;
    std::function<void()> before;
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
    const int32_t home = candidate->GetCurrentState();
    auto levelHere = [&] {
        const classState* here = world->GetClassState(candidate->GetCurrentState());
        return here ? long(here->GetStructureLevel(0)) : 0L;
    };
    // Clout comes from outreach centres alone: one is built in week 2 in the state nearest home
    // (reached by a right click) and upgraded in week 4, once two fund-raisers have paid for it,
    // for three clout a week; the endorsement is the cheapest one the clout shown in the dialog
    // pays for.
    int32_t centre = -1;
    auto moveNextDoor = [&] {
        centre = NearestStateOnScreen(home);
        ASSERT_GE(centre, 0) << "no other state on screen";
        ASSERT_NO_FATAL_FAILURE(MoveCandidate(driver, player, centre));
        player.AnswerPopups();
        player.Shot("moved");
    };
    auto backToCentre = [&] {
        if (candidate->GetCurrentState() != centre) {
            ASSERT_NO_FATAL_FAILURE(MoveCandidate(driver, player, centre));
        }
    };
    const std::vector<Click> fundRaiser = {{GameScreen::Main, "Action_FundRaising_Button"},
                                           {GameScreen::FundRaising, "BeginBtn"},
                                           {GameScreen::FundRaising, "OK_Button"}};
    auto fundsRaised = [&] { return long(local->GetFundsRaised()); };
    std::string endorsed;
    int32_t price = -1, cloutBefore = -1;
    auto cheapestEndorsement = [&]() -> std::string {
        std::string best;
        const int32_t clout = Number(ScreenText(GameScreen::PoliticalCapital, "PoliticalCapitalValue"));
        for (int32_t n = 1; n <= CPoliticalCapitalWnd::kSlots; ++n) {
            const std::string button = "EndorsementBtn" + std::to_string(n);
            const int32_t cost = Number(ScreenText(GameScreen::PoliticalCapital, ("Endorsement_Cost_Title_" + std::to_string(n)).c_str()));
            if (!Reachable(ProgramDriver::Control(GameScreen::PoliticalCapital, button.c_str())) || cost <= 0) continue;
            if (cost > clout || (price >= 0 && cost >= price)) continue;
            best = button, price = cost;
            std::vector<CSpecialInterest*> groups;
            world->ListEndorsements(&groups);
            const size_t position = size_t(FindPoliticalCapitalWnd()->GetFirstPosition() + n - 1);
            endorsed = position < groups.size() ? groups[position]->GetTag() : "";
        }
        EXPECT_FALSE(best.empty()) << "no endorsement for " << clout << " clout";
        cloutBefore = local->GetPRClout();
        EXPECT_EQ(clout, cloutBefore) << "the dialog's balance";
        return best;
    };
    // (An operative costs five points of political capital: by week 6 the campaign has four, and
    // three stamina buy the fifth.)
    const std::vector<Action> actions = {
        {"ad", 1, nullptr, {{GameScreen::Main, "Action_CreateAD_Button"}, {GameScreen::CreateAd, "SpeechButton"}},
         [] { return long(LocalAds()); }, +1},
        {"speech", 1, nullptr, {{GameScreen::Main, "Action_GiveSpeech_Button"}, {GameScreen::Campaign, "SpeechButton"}},
         [&] { return long(candidate->GetCurrentStamina()); }, -1},
        // The candidate starts at home, beside the campaign's first headquarters: Build upgrades it.
        {"headquarters", 2, nullptr, {{GameScreen::Main, "Action_Build_Button"}, {GameScreen::Headquarters, "UpgradeBtn"}}, levelHere, +1},
        // The week-1 ad stopped in the assets window: structures and operatives filtered out, the
        // ad's row is the one selected.
        {"stop_ad", 2, nullptr,
         {{GameScreen::Main, "Candidate_Assets_Button"}, {GameScreen::AssetInfo, "AssetInfo_Filter_Button_1"},
          {GameScreen::AssetInfo, "AssetInfo_Filter_Button_3"}, {GameScreen::AssetInfo, "ActionBtn"},
          {GameScreen::AssetInfo, "DoneButton"}},
         [] { return long(LocalAds()); }, -1},
        {"outreach_centre", 2, moveNextDoor,
         {{GameScreen::Main, "Action_Build_Button"}, {GameScreen::BuildHeadquarters, "BuildHQ_Type_Button_3"},
          {GameScreen::BuildHeadquarters, "BuildHQ_Build_Button"}},
         [&] { return long(local->GetStructureCountInState(7, centre)); }, +1},
        {"fund_raiser", 3, nullptr, fundRaiser, fundsRaised, +1},
        {"fund_raiser_2", 4, backToCentre, fundRaiser, fundsRaised, +1},
        {"outreach_upgrade", 4, nullptr, {{GameScreen::Main, "Action_Build_Button"}, {GameScreen::Headquarters, "UpgradeBtn"}},
         [&] { return long(local->GetStructureCountInState(8, centre)); }, +1},
        {"endorsement", kEndorsementWeek, nullptr,
         {{GameScreen::Main, "Action_Interest_Button"}, {GameScreen::SpecialInterest, "EndorsementBtn"},
          {GameScreen::PoliticalCapital, "", cheapestEndorsement}, {GameScreen::PoliticalCapital, "WinBtn"}},
         [&] { return long(local->GetPRCloutSpent()); }, +1},
        {"capital", 6, nullptr,
         {{GameScreen::Main, "Action_Interest_Button"}, {GameScreen::SpecialInterest, "BuildCapitalBtn"},
          {GameScreen::SpecialInterest, "CancelBtn"}},
         [&] { return long(local->GetPoliticalCapital()); }, +1},
        {"activist", 6, nullptr,
         {{GameScreen::Main, "Action_Interest_Button"}, {GameScreen::SpecialInterest, "OperativeBtn"},
          {GameScreen::PoliticalCapital, "EndorsementBtn1"}, {GameScreen::PoliticalCapital, "WinBtn"}},
         [&] { return long(local->GetPoliticalCapitalSpent()); }, +1},
    };
    // Before a week ends, the player's invitation standing on the map is taken (the game places
    // invitations in weeks of its own: each week is looked at until one comes).
    bool interviewed = false;
    auto endWeek = [&] {
        int32_t slot = -1, state = -1;
        if (!interviewed && driver.WaitFor([&] { return FindLocalInvitation(slot, state); }, 30)) {
            std::printf("invited in week %u to state %d (slot %d), the candidate in state %d\n", world->GetCurrentWeek(),
                        state, slot, candidate->GetCurrentState());
            EXPECT_NE(candidate->GetCurrentState(), state) << "the invitation came where the candidate stands";
            interviewed = true;
            ASSERT_NO_FATAL_FAILURE(TakeInvitation(driver, player, slot, state));
        }
        ASSERT_TRUE(player.EndWeek(why)) << why;
    };
    int32_t spentBefore = local->GetFundsSpent();
    for (const Action& action : actions) {
        SCOPED_TRACE(action.name);
        while (world->GetCurrentWeek() < action.week) ASSERT_NO_FATAL_FAILURE(endWeek());
        player.AnswerPopups();
        if (action.before) {
            ASSERT_NO_FATAL_FAILURE(action.before());
        }
        const long before = action.measure();
        for (const Click& click : action.clicks) {
            ASSERT_TRUE(driver.WaitForScreen(click.screen, 300)) << "no screen " << int(click.screen) << ":" << CampaignState();
            player.AnswerPopups();   // the first opening of a dialog may bring its help
            player.Shot(std::string("action_") + action.name, true);
            const std::string control = click.choose ? click.choose() : click.control;
            ASSERT_TRUE(Reachable(ProgramDriver::Control(click.screen, control.c_str()))) << control << ":" << CampaignState();
            ASSERT_TRUE(driver.Click(click.screen, control.c_str())) << control;
        }
        EXPECT_FALSE(ProgramDriver::Shown(GameScreen::MessageBox)) << "refused: " << ScreenText(GameScreen::MessageBox, "DialogueTitle");
        const bool changed = driver.WaitFor([&] { return (action.measure() - before) * action.change > 0; }, 300);
        EXPECT_TRUE(changed) << "still " << action.measure();
        std::printf("%s in week %u: stamina %d, capital %d, clout %d, funds %d\n", action.name, world->GetCurrentWeek(),
                    candidate->GetCurrentStamina(), local->GetPoliticalCapital(), local->GetPRClout(), local->GetFunds());
        player.AnswerPopups();
    }
    EXPECT_GT(local->GetFundsSpent(), spentBefore);

    // The endorsement: the group endorses the player's side now, for the price the dialog showed.
    const CSpecialInterest* endorser = world->GetScenario()->FindEndorsement(endorsed.c_str());
    ASSERT_NE(endorser, nullptr) << "no group chosen";
    EXPECT_EQ(endorser->GetHolder(), 0) << endorsed;
    EXPECT_EQ(local->GetPRCloutSpent(), price);
    EXPECT_EQ(local->GetPRClout(), cloutBefore - price);

    // The poll during the campaign puts the player first: the money spent so far.
    player.AnswerPopups();
    ASSERT_TRUE(driver.Click(GameScreen::Main, "Infobar_Polls_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::ExitPoll, 300)) << CampaignState();
    player.Shot("poll");
    EXPECT_TRUE(driver.WaitFor([&] { return ScreenText(GameScreen::ExitPoll, "MoneyValue1") == FundsText(local->GetFundsSpent()); }, 60))
        << ScreenText(GameScreen::ExitPoll, "MoneyValue1") << " for " << FundsText(local->GetFundsSpent());
    ASSERT_TRUE(driver.Click(GameScreen::ExitPoll, "MainMenuBtn"));
    ASSERT_TRUE(driver.WaitFor([] { return !ProgramDriver::Shown(GameScreen::ExitPoll); }, 300));

    // Weeks go on until the player has been interviewed.
    while (!interviewed && world->GetCurrentWeek() < kLastInvitationWeek) ASSERT_NO_FATAL_FAILURE(endWeek());
    EXPECT_TRUE(interviewed) << "no invitation by week " << world->GetCurrentWeek();

    const std::string log = driver.Log();
    EXPECT_EQ(log.find("String Not Found"), std::string::npos);
    std::printf("%s: %.1f s, %ld frames\n", kRoad,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), driver.Frames());
    std::printf("%s frame times: %s\n", kRoad, FrameTimeSummary(driver.FrameMilliseconds()).c_str());
    // The week's last records are still on their way: they are read before the program stops.
    driver.WaitFor([] { return false; }, 60);
}

// The interview road: the invitation found on the map, the candidate sent there by a right click
// when it stands elsewhere, the show's invitation accepted, the questions answered and the
// interview's front page read.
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
    std::printf("invited in week %u to state %d (slot %d), the candidate in state %d\n", world->GetCurrentWeek(), state, slot,
                local->GetCandidate()->GetCurrentState());
    ASSERT_NO_FATAL_FAILURE(TakeInvitation(driver, player, slot, state));
    ASSERT_TRUE(player.EndWeek(why)) << why;
    // The week's last records are still on their way: they are read before the program stops.
    driver.WaitFor([] { return false; }, 60);
}

// The national poll as the top bar shows it: the three shares, the undecided spread over both
// sides, in whole numbers.
std::vector<int> PollBarOfTheWeek(const classWorld& world)
{
    PartyTriple poll = world.GetPollHistory(-1);
    poll.DistributeUndecided();
    return {int(poll[0]), int(poll[1]), int(poll[2])};
}

std::vector<int> PollBarShown()
{
    return {Number(ScreenText(GameScreen::Main, "Infobar_Polls_Dem_Value")),
            Number(ScreenText(GameScreen::Main, "Infobar_Polls_Rep_Value")),
            Number(ScreenText(GameScreen::Main, "Infobar_Polls_Ind_Value"))};
}

std::string Shares(const std::vector<int>& shares)
{
    std::string text;
    for (int share : shares) text += std::to_string(share) + " ";
    return text;
}

// A quick save of the running week loaded from the game menu, as soon as the player's part of
// the week begins: the loaded campaign runs with the menu closed.
void SaveAndLoad(ProgramDriver& driver, Player& player)
{
    std::string why;
    const uint32_t week = GetWorld()->GetCurrentWeek();
    ASSERT_TRUE(player.QuickSave(why)) << why;
    const std::filesystem::path quick = driver.UserFolder() / "Saves" / (SaveGameText("QuickSave") + ".BX3Save");
    ASSERT_TRUE(driver.WaitFor([&] { return std::filesystem::exists(quick); }, 60)) << "no quick save";
    ASSERT_TRUE(player.LoadFromSaveScreen(SaveGameText("QuickSave"), week, why)) << why;
    player.Shot("loaded");
    EXPECT_FALSE(ProgramDriver::Shown(GameScreen::Options)) << "the game menu stays open after the load";
    EXPECT_TRUE(Reachable(ProgramDriver::Control(GameScreen::Main, "Turn_Button"))) << CampaignState();
}

// The main screen's top bar, game menu and state details lead where they say: the top bar follows
// the national poll week by week; a save loaded from the game menu closes the menu over the loaded
// campaign; the state details' buttons under the two portraits say what they do, and each details
// button brings the candidate details up in front of a hidden state details, which come back for
// the same viewer once the candidate details close.
TEST(PlaythroughFirstWeeks, TheMainScreenLeadsWhereItSays)
{
    ProgramDriver driver;
    struct KeepLog {
        ProgramDriver& driver;
        ~KeepLog() { driver.KeepLog("main_screen"); }
    } keepLog{driver};
    ASSERT_TRUE(driver.Start("-W")) << driver.Log();
    Player player(driver, "main_screen");
    std::string why;
    ASSERT_TRUE(player.StartCampaign(kSeed, why)) << why << "\n" << driver.Log();
    classWorld* world = GetWorld();
    ASSERT_NE(world, nullptr);
    player.AnswerPopups();

    // Each week the top bar shows that week's poll; the poll moves over the weeks.
    std::vector<std::vector<int>> polls;
    for (uint32_t week = 1; week <= 4; ++week) {
        if (week > 1) {
            ASSERT_TRUE(player.EndWeek(why)) << why;
        }
        player.AnswerPopups();
        ASSERT_EQ(world->GetCurrentWeek(), week);
        EXPECT_TRUE(driver.WaitFor([&] { return PollBarShown() == PollBarOfTheWeek(*world); }, 100))
            << "week " << week << ": the top bar shows " << Shares(PollBarShown()) << "for the poll "
            << Shares(PollBarOfTheWeek(*world));
        polls.push_back(PollBarOfTheWeek(*world));
    }
    EXPECT_NE(std::count(polls.begin(), polls.end(), polls.front()), std::ptrdiff_t(polls.size()))
        << "the poll never moved: " << Shares(polls.front());

    // The state details of the selected state: the details buttons under both portraits and the
    // why button beside the player's own are captioned.
    ASSERT_TRUE(driver.Click(GameScreen::Main, CMainWnd::kControlNames[CMainWnd::kStateDetailsButton]));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::StateDetails, 300)) << CampaignState();
    auto* details = dynamic_cast<CStateDetailsWnd*>(GetGameScreen(GameScreen::StateDetails));
    ASSERT_NE(details, nullptr);
    player.Shot("state_details");
    int captioned = 0;
    for (int32_t button : {CStateDetailsWnd::kDetailsButton1, CStateDetailsWnd::kDetailsButton2,
                           CStateDetailsWnd::kWhyButton1, CStateDetailsWnd::kWhyButton2}) {
        MWin* control = details->GetControl(button);
        if (!control || control->IsHiddenInTree()) continue;
        EXPECT_TRUE(control->GetText() && *control->GetText()) << CStateDetailsWnd::kControlNames[button] << " has no caption";
        ++captioned;
    }
    EXPECT_EQ(captioned, 3) << "the three buttons under the portraits";
    const int32_t viewer = details->GetViewingPlayer();
    for (int32_t button : {CStateDetailsWnd::kDetailsButton1, CStateDetailsWnd::kDetailsButton2}) {
        const char* name = CStateDetailsWnd::kControlNames[button];
        ASSERT_TRUE(driver.WaitFor([&] { return Reachable(details->GetControl(button)); }, 100)) << name << " cannot be clicked";
        ASSERT_TRUE(driver.ClickWindow(details->GetControl(button))) << name;
        EXPECT_TRUE(driver.WaitForScreen(GameScreen::CandidateDetails, 300)) << name << ": no candidate details";
        EXPECT_TRUE(driver.WaitFor([] { return !ProgramDriver::Shown(GameScreen::StateDetails); }, 60))
            << name << ": the state details stay over the candidate details";
        MWin* done = ProgramDriver::Control(GameScreen::CandidateDetails, "Details_Done_Button");
        EXPECT_TRUE(driver.WaitFor([&] { return Reachable(done); }, 100)) << name << ": the candidate details are covered";
        player.Shot(std::string("candidate_details_from_") + name);
        ASSERT_TRUE(driver.ClickWindow(done));
        EXPECT_TRUE(driver.WaitForScreen(GameScreen::StateDetails, 300)) << name << ": the state details did not come back";
        EXPECT_EQ(details->GetViewingPlayer(), viewer) << name << ": the state details came back for another viewer";
    }
    ASSERT_TRUE(driver.ClickWindow(details->GetControl(CStateDetailsWnd::kDoneBtn)));
    EXPECT_TRUE(driver.WaitFor([] { return !ProgramDriver::Shown(GameScreen::StateDetails); }, 60));

    // The week the details were open in is saved and loaded back once they are closed: the opponent
    // still waits for the player's end of the week.
    ASSERT_NO_FATAL_FAILURE(SaveAndLoad(driver, player));
    EXPECT_EQ(world->GetCurrentWeek(), 4u);

    driver.WaitFor([] { return false; }, 60);
}

}  // namespace
