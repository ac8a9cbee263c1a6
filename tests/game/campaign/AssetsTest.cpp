// The world's asset list: rows that come and go with the dispatcher's icon records and with a
// deleted ad, the side and the texts of a row, and the keyboard's walk over the rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CMessageData.h"
#include "game/campaign/CAsset.h"
#include "game/campaign/CampaignPresenter.h"
#include "engine/scene/ParticleEffectSettings.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"
#include "game/shell/ShellWindowLink.h"
#include "game/map/CMapDisplay.h"
#include "platform/win32/Windows.h"
#include "tests/game/campaign/AssetsStandIns.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TestPaths.h"
#include "tests/game/shell/TestMainWindow.h"

namespace {

// Exercises the asset list along the path an icon takes in play: the game sends a record, the
// message goes through a real window and the test's pump back to the dispatcher, the map-icon
// table takes it and the world gains a row. Deletions of icons, ads, activists and structures are
// followed back along that path. The side and text tests skip it and write icons straight into the
// table, then ask a hand-made row about them. The key tests catch the selection messages in the
// queue instead of dispatching them. World, game and manager are process-wide, so setup and
// teardown must mirror each other.
constexpr UINT kSelectIconMessage = 1527;

// Icon types by kind; the first of each pair is the second party's variant.
constexpr int32_t kRepAd = 4, kDemAd = 7, kRepAd2 = 5;
constexpr int32_t kRepHQ = 10, kDemHQ = 13, kRepOffice = 16, kRepOutreach = 22;
constexpr int32_t kRepCandidate = 0, kDemCandidate = 1;
constexpr int32_t kRepAgent = 28, kRepRunningMate = 30;
// Activists and interviews number the Rep variant above the Dem one (62 over 39, 35 over 34),
// while the ads, headquarters and candidates do the reverse, so the party cannot be told from
// which number is larger.
constexpr int32_t kRepActivist = 62, kDemActivist = 39;
constexpr int32_t kQuestionMark = 36, kDemInterview = 34, kRepInterview = 35;

// Sets just the four fields the tests vary; a test that needs a position writes it on the returned
// record. A state of -1 stands for an icon without a state.
GameMessageIcon Icon(int32_t id, int32_t type, int32_t state, int32_t owner = 0)
{
    GameMessageIcon icon;
    icon.iconId = id;
    icon.iconType = type;
    icon.stateIndex = state;
    icon.ownerId = owner;
    return icon;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Reached from Pump through DispatchMessageA. The game is dereferenced without a check, so it
    // must still exist whenever a game message is dispatched.
    if (message == kGameMessageWindowMessage) {
        return GetGame()->OnGameMessage(message, wParam, reinterpret_cast<void*>(lParam));
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A three-state world whose side 0 plays the second party (1) and side 1 the first (0), the
// controller posting to a main window the tests pump, and a map-icon table.
class Assets : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeWorld();
        world = GetWorld();
        world->ResetCampaign();
        auto* map = new TestStateMap();
        map->AddIssue(new TestIssue("TAXES", false, 8, 0));
        // The order fixes the state numbers used by the icons: 0 is Ohio, 1 is Iowa and 2 is Utah.
        for (const char* name : {"Ohio", "Iowa", "Utah"}) map->AddState(new TestState(name, 100, 50, 50, 0, 3));
        world->SetStateMap(map);
        world->SetLastWeek(41);
        world->SetCurrentWeek(3);
        ASSERT_TRUE(SUCCEEDED(strings.LoadFile((bxtest::contentDir() / "Data/English/Asset.str").c_str())));
        const std::string consultant = CPoliticalActivist::GetBaseKey(CPoliticalActivist::kConsultant);
        // The consultant's title is added by hand under the key the activist code builds, its base
        // key plus "Title"; the title test expects this word.
        strings.AddString("ActivistDesc", (consultant + "Title").c_str(), "Consultant");
        standins::g_strings = &strings;
        for (int side = 0; side < 2; ++side) {
            candidate[side].SetMoney(1000);
            // Side and party are crossed on purpose: side 0 gets party 1 and side 1 gets party 0,
            // so code that mixes up the two numbers gives wrong answers here.
            candidate[side].SetPoliticalParty(1 - side);
            candidate[side].SetHomeState(side, "TestMap");
            ASSERT_NE(world->CreatePlayer(side, &candidate[side], nullptr, nullptr, nullptr, 0), nullptr);
        }
        CreateGame();
        game = GetGame();
        window = bxtest::CreateTestMainWindow("BxAssetsMainWindow", MainWindowProc);
        ASSERT_NE(window, nullptr);
        game->Init(window, nullptr);
        game->UnblockRequests();
        // The global now points at a member of this fixture, as does the string table above, so
        // both must be unset before the fixture is destroyed.
        SetMapIconManager(&manager);
        assetstandins::g_mapDisplayExists = true;
        assetstandins::g_selectedStates.clear();
        // The program's table entry of the map's state selection.
        GetShellWindowLink().selectMapState = &MapDisplaySelectState;
    }
    void TearDown() override
    {
        // Drains the queue while game and window still exist; a game message dispatched after
        // DestroyGame would reach the window procedure with no game to handle it.
        Pump();
        SetMapIconManager(nullptr);
        assetstandins::g_mapDisplayExists = false;
        GetShellWindowLink().selectMapState = nullptr;
        game->Shutdown();
        DestroyGame();
        DestroyWindow(window);
        world->ResetCampaign();
        world->ReleaseStructureDefinitions();
        world->SetStateMap(nullptr);
        // The world outlives the test, so the week, active player and campaign-over flag are put
        // back for whichever test runs next.
        world->SetLastWeek(0);
        world->SetCurrentWeek(1);
        world->SetActivePlayer(0);
        world->SetCampaignOver(false);
        standins::g_strings = nullptr;
    }
    static void Pump()
    {
        // The null window handle takes messages for any window of this thread. The loop runs until
        // the queue is empty, so messages posted by a handler during the pump are dispatched too.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    // Each icon through the host's add-icon record and the dispatcher.
    void AddIcons(const std::vector<GameMessageIcon>& icons)
    {
        // A fatal assertion here leaves only this helper, not the calling test, so callers that
        // depend on the rows check them again.
        for (const GameMessageIcon& icon : icons) ASSERT_TRUE(game->SendAddIcon(icon));
        Pump();
    }
    std::vector<int32_t> RowIcons() const
    {
        // Keeps the list's own order, so comparing the result checks order and duplicates as well
        // as membership.
        std::vector<int32_t> ids;
        for (const CAsset& row : world->GetAssets()) ids.push_back(row.iconId);
        return ids;
    }

    classWorld* world = nullptr;
    classGame* game = nullptr;
    StringTableManager strings;
    classCandidateFromFile candidate[2];
    CMapIconManager manager;
    HWND window = nullptr;
};

// ---- Rows ----

TEST_F(Assets, RowsComeWithAppliedIconsAndGoWithDeletedOnes)
{
    // The row's creationTick is expected to be the game state at the moment the icon is applied,
    // hence the odd value 7.
    game->SetGameState(7);
    AddIcons({Icon(10, kRepAd, 0), Icon(11, kRepHQ, 1)});
    ASSERT_EQ(RowIcons(), (std::vector<int32_t>{10, 11}));
    EXPECT_EQ(world->GetAssets()[0].creationTick, 7);
    EXPECT_EQ(world->GetAssets()[0].creationWeek, 3);

    // A record that overwrites an icon keeps its one row as it was.
    game->SetGameState(9);
    world->SetCurrentWeek(4);
    // Icon 10 arrives again with another type and state. The table takes the new type 5, but the
    // row must keep tick 7 rather than take 9, and must not appear twice.
    AddIcons({Icon(10, kRepAd2, 2)});
    EXPECT_EQ(RowIcons(), (std::vector<int32_t>{10, 11}));
    ASSERT_NE(world->FindAsset(10), nullptr);
    EXPECT_EQ(world->FindAsset(10)->creationTick, 7);
    EXPECT_EQ(manager.icons.at(10).iconType, kRepAd2);

    // An icon the map does not take gets no row.
    manager.refuseAdds = true;
    // Sending still succeeds, which AddIcons asserts; the refusal comes later, when the pumped
    // message is applied to the table.
    AddIcons({Icon(12, kRepAd, 0)});
    EXPECT_EQ(world->FindAsset(12), nullptr);
    manager.refuseAdds = false;

    // The confirmed deletion takes the row with the icon; an unknown icon changes nothing.
    ASSERT_TRUE(game->RequestDeleteIcon(10));
    // The request for an unknown id is accepted as well; whether anything is deleted shows only
    // after the pump.
    ASSERT_TRUE(game->RequestDeleteIcon(99));
    Pump();
    EXPECT_EQ(RowIcons(), std::vector<int32_t>{11});
    EXPECT_EQ(manager.icons.count(10), 0u);
}

TEST_F(Assets, ARecordThatWaitedForTheMapAddsItsRowWhenReplayed)
{
    SetMapIconManager(nullptr);
    // With no manager the pumped record cannot be applied, so it is kept in the deferred list and
    // no row may appear yet.
    AddIcons({Icon(20, kRepAd, 0)});
    EXPECT_TRUE(world->GetAssets().empty());
    EXPECT_EQ(game->GetDeferredMessages().Count(), 1u);

    SetMapIconManager(&manager);
    // The replay applies the record directly and returns how many it handled, so the row is there
    // without another pump.
    EXPECT_EQ(game->DispatchDeferredMessages(), 1u);
    EXPECT_EQ(RowIcons(), std::vector<int32_t>{20});
}

TEST_F(Assets, TheCampaignsClearingAndResetEmptyTheList)
{
    AddIcons({Icon(1, kRepAd, 0), Icon(2, kRepHQ, 1)});
    ASSERT_EQ(world->GetAssets().size(), 2u);
    world->ClearCampaign();
    EXPECT_TRUE(world->GetAssets().empty());

    // A new icon fills the list again, so that ResetCampaign has a row of its own to remove and is
    // not tested on an empty list.
    AddIcons({Icon(3, kRepAd, 0)});
    ASSERT_EQ(world->GetAssets().size(), 1u);
    world->ResetCampaign();
    EXPECT_TRUE(world->GetAssets().empty());
}

TEST_F(Assets, DeletingAnAdTakesItsIconAndRowAlong)
{
    AdRecord record;
    record.type = 2;
    record.issue = "TAXES";
    record.positive = 1;
    record.stateAsked = 1;
    {
        WorldWriteLock lock;
        world->AddAd(record, 5);
        world->AddAd(record, 6);
    }
    // Ad 6 has no icon of its own: the activist icon whose owner has the same number stays.
    AddIcons({Icon(30, kRepAd, 1, 5), Icon(31, kRepActivist, 1, 6)});
    {
        WorldWriteLock lock;
        EXPECT_TRUE(world->DeleteAd(5));
        EXPECT_TRUE(world->DeleteAd(6));
        // Ad 5 went two lines earlier, so a second deletion finds nothing and must say so.
        EXPECT_FALSE(world->DeleteAd(5));
    }
    // Checked before the pump: the row is gone as soon as DeleteAd returns, while the icon's
    // removal from the table is checked after its message has been dispatched.
    EXPECT_EQ(RowIcons(), std::vector<int32_t>{31});
    EXPECT_EQ(world->GetAdCount(), 0u);
    Pump();
    EXPECT_EQ(manager.icons.count(30), 0u);
    EXPECT_EQ(manager.icons.count(31), 1u);
}

TEST_F(Assets, DeletingAnActivistTakesOnlyItsOwnIcon)
{
    // Activist 7 and ad 7 share a number; the street activist 8 still stands as a marker.
    AdRecord record;
    record.type = 0;
    record.issue = "TAXES";
    {
        WorldWriteLock lock;
        world->AddAd(record, 7);
        ASSERT_NE(world->HireActivist(1, CPoliticalActivist::kConsultant, 7), nullptr);
        ASSERT_NE(world->HireActivist(2, CPoliticalActivist::kConsultant, 8), nullptr);
    }
    // The table's lookup by owner compares the number alone and would give icon 50 for owner 7, so
    // an ad and an activist with the same number can be told apart only by the icon's type.
    AddIcons({Icon(50, kRepAd, 1, 7), Icon(51, kQuestionMark, 2, 8)});
    {
        WorldWriteLock lock;
        world->DeleteActivist(7);   // no icon of its own: the ad's icon stays
        world->DeleteActivist(8);
    }
    Pump();
    EXPECT_EQ(manager.icons.count(50), 1u);
    EXPECT_EQ(manager.icons.count(51), 0u);
    EXPECT_EQ(RowIcons(), std::vector<int32_t>{50});   // the marker's row went with its icon
    EXPECT_EQ(world->FindActivist(7), nullptr);
    EXPECT_EQ(world->FindActivist(8), nullptr);
}

// The particle effects the world starts, with where they start.
class DustPresenter : public ICampaignPresenter {
public:
    void AddTickerMessage(const std::string&) override {}
    void AddNewsItem(CNewsItem*) override {}
    void QueuePopup(int32_t, CMessageData*) override {}
    // Each call adds one entry to all three lists, so the same index describes one effect. The
    // position is a bare pointer and is copied out, because it need not outlive the call.
    bool StartParticleEffect(const ParticleEffectSettings& effect, const float position[3]) override
    {
        names.push_back(effect.GetName());
        // Records the first emitter only; front() requires the effect to have at least one.
        emitters.push_back(effect.GetEmitters().front());
        positions.push_back({position[0], position[1], position[2]});
        return true;
    }
    std::vector<std::string> names;
    std::vector<ParticleEmitterSettings> emitters;
    std::vector<std::vector<float>> positions;
};

TEST_F(Assets, DemolishingAStructureRaisesDustAndTakesItsIconAndRow)
{
    DustPresenter presenter;
    SetCampaignPresenter(&presenter);
    GameMessageIcon hq = Icon(40, kRepHQ, 1);
    hq.position[0] = 12.0f;
    hq.position[1] = -4.5f;
    // The dust is expected with x and y unchanged and z three lower: 1.0 becomes -2.0.
    hq.position[2] = 1.0f;
    AddIcons({hq, Icon(41, kRepAd, 1), Icon(42, kDemHQ, 2)});

    world->DemolishStructureIcon(41);   // an ad is not a structure: nothing happens
    world->DemolishStructureIcon(40);
    Pump();
    EXPECT_EQ(RowIcons(), (std::vector<int32_t>{41, 42}));
    EXPECT_EQ(manager.icons.count(40), 0u);
    EXPECT_EQ(manager.icons.count(41), 1u);
    // A single name shows two things at once: the headquarters raised dust once, and the earlier
    // call for ad 41 raised none.
    ASSERT_EQ(presenter.names, std::vector<std::string>{"DestructionDustEffect"});
    EXPECT_EQ(presenter.positions[0], (std::vector<float>{12.0f, -4.5f, -2.0f}));   // at the foot
    const ParticleEmitterSettings& dust = presenter.emitters[0];
    EXPECT_EQ(dust.kindName, "ParticleEmitter_BillboardQuad");
    EXPECT_EQ(dust.textureName, "Gfx/Particles/AlphaMap01.png");
    // Slots 0, 23 and 24 are compared as unsigned integers, while 15 and 27 are read through
    // GetFloat, so each slot has to be written in the form it is read in.
    EXPECT_EQ(dust.settings[0], 1u);
    EXPECT_EQ(dust.settings[23], 10u);   // counts, not floats
    EXPECT_EQ(dust.settings[24], 1u);
    EXPECT_FLOAT_EQ(dust.GetFloat(15), 0.75f);
    EXPECT_FLOAT_EQ(dust.GetFloat(27), 5.0f);
    ASSERT_EQ(dust.colorKeys.size(), 1u);
    EXPECT_FLOAT_EQ(dust.colorKeys[0].rgba[0], 0.65f);

    // Without the map's record of the icon only the deletion and the row go.
    manager.icons.erase(42);
    world->DemolishStructureIcon(42);
    Pump();
    EXPECT_EQ(RowIcons(), std::vector<int32_t>{41});
    EXPECT_EQ(presenter.names.size(), 1u);
    // The presenter is a local of this test, so the global pointer must not outlast it.
    SetCampaignPresenter(nullptr);
}

// ---- Owner side and texts ----

TEST_F(Assets, OwnerSideFollowsThePartyVariantOfTheIcon)
{
    struct Case {
        int32_t type;
        int32_t sideZeroParty;
        int32_t expected;
    };
    // A Rep icon belongs to whoever plays party 1. With side 0 on party 1, kRepAd gives side 0 and
    // kDemAd side 1; with side 0 on party 0 the two answers swap.
    const Case cases[] = {
        {kRepAd, 1, 0},          {kDemAd, 1, 1},         {kRepAd, 0, 1},       {kDemAd, 0, 0},
        {kRepHQ, 1, 0},          {kDemHQ, 1, 1},         {kRepActivist, 1, 0}, {kDemActivist, 1, 1},
        {kRepRunningMate, 0, 1}, {kRepAgent, 1, 0},
        // Nobody's, whoever plays which party.
        {kRepCandidate, 1, -1},  {kDemCandidate, 0, -1}, {kQuestionMark, 1, -1}, {kDemInterview, 1, -1},
        {kRepInterview, 0, -1},
    };
    int32_t id = 100;
    for (const Case& c : cases) {
        manager.icons[id] = Icon(id, c.type, 0);
        // Only side 0 is changed; side 1 keeps party 0 from SetUp. In the kRepAd case with side 0
        // on party 0 nobody holds party 1, yet side 1 is expected: a match with side 0's party
        // gives 0, a mismatch gives 1.
        world->GetPlayer(0)->SetParty(c.sideZeroParty);
        CAsset row;
        row.SetIconId(id++);
        EXPECT_EQ(row.GetOwnerSide(), c.expected) << "type " << c.type << ", side 0 party " << c.sideZeroParty;
    }

    CAsset missing;
    missing.SetIconId(999);
    EXPECT_EQ(missing.GetOwnerSide(), -1);
    CAsset ad;
    // Icon 100 is the first case, a kRepAd, which had an owner above; it loses it once player 0 no
    // longer exists.
    ad.SetIconId(100);
    world->DeletePlayer(0);
    EXPECT_EQ(ad.GetOwnerSide(), -1);
}

TEST_F(Assets, TitlesAndEffectsNameTheKindAndItsWeeklyMoney)
{
    world->BuildStructureDefinitions();
    ASSERT_TRUE(world->GetClassState(1)->BuildStructure(0, 3, false, true));   // headquarters level 3: 90 a week
    AdRecord record;
    record.type = 2;   // television: 30 a week
    record.issue = "TAXES";
    record.stateAsked = 0;
    // Comes to 983652. Icons 49 and 50 carry it as their owner, which is how their rows find this
    // activist.
    constexpr int32_t kActivistId = (15 << 16) | (2 << 8) | 100;
    {
        WorldWriteLock lock;
        world->AddAd(record, 5);
        CPoliticalActivist* consultant = world->HireActivist(2, CPoliticalActivist::kConsultant, kActivistId);
        ASSERT_NE(consultant, nullptr);
        consultant->SetOwner(0);
    }
    const CPoliticalActivist* consultant = world->FindActivist(kActivistId);
    ASSERT_EQ(consultant->GetTitle(), "Consultant");

    struct Case {
        GameMessageIcon icon;
        std::string title;
        std::string effect;
    };
    // Money is held in thousands, so 30 reads as $30,000. A structure's income follows the state,
    // not the kind of icon: only a headquarters is built in Iowa, yet the office icon there also
    // reads $90,000, and Utah, where nothing is built, reads $0.
    const Case cases[] = {
        {Icon(40, kRepAd, 0, 5), "Ohio, Advertisement", "Costs $30,000 per week"},
        {Icon(41, kRepAd, 0, 77), "", ""},   // its ad is gone
        {Icon(42, kRepHQ, 1), "Iowa, Campaign Headquarters", "Brings in $90,000 per week"},
        {Icon(43, kRepOffice, 1), "Iowa, Consulting Office", "Brings in $90,000 per week"},
        {Icon(44, kRepOutreach, 2), "Utah, Outreach Center", "Brings in $0 per week"},
        {Icon(45, kRepRunningMate, 1), "Iowa, Running Mate",
         "CustomTagNotFound campaigns in this CustomTagNotFound and raises your awareness here."},
        {Icon(46, kRepAgent, 1), "Iowa, Political Operative",
         "Works this area for you and raises your awareness here."},
        {Icon(47, kRepCandidate, 1), "", ""},
        {Icon(48, kRepAd, -1, 5), "", "Costs $30,000 per week"},   // no state: only an activist keeps a title
        {Icon(49, kRepActivist, 2, kActivistId), "Utah, Consultant", consultant->GetShortText()},
        {Icon(50, kRepActivist, -1, kActivistId), "Consultant", consultant->GetShortText()},
        {Icon(51, kRepActivist, 2, 12345), "", ""},   // its activist is gone
    };
    for (const Case& c : cases) {
        manager.icons[c.icon.iconId] = c.icon;
        // A free-standing row, not one from the world's list: given just an icon id, it finds
        // kind, state and owner through the manager's table.
        CAsset row;
        row.SetIconId(c.icon.iconId);
        EXPECT_EQ(row.GetTitle(), c.title) << "icon " << c.icon.iconId;
        EXPECT_EQ(row.GetEffectText(), c.effect) << "icon " << c.icon.iconId;
    }
    CAsset missing;
    missing.SetIconId(999);
    EXPECT_EQ(missing.GetTitle(), "");
    EXPECT_EQ(missing.GetEffectText(), "");
}

// ---- Token selection ----

class TokenWalk : public Assets {
protected:
    void SetUp() override
    {
        // Must come first, since AddIcons needs the game, window and manager the base sets up.
        Assets::SetUp();
        // Rows 0..9; side 0 plays the second party, side 1 the first.
        AddIcons({Icon(100, kRepAd, 0), Icon(101, kRepHQ, 1), Icon(102, kDemAd, 2), Icon(103, kRepCandidate, 1),
                  Icon(104, kDemCandidate, 2), Icon(105, kRepAd2, 2), Icon(106, kRepActivist, 0),
                  Icon(107, kRepAgent, 1), Icon(108, kQuestionMark, 0), Icon(109, kDemHQ, 0)});
        // The expected walks below depend on all ten rows being there in this order, icon 100 at
        // row 0 up to icon 109 at row 9.
        ASSERT_EQ(world->GetAssets().size(), 10u);
    }
    // Presses the key on the controller `presses` times; the icons it told the main window.
    std::vector<int32_t> Press(classGame& keys, int32_t key, int presses)
    {
        std::vector<int32_t> selected;
        for (int i = 0; i < presses; ++i) {
            const bool handled = keys.HandleGameKey(key);
            MSG msg;
            int posted = 0;
            // The filter covers one message number, so selections are taken off the queue before a
            // window procedure sees them and other messages stay queued.
            while (PeekMessageA(&msg, nullptr, kSelectIconMessage, kSelectIconMessage, PM_REMOVE)) {
                selected.push_back(static_cast<int32_t>(msg.wParam));
                ++posted;
            }
            // Ties the return value to the effect: a handled key posts exactly one selection, an
            // unhandled key none.
            EXPECT_EQ(posted, handled ? 1 : 0) << "key " << key;
        }
        return selected;
    }
};

TEST_F(TokenWalk, KeysWalkTheRowsInACircleAfterTheLastSelected)
{
    struct Case {
        const char* what;
        int32_t localSide;
        int32_t key;
        bool localMove;
        int presses;
        std::vector<int32_t> expected;
    };
    // A new controller starts searching after row 0, so the first ad found is 105 at row 5, and
    // 100 follows only after wrapping round. A lone match is found again after a full circle, as
    // with 101 for key 72.
    const Case cases[] = {
        {"ads, wrapping round", 0, 65, false, 3, {105, 100, 105}},
        {"structures", 0, 72, false, 2, {101, 101}},
        {"activists and agents", 0, 79, false, 3, {106, 107, 106}},
        {"every token of the party", 0, 258, false, 7, {101, 103, 105, 106, 107, 100, 101}},
        {"the party's tokens but the moving candidate", 0, 258, true, 3, {101, 105, 106}},
        {"the candidate", 0, 67, false, 2, {103, 103}},
        {"the candidate while it moves", 0, 67, true, 1, {}},
        {"the other side's ads", 1, 65, false, 2, {102, 102}},
        {"the other side's structures", 1, 72, false, 1, {109}},
        {"the other side's candidate", 1, 67, false, 1, {104}},
        {"no activist of the other side", 1, 79, false, 1, {}},
    };
    for (const Case& c : cases) {
        // The last selected row is kept in the controller, so sharing one between cases would
        // start each walk where the previous one ended.
        classGame keys;   // remembers no row yet
        keys.SetLocalMoveUnderWay(c.localMove);
        world->SetActivePlayer(static_cast<uint32_t>(c.localSide));
        assetstandins::g_selectedStates.clear();
        EXPECT_EQ(Press(keys, c.key, c.presses), c.expected) << c.what;
        // The map shows each selected icon's state, with its sound.
        std::vector<std::pair<int32_t, bool>> states;
        // Derived from the table: icon 105 lies in state 2, so selecting it must give the pair (2,
        // true).
        for (int32_t id : c.expected) states.emplace_back(manager.icons.at(id).stateIndex, true);
        EXPECT_EQ(assetstandins::g_selectedStates, states) << c.what;
    }
}

TEST_F(TokenWalk, GoneIconsAreSkippedAndNothingIsSelectedWithoutRows)
{
    classGame keys;
    // The icon goes but row 5 stays in the list. The walk starts after row 0, passes the dead row
    // and wraps round to 100; the second press makes the same full circle.
    manager.icons.erase(105);
    EXPECT_EQ(Press(keys, 65, 2), (std::vector<int32_t>{100, 100}));

    // Without a map display the main window is still told.
    assetstandins::g_mapDisplayExists = false;
    assetstandins::g_selectedStates.clear();
    EXPECT_EQ(Press(keys, 72, 1), std::vector<int32_t>{101});
    EXPECT_TRUE(assetstandins::g_selectedStates.empty());

    // Once the campaign is over the key must go unhandled, which Press also checks; the flag is
    // lifted again so that the next step fails for lack of rows alone.
    world->SetCampaignOver(true);
    EXPECT_EQ(Press(keys, 65, 1), std::vector<int32_t>{});
    world->SetCampaignOver(false);

    // Empties the rows while the table keeps its icons, which shows that the walk goes by the
    // rows.
    world->ClearAssets();
    for (int32_t key : {65, 72, 79, 258, 67}) EXPECT_EQ(Press(keys, key, 1), std::vector<int32_t>{}) << key;
}

}  // namespace
