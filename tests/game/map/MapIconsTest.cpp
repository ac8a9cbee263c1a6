// The map icons without a device: the kinds' tables, ids and picture paths, the record's bytes,
// the size factor and heading, and the icon manager's records, look-ups, picking, piles and the
// selection marker, with records from a peer refused before they become state.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/render/CDrawManager.h"
#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/CWaitProcess.h"
#include "game/scene/IAnim.h"
#include "game/scene/MapEffectServices.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "engine/scene/CBXGameObject.h"
#include "engine/scene/CGameObjectManager.h"
#include "game/scene/CBXGameObjectManager.h"
#include "engine/ui/IWindowHost.h"
#include "game/candidate/CCandidateGraphic.h"
#include "game/content/CScenario.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/content/MapFileXML.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CStateMeshGraphic.h"
#include "game/map/CMapIconManager.h"
#include "engine/scene/ParticleEffectSettings.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classState.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/content/ContentFactories.h"
#include "game/content/classCandidateFromFile.h"
#include "game/map/MapIconKinds.h"
#include "game/shell/CBasicGameShell.h"
#include "game/shell/CHideIconProcess.h"
#include "game/shell/CRotateIconProcess.h"
#include "game/shell/MapIconTarget.h"
#include "engine/foundation/SmartPtr.h"
#include "game/campaign/AIGameActions.h"
#include "game/campaign/AIOpponent.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/map/MapIconStandIns.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "game/shell/ShellWindowLink.h"

namespace {
// The program fills in the shell's table of its windows at start-up; here with the real map.
const bool g_mapLinked = (GetShellWindowLink().selectMapState = &MapDisplaySelectState, true);
}  // namespace


namespace {

TEST(MapIconKinds, TablesPathsAndIds)
{
    // Both tables are whole; the question-mark activists keep their picture in icon-only mode.
    for (int32_t kind = 0; kind < IT_COUNT; ++kind) {
        EXPECT_GT(std::strlen(g_MapIconImageFiles[kind]), 4u) << kind;
        EXPECT_GT(std::strlen(g_MapIconModeImageFiles[kind]), 4u) << kind;
    }
    for (int32_t kind : {36, 37, 38, 43, 49, 66, 72})
        EXPECT_EQ(std::string(g_MapIconImageFiles[kind]).substr(0, 3), "qm_") << kind;
    for (int32_t kind : {43, 49, 66, 72}) EXPECT_STREQ(g_MapIconImageFiles[kind], "qm_red.png") << kind;
    for (int32_t kind : {43, 49, 66, 72}) EXPECT_STREQ(g_MapIconModeImageFiles[kind], "qm_red.png") << kind;
    // One shipped picture per level for both sides; the thumbnails differ by side.
    EXPECT_STREQ(g_MapIconImageFiles[10], g_MapIconImageFiles[13]);
    EXPECT_STREQ(g_MapIconModeImageFiles[10], "Rep_buildhq_hqiconlv1.png");
    EXPECT_STREQ(g_MapIconModeImageFiles[13], "Dem_buildhq_hqiconlv1.png");
    EXPECT_STREQ(g_MapIconModeImageFiles[27], "Dem_buildhq_ociconlv3.png");
    EXPECT_STREQ(g_MapIconModeImageFiles[41], "Dem_StatusIcon_Cash.png");
    EXPECT_STREQ(g_MapIconModeImageFiles[84], "Rep_PRConsultant.png");
    EXPECT_STREQ(g_MapIconImageFiles[87], "SelectionCursor.png");
    EXPECT_STREQ(g_PartyAbbreviations[1], "Rep");

    EXPECT_EQ(MakeMapIconId(3, 5, 1), 0x30501);
    EXPECT_EQ(MakeMapIconId(3, -1, 1), 0x3FF01);
    EXPECT_EQ(MakeMapIconId(65536, 5, 1), MakeMapIconId(0, 5, 1));
    EXPECT_EQ(MakeMapIconId(3, 12, IT_REP_AD_TV), 0x30C06);

    struct Structure { int32_t type, side, kind; };
    for (const Structure& s : {Structure{1, 1, 10}, {1, 0, 13}, {3, 2, 15}, {4, 1, 16}, {6, 0, 21}, {7, 1, 22},
                               {9, 0, 27}, {0, 1, 88}, {10, 0, 88}})
        EXPECT_EQ(StructureIconKind(s.type, s.side), s.kind) << s.type << " " << s.side;
    EXPECT_EQ(GetMapIconObjectKind(6), 47);
    EXPECT_EQ(GetMapIconObjectKind(13), 48);
    EXPECT_EQ(GetMapIconObjectKind(28), 33);
    EXPECT_EQ(GetMapIconObjectKind(35), 67);
    EXPECT_EQ(GetMapIconObjectKind(40), -1);

    // Kinds outside the tables never index them.
    for (int32_t kind : {-1, 88, 1000, INT32_MIN}) {
        EXPECT_EQ(GetMapIconImagePath(kind, true), "") << kind;
        EXPECT_STREQ(GetMapIconImageFile(kind), "");
        EXPECT_EQ(GetMapIconObjectKind(kind), -1);
    }
    g_mapIconOnly = 0;
    EXPECT_EQ(GetMapIconImagePath(10, false), "buildhq_hqiconlv1.png");
    EXPECT_EQ(GetMapIconImagePath(10, true), "gfx/map_data/icons/buildhq_hqiconlv1.png");
    g_mapIconOnly = 1;
    EXPECT_EQ(GetMapIconImagePath(10, false), "Rep_buildhq_hqiconlv1.png");
    // No thumbnail written: the shipped picture.
    EXPECT_EQ(GetMapIconImagePath(10, true), "gfx/map_data/icons/buildhq_hqiconlv1.png");
    g_mapIconOnly = 0;
}

TEST(MapIconKinds, EveryShippedPictureIsThere)
{
    const std::filesystem::path icons = bxtest::contentDir() / "Gfx/map_data/icons";
    for (int32_t kind = 0; kind < IT_COUNT; ++kind)
        EXPECT_TRUE(std::filesystem::is_regular_file(icons / g_MapIconImageFiles[kind])) << g_MapIconImageFiles[kind];
    EXPECT_TRUE(std::filesystem::is_regular_file(icons / "nostructure_icon.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(bxtest::contentDir() / "Gfx/Particles/AlphaMap01.png"));
}

TEST(MapIconKinds, RecordBytesAndPredicates)
{
    EXPECT_EQ(offsetof(MAP_ICON_DATA, facing), 12u);
    EXPECT_EQ(offsetof(MAP_ICON_DATA, scale), 24u);
    EXPECT_EQ(offsetof(MAP_ICON_DATA, rotation), 32u);
    EXPECT_EQ(offsetof(MAP_ICON_DATA, iconId), 44u);
    EXPECT_EQ(offsetof(MAP_ICON_DATA, color), 52u);
    EXPECT_EQ(offsetof(MAP_ICON_DATA, objectKind), 68u);
    EXPECT_EQ(offsetof(MAP_ICON_DATA, ownerId), 80u);
    MAP_ICON_DATA icon;
    icon.iconType = 40;
    icon.ownerId = 9;
    icon.Init();
    EXPECT_EQ(icon, MAP_ICON_DATA());
    EXPECT_EQ(icon.flags, 5u);
    EXPECT_FLOAT_EQ(icon.facing[1], -1.0f);
    for (int32_t kind : {82, 83, 84}) {
        icon.iconType = kind;
        EXPECT_TRUE(icon.IsActivist() && icon.IsRepType()) << kind;
    }
}

TEST(MapIconKinds, SizeFactorHeadingAndFacing)
{
    struct Case { int32_t count; bool iconOnly; float zoom, rate, factor; };
    for (const Case& c : {Case{0, false, 0, 1, 1.0f}, {25, false, 0, 1, 1.0f}, {95, false, 0, 1, 0.8f},
                          {200, false, 0, 1, 0.5f}, {201, false, 0, 1, 0.5f}, {95, false, 0, 0.96f, 0.768f},
                          {10, true, 1.0f, 1, 0.75f}, {300, true, 0.0f, 1, 0.5f}})
        EXPECT_NEAR(CMapIconManager::ComputeIconScaleFactor(c.count, c.iconOnly, c.zoom, c.rate), c.factor, 1e-5f)
            << c.count << " " << c.iconOnly;
    const float pi = 3.14159265f;
    struct Heading { float x, y, a; };
    for (const Heading& h : {Heading{0, -1, 0}, {0, 1, pi}, {-1, 0, 1.5f * pi}, {1, 0, 0.5f * pi}}) {
        const float facing[3] = {h.x, h.y, 0};
        const float a = CMapIconManager::HeadingOfFacing(facing);
        EXPECT_NEAR(std::fmod(a + 2 * pi, 2 * pi), std::fmod(h.a + 2 * pi, 2 * pi), 1e-4f) << h.x << "," << h.y;
    }
    for (int i = 0; i < 200; ++i) {
        float facing[3] = {0, 0, 7};
        CMapDisplay::SetRandomFacing(facing);
        const float degrees = std::atan2(-facing[0], facing[1]) * 180.0f / pi;
        const float angle = degrees < 0 ? degrees + 360.0f : degrees;
        EXPECT_GE(angle, 139.99f);
        EXPECT_LE(angle, 219.01f);
        EXPECT_EQ(facing[2], 7.0f);   // the third value is left alone
    }
}

MAP_ICON_DATA Icon(int32_t kind, int32_t state, int32_t owner, float x, float y)
{
    MAP_ICON_DATA icon;
    icon.iconType = kind;
    icon.stateIndex = state;
    icon.ownerId = owner;
    icon.position[0] = x;
    icon.position[1] = y;
    icon.iconId = MakeMapIconId(owner, state, kind);
    return icon;
}

struct Manager : ::testing::Test {
    CMapIconManager* icons = nullptr;
    void SetUp() override
    {
        icons = new CMapIconManager;
        icons->AddRef();
        InstallMapIconManager(icons);
    }
    void TearDown() override
    {
        InstallMapIconManager(nullptr);
        icons->Release();
    }
    // A ray straight down onto the map point (the map's up is -z).
    int32_t Pick(float x, float y)
    {
        const float origin[3] = {x, y, -100.0f};
        const float direction[3] = {0.0f, 0.0f, 1.0f};
        float hit[3];
        return icons->PickIcon(origin, direction, hit);
    }
};

TEST_F(Manager, AddReplaceRemoveClearAndLookups)
{
    const MAP_ICON_DATA ad = Icon(IT_REP_AD_TV, 12, 7, 0, 0);
    const MAP_ICON_DATA hq = Icon(IT_DEM_HQ_LV1, 3, 8, 10, 0);
    const MAP_ICON_DATA interview = Icon(IT_REP_INTERVIEW, 4, 9, 20, 0);
    const MAP_ICON_DATA marker = Icon(IT_QM_RED, 4, 10, 30, 0);
    for (const MAP_ICON_DATA& icon : {ad, hq, interview, marker}) EXPECT_TRUE(icons->AddIcon(icon));
    EXPECT_EQ(icons->GetIconCount(), 4);
    EXPECT_EQ(icons->FindAdIcon(7), ad.iconId);
    EXPECT_EQ(icons->FindAdIcon(8), -1);
    MAP_ICON_DATA found;
    EXPECT_TRUE(icons->FindHeadquartersIcon(8, 3, found));
    EXPECT_EQ(found, hq);
    EXPECT_FALSE(icons->FindHeadquartersIcon(8, 4, found));
    EXPECT_EQ(icons->FindInterviewIconByOwner(9), interview.iconId);
    EXPECT_EQ(icons->FindEventIconInState(4), interview.iconId);
    EXPECT_EQ(icons->FindMarkerIconInState(4), marker.iconId);
    EXPECT_EQ(icons->FindIconIdByOwner(10), marker.iconId);

    // The same id replaces the record whole.
    MAP_ICON_DATA moved = ad;
    moved.position[0] = 55.0f;
    EXPECT_TRUE(icons->AddIcon(moved));
    EXPECT_EQ(icons->GetIconCount(), 4);
    ASSERT_TRUE(icons->FindIconData(ad.iconId, found));
    EXPECT_EQ(found.position[0], 55.0f);

    // Through the game messages' entries, as the dispatcher reaches them.
    GameMessageIcon record;
    EXPECT_TRUE(FindMapIconRecord(*GetMapIconManager(), hq.iconId, record));
    EXPECT_TRUE(DeleteMapIconRecord(*GetMapIconManager(), hq.iconId));
    EXPECT_FALSE(DeleteMapIconRecord(*GetMapIconManager(), hq.iconId));
    EXPECT_EQ(FindMapIconIdByOwner(*GetMapIconManager(), 9), interview.iconId);
    EXPECT_TRUE(ApplyAddIconRecord(*GetMapIconManager(), hq));

    icons->RemoveIcon(12345);   // missing: nothing changes
    EXPECT_EQ(icons->GetIconCount(), 4);
    icons->SelectIcon(ad.iconId);
    icons->ClearIcons();
    EXPECT_EQ(icons->GetIconCount(), 0);
    EXPECT_EQ(icons->GetSelectedIcon(), -1);
}

// A new icon's id is one no icon holds, nor one handed out a moment ago (its icon may still be on
// its way): two ads of a kind in a state in one tick, or 65,536 ticks apart, kept one id and the
// second replaced the first.
TEST_F(Manager, ANewIconIdIsOneNoIconHolds)
{
    MAP_ICON_DATA standing = Icon(IT_REP_AD_TV, 5, 7, 0, 0);
    standing.iconId = MakeMapIconId(3, 5, IT_REP_AD_TV);
    ASSERT_TRUE(icons->AddIcon(standing));
    const int32_t first = icons->FreeIconId(3, 5, IT_REP_AD_TV);
    EXPECT_NE(first, standing.iconId);
    EXPECT_EQ(first, MakeMapIconId(4, 5, IT_REP_AD_TV));
    const int32_t second = icons->FreeIconId(3, 5, IT_REP_AD_TV);   // the first is not on the map yet
    EXPECT_NE(second, first);
    EXPECT_NE(second, standing.iconId);
    EXPECT_NE(icons->FreeIconId(65536 + 3, 5, IT_REP_AD_TV), standing.iconId) << "the wrapped tick";
    // Another state or kind has ids of its own.
    EXPECT_EQ(icons->FreeIconId(3, 6, IT_REP_AD_TV), MakeMapIconId(3, 6, IT_REP_AD_TV));
    EXPECT_EQ(icons->FreeIconId(3, 5, IT_REP_AD_RADIO), MakeMapIconId(3, 5, IT_REP_AD_RADIO));
}

TEST_F(Manager, ProcessesHideShowAndTurnAStandingIcon)
{
    MAP_ICON_DATA ad = Icon(IT_REP_AD_TV, 12, 7, 0, 0);
    ad.objectHandle = 42;   // an attached object stays through every change
    ASSERT_TRUE(icons->AddIcon(ad));
    MAP_ICON_DATA found;
    for (const bool hide : {true, false, true}) {
        SmartPtr<CProcess> step(new CHideIconProcess(ad.iconId, hide));
        step->OnInitialize();
        EXPECT_TRUE(step->IsDead());
        ASSERT_TRUE(icons->FindIconData(ad.iconId, found));
        EXPECT_EQ(found.HasFlag0(), !hide);
    }

    // One radian a second over 250 ms frames; past a whole turn the angle starts again.
    SmartPtr<CProcess> turn(new CRotateIconProcess(ad.iconId, 1.0f));
    turn->OnUpdate(250);
    ASSERT_TRUE(icons->FindIconData(ad.iconId, found));
    EXPECT_NEAR(found.rotation, 0.25f, 1e-5f);
    for (int i = 0; i < 25; ++i) turn->OnUpdate(250);
    ASSERT_TRUE(icons->FindIconData(ad.iconId, found));
    EXPECT_NEAR(found.rotation, 6.5f - 6.2831855f, 1e-4f);
    EXPECT_FALSE(found.HasFlag0());
    EXPECT_EQ(found.objectHandle, ad.objectHandle);
    EXPECT_FALSE(turn->IsDead());

    // Once the icon goes, the turning ends; a hide of a gone icon changes nothing.
    icons->RemoveIcon(ad.iconId);
    turn->OnUpdate(250);
    EXPECT_TRUE(turn->IsDead());
    SmartPtr<CProcess> late(new CHideIconProcess(ad.iconId, false));
    late->OnInitialize();
    EXPECT_TRUE(late->IsDead());
    EXPECT_EQ(icons->GetIconCount(), 0);
}

TEST_F(Manager, BadRecordsAreRefused)
{
    MAP_ICON_DATA good = Icon(IT_DEM_CANDIDATE, 2, 1, 0, 0);
    struct Bad { const char* what; void (*spoil)(MAP_ICON_DATA&); };
    const Bad cases[] = {
        {"kind 88", [](MAP_ICON_DATA& i) { i.iconType = 88; }},
        {"kind -1", [](MAP_ICON_DATA& i) { i.iconType = -1; }},
        {"state -2", [](MAP_ICON_DATA& i) { i.stateIndex = -2; }},
        {"nan position", [](MAP_ICON_DATA& i) { i.position[2] = NAN; }},
        {"infinite scale", [](MAP_ICON_DATA& i) { i.iconModeScale = INFINITY; }},
        {"nan colour", [](MAP_ICON_DATA& i) { i.color[3] = NAN; }},
        {"nan facing", [](MAP_ICON_DATA& i) { i.facing[0] = NAN; }},
    };
    for (const Bad& b : cases) {
        MAP_ICON_DATA icon = good;
        b.spoil(icon);
        EXPECT_FALSE(icons->AddIcon(icon)) << b.what;
        EXPECT_FALSE(ApplyAddIconRecord(*icons, icon)) << b.what;
    }
    EXPECT_EQ(icons->GetIconCount(), 0);
    EXPECT_STREQ(CMapIconManager::CheckRecord(good, 3), nullptr);
    MAP_ICON_DATA far = good;
    far.stateIndex = 3;
    EXPECT_NE(CMapIconManager::CheckRecord(far, 3), nullptr);   // beyond a three-state map
}

TEST_F(Manager, PilesCycleAndTheMarkerIsNeverPicked)
{
    const MAP_ICON_DATA a = Icon(IT_DEM_AD_TV, 1, 1, 0, 0);
    const MAP_ICON_DATA b = Icon(IT_DEM_AD_RADIO, 1, 2, 0.5f, 0);
    const MAP_ICON_DATA c = Icon(IT_DEM_AD_NEWSPAPER, 1, 3, -0.5f, 0);
    for (const MAP_ICON_DATA& icon : {a, b, c}) ASSERT_TRUE(icons->AddIcon(icon));
    // Ids order the pile: newspaper (7), radio (8), television (9) at ticks 3, 2, 1.
    const int32_t first = Pick(0, 0);
    ASSERT_NE(first, -1);
    std::vector<int32_t> order{first};
    for (int i = 0; i < 3; ++i) {
        icons->SelectIcon(order.back());
        order.push_back(Pick(0, 0));
    }
    EXPECT_EQ(order[0], a.iconId < b.iconId ? std::min(a.iconId, c.iconId) : std::min(b.iconId, c.iconId));
    EXPECT_NE(order[1], order[0]);
    EXPECT_NE(order[2], order[1]);
    EXPECT_EQ(order[3], order[0]);   // round again
    // The marker lies under the selected icon but is never the answer.
    EXPECT_NE(icons->FindSelectionMarker(), -1);
    EXPECT_EQ(Pick(40, 40), -1);
    const MAP_ICON_DATA lone = Icon(IT_REP_HQ_LV1, 2, 4, 40, 40);
    ASSERT_TRUE(icons->AddIcon(lone));
    icons->SelectIcon(lone.iconId);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Pick(40, 40), lone.iconId);
    MAP_ICON_DATA markerRecord;
    ASSERT_TRUE(icons->FindIconData(icons->FindSelectionMarker(), markerRecord));
    EXPECT_EQ(markerRecord.iconType, IT_SELECTION_CURSOR);
    EXPECT_EQ(markerRecord.stateIndex, 2);
    EXPECT_EQ(markerRecord.flags & MAP_ICON_DATA::kUpright, 0u);
    EXPECT_FLOAT_EQ(markerRecord.scale, 0.2875f);
    // A hidden icon is not picked, and selecting it removes the marker and places none.
    MAP_ICON_DATA hidden = lone;
    hidden.flags &= ~MAP_ICON_DATA::kShown;
    ASSERT_TRUE(icons->AddIcon(hidden));
    EXPECT_EQ(Pick(40, 40), -1);
    icons->SelectIcon(hidden.iconId);
    EXPECT_EQ(icons->FindSelectionMarker(), -1);
    EXPECT_EQ(icons->GetSelectedIcon(), hidden.iconId);
    // Bad rays pick nothing.
    const float origin[3] = {NAN, 0, -100};
    const float down[3] = {0, 0, 1};
    float hit[3];
    EXPECT_EQ(icons->PickIcon(origin, down, hit), -1);
}

// The ring under a selected icon turns at 1.5 radians a second through the shell's processes,
// for as long as it lies there: a new selection's ring takes over from the old one's.
TEST_F(Manager, TheSelectionRingTurnsWhileItLiesThere)
{
    CProcessManager manager;
    CProcessManager* processes = &manager;
    GetGameShell()->SetProcessManager(processes);
    const MAP_ICON_DATA first = Icon(IT_REP_HQ_LV1, 2, 4, 40, 40);
    const MAP_ICON_DATA second = Icon(IT_DEM_AD_TV, 1, 5, 0, 0);
    for (const MAP_ICON_DATA& icon : {first, second}) ASSERT_TRUE(icons->AddIcon(icon));
    const auto ringAngle = [&] {
        MAP_ICON_DATA ring;
        return icons->FindIconData(icons->FindSelectionMarker(), ring) ? ring.rotation : -1.0f;
    };
    icons->SelectIcon(first.iconId);
    EXPECT_EQ(processes->GetProcessCount(), 1u);
    EXPECT_FLOAT_EQ(ringAngle(), 0.0f);
    for (int frame = 0; frame < 4; ++frame) processes->UpdateProcesses(250);
    EXPECT_NEAR(ringAngle(), 1.5f, 1e-4f);

    icons->SelectIcon(second.iconId);
    processes->UpdateProcesses(500);
    EXPECT_NEAR(ringAngle(), 0.75f, 1e-4f);
    processes->UpdateProcesses(0);
    EXPECT_EQ(processes->GetProcessCount(), 1u) << "the old ring's turning ended with it";
    icons->SelectIcon(-1);   // nothing selected: no ring
    processes->UpdateProcesses(16);
    processes->UpdateProcesses(16);
    EXPECT_EQ(processes->GetProcessCount(), 0u);
    GetGameShell()->SetProcessManager(nullptr);
}

TEST_F(Manager, NearestActivistOfTheSideInTheState)
{
    const MAP_ICON_DATA own = Icon(IT_DEM_ACTIVIST + 14, 5, 100, 0, 0);
    const MAP_ICON_DATA nearRep = Icon(IT_REP_ACTIVIST + 22, 5, 101, 1, 0);   // kind 84: a Rep activist
    const MAP_ICON_DATA farDem = Icon(IT_DEM_ACTIVIST + 3, 5, 102, 5, 0);
    const MAP_ICON_DATA otherState = Icon(IT_DEM_ACTIVIST + 3, 6, 103, 0.1f, 0);
    MAP_ICON_DATA hiddenDem = Icon(IT_DEM_ACTIVIST + 1, 5, 104, 0.2f, 0);
    hiddenDem.flags = 0;
    const MAP_ICON_DATA ad = Icon(IT_DEM_AD_TV, 5, 105, 0.1f, 0);
    for (const MAP_ICON_DATA& icon : {own, nearRep, farDem, otherState, hiddenDem, ad}) ASSERT_TRUE(icons->AddIcon(icon));
    EXPECT_EQ(icons->FindNearestIcon(100, -1, 5), nearRep.iconId);
    EXPECT_EQ(icons->FindNearestIcon(100, 1, 5), nearRep.iconId);
    EXPECT_EQ(icons->FindNearestIcon(100, 0, 5), farDem.iconId);
    EXPECT_EQ(icons->FindNearestIcon(100, 0, 7), -1);
    EXPECT_EQ(icons->FindNearestIcon(999, -1, 5), -1);   // no icon of the owner
}

TEST(MapIconKinds, ActivistSetUp)
{
    EXPECT_FALSE(CMapIconManager::SetupActivistIcon(nullptr, 0, false));
    // An activist kind without a figure: kind and colour only.
    MAP_ICON_DATA icon;
    icon.color[0] = 0.2f;
    ASSERT_TRUE(CMapIconManager::SetupActivistIcon(&icon, 2 << 16, true));
    EXPECT_EQ(icon.iconType, 64);
    EXPECT_EQ(icon.color[0], 1.0f);
    EXPECT_EQ(icon.iconId, -1);
    EXPECT_EQ(icon.objectKind, -1);
    EXPECT_FLOAT_EQ(icon.scale, 0.15f);
    // A Fixer (14) of the Dem side: figure 7, scale (0.25, 0.3), an id.
    MAP_ICON_DATA fixer;
    fixer.stateIndex = 4;
    ASSERT_TRUE(CMapIconManager::SetupActivistIcon(&fixer, 14 << 16, false));
    EXPECT_EQ(fixer.iconType, 53);
    EXPECT_EQ(fixer.objectKind, 7);
    EXPECT_FLOAT_EQ(fixer.scale, 0.25f);
    EXPECT_FLOAT_EQ(fixer.iconModeScale, 0.3f);
    EXPECT_EQ(fixer.iconId & 0xFFFF, 0x0435);
    ASSERT_NE(FindAgentCharacterInfo(23), nullptr);
    EXPECT_EQ(FindAgentCharacterInfo(23)[1].characterNumber, 33);
}

// A world of two players only: side 0 plays the Dem party, side 1 the Rep one.
struct CampaignIcons : Manager {
    classWorld* world = nullptr;
    void SetUp() override
    {
        Manager::SetUp();
        ASSERT_TRUE(InitializeWorld());
        world = GetWorld();
        for (int32_t side = 0; side < 2; ++side) world->CreatePlayer(side, 0)->SetParty(side);
    }
    void TearDown() override
    {
        world->SetStateMap(nullptr);
        DeleteWorld();
        Manager::TearDown();
    }
    static float HeadingDegrees(const MAP_ICON_DATA& icon)
    {
        const float a = std::atan2(-icon.facing[0], icon.facing[1]) * 180.0f / 3.14159265f;
        return a < 0 ? a + 360.0f : a;
    }
};

TEST_F(CampaignIcons, AdsTakeTheirOwnersPartyKinds)
{
    struct Case { int32_t type, ownerSide, state, kind, object; };
    for (const Case& c : {Case{2, 1, 12, IT_REP_AD_TV, 47}, {0, 1, 3, IT_REP_AD_NEWSPAPER, 45},
                          {1, 0, 5, IT_DEM_AD_RADIO, 43}, {0, 0, 0, IT_DEM_AD_NEWSPAPER, 42}}) {
        AdRecord record;
        record.type = c.type;
        record.ownerSide = c.ownerSide;
        record.subjectSide = 1 - c.ownerSide;
        record.stateAsked = c.state;
        classAd ad(record);
        ad.SetId(40 + c.state);
        MAP_ICON_DATA icon;
        icon.flags = 0;
        ASSERT_TRUE(CMapDisplay::SetupAdIcon(&ad, &icon)) << c.kind;
        EXPECT_EQ(icon.iconType, c.kind);
        EXPECT_EQ(icon.objectKind, c.object);
        EXPECT_EQ(icon.objectOption, 1);
        EXPECT_EQ(icon.ownerId, 40 + c.state);
        EXPECT_EQ(icon.stateIndex, c.state);
        EXPECT_EQ(icon.flags, MAP_ICON_DATA::kShown);
        EXPECT_EQ(icon.iconId & 0xFFFF, c.state << 8 | c.kind);
        EXPECT_FLOAT_EQ(icon.scale, 0.175f);
        EXPECT_FLOAT_EQ(icon.iconModeScale, 0.2f);
        EXPECT_FLOAT_EQ(icon.position[2], -1.5f);
        EXPECT_GE(HeadingDegrees(icon), 139.9f);
        EXPECT_LE(HeadingDegrees(icon), 219.1f);
    }
    // An ad record from the peer with a type no ad has: no icon, the record untouched (types
    // past 2 would name buildings' kinds).
    EXPECT_FALSE(CMapDisplay::SetupAdIcon(nullptr, nullptr));
    for (int32_t type : {-1, 3, 6, INT32_MAX}) {
        AdRecord record;
        record.type = type;
        classAd ad(record);
        MAP_ICON_DATA icon;
        EXPECT_FALSE(CMapDisplay::SetupAdIcon(&ad, &icon)) << type;
        EXPECT_EQ(icon, MAP_ICON_DATA()) << type;
    }
}

TEST_F(CampaignIcons, AConfirmedAdAppearsOnTheMap)
{
    AdRecord record;
    record.type = 2;
    record.ownerSide = 1;
    // The world has no states: the ad stands nowhere (any state would be off the map).
    record.stateAsked = -1;
    world->AddAd(record, 31);
    ASSERT_TRUE(PlaceAdIcon(*world, 31, 9));
    const int32_t id = icons->FindIconIdByOwner(31);
    ASSERT_NE(id, -1);
    MAP_ICON_DATA icon;
    ASSERT_TRUE(icons->FindIconData(id, icon));
    EXPECT_EQ(icon.iconType, IT_REP_AD_TV);
    EXPECT_EQ(icon.stateIndex, -1);
    EXPECT_NE(world->FindAsset(id), nullptr);
    // A second ad of the kind in the same place and tick stands beside the first.
    world->AddAd(record, 33);
    ASSERT_TRUE(PlaceAdIcon(*world, 33, 9));
    const int32_t second = icons->FindIconIdByOwner(33);
    ASSERT_NE(second, -1);
    EXPECT_NE(second, id);
    EXPECT_EQ(icons->FindIconIdByOwner(31), id) << "the second ad's icon replaced the first";
    // Unknown ads and ads of a foreign type add nothing.
    EXPECT_FALSE(PlaceAdIcon(*world, 99, 9));
    record.type = 9;
    world->AddAd(record, 32);
    EXPECT_FALSE(PlaceAdIcon(*world, 32, 9));
    EXPECT_EQ(icons->FindIconIdByOwner(32), -1);
    // Without the map nothing is placed.
    InstallMapIconManager(nullptr);
    EXPECT_FALSE(PlaceAdIcon(*world, 31, 9));
    InstallMapIconManager(icons);
}

TEST_F(CampaignIcons, InterviewSlotsAndActivistMarkers)
{
    MAP_ICON_DATA slot;
    CMapDisplay::SetupTVInterviewIcon(4, 77, true, &slot);
    EXPECT_EQ(slot.iconType, IT_REP_INTERVIEW);
    EXPECT_EQ(slot.objectKind, 67);
    EXPECT_EQ(slot.ownerId, 77);
    EXPECT_EQ(slot.iconId & 0xFFFF, 0x0400 | IT_REP_INTERVIEW);
    EXPECT_FLOAT_EQ(slot.scale, 0.1f);
    EXPECT_FLOAT_EQ(slot.iconModeScale, 0.25f);
    EXPECT_EQ(slot.facing[1], -1.0f);   // keeps its heading
    CMapDisplay::SetupTVInterviewIcon(2, 78, false, &slot);
    EXPECT_EQ(slot.iconType, IT_DEM_INTERVIEW);
    EXPECT_EQ(slot.objectKind, 66);
    CMapDisplay::SetupTVInterviewIcon(2, 78, false, nullptr);

    // No voter record for the state: the nature stays hidden.
    for (int32_t kind : {0, 6, 30}) {
        MAP_ICON_DATA marker;
        CMapDisplay::SetupActivistMarkerIcon(3, kind << 16, &marker);
        EXPECT_EQ(marker.iconType, IT_QM_YELLOW) << kind;
        EXPECT_EQ(marker.ownerId, kind << 16);
        EXPECT_EQ(marker.stateIndex, 3);
        EXPECT_FLOAT_EQ(marker.scale, 0.125f);
        EXPECT_FLOAT_EQ(marker.iconModeScale, 0.125f);
        EXPECT_EQ(marker.iconId & 0xFFFF, 0x0300 | IT_QM_YELLOW);
    }
    CMapDisplay::SetupActivistMarkerIcon(3, 0, nullptr);

    // Where the local player's staff can tell: friendly kinds red, the rest green, unknown
    // values yellow; a level-1 headquarters tells nothing.
    auto* map = new TestStateMap();
    map->AddState(new TestState("A", 1000, 50, 40, 10, 3));
    world->SetStateMap(map);
    const int32_t local = static_cast<int32_t>(world->GetActivePlayer());
    struct Case { int32_t structure, kind, marker; };
    for (const Case& c : {Case{5, 6, IT_QM_RED}, {1, 6, IT_QM_YELLOW}, {3, 10, IT_QM_RED}, {9, 0, IT_QM_GREEN},
                          {4, 22, IT_QM_GREEN}, {6, 23, IT_QM_YELLOW}, {8, 4, IT_QM_YELLOW}}) {
        classState::SideBlock block;
        block.structureType = c.structure;
        world->GetClassState(0)->SetSideBlock(local, block);
        MAP_ICON_DATA marker;
        CMapDisplay::SetupActivistMarkerIcon(0, c.kind << 16, &marker);
        EXPECT_EQ(marker.iconType, c.marker) << c.structure << " " << c.kind;
    }
}

// The dust clouds the set-ups raise.
struct DustRecorder : ICampaignPresenter {
    void AddTickerMessage(const std::string&) override {}
    void AddNewsItem(CNewsItem*) override {}
    void QueuePopup(int32_t, CMessageData*) override {}
    void RefreshMainScreen() override {}
    bool StartParticleEffect(const ParticleEffectSettings& effect, const float position[3]) override
    {
        names.push_back(effect.GetName());
        rates.push_back(effect.GetEmitters().empty() ? -1.0f : effect.GetEmitters().front().GetFloat(2));
        depth = position[2];
        return true;
    }
    std::vector<std::string> names;
    std::vector<float> rates;
    float depth = 0.0f;
};

TEST_F(CampaignIcons, HeadquartersAndOfficesByStructureType)
{
    auto* map = new TestStateMap();
    for (const char* name : {"A", "B"}) map->AddState(new TestState(name, 1000, 50, 40, 10, 3));
    world->SetStateMap(map);
    struct Case { int32_t type, side; bool restore; int32_t kind, object; };
    constexpr int32_t kKept = 0, kNoObject = -1;   // a fresh record's kind and object
    for (const Case& c : {Case{1, 1, false, 10, 51}, {1, 0, false, 13, 48}, {2, 1, false, kKept, kNoObject},
                          {2, 1, true, 11, 52}, {3, 0, true, 15, 50}, {4, 1, false, 16, 57},
                          {6, 0, true, 21, 56}, {8, 0, false, kKept, kNoObject}, {7, 0, false, 25, 60},
                          {9, 1, true, 24, 65}, {0, 1, false, kKept, kNoObject}}) {
        classState::SideBlock block;
        block.structureType = c.type;
        world->GetClassState(1)->SetSideBlock(c.side, block);
        MAP_ICON_DATA icon;
        CMapDisplay::SetupHeadquartersIcon(world->GetPlayer(c.side), 1, &icon, c.restore);
        EXPECT_EQ(icon.iconType, c.kind) << c.type << " " << c.side;
        EXPECT_EQ(icon.objectKind, c.object) << c.type << " " << c.side;
        EXPECT_EQ(icon.stateIndex, 1);
        EXPECT_EQ(icon.iconId & 0xFFFF, 0x0100 | c.kind);
        EXPECT_FLOAT_EQ(icon.scale, 0.1f);
        EXPECT_FLOAT_EQ(icon.iconModeScale, 0.35f);
    }
    // No player, no record: nothing happens.
    CMapDisplay::SetupHeadquartersIcon(nullptr, 1, nullptr, false);

    // Dust for a second structure of a kind, never for the first one a campaign starts with nor
    // when a saved campaign is restored.
    DustRecorder dust;
    ICampaignPresenter* saved = GetCampaignPresenter();
    SetCampaignPresenter(&dust);
    classState::SideBlock block;
    block.structureType = 1;
    world->GetClassState(0)->SetSideBlock(1, block);
    MAP_ICON_DATA icon;
    CMapDisplay::SetupHeadquartersIcon(world->GetPlayer(1), 0, &icon, false);
    EXPECT_TRUE(dust.names.empty());
    world->GetPlayer(1)->AddStructureCount(1, 2, 0);
    CMapDisplay::SetupHeadquartersIcon(world->GetPlayer(1), 0, &icon, true);
    EXPECT_TRUE(dust.names.empty());
    CMapDisplay::SetupHeadquartersIcon(world->GetPlayer(1), 0, &icon, false);
    SetCampaignPresenter(saved);
    ASSERT_EQ(dust.names, std::vector<std::string>{"ConstructionDustEffect"});
    EXPECT_FLOAT_EQ(dust.depth, icon.position[2] - 3.0f);

    // A structure built during play reaches the map with its asset row; a state without one,
    // or beyond the map, adds nothing.
    block.structureType = 4;
    world->GetClassState(1)->SetSideBlock(0, block);
    ASSERT_TRUE(PlaceHeadquartersIcon(*world, 0, 1, 5));
    MAP_ICON_DATA office;
    ASSERT_TRUE(icons->FindHeadquartersIcon(-1, 1, office));
    EXPECT_EQ(office.iconType, 19);
    EXPECT_NE(world->FindAsset(office.iconId), nullptr);
    block.structureType = 0;
    world->GetClassState(0)->SetSideBlock(0, block);
    EXPECT_FALSE(PlaceHeadquartersIcon(*world, 0, 0, 5));
    EXPECT_FALSE(PlaceHeadquartersIcon(*world, 0, 9, 5));
    EXPECT_FALSE(PlaceHeadquartersIcon(*world, 7, 1, 5));
}

TEST_F(CampaignIcons, AnUpgradeRaisesTheStructureIconWithDust)
{
    auto* map = new TestStateMap();
    for (const char* name : {"A", "B"}) map->AddState(new TestState(name, 1000, 50, 40, 10, 3));
    world->SetStateMap(map);
    DustRecorder dust;
    ICampaignPresenter* saved = GetCampaignPresenter();
    SetCampaignPresenter(&dust);
    // Each structure, level and side: the next level's kind and building, in place.
    struct Case { int32_t kind, next, object; };
    for (const Case& c : {Case{10, 11, 52}, {11, 12, 53}, {13, 14, 49}, {14, 15, 50}, {16, 17, 58}, {20, 21, 56},
                          {22, 23, 64}, {26, 27, 62}}) {
        const MAP_ICON_DATA hq = Icon(c.kind, 1, 42, 3.0f, 4.0f);
        ASSERT_TRUE(icons->AddIcon(hq));
        EXPECT_TRUE(CMapDisplay::UpgradeHeadquartersIcon(42, -1, 1)) << c.kind;
        MAP_ICON_DATA raised;
        ASSERT_TRUE(icons->FindIconData(hq.iconId, raised));
        EXPECT_EQ(raised.iconType, c.next);
        EXPECT_EQ(raised.objectKind, c.object);
        EXPECT_EQ(raised.ownerId, 42);
        EXPECT_FLOAT_EQ(raised.position[0], 3.0f);
        icons->RemoveIcon(hq.iconId);
    }
    EXPECT_EQ(dust.names, std::vector<std::string>(8, "ConstructionDustEffect"));
    EXPECT_EQ(dust.rates, std::vector<float>(8, 4.0f));
    EXPECT_FLOAT_EQ(dust.depth, -3.0f);

    // A top level stays (one more would be the next building's kind), as do other owners' and
    // other states' icons.
    dust.names.clear();
    for (int32_t kind : {12, 15, 18, 21, 24, 27}) {
        const MAP_ICON_DATA top = Icon(kind, 1, 42, 0.0f, 0.0f);
        ASSERT_TRUE(icons->AddIcon(top));
        EXPECT_FALSE(CMapDisplay::UpgradeHeadquartersIcon(42, -1, 1));
        MAP_ICON_DATA kept;
        ASSERT_TRUE(icons->FindIconData(top.iconId, kept));
        EXPECT_EQ(kept.iconType, kind);
        icons->RemoveIcon(top.iconId);
    }
    ASSERT_TRUE(icons->AddIcon(Icon(IT_REP_HQ_LV1, 1, 42, 0.0f, 0.0f)));
    EXPECT_FALSE(CMapDisplay::UpgradeHeadquartersIcon(42, -1, 0));
    EXPECT_FALSE(CMapDisplay::UpgradeHeadquartersIcon(7, -1, 1));
    EXPECT_TRUE(dust.names.empty());

    // Through the shell: the side's candidate names the owner (none here: -1).
    ASSERT_TRUE(icons->AddIcon(Icon(IT_DEM_CO_LV1, 0, -1, 0.0f, 0.0f)));
    EXPECT_TRUE(UpgradeHeadquartersMapIcon(*world, 0, 0));
    MAP_ICON_DATA office;
    ASSERT_TRUE(icons->FindHeadquartersIcon(-1, 0, office));
    EXPECT_EQ(office.iconType, IT_DEM_CO_LV2);
    EXPECT_FALSE(UpgradeHeadquartersMapIcon(*world, 7, 0));
    icons->RemoveIcon(office.iconId);

    // Icon-only mode: both sides' structures stand in one state without owners (no figures);
    // each side finds and raises its own, told apart by its party's kinds.
    const MAP_ICON_DATA rep = Icon(IT_REP_HQ_LV1, 1, -1, 0.0f, 0.0f), dem = Icon(IT_DEM_HQ_LV1, 1, -1, 0.0f, 0.0f);
    ASSERT_LT(rep.iconId, dem.iconId);   // the other side's comes first
    ASSERT_TRUE(icons->AddIcon(rep));
    ASSERT_TRUE(icons->AddIcon(dem));
    for (int32_t side : {0, 1}) {
        MAP_ICON_DATA own;
        ASSERT_TRUE(FindHeadquartersMapIcon(*world, side, 1, own)) << side;
        EXPECT_EQ(own.iconId, side == 1 ? rep.iconId : dem.iconId) << side;
    }
    EXPECT_TRUE(UpgradeHeadquartersMapIcon(*world, 0, 1));
    MAP_ICON_DATA raised;
    ASSERT_TRUE(icons->FindIconData(dem.iconId, raised));
    EXPECT_EQ(raised.iconType, IT_DEM_HQ_LV2);
    ASSERT_TRUE(icons->FindIconData(rep.iconId, raised));
    EXPECT_EQ(raised.iconType, IT_REP_HQ_LV1);
    SetCampaignPresenter(saved);
}

TEST_F(CampaignIcons, InterviewsAndActivistsReachTheMap)
{
    auto* map = new TestStateMap();
    for (const char* name : {"A", "B"}) map->AddState(new TestState(name, 1000, 50, 40, 10, 3));
    world->SetStateMap(map);

    // An interview set up for the Rep side (player 1) in state 1: its slot owns the icon.
    const int32_t slot = world->AddForumSlot("Show", "", -1);
    ASSERT_TRUE(PlaceInterviewIcon(*world, 1, slot, 1, 4));
    const int32_t interview = icons->FindInterviewIconByOwner(slot);
    MAP_ICON_DATA shown;
    ASSERT_TRUE(icons->FindIconData(interview, shown));
    EXPECT_EQ(shown.iconType, IT_REP_INTERVIEW);
    EXPECT_EQ(shown.stateIndex, 1);
    EXPECT_NE(world->FindAsset(interview), nullptr);
    // The computer opponent finds it through the map: nobody attended, so it is side 1's.
    int32_t slotOwner = -1;
    ASSERT_TRUE(GetAIMapView().interviewIcon);
    EXPECT_TRUE(GetAIMapView().interviewIcon(1, slotOwner));
    EXPECT_EQ(slotOwner, 1);
    EXPECT_FALSE(GetAIMapView().interviewIcon(0, slotOwner));
    // A peer's state off the map, an unknown side or slot place nothing.
    for (const auto& [state, forumSlot, side] : {std::tuple{2, slot, 1}, {-1, slot, 1}, {1, slot, 2}, {1, 9, 0}})
        EXPECT_FALSE(PlaceInterviewIcon(*world, state, forumSlot, side, 4)) << state << " " << forumSlot << " " << side;
    EXPECT_EQ(icons->GetIconCount(), 1);

    // An activist nobody owns shows a question mark; once owned, its own icon replaces it.
    const int32_t kook = (6 << 16) | 0x100 | 100;
    ASSERT_NE(world->HireActivist(1, 6, kook), nullptr);
    ASSERT_TRUE(PlaceActivistIcon(*world, kook, 5));
    const int32_t marker = icons->FindMarkerIconInState(1);
    ASSERT_NE(marker, -1);
    EXPECT_NE(world->FindAsset(marker), nullptr);
    // The computer opponent sees the marker too, and what it hides only where its office can tell.
    const auto& questionMark = GetAIMapView().questionMarkStatus;
    ASSERT_TRUE(questionMark);
    EXPECT_EQ(questionMark(0, 1), -1);
    EXPECT_EQ(questionMark(1, 1), 2);
    ASSERT_TRUE(world->GetClassState(1)->BuildStructure(1, 4, false, true));
    EXPECT_EQ(questionMark(1, 1), 1);   // a kook
    EXPECT_EQ(questionMark(1, 0), 2);
    world->FindActivist(kook)->SetOwner(1);
    ASSERT_TRUE(PlaceActivistIcon(*world, kook, 6));
    EXPECT_EQ(icons->FindMarkerIconInState(1), -1);
    EXPECT_EQ(world->FindAsset(marker), nullptr);
    MAP_ICON_DATA own;
    ASSERT_TRUE(icons->FindIconData(icons->FindIconIdByOwner(kook), own));
    EXPECT_EQ(own.iconType, 62 + 6);
    EXPECT_TRUE(own.HasFlag0());
    // A kind planted by a drop waits out of sight.
    const int32_t fixer = (14 << 16) | 0x100 | 101;
    ASSERT_NE(world->HireActivist(1, 14, fixer), nullptr);
    world->FindActivist(fixer)->SetOwner(0);
    ASSERT_TRUE(PlaceActivistIcon(*world, fixer, 7));
    ASSERT_TRUE(icons->FindIconData(icons->FindIconIdByOwner(fixer), own));
    EXPECT_EQ(own.iconType, 39 + 14);
    EXPECT_FALSE(own.HasFlag0());
    EXPECT_FALSE(PlaceActivistIcon(*world, 12345, 7));
}

TEST_F(CampaignIcons, CandidateTokensByPartyAndSex)
{
    auto* map = new TestStateMap();
    for (const char* name : {"A", "B", "C"}) map->AddState(new TestState(name, 1000, 50, 40, 10, 3));
    world->SetStateMap(map);
    struct Case { int32_t party; const char* sex; int32_t kind; };
    for (const Case& c : {Case{1, "M", IT_REP_CANDIDATE}, {0, "M", IT_DEM_CANDIDATE}, {1, "F", IT_REP_CANDIDATE_F},
                          {0, "F", IT_DEM_CANDIDATE_F}}) {
        classCandidateFromFile definition;
        definition.SetPoliticalParty(c.party);
        auto* look = new CCandidateConfig();
        look->AddRef();
        look->SetElement("Sex", c.sex);
        ASSERT_NE(world->CreatePlayer(c.party, &definition, look, nullptr, nullptr, 0), nullptr);
        look->Release();
        MAP_ICON_DATA token;
        CMapDisplay::SetupCandidateIcon(world->GetPlayerCandidate(c.party), 2, &token);
        EXPECT_EQ(token.iconType, c.kind) << c.party << c.sex;
        EXPECT_EQ(token.flags & 3u, 3u);   // shown, a token
        EXPECT_EQ(token.stateIndex, 2);
        EXPECT_EQ(token.iconId & 0xFFFF, 0x0200 | c.kind);
        EXPECT_FLOAT_EQ(token.scale, 0.35f);
        EXPECT_FLOAT_EQ(token.iconModeScale, 0.35f);
        EXPECT_GE(HeadingDegrees(token), 139.9f);
        EXPECT_LE(HeadingDegrees(token), 219.1f);
    }
    // The figure the candidate made is the token's object; without one there is none.
    MAP_ICON_DATA token;
    CMapDisplay::SetupCandidateIcon(world->GetPlayerCandidate(0), 1, &token);
    EXPECT_EQ(token.objectHandle, -1);
    EXPECT_EQ(token.ownerId, -1);
    CMapDisplay::SetupCandidateIcon(nullptr, 1, &token);
}

TEST_F(CampaignIcons, RunningMatesAndOperatives)
{
    auto* map = new TestStateMap();
    for (const char* name : {"A", "B", "C"}) map->AddState(new TestState(name, 1000, 50, 40, 10, 3));
    world->SetStateMap(map);
    // Side 1 (Rep) with a woman as running mate, side 0 (Dem) with a man.
    for (const auto& [side, sex] : {std::pair{1, "F"}, {0, "M"}}) {
        classCandidateFromFile definition, mate;
        definition.SetPoliticalParty(side);
        mate.SetPoliticalParty(side);
        auto* look = new CCandidateConfig();
        look->AddRef();
        look->SetElement("Sex", sex);
        ASSERT_NE(world->CreatePlayer(side, &definition, nullptr, &mate, look, 0), nullptr);
        look->Release();
        world->GetPlayerCandidate(side)->SetCurrentState(2);
    }
    const int32_t repMate = static_cast<int32_t>(classWorld::MakeOperativeKey(1, 1, 1));
    const int32_t demMate = static_cast<int32_t>(classWorld::MakeOperativeKey(0, 1, 0));
    const int32_t operative = static_cast<int32_t>(classWorld::MakeOperativeKey(1, 0, 2));
    ASSERT_NE(world->AddOperative(1, 1, true), nullptr);
    ASSERT_NE(world->AddOperative(0, 0, true), nullptr);
    ASSERT_NE(world->AddOperative(1, 2, false), nullptr);
    struct Case { int32_t side, state, key, kind, object, where; float scale, iconScale; };
    for (const Case& c : {Case{1, 1, repMate, IT_REP_RUNMATE_F, 3, 1, 0.35f, 0.35f},
                          {0, 0, demMate, IT_DEM_RUNMATE, 2, 0, 0.35f, 0.35f},
                          {1, -1, operative, IT_REP_OPERATIVE, 33, 2, 0.25f, 0.3f}}) {
        MAP_ICON_DATA token;
        CMapDisplay::SetupRunningMateIcon(world->GetPlayer(c.side), c.state, c.key, &token);
        EXPECT_EQ(token.iconType, c.kind) << c.key;
        EXPECT_EQ(token.objectKind, c.object) << c.key;
        EXPECT_EQ(token.stateIndex, c.where) << c.key;
        EXPECT_EQ(token.ownerId, c.key);
        EXPECT_EQ(token.objectOption, 1);
        EXPECT_EQ(token.flags & 3u, 3u);
        EXPECT_FLOAT_EQ(token.scale, c.scale);
        EXPECT_FLOAT_EQ(token.iconModeScale, c.iconScale);
        EXPECT_EQ(token.iconId & 0xFFFF, ((c.where & 0xFF) << 8) | c.kind);
    }
    // An unknown record: flags, state and owner only.
    MAP_ICON_DATA token;
    CMapDisplay::SetupRunningMateIcon(world->GetPlayer(1), 1, 0x7777, &token);
    EXPECT_EQ(token.iconType, 0);
    EXPECT_EQ(token.objectKind, -1);
    EXPECT_EQ(token.iconId, -1);
    EXPECT_EQ(token.ownerId, 0x7777);
}

// The USA map in a map display without a device, its icon manager and the world's objects.
struct IconsOnTheMap : ::testing::Test {
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(bxtest::contentDir());
        map_ = LoadMap("USA", true);
        ASSERT_TRUE(map_);
        ASSERT_TRUE(InitializeWorld());
        world_ = GetWorld();
        world_->SetStateMap(map_);
        for (int32_t side = 0; side < 2; ++side) world_->CreatePlayer(side, 0)->SetParty(side);
        InstallGameObjectManager();
        world_->CreateObjectList();
        MWin::SetWindowHost(&host_);
        root_ = new MWin(nullptr);
        root_->SetSize(1280, 720);
        display_ = static_cast<CMapDisplay*>(CreateMapDisplay(root_, nullptr, 40));
        ASSERT_EQ(FindMapDisplay(), display_);
        display_->SetSize(1280, 720);
        display_->BuildScene();
        display_->LoadMap();
        icons_ = GetMapIconManager();
        ASSERT_NE(icons_, nullptr);
    }
    void TearDown() override
    {
        if (icons_) icons_->ClearIcons();
        if (root_) {
            root_->DeleteAllChildren();
            delete root_;
            MWin::SetDeletionDelay(0);
            MWin::FlushPendingDeletions();
            MWin::SetDeletionDelay(5);
        }
        MWin::SetWindowHost(nullptr);
        if (world_) {
            world_->DestroyObjectList();
            world_->SetStateMap(nullptr);
            DeleteWorld();
        }
        SetGameObjectManagerFactory(nullptr);
        if (map_) map_->Release();
        std::filesystem::current_path(previous_);
    }
    // An icon in the state with an object of the world attached to it; the object's handle.
    int32_t WithObject(MAP_ICON_DATA& icon)
    {
        const int32_t handle = world_->CreateMapObject("IconObject", 45, 0, nullptr);
        EXPECT_NE(handle, -1);
        EXPECT_TRUE(icons_->AddIcon(icon));
        icons_->AttachObject(icon.iconId, handle);
        EXPECT_TRUE(icons_->FindIconData(icon.iconId, icon));
        return handle;
    }
    CBXGameObject* Object(int32_t handle) { return world_->GetObject(handle); }
    // Both sides' candidates (side s of party s), with their figures or without (icon-only mode),
    // and their tokens standing in states 20 and 20 + tokenStateStep.
    void MakeCandidateTokens(bool figures, int32_t tokenStateStep, MAP_ICON_DATA (&tokens)[2])
    {
        for (int32_t side = 0; side < 2; ++side) {
            classCandidateFromFile definition;
            definition.SetPoliticalParty(side);
            classPlayer* player = world_->CreatePlayer(side, &definition, nullptr, nullptr, nullptr, side);
            ASSERT_NE(player, nullptr);
            player->SetParty(side);
            classCandidate* candidate = world_->GetPlayerCandidate(side);
            if (figures) candidate->CreateMapObject(side);
            ASSERT_EQ(candidate->GetMapObjectId() != -1, figures);
            const int32_t state = 20 + side * tokenStateStep;
            ASSERT_TRUE(PrepareCandidateIcon(candidate, state, tokens[side]));
            tokens[side].iconId = MakeMapIconId(side, state, tokens[side].iconType);
            ASSERT_TRUE(icons_->AddIcon(tokens[side]));
        }
    }
    bool Extension(int32_t state) { return map_->GetStateMesh(state)->GetShowExtension() != 0; }

    std::filesystem::path previous_;
    bxtest::TestHost host_;
    CStateMap* map_ = nullptr;
    classWorld* world_ = nullptr;
    MWin* root_ = nullptr;
    CMapDisplay* display_ = nullptr;
    CMapIconManager* icons_ = nullptr;
};

TEST_F(IconsOnTheMap, AnAttachedObjectJoinsTheSceneAndFollowsItsIcon)
{
    MAP_ICON_DATA icon = Icon(IT_REP_AD_TV, 12, 7, 3.0f, -4.0f);
    icon.position[2] = -1.0f;
    icon.SetScale(0.175f, 0.2f);
    icon.facing[0] = 1.0f;   // 270 degrees: outside the random facings' range
    icon.facing[1] = 0.0f;
    const int32_t handle = WithObject(icon);
    EXPECT_EQ(icon.objectHandle, handle);
    EXPECT_NE(icon.flags & MAP_ICON_DATA::kObjectAttached, 0u);
    CBXGameObject* object = Object(handle);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->GetParent(), static_cast<ISceneNode*>(icons_));
    object->SetHidden(true);   // as a new object stands before its first update

    // The next update hangs it under the manager, shows it with a new facing and places it.
    icons_->UpdateObjects(0.0f);
    ASSERT_TRUE(icons_->FindIconData(icon.iconId, icon));
    EXPECT_EQ(icon.flags & MAP_ICON_DATA::kObjectAttached, 0u);
    EXPECT_EQ(object->GetParent(), static_cast<ISceneNode*>(icons_));
    EXPECT_FALSE(object->IsHidden());
    const float degrees = CampaignIcons::HeadingDegrees(icon);
    EXPECT_GE(degrees, 139.5f);
    EXPECT_LE(degrees, 219.5f);
    EXPECT_FLOAT_EQ(object->rotation[2], CMapIconManager::HeadingOfFacing(icon.facing));
    EXPECT_FLOAT_EQ(object->position[0], 3.0f);
    EXPECT_FLOAT_EQ(object->position[1], -4.0f);
    EXPECT_FLOAT_EQ(object->scale[0], icon.GetScale() * CMapDisplay::GetIconScaleFactor());
    EXPECT_FLOAT_EQ(object->scale[2], object->scale[0]);

    // In the selected state it sinks 0.85 toward the viewer, and rises back once deselected.
    struct Step { int32_t selected; float z; };
    for (const Step& s : {Step{12, -1.85f}, {13, -1.0f}, {12, -1.85f}}) {
        ASSERT_EQ(display_->SelectState(s.selected, false), S_OK);
        icons_->UpdateObjects(0.0f);
        EXPECT_FLOAT_EQ(object->position[2], s.z) << s.selected;
    }
    display_->ClearSelection();
    icons_->UpdateObjects(0.0f);
    EXPECT_FLOAT_EQ(object->position[2], -1.0f);

    // Bit 0 cleared hides it and keeps the facing; set again, it shows with a facing drawn anew.
    icon.flags &= ~MAP_ICON_DATA::kShown;
    icon.facing[0] = 1.0f;
    icon.facing[1] = 0.0f;
    ASSERT_TRUE(icons_->AddIcon(icon));
    icons_->AttachObject(icon.iconId, handle);
    icons_->UpdateObjects(0.0f);
    EXPECT_TRUE(object->IsHidden());
    ASSERT_TRUE(icons_->FindIconData(icon.iconId, icon));
    EXPECT_FLOAT_EQ(icon.facing[0], 1.0f);
    icon.flags |= MAP_ICON_DATA::kShown;
    ASSERT_TRUE(icons_->AddIcon(icon));
    icons_->UpdateObjects(0.0f);
    EXPECT_FALSE(object->IsHidden());
    ASSERT_TRUE(icons_->FindIconData(icon.iconId, icon));
    EXPECT_GE(CampaignIcons::HeadingDegrees(icon), 139.5f);

    // Removing the icon takes the object out of the scene and out of the world.
    icons_->RemoveIcon(icon.iconId);
    EXPECT_EQ(object->GetParent(), nullptr);
    CBXGameObject* gone = Object(handle);
    EXPECT_EQ(gone, nullptr);
    if (gone) gone->Release();
    object->Release();
}

// A new object stands hidden until its first update shows it; an icon in no state is on its way
// (a travelling vehicle) and keeps the facing of its way from its first frame.
TEST_F(IconsOnTheMap, AnIconOnItsWayShowsItsObjectFacingItsWay)
{
    MAP_ICON_DATA icon = Icon(IT_REP_AD_TV, -1, 7, 3.0f, -4.0f);
    icon.facing[0] = 1.0f;   // 270 degrees: outside the random facings' range
    icon.facing[1] = 0.0f;
    const int32_t handle = WithObject(icon);
    CBXGameObject* object = Object(handle);
    ASSERT_NE(object, nullptr);
    object->SetHidden(true);   // as a new object stands before its first update
    icons_->UpdateObjects(0.0f);
    EXPECT_FALSE(object->IsHidden());
    ASSERT_TRUE(icons_->FindIconData(icon.iconId, icon));
    EXPECT_FLOAT_EQ(icon.facing[0], 1.0f);
    EXPECT_FLOAT_EQ(object->rotation[2], CMapIconManager::HeadingOfFacing(icon.facing));
    icons_->RemoveIcon(icon.iconId);
    object->Release();
}

// With the drawing thread the main thread may read an icon between the drawing thread's tasks (a
// move places its travelling icon again every frame): placed again from any such reading, the
// icon keeps the object it has and the world makes no second one.
TEST_F(IconsOnTheMap, AnIconPlacedAgainBeforeTheDrawingThreadFinishedItKeepsItsObject)
{
    CDrawManager* before = GetDrawManager();
    auto* drawing = new CDrawManager;
    drawing->SetThreaded(1);
    SetDrawManager(drawing);
    auto* objects = static_cast<CBXGameObjectManager*>(world_->GetObjectList());
    MAP_ICON_DATA icon = Icon(IT_REP_AD_TV, 12, 7, 3.0f, -4.0f);
    icon.objectKind = 45;
    ASSERT_TRUE(icons_->AddIcon(icon));
    char name[32];
    std::snprintf(name, sizeof name, "IconID_0x%08x", static_cast<uint32_t>(icon.iconId));
    const int32_t made = objects->FindObjectId(name);
    ASSERT_NE(made, -1);
    // The drawing thread takes the first task queued, and the main thread reads the icon then.
    drawing->TakePendingTasks();
    ASSERT_GT(drawing->GetActiveTaskCount(), 1u);
    drawing->GetActiveTask(0)->Execute();
    drawing->SortActiveTasks();
    MAP_ICON_DATA seen;
    ASSERT_TRUE(icons_->FindIconData(icon.iconId, seen));
    seen.position[0] = 5.0f;
    ASSERT_TRUE(icons_->AddIcon(seen));
    drawing->ExecuteTaskPass();
    EXPECT_EQ(objects->FindObjectId(name), made) << "a second object was made";
    ASSERT_TRUE(icons_->FindIconData(icon.iconId, seen));
    EXPECT_EQ(seen.objectHandle, made);
    EXPECT_FLOAT_EQ(seen.position[0], 5.0f);
    icons_->RemoveIcon(icon.iconId);
    drawing->ExecuteTaskPass();
    EXPECT_EQ(objects->FindObjectId(name), -1);
    drawing->ReleaseAllTasks();
    SetDrawManager(before);
    delete drawing;
}

// A record from the other machine carries that machine's object handle: here the same number is
// another icon's object, an object of another kind, or nothing. The icon never takes it; it keeps
// its own, gets one made from its kind, or stands without one.
TEST_F(IconsOnTheMap, ARecordNeverTakesAnObjectThatIsNotItsOwnHere)
{
    MAP_ICON_DATA held = Icon(IT_REP_AD_TV, 12, 7, 3.0f, -4.0f);
    const int32_t heldHandle = WithObject(held);   // kind 45, held by the first icon
    const int32_t otherKind = world_->CreateMapObject("Loose", 46, 0, nullptr);
    const int32_t ownMade = world_->CreateMapObject("OwnMade", 45, 0, nullptr);
    ASSERT_NE(otherKind, -1);
    ASSERT_NE(ownMade, -1);
    const struct {
        const char* what;
        int32_t handle, kind;
        bool ownObject;    // the icon stands with an object made here
        int32_t expected;  // its handle when not made here
    } cases[] = {
        {"another icon's object", heldHandle, 45, true, -1},
        {"an object of another kind", otherKind, 45, true, -1},
        {"no object here, a kind", 9999, 45, true, -1},
        {"no object here, no kind", 9999, -1, false, -1},
        {"another icon's object, no kind", heldHandle, -1, false, -1},
        {"the object made here for it", ownMade, 45, false, ownMade},
    };
    int32_t state = 20;
    for (const auto& c : cases) {
        MAP_ICON_DATA record = Icon(IT_REP_AD_RADIO, state, 8, 1.0f, 1.0f);
        record.objectHandle = c.handle;
        record.objectKind = c.kind;
        ASSERT_TRUE(icons_->AddIcon(record)) << c.what;
        MAP_ICON_DATA stored;
        ASSERT_TRUE(icons_->FindIconData(record.iconId, stored)) << c.what;
        if (c.ownObject) {
            EXPECT_NE(stored.objectHandle, -1) << c.what;
            EXPECT_NE(stored.objectHandle, c.handle) << c.what;
            EXPECT_NE(stored.objectHandle, heldHandle) << c.what;
        } else {
            EXPECT_EQ(stored.objectHandle, c.expected) << c.what;
        }
        // The same record again keeps what the icon has here.
        const int32_t first = stored.objectHandle;
        ASSERT_TRUE(icons_->AddIcon(record));
        ASSERT_TRUE(icons_->FindIconData(record.iconId, stored));
        EXPECT_EQ(stored.objectHandle, first) << c.what;
        // Its removal takes only its own object out of the world.
        icons_->RemoveIcon(record.iconId);
        for (int32_t kept : {heldHandle, otherKind}) {
            CBXGameObject* object = Object(kept);
            EXPECT_NE(object, nullptr) << c.what << ": object " << kept << " went with the icon";
            if (object) object->Release();
        }
        ++state;
    }
    ASSERT_TRUE(icons_->FindIconData(held.iconId, held));
    EXPECT_EQ(held.objectHandle, heldHandle);
}

TEST_F(IconsOnTheMap, StatesShowTheirExtensionsWhileTheyCarryIcons)
{
    // A street activist stands at once; a planted kind only once dropped.
    const int32_t kook = (6 << 16) | 0x100 | 100;
    const int32_t fixer = (14 << 16) | 0x100 | 101;
    ASSERT_NE(world_->HireActivist(20, 6, kook), nullptr);
    ASSERT_NE(world_->HireActivist(21, 14, fixer), nullptr);
    // Without a device no state has its graphic yet: these states get theirs to show the switch.
    for (int32_t state : {3, 20, 21, 30, 40}) {
        auto* graphic = new CStateMeshGraphic(map_->GetStateName(state));
        graphic->AddRef();
        map_->GetStateMesh(state)->SetMeshGraphic(graphic);
    }
    for (int32_t state : {3, 20, 21, 30}) EXPECT_FALSE(Extension(state)) << state;

    struct Case { const char* what; MAP_ICON_DATA icon; int32_t state; bool shown; };
    const Case cases[] = {
        {"an ad", Icon(IT_REP_AD_TV, 3, 7, 0, 0), 3, true},
        {"a street activist", Icon(IT_DEM_ACTIVIST + 6, 20, kook, 0, 0), 20, true},
        {"an activist waiting for its drop", Icon(IT_DEM_ACTIVIST + 14, 21, fixer, 0, 0), 21, false},
        {"an activist the world does not know", Icon(IT_REP_ACTIVIST + 2, 30, 999, 0, 0), 30, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(icons_->AddIcon(c.icon)) << c.what;
        icons_->UpdateStateData();
        EXPECT_EQ(Extension(c.state), c.shown) << c.what;
    }
    world_->FindActivist(fixer)->SetDropped(true);
    icons_->UpdateStateData();
    EXPECT_TRUE(Extension(21));
    // The last icon of a state gone, its extension goes too; a state that never had one stays bare.
    icons_->RemoveIcon(cases[0].icon.iconId);
    EXPECT_FALSE(Extension(3));
    EXPECT_TRUE(Extension(20));
    EXPECT_FALSE(Extension(40));
    icons_->ClearIcons();
    for (int32_t state : {20, 21, 30}) EXPECT_FALSE(Extension(state)) << state;
}

TEST_F(IconsOnTheMap, WithTheDrawingThreadTheStateBitsSeeTheChangesQueuedBeforeThem)
{
    auto* graphic = new CStateMeshGraphic(map_->GetStateName(3));
    graphic->AddRef();
    map_->GetStateMesh(3)->SetMeshGraphic(graphic);
    // Tasks wait for the drawing thread's pass, run here by hand.
    CDrawManager* before = GetDrawManager();
    auto* drawing = new CDrawManager;
    drawing->SetThreaded(1);
    SetDrawManager(drawing);
    const MAP_ICON_DATA ad = Icon(IT_REP_AD_TV, 3, 7, 0, 0);
    ASSERT_TRUE(icons_->AddIcon(ad));
    drawing->ExecuteTaskPass();
    EXPECT_TRUE(Extension(3));
    icons_->RemoveIcon(ad.iconId);
    drawing->ExecuteTaskPass();
    EXPECT_FALSE(Extension(3));
    drawing->ReleaseAllTasks();
    SetDrawManager(before);
    delete drawing;
}

// The computer opponent asks from its own thread for its candidate's token and its activists'
// tokens; the map answers by owner and kind, never by taking an owner's number for an icon's.
TEST_F(IconsOnTheMap, TheComputerOpponentFindsItsOwnTokens)
{
    CProcessManager processes;
    SetHandOverProcessManager(&processes);
    for (const bool figures : {true, false}) {   // without figures (icon-only mode) no token has an owner
        icons_->ClearIcons();
        // Both tokens in state 20; the computer's structure in state 3, whose icon carries its
        // candidate's owner too and comes first in id order.
        MAP_ICON_DATA tokens[2];
        MakeCandidateTokens(figures, 0, tokens);
        classCandidate* computer = world_->GetPlayerCandidate(1);
        MAP_ICON_DATA structure = Icon(IT_REP_HQ_LV1, 3, computer->GetMapObjectId(), 0, 0);
        structure.iconId = MakeMapIconId(0, 3, IT_REP_HQ_LV1);
        ASSERT_TRUE(icons_->AddIcon(structure));
        const int32_t fixer = (14 << 16) | 0x300 | 7;
        ASSERT_NE(world_->HireActivist(3, 14, fixer), nullptr);
        world_->FindActivist(fixer)->SetOwner(1);
        ASSERT_TRUE(PlaceActivistIcon(*world_, fixer, 9));
        const int32_t fixerIcon = icons_->FindIconIdByOwner(fixer);
        ASSERT_NE(fixerIcon, -1);

        AIRandom random;
        AIGameActions actions(world_->GetPlayer(1), random, nullptr, nullptr, nullptr);
        GameMessageIcon candidateToken, activistToken, none;
        bool foundCandidate = false, foundActivist = false, foundNone = true;
        std::atomic<bool> done{false};
        std::thread opponent([&] {
            foundCandidate = actions.GetCandidateToken(candidateToken);
            foundActivist = actions.GetActivistToken(fixer, activistToken);
            foundNone = actions.GetActivistToken(fixer + 1, none);
            done = true;
        });
        while (!done) {
            processes.UpdateProcesses(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        opponent.join();
        ASSERT_TRUE(foundCandidate) << figures;
        EXPECT_EQ(candidateToken.iconId, tokens[1].iconId) << figures;
        ASSERT_TRUE(foundActivist) << figures;
        EXPECT_EQ(activistToken.iconId, fixerIcon) << figures;
        EXPECT_FALSE(foundNone) << figures;
        // The dispatcher's look-up is the same.
        EXPECT_EQ(FindCandidateMapIcon(*world_->GetPlayerCandidate(0)), tokens[0].iconId) << figures;
        EXPECT_EQ(FindOwnedMapIcon(computer->GetMapObjectId(), &IsStructureIconType), structure.iconId) << figures;
        world_->DeleteActivist(fixer);
    }
    SetHandOverProcessManager(nullptr);
}

// The candidate key walks the asset rows to the local side's own token.
TEST_F(IconsOnTheMap, TheCandidateKeySelectsTheLocalCandidatesOwnToken)
{
    ASSERT_TRUE(CreateGame());
    MAP_ICON_DATA tokens[2];
    MakeCandidateTokens(true, 1, tokens);
    for (const MAP_ICON_DATA& token : tokens) ASSERT_TRUE(world_->AddAsset(token.iconId, 0));
    for (int32_t side : {0, 1, 0}) {
        world_->SetActivePlayer(static_cast<uint32_t>(side));
        display_->ClearSelection();
        EXPECT_TRUE(GetGame()->HandleGameKey('C')) << side;
        EXPECT_EQ(display_->GetSelectedState(), tokens[side].stateIndex) << side;
    }
    DestroyGame();
}

// The map display answers which state it raises, and raises the one it is asked to.
TEST_F(IconsOnTheMap, TheMapRaisesTheStateItIsAskedToSelect)
{
    const MapIconOperations* ops = GetMapIconOperations();
    ASSERT_NE(ops, nullptr);
    ASSERT_TRUE(ops->selectState && ops->raisedState);
    EXPECT_EQ(ops->raisedState(), -1);
    ops->selectState(12, false);
    EXPECT_EQ(ops->raisedState(), 12);
    EXPECT_EQ(display_->GetSelectedState(), 12);
    EXPECT_TRUE(map_->GetState(12)->IsHighlighted());
    display_->ClearSelection();
    EXPECT_EQ(ops->raisedState(), -1);
}

// Stands for the shell's animation processes: each flash is a wait of 100 ms.
struct CountingFlashes : IMapEffectProcessFactory {
    SmartPtr<CProcess> CreateAnimationProcess(IAnim* animation) override
    {
        ++made;
        if (animation) animation->Destroy();
        return SmartPtr<CProcess>(new CWaitProcess(100));
    }
    SmartPtr<CProcess> CreateProjectileProcess(IAnim* animation, const D3DXVECTOR3&, const D3DXVECTOR3&, float, float,
                                               uint32_t) override
    {
        if (animation) animation->Destroy();
        return SmartPtr<CProcess>();
    }
    int made = 0;
};

TEST_F(IconsOnTheMap, ANewMarkerStaysHiddenWhileItsFlashPlaysThenShows)
{
    CountingFlashes flashes;
    SetMapEffectProcessFactory(&flashes);
    CProcessManager processes;
    SetHandOverProcessManager(&processes);
    const MAP_ICON_DATA marker = Icon(IT_QM_RED, 5, 100, 0, 0);
    const MAP_ICON_DATA ad = Icon(IT_REP_AD_TV, 5, 7, 0, 0);
    ASSERT_TRUE(icons_->AddIcon(marker));
    ASSERT_TRUE(icons_->AddIcon(ad));
    EXPECT_FALSE(RevealMarkerIcon(ad.iconId));   // only markers have their flash
    ASSERT_TRUE(RevealMarkerIcon(marker.iconId));
    auto shown = [&] {
        MAP_ICON_DATA record;
        return icons_->FindIconData(marker.iconId, record) && record.HasFlag0();
    };
    processes.UpdateProcesses(16);
    processes.UpdateProcesses(16);
    EXPECT_FALSE(shown());
    EXPECT_EQ(flashes.made, 1);
    int frames = 0;
    while (!shown() && frames < 20) {
        processes.UpdateProcesses(16);
        ++frames;
    }
    EXPECT_TRUE(shown());
    EXPECT_GE(frames, 3);   // not before the flash has played
    processes.UpdateProcesses(16);   // the last step leaves
    EXPECT_EQ(processes.GetProcessCount(), 0u);
    SetHandOverProcessManager(nullptr);
    SetMapEffectProcessFactory(nullptr);
}

TEST_F(IconsOnTheMap, TheGameObjectServicesNameTheirGraphicsAndTintThemInThePartysColour)
{
    auto* scenario = new CScenario;
    scenario->AddRef();
    scenario->SetPartyColor(0, {0.0f, 0.0f, 1.0f, 1.0f});
    scenario->SetPartyColor(1, {1.0f, 0.0f, 0.0f, 1.0f});
    world_->SetScenario(scenario);
    RegisterCandidateGraphicServices();

    ISceneNode* ad = display_->CreateGameObjectNode(45, "AdPiece_TV.x");
    ASSERT_NE(ad, nullptr);
    EXPECT_STREQ(ad->GetName(), "GameObjectNode_Type45_AdPiece_TV.x");
    ad->Release();

    // A figure's two tint slots take its side's colour on a copy: the appearance stays as it was.
    CCandidateConfig* look = new CCandidateConfig;
    look->AddRef();
    look->SetDisplayName("Operative");
    for (int32_t slot = 0; slot < 3; ++slot) look->SetMaterialColor(slot, 0xff00ff00);
    struct Case { int32_t kind; uint32_t argb; D3DXVECTOR4 colour; };
    for (const Case& c : {Case{33, 0xffff0000, {1, 0, 0, 1}}, {15, 0xff0000ff, {0, 0, 1, 1}}}) {
        ISceneNode* node = display_->CreateGameObjectGraphic(c.kind, look, 0, 1);
        ASSERT_NE(node, nullptr) << c.kind;
        EXPECT_EQ(std::string(node->GetName()), "GameObjectGraphic_Type" + std::to_string(c.kind) + "_Config:Operative");
        auto* figure = dynamic_cast<CCandidateGraphic*>(node);
        ASSERT_NE(figure, nullptr);
        for (int32_t slot : {0, 1}) {
            const D3DXVECTOR4 got = figure->GetMaterialColor(slot);
            EXPECT_NEAR(got.x, c.colour.x, 1e-3) << c.kind << " slot " << slot;
            EXPECT_NEAR(got.y, c.colour.y, 1e-3) << c.kind << " slot " << slot;
            EXPECT_NEAR(got.z, c.colour.z, 1e-3) << c.kind << " slot " << slot;
        }
        EXPECT_NEAR(figure->GetMaterialColor(2).y, 1.0f, 1e-3) << "an untinted slot keeps its colour";
        node->Release();
    }
    for (int32_t slot = 0; slot < 3; ++slot) EXPECT_EQ(look->GetMaterialColor(slot), 0xff00ff00u);
    EXPECT_EQ(display_->CreateGameObjectGraphic(33, nullptr, 0, 1), nullptr);
    look->Release();
    UnregisterCandidateGraphicServices();
    world_->SetScenario(nullptr);
    scenario->Release();
}

// The world's set-up of the map-object types gives every type its graphic through the map
// display: the scenario's models, the candidates' own figures and the agents' figures in their
// party's colour; the scenario's own types (40, 41) its vehicle.
TEST_F(IconsOnTheMap, TheWorldsSetUpGivesEveryObjectTypeItsGraphic)
{
    auto* scenario = new CScenario;
    scenario->AddRef();
    scenario->SetPartyColor(0, {0.0f, 0.0f, 1.0f, 1.0f});
    scenario->SetPartyColor(1, {1.0f, 0.0f, 0.0f, 1.0f});
    scenario->SetMovementModel("CampaignBus.x");
    world_->SetScenario(scenario);
    RegisterCandidateGraphicServices();
    InstallContentFactories();
    InstallCandidateCreators();
    AddCandidateConfigFolder((bxtest::contentDir() / "Data" / "Configs").string().c_str());
    classCandidateFromFile definition, mate;
    definition.SetPoliticalParty(1);
    mate.SetPoliticalParty(1);
    CCandidateConfig* look = new CCandidateConfig;
    look->AddRef();
    look->SetDisplayName("Governor");
    ASSERT_NE(world_->CreatePlayer(1, &definition, look, &mate, look, 0), nullptr);
    look->Release();

    ASSERT_EQ(world_->SetupMapObjectTypes(), 1);
    CGameObjectManager* list = world_->GetObjectList();
    ASSERT_NE(list, nullptr);
    auto name = [&](int32_t type) {
        ISceneNode* node = static_cast<CBXGameObjectManager*>(list)->GetTemplateNode(type, false);
        const std::string text = node && node->GetName() ? node->GetName() : "";
        if (node) node->Release();
        return text;
    };
    const struct { int32_t type; const char* name; } cases[] = {
        {0, ""},   // side 0's player has no candidate
        {1, "GameObjectGraphic_Type1_Config:Governor"},
        {3, "GameObjectGraphic_Type3_Config:"},
        {40, "GameObjectNode_Type40_gfx/Map_Data/icons/CampaignBus.x"},
        {41, "GameObjectNode_Type41_gfx/Map_Data/icons/CampaignBus.x"},
        {42, "GameObjectNode_Type42_gfx/Map_Data/icons/AdPiece_Newspaper.x"},
        {47, "GameObjectNode_Type47_gfx/Map_Data/icons/AdPiece_TV.x"},
        {51, "GameObjectNode_Type51_gfx/Map_Data/icons/HQ1_Default_Small.x"},
        {65, "GameObjectNode_Type65_gfx/Map_Data/icons/HQ2_Default_Large.x"},
        {67, "GameObjectNode_Type67_gfx/Map_Data/icons/InterviewIcon.x"},
    };
    for (const auto& c : cases) {
        if (std::string(c.name).back() == ':') EXPECT_EQ(name(c.type).rfind(c.name, 0), 0u) << c.type << " " << name(c.type);
        else EXPECT_EQ(name(c.type), c.name) << c.type;
    }
    // Every agent type has its figure; a figure's tint slots take its side's colour.
    for (int32_t type = 2; type <= 39; ++type) EXPECT_EQ(name(type).rfind("GameObjectGraphic_Type", 0), 0u) << type;
    for (const auto& [kind, side, slot, colour] :
         {std::tuple{11, 0, 5, D3DXVECTOR4(0, 0, 1, 1)}, std::tuple{19, 1, 0, D3DXVECTOR4(1, 0, 0, 1)}}) {
        const int32_t type = classWorld::GetActivistIconType(kind, side);
        ISceneNode* node = static_cast<CBXGameObjectManager*>(list)->GetTemplateNode(type, false);
        auto* figure = dynamic_cast<CCandidateGraphic*>(node);
        ASSERT_NE(figure, nullptr) << type;
        const D3DXVECTOR4 got = figure->GetMaterialColor(slot);
        EXPECT_NEAR(got.x, colour.x, 1e-3) << type;
        EXPECT_NEAR(got.z, colour.z, 1e-3) << type;
        node->Release();
    }
    world_->CreateObjectList();
    UnregisterCandidateGraphicServices();
    world_->SetScenario(nullptr);
    scenario->Release();
}

// An activist's figure wears its owner's party colour whichever seat the owner has: with player 0
// on the Right and player 1 on the Left, neither side's figures take the other's colour, on the
// map object and on the kind's template alike.
TEST_F(IconsOnTheMap, AnActivistFigureWearsItsOwnersPartyColourFromEitherSeat)
{
    auto* scenario = new CScenario;
    scenario->AddRef();
    scenario->SetPartyColor(0, {0.0f, 0.0f, 1.0f, 1.0f});
    scenario->SetPartyColor(1, {1.0f, 0.0f, 0.0f, 1.0f});
    world_->SetScenario(scenario);
    RegisterCandidateGraphicServices();
    InstallContentFactories();
    InstallCandidateCreators();
    AddCandidateConfigFolder((bxtest::contentDir() / "Data" / "Configs").string().c_str());
    // A player's own configuration named like an agent's is indexed after the installation's:
    // the agents still wear the installation's look.
    bxtest::TempDir user;
    RegisterCandidateDataFile(user.write("Candidates/Configs/Agent_Cheerleader.candidatecfgxml",
                                         "<CandidateConfig InternalName=\"Agent_Cheerleader\"><DisplayName>Mine"
                                         "</DisplayName><Sex>M</Sex></CandidateConfig>")
                                  .string()
                                  .c_str());
    for (const char* read : {"Agent_Cheerleader", "Data/Configs/Agent_Cheerleader.candidatecfgxml"})
        ForgetCandidateConfigFile(read);   // an earlier test's figures read it: read afresh
    world_->GetPlayer(0)->SetParty(1);
    world_->GetPlayer(1)->SetParty(0);
    ASSERT_EQ(world_->SetupMapObjectTypes(), 1);
    CCandidateConfig* worn = GetCandidateConfigByName("Agent_Cheerleader");
    ASSERT_NE(worn, nullptr);
    EXPECT_STRNE(worn->GetDisplayName(), "Mine");
    worn->Release();
    auto* list = static_cast<CBXGameObjectManager*>(world_->GetObjectList());
    ASSERT_NE(list, nullptr);

    auto expectColour = [](ISceneNode* node, int32_t slot, const D3DXVECTOR4& want, const char* what) {
        auto* figure = dynamic_cast<CCandidateGraphic*>(node);
        ASSERT_NE(figure, nullptr) << what;
        const D3DXVECTOR4 got = figure->GetMaterialColor(slot);
        EXPECT_NEAR(got.x, want.x, 1e-3) << what << " slot " << slot;
        EXPECT_NEAR(got.y, want.y, 1e-3) << what << " slot " << slot;
        EXPECT_NEAR(got.z, want.z, 1e-3) << what << " slot " << slot;
    };
    const D3DXVECTOR4 red(1, 0, 0, 1), blue(0, 0, 1, 1);
    // Owner seat, activist kind (cheerleader: slots 5 and 7; intimidator: slot 0), its colour.
    struct Case { int32_t owner, kind; std::vector<int32_t> slots; D3DXVECTOR4 colour; };
    const Case cases[] = {{0, 11, {5, 7}, red}, {1, 11, {5, 7}, blue}, {0, 19, {0}, red}, {1, 19, {0}, blue}};
    int32_t serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("owner " + std::to_string(c.owner) + " kind " + std::to_string(c.kind));
        const int32_t id = (c.kind << 16) | 0x300 | ++serial;
        ASSERT_NE(world_->HireActivist(3, c.kind, id), nullptr);
        world_->FindActivist(id)->SetOwner(static_cast<uint32_t>(c.owner));
        ASSERT_TRUE(PlaceActivistIcon(*world_, id, 10 + serial));
        MAP_ICON_DATA icon;
        ASSERT_TRUE(icons_->FindIconData(icons_->FindIconIdByOwner(id), icon));
        CBXGameObject* object = world_->GetObject(icon.objectHandle);
        ASSERT_NE(object, nullptr);
        ISceneNode* node = object->GetGraphicNode(true);
        ISceneNode* kindTemplate = list->GetTemplateNode(icon.objectKind, false);
        for (int32_t slot : c.slots) {
            expectColour(node, slot, c.colour, "map object");
            expectColour(kindTemplate, slot, c.colour, "template");
        }
        if (kindTemplate) kindTemplate->Release();
        if (node) node->Release();
        object->Release();
    }
    world_->CreateObjectList();
    UnregisterCandidateGraphicServices();
    world_->SetScenario(nullptr);
    scenario->Release();
}

}  // namespace
