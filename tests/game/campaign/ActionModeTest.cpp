// The campaign world's action modes: the presenter is asked to close the action windows of the
// other modes (and the screens' table closes each mode's others), the popup request it queues
// with its payload, the modes without a window, the headquarters choice with the selected
// icon, and the running-mate set-up's block by network role.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/ActionWindows.h"
#include "game/shell/MapIconTarget.h"
#include "game/campaign/CBXMessageData.h"
#include "game/campaign/CHeadquartersMessageData.h"
#include "game/campaign/CPoliticalCapitalMessageData.h"
#include "tests/game/campaign/ActionModeStandIns.h"
#include "tests/game/campaign/CampaignStandIns.h"

namespace {

namespace ams = actionmodestandins;

// The payload as a short text: "-" for none, else its class and fields.
std::string Describe(const CMessageData* data)
{
    // The checks run in order and the first class that matches names the text. A class not in the
    // chain gives "?", so a new payload type shows up as a plain mismatch in the expected calls.
    if (!data) return "-";
    if (auto* d = dynamic_cast<const CBXMessageData*>(data))
        return "BX(" + std::to_string(d->playerIndex) + "," + std::to_string(d->stateIndex) + ")";
    if (auto* d = dynamic_cast<const CHeadquartersMessageData*>(data))
        return "HQ(" + std::to_string(d->playerIndex) + "," + std::to_string(d->stateIndex) + ")";
    if (auto* d = dynamic_cast<const CPoliticalCapitalMessageData*>(data))
        return "PC(" + std::to_string(d->view) + ")";
    if (auto* d = dynamic_cast<const CCandidateSetupMessageData*>(data))
        return "CS(" + std::to_string(d->mode) + "," + std::to_string(d->zero) + ")";
    if (auto* d = dynamic_cast<const CElectionResultsMessageData*>(data))
        return "ER(" + std::to_string(d->mode) + "," + std::to_string(d->second) + ")";
    return "?";
}

// Records every popup call in order; keeps the payloads it is handed.
class RecordingPresenter : public ICampaignPresenter {
public:
    // Ticker messages and news items leave no entry in calls, so the exact comparisons below
    // neither see nor forbid them.
    void AddTickerMessage(const std::string&) override {}
    void AddNewsItem(CNewsItem*) override {}
    // "queue" and "after" keep the two ways of queuing apart, so a popup sent through the wrong
    // one fails the comparison even when its kind and payload are right.
    void QueuePopup(int32_t kind, CMessageData* payload) override { Record("queue", kind, payload); }
    void QueuePopupAfterCurrent(int32_t kind, CMessageData* payload) override { Record("after", kind, payload); }
    void CloseRootPopup() override { calls.push_back("closeRoot"); }
    void ResetPendingPopups() override { calls.push_back("reset"); }
    void CloseActionWindows(int32_t mode) override { calls.push_back("close " + std::to_string(mode)); }
    // The result depends on the mode, so a test can tell that the world hands back this value and
    // not one of its own: mode 3 gives 43.
    int32_t ShowMapMode(uint32_t mode) override
    {
        calls.push_back("map " + std::to_string(mode));
        return 40 + static_cast<int32_t>(mode);
    }

    std::vector<std::string> calls;     // "close 2", "after 25 BX(1,-1)", "closeRoot", ...
    // Gives back the references taken in Record. Entries for popups without a payload are null and
    // are skipped.
    ~RecordingPresenter() override
    {
        for (CMessageData* p : payloads)
            if (p) p->Release();
    }
    std::vector<CMessageData*> payloads;   // one reference each

private:
    // The payload is described at once, so the text holds its fields as they were at the time of
    // the call. The extra reference keeps the object alive whatever the caller does with its own
    // afterwards.
    void Record(const char* how, int32_t kind, CMessageData* payload)
    {
        calls.push_back(std::string(how) + " " + std::to_string(kind) + " " + Describe(payload));
        if (payload) payload->AddRef();
        payloads.push_back(payload);
    }
};

// The windows that closing may touch. A std::set keeps them sorted, which std::set_difference
// needs. A window added to the closing table belongs here too, or the mode test reports it as
// unexpected.
const std::set<std::string> kAllWindows = {
    "CInterviewWnd", "CCreateAdWnd", "CCampaignWnd", "CFundRaisingWnd", "CHeadquartersWnd",
    "CBuildHeadquartersWnd", "CPoliticalCapitalWnd", "CSpecialInterestWnd", "CExitPollWnd", "CMainMenu",
    "CEndGameSummaryWnd", "CElectionResultsWnd", "CNewsWnd", "CAssetInfoWnd", "CCandidateSetupWnd"};

// Five states; side 0 is the Left party, side 1 the Right party and the local player, whose
// candidate stands in state 2.
class ActionModes : public ::testing::Test {
protected:
    // The world must be initialised before GetWorld, and the state map is in place before the
    // candidates are put into its states. The presenter is installed last, so nothing the set-up
    // triggers ends up in its calls.
    void SetUp() override
    {
        ams::Reset();
        InitializeWorld();
        CreateGame();
        world = GetWorld();
        world->ResetCampaign();
        auto* map = new TestStateMap();
        for (int32_t i = 0; i < 5; ++i)
            map->AddState(new TestState(("S" + std::to_string(i)).c_str(), 100, 50, 50, 0, 3));
        world->SetStateMap(map);
        for (int32_t side = 0; side < 2; ++side) {
            classCandidateFromFile& def = defs[side];
            def.SetKey(side == 0 ? "Lefty" : "Righty");
            def.SetPoliticalParty(side);
            classPlayer* player = world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0);
            // A fatal failure here leaves SetUp at once, and GoogleTest then skips the test body
            // but still runs TearDown.
            ASSERT_NE(player, nullptr);
            player->SetParty(side);
            // State 2 for side 1 is the number mode 5 must report, as in "BX(1,2)". Side 0 stands
            // in state 0, so taking the wrong side's candidate would show.
            player->GetCandidate()->SetCurrentState(side == 1 ? 2 : 0);
        }
        world->SetActivePlayer(1);
        SetCampaignPresenter(&presenter);
    }
    // The world and the game outlive each test, so everything a test may have changed is put back.
    // The icon operations and the presenter are installed by address and belong to the test or the
    // fixture, so both are unhooked before those objects are gone.
    void TearDown() override
    {
        SetMapIconOperations(nullptr);
        SetCampaignPresenter(nullptr);
        GetGame()->SetMultiplayer(0, 0);
        world->ResetCampaign();
        world->SetStateMap(nullptr);
        world->SetNetworkRole(0);
        ams::Reset();
    }
    // The set drops closing order and repeats, so a test that cares about a window closed twice
    // must also compare the size of g_closed.
    std::set<std::string> Closed() const { return {ams::g_closed.begin(), ams::g_closed.end()}; }
    void AddIcon(int32_t id, int32_t type, int32_t state)
    {
        GameMessageIcon icon;
        icon.iconId = id;
        icon.iconType = type;
        icon.stateIndex = state;
        ams::g_icons[id] = icon;
    }

    classWorld* world = nullptr;
    // Handed to CreatePlayer by address. As fixture members they last beyond the ResetCampaign in
    // TearDown.
    classCandidateFromFile defs[2];
    RecordingPresenter presenter;
};

TEST_F(ActionModes, EachModeClosesTheOtherWindowsAndQueuesItsPopup)
{
    struct Case {
        int32_t mode;
        std::set<std::string> kept;          // windows of the mode, left open
        std::vector<std::string> calls;      // after the request to close the windows
    };
    // The calls of a mode that leads back to the main screen: the root popup is closed first, then
    // popup 19 is queued without a payload.
    const std::vector<std::string> mainScreen = {"closeRoot", "queue 19 -"};
    // Payloads name side 1, the active player, with state -1 for no state; only mode 5 carries the
    // candidate's state 2. Mode 8 keeps the headquarters windows although it returns to the main
    // screen. Modes 10 and 11 share window and popup and differ only in the view, 0 or 1. The
    // values -1 and 20 lie just outside the modes with entries of their own and fall back to the
    // main screen.
    const Case cases[] = {
        {0, {}, mainScreen},
        {1, {"CInterviewWnd"}, {"closeRoot"}},
        {2, {"CCreateAdWnd"}, {"after 25 BX(1,-1)"}},
        {3, {"CCampaignWnd"}, {"after 26 BX(1,-1)"}},
        {4, {"CFundRaisingWnd"}, {"after 27 BX(1,-1)"}},
        {5, {}, {"after 28 BX(1,2)"}},
        {6, {}, mainScreen},
        {7, {"CHeadquartersWnd", "CBuildHeadquartersWnd"}, {"after 29 HQ(1,-1)"}},
        {8, {"CHeadquartersWnd", "CBuildHeadquartersWnd"}, mainScreen},
        {9, {}, mainScreen},
        {10, {"CPoliticalCapitalWnd"}, {"after 31 PC(0)"}},
        {11, {"CPoliticalCapitalWnd"}, {"after 31 PC(1)"}},
        {12, {"CSpecialInterestWnd"}, {"after 32 -"}},
        {13, {"CExitPollWnd"}, {"after 33 -"}},
        {14, {"CMainMenu"}, {"reset", "after 0 -"}},
        {15, {"CNewsWnd"}, {"after 35 -"}},
        {16, {"CAssetInfoWnd"}, {"after 36 BX(1,-1)"}},
        {17, {"CCandidateSetupWnd"}, {"after 11 CS(2,0)"}},
        {18, {"CElectionResultsWnd"}, {"after 37 ER(1,0)"}},
        {19, {"CEndGameSummaryWnd"}, {"after 34 -"}},
        {20, {}, mainScreen},
        {-1, {}, mainScreen},
    };
    for (const Case& c : cases) {
        // Both records grow over the whole test, so they are emptied to let each case see its own
        // calls alone.
        ams::g_closed.clear();
        presenter.calls.clear();
        world->SetActionMode(c.mode);
        EXPECT_EQ(world->GetActionMode(), c.mode);
        // The world leaves the windows to the presenter, before the mode's popup.
        EXPECT_TRUE(ams::g_closed.empty()) << "mode " << c.mode;
        std::vector<std::string> calls = {"close " + std::to_string(c.mode)};
        calls.insert(calls.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(presenter.calls, calls) << "mode " << c.mode;
        // The screens' closing of the mode's others.
        CloseActionWindowsOutsideMode(c.mode);
        std::set<std::string> expectedClosed;
        // Whatever the mode does not keep must be closed: for mode 7, 15 names less the 2
        // headquarters windows leaves 13.
        std::set_difference(kAllWindows.begin(), kAllWindows.end(), c.kept.begin(), c.kept.end(),
                            std::inserter(expectedClosed, expectedClosed.end()));
        EXPECT_EQ(Closed(), expectedClosed) << "mode " << c.mode;
        EXPECT_EQ(ams::g_closed.size(), expectedClosed.size()) << "mode " << c.mode << ": a window closed twice";
    }
}

TEST_F(ActionModes, MissingWindowsAndPresenterAreSkipped)
{
    // With no window to find, the closing table has nothing to close. The world still queues its
    // popup, because it never looks at the windows itself.
    ams::g_windowsExist = false;
    CloseActionWindowsOutsideMode(2);
    EXPECT_TRUE(ams::g_closed.empty());
    world->SetActionMode(2);
    EXPECT_EQ(presenter.calls, (std::vector<std::string>{"close 2", "after 25 BX(1,-1)"}));

    // Without a presenter the mode is still stored, nothing is closed and the payload is not
    // leaked.
    SetCampaignPresenter(nullptr);
    ams::g_windowsExist = true;
    // One mode of each sort: the main screen, a payload with the candidate's state, the
    // headquarters choice and the running-mate set-up.
    for (int32_t mode : {0, 5, 7, 17}) {
        world->SetActionMode(mode);
        EXPECT_EQ(world->GetActionMode(), mode);
    }
    // Still the two calls made for mode 2 above: the detached presenter received nothing more.
    EXPECT_EQ(presenter.calls.size(), 2u);
    EXPECT_TRUE(ams::g_closed.empty());
}

TEST_F(ActionModes, MapModeIsStoredAndShownThroughThePresenter)
{
    EXPECT_EQ(world->SetMapMode(3), 43);
    EXPECT_EQ(world->GetMapMode(), 3u);
    EXPECT_EQ(presenter.calls, std::vector<std::string>{"map 3"});
    SetCampaignPresenter(nullptr);
    // The result is 0 when no presenter can answer, yet the mode is stored all the same.
    EXPECT_EQ(world->SetMapMode(5), 0);
    EXPECT_EQ(world->GetMapMode(), 5u);
    EXPECT_EQ(presenter.calls.size(), 1u);
}

TEST_F(ActionModes, WithoutPlayersTheModesConcernNoState)
{
    // The active side is set again after the reset, so the index 1 has no player behind it. Both
    // payloads still name side 1, but mode 5 now gives state -1 where the fixture's candidate
    // would give 2, and mode 7 takes popup 29.
    world->ResetCampaign();   // no players
    world->SetActivePlayer(1);
    world->SetActionMode(5);
    world->SetActionMode(7);
    EXPECT_EQ(presenter.calls, (std::vector<std::string>{"close 5", "after 28 BX(1,-1)", "close 7", "after 29 HQ(1,-1)"}));
}

TEST_F(ActionModes, HeadquartersDialogFollowsTheStructureAndTheSelectedIcon)
{
    // Icon types: 10 Right headquarters, 13 Left headquarters, 4 Right ad.
    struct Case {
        const char* what;
        int32_t structureState;      // where side 1 has a level-1 headquarters, -1 none
        bool iconManager;
        int32_t selected;            // selected icon id
        std::string expected;
        bool mapAnswersSelection = true;   // the map's icon operations name the selected icon
    };
    // Popup 30 needs side 1's headquarters in state 2, where its candidate stands; one in state 4
    // alone still gives 29. The state in the payload comes from the selected icon, and only if
    // that is the player's own headquarters: icon 100 gives 4, the icon's state, although the
    // structure is in state 2. Every other selection gives -1.
    const Case cases[] = {
        {"no structure, nothing selected", -1, true, -1, "after 29 HQ(1,-1)"},
        {"structure where the candidate stands", 2, true, -1, "after 30 HQ(1,-1)"},
        {"structure in another state only", 4, true, -1, "after 29 HQ(1,-1)"},
        {"own structure icon selected", 2, true, 100, "after 30 HQ(1,4)"},
        {"opponent's structure icon selected", 2, true, 101, "after 30 HQ(1,-1)"},
        {"own ad icon selected", 2, true, 102, "after 30 HQ(1,-1)"},
        {"selected icon unknown to the manager", 2, true, 999, "after 30 HQ(1,-1)"},
        {"no icon manager", 2, false, 100, "after 30 HQ(1,-1)"},
        {"map that cannot tell its selection", 2, true, 100, "after 30 HQ(1,-1)", false},
    };
    // The world asks the map's icon operations for the selection, never the manager itself.
    MapIconOperations answering{};
    answering.selected = [](CMapIconManager&) { return ams::g_selectedIcon; };
    // Leaves the selection operation unset, which stands for a map that cannot name its selected
    // icon. Both tables are installed by address, so they are declared outside the loop.
    const MapIconOperations silent{};
    for (const Case& c : cases) {
        // Level 0 removes what the previous case built. Otherwise the headquarters in state 2
        // would remain for the case that wants one in state 4 only, and turn its 29 into 30.
        for (int32_t s = 0; s < world->GetStateCount(); ++s)
            world->GetClassState(s)->BuildStructure(1, 0, false, true);   // none anywhere
        if (c.structureState >= 0) {
            ASSERT_TRUE(world->GetClassState(c.structureState)->BuildStructure(1, 1, false, true));
        }
        // Rebuilt for every case with three icons in three different states, so the state in the
        // payload tells which icon was used. Id 999 is never added.
        ams::g_icons.clear();
        AddIcon(100, 10, 4);
        AddIcon(101, 13, 3);
        AddIcon(102, 4, 1);
        ams::g_iconManagerExists = c.iconManager;
        ams::g_selectedIcon = c.selected;
        SetMapIconOperations(c.mapAnswersSelection ? &answering : &silent);
        presenter.calls.clear();
        world->SetActionMode(7);
        EXPECT_EQ(presenter.calls, (std::vector<std::string>{"close 7", c.expected})) << c.what;
    }
}

TEST_F(ActionModes, RunningMateSetupTakesTheGuestsBlockOnlyOnAGuest)
{
    struct Case {
        int multiplayer;
        int host;
        uint32_t networkRole;        // left over from an earlier game it must not decide
        std::string expected;
    };
    // Only a multiplayer game that this side does not host gives block 3. The last row has the
    // same role 2 as the guest but no multiplayer game, and must still give 2.
    const Case cases[] = {
        {0, 0, 0, "after 11 CS(2,0)"},
        {1, 1, 0, "after 11 CS(2,0)"},
        {1, 0, 2, "after 11 CS(3,0)"},
        {0, 0, 2, "after 11 CS(2,0)"},
    };
    for (const Case& c : cases) {
        GetGame()->SetMultiplayer(c.multiplayer, c.host);
        world->SetNetworkRole(c.networkRole);
        presenter.calls.clear();
        world->SetActionMode(17);
        EXPECT_EQ(presenter.calls, (std::vector<std::string>{"close 17", c.expected}))
            << "multiplayer " << c.multiplayer << " host " << c.host << " role " << c.networkRole;
    }
}

}  // namespace
