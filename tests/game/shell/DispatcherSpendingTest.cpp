// What the confirmed ad, hire, removal and capital records tell the front page and the spending
// dialogs: the newspaper requests they queue, the hire kind and the balance refresh handed through
// the dialogs' receivers, and nothing at all when no dialog is up.
#include <memory>

#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classAd.h"
#include "engine/foundation/CProcessManager.h"
#include "engine/scene/CParticleEffect.h"
#include "engine/scene/CParticleEffectManager.h"
#include "game/content/CState.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CPlaceInterviewProcess.h"
#include "game/shell/MapIconTarget.h"
#include "game/shell/SteamPlatform.h"
#include "game/shell/CActivistMsg.h"
#include "game/screens/SpendingDialogHooks.h"
#include "game/content/CForum.h"
#include "game/content/CScenario.h"
#include "tests/game/shell/DispatcherFixture.h"

namespace {

using namespace dispatchtest;

struct Paper {
    int32_t kind;
    int32_t player;
    std::string story;
    int32_t adMarker;
    std::string adIssue;
};

class PaperRecorder : public ICampaignPresenter {
public:
    void AddTickerMessage(const std::string&) override {}
    void AddNewsItem(CNewsItem* item) override { delete item; }
    void QueuePopup(int32_t kind, CMessageData* payload) override
    {
        auto* paper = dynamic_cast<CNewspaperMsg*>(payload);
        if (kind == 20) {
            if (auto* hire = dynamic_cast<CActivistMsg*>(payload)) held.push_back(hire->pendingProcess);
            return;
        }
        papers.push_back({kind, paper ? paper->playerIndex : -99, paper ? paper->storyText : "",
                          paper ? paper->GetAdMarker() : 0, paper ? paper->GetAdIssue() : ""});
    }
    void RefreshMainScreen() override { ++refreshes; }
    std::vector<Paper> papers;
    std::vector<SmartPtr<CProcess>> held;   // what each hire announcement holds until it closes
    int refreshes = 0;
};

std::vector<int32_t> g_hires;
int g_balanceRefreshes = 0;

class DispatcherSpending : public Dispatcher {
protected:
    void SetUp() override
    {
        Dispatcher::SetUp();
        savedPresenter = GetCampaignPresenter();
        SetCampaignPresenter(&recorder);
        savedHire = SpendingHireHook();
        savedBalance = SpendingBalanceHook();
        SpendingHireHook() = [](int32_t kind) { g_hires.push_back(kind); };
        SpendingBalanceHook() = [] { ++g_balanceRefreshes; };
        g_hires.clear();
        g_balanceRefreshes = 0;
    }
    void TearDown() override
    {
        SpendingHireHook() = savedHire;
        SpendingBalanceHook() = savedBalance;
        SetCampaignPresenter(savedPresenter);
        Dispatcher::TearDown();
    }
    PaperRecorder recorder;
    ICampaignPresenter* savedPresenter = nullptr;
    SpendingHireReceiver savedHire = nullptr;
    SpendingBalanceReceiver savedBalance = nullptr;
};

TEST_F(DispatcherSpending, OnlyPricedAdsAgainstTheOtherSideMakeTheFrontPage)
{
    struct Case {
        const char* what;
        NewAdPayload ad;
        bool paper;
    };
    const Case cases[] = {
        {"negative ad of player 0", {1, 0, 2, "TAXES", 0, -1, 0, 5}, true},
        {"negative ad of player 1", {0, 1, 1, "TAXES", 0, -1, 0, 6}, true},
        {"type 0", {1, 0, 0, "TAXES", 0, -1, 0, 7}, false},
        {"an ad about oneself", {0, 0, 2, "TAXES", 1, -1, 0, 8}, false},
        {"no ad identifier", {1, 0, 2, "TAXES", 0, -1, 0, -1}, false},
    };
    for (const Case& c : cases) {
        recorder.papers.clear();
        Apply(Make(GAMEMSG_NEWAD, c.ad));
        ASSERT_EQ(recorder.papers.size(), c.paper ? 1u : 0u) << c.what;
        if (!c.paper) continue;
        const Paper& p = recorder.papers[0];
        EXPECT_EQ(p.kind, 22) << c.what;
        EXPECT_EQ(p.player, c.ad.ownerSide) << c.what;
        EXPECT_TRUE(p.story.empty()) << c.what;
        // The record is carried whole: the first word (not the no-ad marker) and the issue field.
        EXPECT_EQ(p.adMarker, GAMEMSG_NEWAD) << c.what;
        EXPECT_EQ(p.adIssue, "TAXES") << c.what;
    }
}

TEST_F(DispatcherSpending, AConfirmedAdIsPlacedOnTheMap)
{
    // The map's set-up as the map display installs it: kind by type, the ad as the owner.
    SetAdIconSetup([](const classAd* ad, GameMessageIcon* icon) {
        if (!ad || ad->GetType() > 2) return false;
        icon->iconType = 4 + ad->GetType();
        icon->ownerId = ad->GetId();
        icon->iconId = 0x500 + ad->GetId();
        return true;
    });
    CMapIconManager manager;
    dispatchstandins::g_iconManager = &manager;
    Apply(Make(GAMEMSG_NEWAD, NewAdPayload{1, 0, 2, "TAXES", 0, -1, 0, 5}));
    ASSERT_EQ(manager.appliedIconIds, std::vector<int32_t>{0x505});
    EXPECT_EQ(manager.icons[0x505].iconType, 6);
    EXPECT_EQ(manager.icons[0x505].ownerId, 5);
    EXPECT_NE(GetWorld()->FindAsset(0x505), nullptr);
    // A record the world refuses (no identifier) puts nothing on the map.
    Apply(Make(GAMEMSG_NEWAD, NewAdPayload{1, 0, 2, "TAXES", 0, -1, 0, -1}));
    EXPECT_EQ(manager.appliedIconIds.size(), 1u);
    dispatchstandins::g_iconManager = nullptr;
    SetAdIconSetup(nullptr);
}

std::vector<std::pair<int32_t, int32_t>> g_upgrades;

TEST_F(DispatcherSpending, ANewStructureIsPlacedAndAnUpgradeRaisesItsIcon)
{
    SetHeadquartersIconSetup([](const classPlayer*, int32_t state, GameMessageIcon* icon, bool) {
        icon->iconType = 13;
        icon->stateIndex = state;
        icon->iconId = 0x600 + state;
    });
    SetHeadquartersIconUpgrade([](int32_t owner, int32_t, int32_t state) {
        g_upgrades.emplace_back(owner, state);
        return true;
    });
    g_upgrades.clear();
    CMapIconManager manager;
    dispatchstandins::g_iconManager = &manager;
    Apply(Make(GAMEMSG_HQ, HeadquartersPayload{0, 1, 1}));
    EXPECT_EQ(manager.appliedIconIds, std::vector<int32_t>{0x601});
    EXPECT_TRUE(g_upgrades.empty());
    SteamPlatform* steam = SteamPlatform::Instance();
    ASSERT_NE(steam, nullptr);
    const char* key = SteamPlatform::GetAchievementKey(5);
    auto achieved = [&] {
        bool done = false;
        steam->RunCallbacks();
        SteamUserStats()->GetAchievement(key, &done);
        return done;
    };
    steam->RunCallbacks();
    SteamUserStats()->ClearAchievement(key);
    Player(0)->SetFunds(50000000);   // means for both upgrades
    Player(0)->ChargeStamina(100);
    Apply(Make(GAMEMSG_HQ, HeadquartersPayload{0, 1, 1}));
    EXPECT_EQ(manager.appliedIconIds.size(), 1u);   // the upgrade adds no second icon
    EXPECT_EQ(g_upgrades, (std::vector<std::pair<int32_t, int32_t>>{{-1, 1}}));
    EXPECT_FALSE(achieved());
    // Raising it to the top level earns the local player's achievement.
    Apply(Make(GAMEMSG_HQ, HeadquartersPayload{0, 1, 1}));
    EXPECT_EQ(g_upgrades.size(), 2u);
    EXPECT_TRUE(achieved());
    dispatchstandins::g_iconManager = nullptr;
    SetHeadquartersIconSetup(nullptr);
    SetHeadquartersIconUpgrade(nullptr);
}

TEST_F(DispatcherSpending, InterviewsAndUnownedActivistsArePlacedOnTheMap)
{
    SetInterviewIconSetup([](int32_t state, int32_t slot, bool rep, GameMessageIcon* icon) {
        icon->iconType = rep ? 35 : 34;
        icon->stateIndex = state;
        icon->ownerId = slot;
        icon->iconId = 0x700 + slot;
    });
    SetActivistMarkerSetup([](int32_t state, int32_t value, GameMessageIcon* icon) {
        icon->iconType = 38;
        icon->stateIndex = state;
        icon->ownerId = value;
        icon->iconId = 0x800 + state;
    });
    auto* scenario = new CScenario();
    scenario->AddRef();
    auto* forum = new CForum();
    forum->AddRef();
    forum->SetTag("SHOW");
    scenario->AddForum(forum);
    map->AddRef();
    world->SetScenario(scenario);
    scenario->Release();
    world->SetStateMap(map);
    map->Release();
    CMapIconManager manager;
    dispatchstandins::g_iconManager = &manager;
    Apply(Make(GAMEMSG_INTERVIEW_SETUP, InterviewSetupPayload{1, 0, "SHOW", ""}));
    Apply(Make(GAMEMSG_ACTIVIST_SETUP, ActivistPayload{1, 0, 6, (6 << 16) | 356, 0, 0}));   // nobody's
    // Hired kinds from 20 on never stand on the map.
    Player(0)->AdjustPoliticalCapital(50);
    Apply(Make(GAMEMSG_ACTIVIST_SETUP, ActivistPayload{0, 0, 20, (20 << 16) | 100, 1, 0}));
    EXPECT_EQ(manager.appliedIconIds, (std::vector<int32_t>{0x700, 0x801}));
    EXPECT_EQ(manager.icons[0x700].iconType, 34);   // side 0 plays the Dem party
    EXPECT_EQ(manager.icons[0x801].ownerId, (6 << 16) | 356);
    // The computer opponent attends: the slot's icon goes all the same, and an icon of another
    // kind whose owner carries the slot's number (found first by owner alone) stays.
    GameMessageIcon ad{};
    ad.iconId = 0x100;
    ad.iconType = 1;
    ad.ownerId = 0;
    manager.icons[ad.iconId] = ad;
    static CMapIconManager* standIn = nullptr;
    standIn = &manager;
    MapIconOperations operations = {nullptr, nullptr, nullptr, [](CMapIconManager&, int32_t owner) {
        for (const auto& [id, icon] : standIn->icons)
            if (icon.ownerId == owner) return id;
        return -1;
    }, nullptr};
    operations.findInterviewByOwner = [](CMapIconManager&, int32_t slot) {
        for (const auto& [id, icon] : standIn->icons)
            if (IsInterviewIconType(icon.iconType) && icon.ownerId == slot) return id;
        return -1;
    };
    SetMapIconOperations(&operations);
    Apply(Make(GAMEMSG_INTERVIEW_ATTEND, InterviewAttendPayload{0, 1}));
    SetMapIconOperations(nullptr);
    EXPECT_EQ(manager.deletedIconIds, std::vector<int32_t>{0x700});
    EXPECT_EQ(manager.icons.count(0x100), 1u);
    world->ClearScenario();
    dispatchstandins::g_iconManager = nullptr;
    SetInterviewIconSetup(nullptr);
    SetActivistMarkerSetup(nullptr);
}

TEST_F(DispatcherSpending, AnInterviewInvitationLeavesTheMapWhenItsWeekEnds)
{
    SetInterviewIconSetup([](int32_t state, int32_t slot, bool rep, GameMessageIcon* icon) {
        icon->iconType = rep ? 35 : 34;
        icon->stateIndex = state;
        icon->ownerId = slot;
        icon->iconId = 0x700 + slot;
    });
    CMapIconManager manager;
    dispatchstandins::g_iconManager = &manager;
    CProcessManager processes;
    SetHandOverProcessManager(&processes);
    world->GetPlayerCandidate(0)->SetCurrentState(1);
    world->SetCurrentWeek(5);
    auto offered = [this](int32_t& slot) {
        MSG msg;
        if (!PeekMessageA(&msg, window, CPlaceInterviewProcess::kOfferMessage, CPlaceInterviewProcess::kOfferMessage, PM_REMOVE))
            return false;
        EXPECT_EQ(msg.wParam, 0u);   // the local player
        slot = static_cast<int32_t>(msg.lParam);
        return true;
    };

    // Side 0's invitation where its candidate stands is offered to it; side 1's elsewhere is not.
    Apply(Make(GAMEMSG_INTERVIEW_SETUP, InterviewSetupPayload{1, 0, "SHOW", ""}));
    Apply(Make(GAMEMSG_INTERVIEW_SETUP, InterviewSetupPayload{0, 1, "TALK", ""}));
    ProcessList placed;
    processes.FindProcessesOfType(CPlaceInterviewProcess::kProcessType, placed, false, 0);
    ASSERT_EQ(placed.size(), 2u);
    const auto* first = static_cast<const CPlaceInterviewProcess*>(placed.front().Get());
    const auto* second = static_cast<const CPlaceInterviewProcess*>(placed.back().Get());
    EXPECT_EQ(first->GetIconId(), 0x700);
    EXPECT_EQ(second->GetIconId(), 0x701);
    processes.UpdateProcesses(250);
    EXPECT_EQ(first->GetEndWeek(), 6);
    int32_t slot = -1;
    ASSERT_TRUE(offered(slot));
    EXPECT_EQ(slot, 0);
    EXPECT_FALSE(offered(slot));

    // Side 1's interview is taken before the week ends: its icon goes then, and only once.
    Apply(Make(GAMEMSG_DELETE_ICON, IconIdPayload{0x701}));
    processes.UpdateProcesses(250);
    Pump();
    EXPECT_EQ(manager.deletedIconIds, std::vector<int32_t>{0x701});
    EXPECT_EQ(processes.GetProcessCount(), 2u);

    // The next week removes what is left on every machine and ends both processes.
    world->SetCurrentWeek(6);
    processes.UpdateProcesses(250);
    Pump();
    EXPECT_EQ(manager.deletedIconIds, (std::vector<int32_t>{0x701, 0x700}));
    EXPECT_TRUE(manager.icons.empty());
    processes.UpdateProcesses(250);
    EXPECT_EQ(processes.GetProcessCount(), 0u);

    // Without the hand-over manager the icon is placed all the same.
    SetHandOverProcessManager(nullptr);
    Apply(Make(GAMEMSG_INTERVIEW_SETUP, InterviewSetupPayload{1, 0, "SHOW", ""}));
    EXPECT_EQ(manager.icons.count(0x702), 1u);
    dispatchstandins::g_iconManager = nullptr;
    SetInterviewIconSetup(nullptr);
}

TEST_F(DispatcherSpending, AnInvitationSparklesOnceOverItsIconAndItsGlowGoesWithIt)
{
    SetInterviewIconSetup([](int32_t state, int32_t slot, bool rep, GameMessageIcon* icon) {
        icon->iconType = rep ? 35 : 34;
        icon->stateIndex = state;
        icon->ownerId = slot;
        icon->iconId = 0x700 + slot;
        icon->position[0] = 10.0f;
        icon->position[1] = 20.0f;
        icon->position[2] = 5.0f;
    });
    CMapIconManager manager;
    dispatchstandins::g_iconManager = &manager;
    CProcessManager processes;
    SetHandOverProcessManager(&processes);
    CreateParticleEffectManager();
    CParticleEffectManager* particles = GetParticleEffectManager();
    world->SetCurrentWeek(5);
    Apply(Make(GAMEMSG_INTERVIEW_SETUP, InterviewSetupPayload{1, 0, "SHOW", ""}));
    ProcessList placed;
    processes.FindProcessesOfType(CPlaceInterviewProcess::kProcessType, placed, false, 0);
    ASSERT_EQ(placed.size(), 1u);
    const auto* invitation = static_cast<const CPlaceInterviewProcess*>(placed.front().Get());
    auto glowAt = [&](float lift) {
        const CParticleEffect* glow = invitation->GetHighlightEffect();
        ASSERT_NE(glow, nullptr);
        EXPECT_EQ(glow->GetPosition(), D3DXVECTOR3(10.0f, 20.0f, 5.0f - lift));
    };

    // The glow and the burst appear together at the icon, once however often the week updates.
    for (int i = 0; i < 3; ++i) processes.UpdateProcesses(250);
    EXPECT_EQ(particles->GetEffectCount(), 2u);
    ASSERT_NE(invitation->GetHighlightEffect(), nullptr);
    EXPECT_EQ(invitation->GetHighlightEffect()->GetName(), "InterviewHighlightEffect");
    EXPECT_FALSE(invitation->GetHighlightEffect()->IsHidden());
    glowAt(CPlaceInterviewProcess::kHighlightLift);
    // The burst plays once and goes; the glow stays.
    for (int i = 0; i < 20; ++i) particles->Update(0.25f);
    EXPECT_EQ(particles->GetEffectCount(), 1u);
    EXPECT_TRUE(invitation->GetHighlightEffect()->IsRunning());

    // The glow rides with its state while the state is lifted as the selected one.
    CState* state = world->GetState(1);
    ASSERT_NE(state, nullptr);
    state->ApplyHighlightColor(true);
    processes.UpdateProcesses(250);
    glowAt(CPlaceInterviewProcess::kRaisedHighlightLift);
    state->ApplyHighlightColor(false);
    processes.UpdateProcesses(250);
    glowAt(CPlaceInterviewProcess::kHighlightLift);

    // It shows only while the icon does: hidden with the icon, and when the interview is taken.
    manager.icons.at(0x700).flags &= ~GameMessageIcon::kShown;
    processes.UpdateProcesses(250);
    EXPECT_TRUE(invitation->GetHighlightEffect()->IsHidden());
    manager.icons.at(0x700).flags |= GameMessageIcon::kShown;
    processes.UpdateProcesses(250);
    EXPECT_FALSE(invitation->GetHighlightEffect()->IsHidden());
    Apply(Make(GAMEMSG_DELETE_ICON, IconIdPayload{0x700}));
    processes.UpdateProcesses(250);
    EXPECT_TRUE(invitation->GetHighlightEffect()->IsHidden());

    // The week's end takes the glow off the map.
    world->SetCurrentWeek(6);
    processes.UpdateProcesses(250);
    EXPECT_EQ(invitation->GetHighlightEffect(), nullptr);
    particles->Update(0.25f);
    EXPECT_EQ(particles->GetEffectCount(), 0u);
    processes.UpdateProcesses(250);
    EXPECT_EQ(processes.GetProcessCount(), 0u);

    DestroyParticleEffectManager();
    SetHandOverProcessManager(nullptr);
    dispatchstandins::g_iconManager = nullptr;
    SetInterviewIconSetup(nullptr);
}

// The map lifts its selected state with the icons in it; the glow goes with them, also while a
// dialog's picture of the state has switched the state's own mark off.
TEST_F(DispatcherSpending, TheGlowRidesWithTheStateTheMapRaises)
{
    SetInterviewIconSetup([](int32_t state, int32_t slot, bool rep, GameMessageIcon* icon) {
        icon->iconType = rep ? 35 : 34;
        icon->stateIndex = state;
        icon->ownerId = slot;
        icon->iconId = 0x700 + slot;
        icon->position[2] = 5.0f;
    });
    CMapIconManager manager;
    dispatchstandins::g_iconManager = &manager;
    static int32_t raised = -1;
    raised = -1;
    MapIconOperations map{};
    map.raisedState = [] { return raised; };
    SetMapIconOperations(&map);
    CProcessManager processes;
    SetHandOverProcessManager(&processes);
    CreateParticleEffectManager();
    world->SetCurrentWeek(5);
    Apply(Make(GAMEMSG_INTERVIEW_SETUP, InterviewSetupPayload{1, 0, "SHOW", ""}));
    ProcessList placed;
    processes.FindProcessesOfType(CPlaceInterviewProcess::kProcessType, placed, false, 0);
    ASSERT_EQ(placed.size(), 1u);
    const auto* invitation = static_cast<const CPlaceInterviewProcess*>(placed.front().Get());
    CState* state = world->GetState(1);
    ASSERT_NE(state, nullptr);

    struct Step {
        const char* what;
        int32_t raisedState;
        bool mark;
        float lift;
    };
    for (const Step& step : {Step{"standing", -1, false, CPlaceInterviewProcess::kHighlightLift},
                             {"its state selected", 1, true, CPlaceInterviewProcess::kRaisedHighlightLift},
                             {"a dialog's picture took the mark off", 1, false, CPlaceInterviewProcess::kRaisedHighlightLift},
                             {"another state selected", 0, false, CPlaceInterviewProcess::kHighlightLift}}) {
        raised = step.raisedState;
        state->ApplyHighlightColor(step.mark);
        for (int i = 0; i < 2; ++i) processes.UpdateProcesses(250);
        const CParticleEffect* glow = invitation->GetHighlightEffect();
        ASSERT_NE(glow, nullptr) << step.what;
        EXPECT_EQ(glow->GetPosition().z, 5.0f - step.lift) << step.what;
    }

    processes.RemoveAll(false);
    DestroyParticleEffectManager();
    SetHandOverProcessManager(nullptr);
    SetMapIconOperations(nullptr);
    dispatchstandins::g_iconManager = nullptr;
    SetInterviewIconSetup(nullptr);
}

TEST_F(DispatcherSpending, LocalHiresReachThePoliticalCapitalDialog)
{
    Player(0)->AdjustPoliticalCapital(50);
    Player(1)->AdjustPoliticalCapital(50);
    Apply(Make(GAMEMSG_ACTIVIST_SETUP, ActivistPayload{0, 0, 16, 100, 1, 0}));   // local hire
    Apply(Make(GAMEMSG_ACTIVIST_SETUP, ActivistPayload{1, 1, 15, 101, 1, 0}));   // the opponent's
    Apply(Make(GAMEMSG_ACTIVIST_SETUP, ActivistPayload{1, 0, 3, 102, 0, 0}));    // an ownerless one
    Apply(Make(GAMEMSG_ACTIVIST_SETUP, ActivistPayload{0, 0, 21, 103, 1, 0}));   // a one-off kind
    EXPECT_EQ(g_hires, (std::vector<int32_t>{16, 21}));   // the dialog itself ignores 20..22
    ASSERT_NE(world->FindActivist(100), nullptr);

    // Without the dialog the hire still applies and nothing is told.
    SpendingHireHook() = nullptr;
    g_hires.clear();
    Apply(Make(GAMEMSG_ACTIVIST_SETUP, ActivistPayload{1, 0, 17, 104, 1, 0}));
    EXPECT_NE(world->FindActivist(104), nullptr);
    EXPECT_TRUE(g_hires.empty());
}

// A hire of the local player's waits for its announcement: the activist goes to work (here a
// fixer, which waits for its drop among the working activists) when the player closes it; the
// opponent's works at once. In a network game both machines put it to work with the record and
// only its figure waits for the announcement.
TEST_F(DispatcherSpending, TheLocalHireWorksOnceItsAnnouncementIsClosed)
{
    CProcessManager processes;
    SetHandOverProcessManager(&processes);
    const auto working = [&](int32_t id) {
        int n = 0;
        for (const CPoliticalActivist* a : world->GetWorkingActivists()) n += a->GetId() == id ? 1 : 0;
        return n;
    };
    struct Case {
        bool network;
        int32_t side, id;
        int held;                 // announcements holding a process
        int workingBeforeClose;   // after the record and the frames after it
    };
    for (const Case& c : {Case{false, 0, 300, 1, 0}, Case{false, 1, 301, 0, 1}, Case{true, 0, 302, 1, 1}}) {
        SCOPED_TRACE(c.id);
        game->SetMultiplayer(c.network ? 1 : 0, c.network ? 1 : 0);
        recorder.held.clear();
        Player(c.side)->AdjustPoliticalCapital(50);
        Apply(Make(GAMEMSG_ACTIVIST_SETUP, ActivistPayload{0, c.side, 14, c.id, 1, 0}));
        for (int frame = 0; frame < 3; ++frame) processes.UpdateProcesses(16);
        ASSERT_NE(world->FindActivist(c.id), nullptr);
        EXPECT_EQ(static_cast<int>(recorder.held.size()), c.held);
        EXPECT_EQ(working(c.id), c.workingBeforeClose);
        // Done: the announcement hands its process to the shell.
        for (const SmartPtr<CProcess>& process : recorder.held) {
            ASSERT_TRUE(process);
            processes.Attach(process);
        }
        for (int frame = 0; frame < 3; ++frame) processes.UpdateProcesses(16);
        EXPECT_EQ(working(c.id), 1);
    }
    game->SetMultiplayer(0, 0);
    SetHandOverProcessManager(nullptr);
}

TEST_F(DispatcherSpending, AnnouncedRemovalsMakeTheOwnersFrontPage)
{
    const char* base = CPoliticalActivist::GetBaseKey(16);
    ASSERT_NE(base, nullptr);
    strings.AddString("ActivistDesc", (std::string(base) + "Title").c_str(), "The 100%s <CandidateName> Man");
    Player(1)->AdjustPoliticalCapital(50);
    Apply(Make(GAMEMSG_ACTIVIST_SETUP, ActivistPayload{0, 1, 16, 200, 1, 0}));
    Apply(Make(GAMEMSG_ACTIVIST_SETUP, ActivistPayload{1, 1, 16, 201, 1, 0}));
    const std::string title = world->FindActivist(200)->GetTitle();
    ASSERT_FALSE(title.empty());

    recorder.papers.clear();
    Apply(Make(GAMEMSG_ACTIVIST_DELETE, ActivistPayload{0, 1, 16, 200, 1, 1}));   // announced
    Apply(Make(GAMEMSG_ACTIVIST_DELETE, ActivistPayload{1, 1, 16, 201, 1, 0}));   // quiet
    Apply(Make(GAMEMSG_ACTIVIST_DELETE, ActivistPayload{0, 1, 16, 999, 1, 1}));   // unknown
    EXPECT_EQ(world->FindActivist(200), nullptr);
    EXPECT_EQ(world->FindActivist(201), nullptr);
    ASSERT_EQ(recorder.papers.size(), 1u);
    EXPECT_EQ(recorder.papers[0].kind, 22);
    EXPECT_EQ(recorder.papers[0].player, 1);
    EXPECT_EQ(recorder.papers[0].story, title);
    EXPECT_EQ(recorder.papers[0].adMarker, -1);
}

// An activist's move takes its work from the state it leaves to the one it reaches when its record
// is applied: the figure's flight decides nothing. One that waited for its drop leaves the working
// cards, is dropped and starts working where it lands, losing nothing it never gave; dropped, it
// may not move again.
TEST_F(DispatcherSpending, AnActivistsMoveTakesItsWorkToTheNewState)
{
    struct Case {
        const char* what;
        int32_t kind;
        bool hired;             // else a street activist won by side 1
        int32_t id;
        int modifierSide;       // whose modifier it changes
        const char* modifier;
        float amount;
        bool waitsForDrop;
    };
    const Case cases[] = {
        {"consultant", 15, true, 400, 1, "__AWARENESSBONUS", 4.0f, false},
        {"web master", 18, true, 401, 1, "__ADMAINTENANCESCALE", -0.75f, false},
        {"heckler", 5, false, 402, 0, "__STAMINACOSTSCALE", 1.0f, true},
    };
    game->SetGameState(5);
    for (int side = 0; side < 2; ++side) {
        Player(side)->SetFunds(50000000);
        Player(side)->ChargeStamina(100);
    }
    const auto working = [&](int32_t id) {
        int n = 0;
        for (const CPoliticalActivist* a : world->GetWorkingActivists()) n += a->GetId() == id ? 1 : 0;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        classPlayer* affected = Player(c.modifierSide);
        const float base[2] = {affected->GetModifier(c.modifier, 0), affected->GetModifier(c.modifier, 1)};
        const auto effect = [&](int32_t state) { return affected->GetModifier(c.modifier, state) - base[state]; };
        if (c.hired) {
            Player(1)->AdjustPoliticalCapital(50);
            Apply(Make(GAMEMSG_ACTIVIST_SETUP, ActivistPayload{0, 1, c.kind, c.id, 1, 0}));
        } else {
            Apply(Make(GAMEMSG_ACTIVIST_SETUP, ActivistPayload{0, 1, c.kind, c.id, 0, 0}));
            Apply(Make(GAMEMSG_ACTIVIST_ASSIGN, ActivistPayload{0, 1, c.kind, c.id, 0, 0}));
        }
        CPoliticalActivist* activist = world->FindActivist(c.id);
        ASSERT_NE(activist, nullptr);
        ASSERT_EQ(activist->GetOwner(), 1);
        EXPECT_EQ(working(c.id), c.waitsForDrop ? 1 : 0);
        EXPECT_FLOAT_EQ(effect(0), c.waitsForDrop ? 0.0f : c.amount);

        IconMovePayload move;
        move.icon.iconId = 0x900 + c.id;
        move.icon.iconType = 62 + c.kind;   // an activist figure of the second party
        move.icon.ownerId = c.id;
        move.icon.stateIndex = 0;
        ASSERT_TRUE(IsActivistIconType(move.icon.iconType));
        ASSERT_EQ(classGame::GetIconOwnerSide(move.icon), 1);
        move.targetState = 1;
        Apply(Make(GAMEMSG_ICONMOVE_REQUEST, move));
        EXPECT_EQ(activist->GetState(), 1);
        EXPECT_FLOAT_EQ(effect(0), 0.0f);
        EXPECT_FLOAT_EQ(effect(1), c.amount);
        EXPECT_EQ(working(c.id), 0);
        EXPECT_EQ(activist->IsDropped(), c.waitsForDrop);
        EXPECT_FALSE(activist->IsTravelling());

        // Back again: a placed activist stays where it was dropped.
        move.icon.stateIndex = 1;
        move.targetState = 0;
        Apply(Make(GAMEMSG_ICONMOVE_REQUEST, move));
        EXPECT_EQ(activist->GetState(), c.waitsForDrop ? 1 : 0);
        EXPECT_FLOAT_EQ(effect(0), c.waitsForDrop ? 0.0f : c.amount);
        EXPECT_FLOAT_EQ(effect(1), c.waitsForDrop ? c.amount : 0.0f);
    }
}

TEST_F(DispatcherSpending, BuiltCapitalRefreshesTheShownBalances)
{
    ASSERT_TRUE(game->RequestBuildCapital(0, nullptr));
    Pump();
    EXPECT_EQ(Player(0)->GetPoliticalCapital(), 1);
    EXPECT_EQ(g_balanceRefreshes, 1);
    EXPECT_GE(recorder.refreshes, 1);

    // A refused record refreshes nothing; without the dialog the capital is still built.
    Player(1)->GetCandidate()->AddStamina(-9);
    Apply(Make(GAMEMSG_BUILD_CAPITAL, SidePayload{1}));
    EXPECT_EQ(g_balanceRefreshes, 1);
    SpendingBalanceHook() = nullptr;
    ASSERT_TRUE(game->RequestBuildCapital(0, nullptr));
    Pump();
    EXPECT_EQ(Player(0)->GetPoliticalCapital(), 2);
    EXPECT_EQ(g_balanceRefreshes, 1);
}

}  // namespace
