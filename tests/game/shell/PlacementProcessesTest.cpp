// The placements that follow a confirmed ad or structure onto the map: the ad waits for its tick,
// the deciding machine hands every new icon to both maps under an identifier no standing icon
// has, and a raised structure waits for the icon it raises, one step at a time.
#include <utility>

#include "engine/foundation/CProcessManager.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classState.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CPlaceIconProcess.h"
#include "game/shell/CUpdateHQProc.h"
#include "game/shell/MapIconTarget.h"
#include "tests/game/shell/DispatcherFixture.h"

namespace {

using namespace dispatchtest;

CMapIconManager* g_map = nullptr;
std::vector<std::pair<int32_t, int32_t>> g_raises;
bool g_raiseLands = true;   // false: a raise reaches the map only when the test says so

int32_t TickId(int32_t state, int32_t kind)
{
    return static_cast<int32_t>((static_cast<uint32_t>(GetGame()->GetGameState()) << 16) |
                                (static_cast<uint32_t>(state) & 0xFFu) << 8 | static_cast<uint32_t>(kind));
}

bool FindStructure(CMapIconManager&, int32_t owner, int32_t state, GameMessageIcon& out)
{
    for (const auto& [id, icon] : g_map->icons)
        if (IsStructureIconType(icon.iconType) && icon.ownerId == owner && icon.stateIndex == state) {
            out = icon;
            return true;
        }
    return false;
}

// The map's look-up also takes the owner's party; these structures are told apart by owner alone.
bool FindStructureOfParty(CMapIconManager& manager, int32_t owner, int32_t, int32_t state, GameMessageIcon& out)
{
    return FindStructure(manager, owner, state, out);
}

int32_t FindOwned(CMapIconManager&, int32_t owner)
{
    for (const auto& [id, icon] : g_map->icons)
        if (icon.ownerId == owner) return id;
    return -1;
}

class Placement : public Dispatcher {
protected:
    void SetUp() override
    {
        Dispatcher::SetUp();
        g_map = &manager;
        g_iconManager = &manager;
        g_raises.clear();
        g_raiseLands = true;
        operations.findByOwner = &FindOwned;
        operations.findHeadquarters = &FindStructureOfParty;
        SetMapIconOperations(&operations);
        SetHandOverProcessManager(&processes);
        CPlaceIconProcess::ForgetSentIds();
        // The map's set-ups as the map display's: identifiers from the tick, state and kind.
        SetAdIconSetup([](const classAd* ad, GameMessageIcon* icon) {
            if (!ad) return false;
            icon->iconType = 4 + ad->GetType();
            icon->stateIndex = ad->GetState();
            icon->ownerId = ad->GetId();
            icon->iconId = TickId(icon->stateIndex, icon->iconType);
            return true;
        });
        // A raised structure's kind is set only when the map is rebuilt from a save (restore).
        SetHeadquartersIconSetup([](const classPlayer* player, int32_t state, GameMessageIcon* icon, bool restore) {
            const int32_t level = GetWorld()->GetClassState(state)->GetStructureLevel(player->GetSide());
            if (level == 1 || restore) icon->iconType = 12 + level;
            icon->stateIndex = state;
            icon->ownerId = -1;   // the side's candidate figure (none here)
            icon->iconId = TickId(state, icon->iconType);
        });
        SetHeadquartersIconUpgrade([](int32_t owner, int32_t, int32_t state) {
            g_raises.emplace_back(owner, state);
            GameMessageIcon icon;
            if (!FindStructure(*g_map, owner, state, icon)) return false;
            if (g_raiseLands) ++g_map->icons[icon.iconId].iconType;
            return true;
        });
        for (int side = 0; side < 2; ++side) {
            Player(side)->SetFunds(50000000);
            Player(side)->ChargeStamina(100);
        }
    }
    void TearDown() override
    {
        processes.RemoveAll(false);
        SetHandOverProcessManager(nullptr);
        SetMapIconOperations(nullptr);
        SetAdIconSetup(nullptr);
        SetHeadquartersIconSetup(nullptr);
        SetHeadquartersIconUpgrade(nullptr);
        SetRunningMateIconSetup(nullptr);
        g_iconManager = nullptr;
        g_map = nullptr;
        Dispatcher::TearDown();
    }
    // Three frames of the shell's processes (a finished process hands over to its successor, or
    // leaves, at the next one) and the messages they posted.
    void Frame()
    {
        for (int i = 0; i < 3; ++i) {
            processes.UpdateProcesses(250);
            Pump();
        }
    }
    // Handles a record at once, ahead of whatever waits in the window's queue.
    void ApplyBeforeTheQueue(const GameMessage& message)
    {
        const auto bytes = Record(message);
        void* copy = AllocateGameMessage(bytes.size());
        std::memcpy(copy, bytes.data(), bytes.size());
        game->OnGameMessage(kGameMessageWindowMessage, 0, copy);
    }
    NewAdPayload Ad(int32_t id, int32_t tick) { return NewAdPayload{1, 0, 2, "TAXES", 0, 1, tick, id}; }

    CMapIconManager manager;
    MapIconOperations operations{};
    CProcessManager processes;
};

TEST_F(Placement, AnAdShowsAtItsTickUnlessItWasWithdrawn)
{
    game->SetGameState(38);
    Apply(Make(GAMEMSG_NEWAD, Ad(5, 40)));
    Frame();
    game->SetGameState(39);
    Frame();
    EXPECT_TRUE(manager.appliedIconIds.empty());
    game->SetGameState(40);
    Frame();
    const int32_t id = (40 << 16) | (1 << 8) | 6;
    ASSERT_EQ(manager.appliedIconIds, std::vector<int32_t>{id});
    EXPECT_EQ(manager.icons[id].ownerId, 5);
    EXPECT_NE(world->FindAsset(id), nullptr);
    EXPECT_EQ(processes.GetProcessCount(), 0u);

    // Withdrawn before its tick: nothing is placed and the wait ends.
    Apply(Make(GAMEMSG_NEWAD, Ad(6, 42)));
    Apply(Make(GAMEMSG_AD_DELETE, AdDeletePayload{6}));
    game->SetGameState(42);
    Frame();
    EXPECT_EQ(manager.appliedIconIds.size(), 1u);
    EXPECT_EQ(processes.GetProcessCount(), 0u);

    // A guest sets the icon up too but sends nothing: the host's record places it on both maps.
    game->SetMultiplayer(1, 0);
    g_engineSent.clear();
    Apply(Make(GAMEMSG_NEWAD, Ad(7, 42)));
    Frame();
    EXPECT_TRUE(g_engineSent.empty());
    EXPECT_EQ(manager.appliedIconIds.size(), 1u);
    game->SetMultiplayer(0, 0);
}

// An ad withdrawn while its add-icon record is on its way: the withdrawal finds no icon to take
// away, and the icon arriving after it does not stay. Other ads' icons, and icons whose owner
// runs no ad at all (the asset rows are built from such), still go up.
TEST_F(Placement, AnAdWithdrawnWhileItsIconIsOnItsWayLeavesNoIcon)
{
    // Alone: the icon's record waits in the window's queue when the withdrawal is handled.
    game->SetGameState(40);
    Apply(Make(GAMEMSG_NEWAD, Ad(5, 40)));
    for (int i = 0; i < 3; ++i) processes.UpdateProcesses(250);
    ASSERT_TRUE(manager.appliedIconIds.empty());
    ApplyBeforeTheQueue(Make(GAMEMSG_AD_DELETE, AdDeletePayload{5}));
    ASSERT_EQ(world->FindAd(5), nullptr);
    ASSERT_GT(Pump(), 0) << "the icon's record was queued";
    EXPECT_TRUE(manager.icons.empty());
    EXPECT_TRUE(world->GetAssets().empty());

    // A guest: the host's records for two ads, one withdrawn before its icon arrives.
    game->SetMultiplayer(1, 0);
    Apply(Make(GAMEMSG_NEWAD, Ad(8, 40)));
    Apply(Make(GAMEMSG_NEWAD, Ad(9, 40)));
    Frame();
    ASSERT_TRUE(manager.appliedIconIds.empty()) << "a guest waits for the host's record";
    GameMessageIcon sent[3];
    for (int i = 0; i < 3; ++i) {
        sent[i].iconType = 6;
        sent[i].stateIndex = 1;
        sent[i].ownerId = 8 + i;   // 10 runs no ad
        sent[i].iconId = 0x2800106 + i;
    }
    Apply(Make(GAMEMSG_AD_DELETE, AdDeletePayload{8}));
    for (const GameMessageIcon& icon : sent) Apply(Make(GAMEMSG_ADDICON, AddIconPayload{icon}));
    EXPECT_EQ(manager.appliedIconIds, (std::vector<int32_t>{sent[1].iconId, sent[2].iconId}));
    EXPECT_EQ(world->FindAsset(sent[0].iconId), nullptr);
    EXPECT_NE(world->FindAsset(sent[1].iconId), nullptr);
    game->SetMultiplayer(0, 0);
}

TEST_F(Placement, AStructurePulledDownWhileItsIconsAreOnTheWayLeavesNone)
{
    SetRunningMateIconSetup([](const classPlayer* player, int32_t state, int32_t key, GameMessageIcon* icon) {
        icon->stateIndex = state;
        icon->ownerId = key;
        icon->iconType = 28 + player->GetSide();
        icon->iconId = TickId(state, icon->iconType);
    });
    auto build = [this](int32_t side, int32_t state) {
        Player(side)->ChargeStamina(100);
        Apply(Make(GAMEMSG_HQ, HeadquartersPayload{side, state, 1}));
    };
    auto agents = [this] {
        size_t n = 0;
        for (const auto& [id, icon] : manager.icons) n += IsAgentIconType(icon.iconType) ? 1 : 0;
        return n;
    };
    // A new structure's icon waits in the window's queue when the structure goes.
    game->SetGameState(10);
    build(0, 1);
    for (int i = 0; i < 3; ++i) processes.UpdateProcesses(250);
    ApplyBeforeTheQueue(Make(GAMEMSG_HQ_DELETE, HeadquartersDeletePayload{0, 1, -1}));
    ASSERT_GT(Pump(), 0) << "the icon's record was queued";
    EXPECT_TRUE(manager.icons.empty());
    EXPECT_TRUE(world->GetAssets().empty());

    // Raised to the top: the structure stands, the operative's token is on its way.
    game->SetGameState(20);
    build(1, 0);
    Frame();
    build(1, 0);
    Frame();
    build(1, 0);
    processes.UpdateProcesses(250);
    ASSERT_EQ(world->GetOperatives().size(), 1u);
    ApplyBeforeTheQueue(Make(GAMEMSG_HQ_DELETE, HeadquartersDeletePayload{1, 0, -1}));
    Frame();
    EXPECT_TRUE(manager.icons.empty());
    EXPECT_EQ(agents(), 0u);
    EXPECT_TRUE(world->GetAssets().empty());

    // What was withdrawn is not held against the structures built after.
    game->SetGameState(30);
    build(0, 1);
    Frame();
    for (int i = 0; i < 3; ++i) {
        build(1, 0);
        Frame();
    }
    EXPECT_EQ(manager.icons.size(), 3u);
    EXPECT_EQ(agents(), 1u);
}

// Both sides' new structures in one state, their icons on their way, where neither icon carries an
// owner figure (icon-only mode): the side whose structure goes withdraws its own icon only.
TEST_F(Placement, AStructurePulledDownWhileBothSidesIconsAreOnTheWayWithdrawsItsOwn)
{
    SetHeadquartersIconSetup([](const classPlayer* player, int32_t state, GameMessageIcon* icon, bool) {
        icon->iconType = player->GetParty() == 1 ? 10 : 13;   // level 1 of its party
        icon->stateIndex = state;
        icon->ownerId = -1;
        icon->iconId = TickId(state, icon->iconType);
    });
    game->SetGameState(10);
    for (int32_t side : {0, 1}) {
        Player(side)->ChargeStamina(100);
        Apply(Make(GAMEMSG_HQ, HeadquartersPayload{side, 1, 1}));
    }
    for (int i = 0; i < 3; ++i) processes.UpdateProcesses(250);
    ASSERT_TRUE(manager.icons.empty());
    ApplyBeforeTheQueue(Make(GAMEMSG_HQ_DELETE, HeadquartersDeletePayload{1, 1, -1}));
    ASSERT_GT(Pump(), 0) << "the icons' records were queued";
    ASSERT_EQ(manager.icons.size(), 1u);
    const GameMessageIcon& standing = manager.icons.begin()->second;
    EXPECT_EQ(standing.iconType, 13) << "side 0's structure keeps its icon";
    EXPECT_NE(world->FindAsset(standing.iconId), nullptr);
    EXPECT_EQ(world->GetClassState(1)->GetStructureLevel(0), 1);
}

TEST_F(Placement, IconsThatWouldShareAnIdentifierTakeTheNextFreeOne)
{
    // Two ads of one kind in one state in the same tick; then one whose tick came round 65,536
    // ticks after an icon that still stands.
    game->SetGameState(7);
    Apply(Make(GAMEMSG_NEWAD, Ad(1, 7)));
    Apply(Make(GAMEMSG_NEWAD, Ad(2, 7)));
    Frame();
    const int32_t first = (7 << 16) | (1 << 8) | 6, next = (8 << 16) | (1 << 8) | 6;
    EXPECT_EQ(manager.appliedIconIds, (std::vector<int32_t>{first, next}));
    EXPECT_EQ(manager.icons[first].ownerId, 1);
    EXPECT_EQ(manager.icons[next].ownerId, 2);

    GameMessageIcon old;
    old.iconId = (9 << 16) | (1 << 8) | 6;
    manager.icons[old.iconId] = old;
    game->SetGameState(65536 + 9);
    Apply(Make(GAMEMSG_NEWAD, Ad(3, 65536 + 9)));
    Frame();
    EXPECT_EQ(manager.appliedIconIds.back(), (10 << 16) | (1 << 8) | 6);
    EXPECT_EQ(manager.icons[old.iconId].ownerId, old.ownerId);   // the standing icon is left alone
    EXPECT_NE(world->FindAsset((10 << 16) | (1 << 8) | 6), nullptr);
}

TEST_F(Placement, AStructureIsPlacedOnceAndRaisedWhenItsIconStands)
{
    auto build = [this](int32_t side, int32_t state) {
        Player(side)->ChargeStamina(100);
        Apply(Make(GAMEMSG_HQ, HeadquartersPayload{side, state, 1}));
    };
    // Built, then raised: one icon, raised once it stands.
    build(0, 1);
    Frame();
    build(0, 1);
    Frame();
    ASSERT_EQ(manager.appliedIconIds.size(), 1u);
    const int32_t placed = manager.appliedIconIds[0];
    EXPECT_EQ(manager.icons[placed].iconType, 14);
    EXPECT_EQ(g_raises, (std::vector<std::pair<int32_t, int32_t>>{{-1, 1}}));
    // Built and raised twice before any frame ran: the new icon shows the level reached and is
    // raised from there, still one icon.
    build(1, 0);
    build(1, 0);
    build(1, 0);
    ASSERT_EQ(world->GetClassState(0)->GetStructureLevel(1), 3);
    Frame();
    Frame();
    ASSERT_EQ(manager.appliedIconIds.size(), 2u);
    EXPECT_EQ(manager.icons[manager.appliedIconIds[1]].iconType, 15);
    EXPECT_EQ(manager.icons.size(), 2u);
    EXPECT_EQ(processes.GetProcessCount(), 0u);
    manager.icons.clear();
    manager.appliedIconIds.clear();

    // A guest's raise waits for the host's icon, then raises it; one whose structure goes first
    // stops waiting.
    game->SetMultiplayer(1, 0);
    build(0, 0);
    build(0, 0);
    build(1, 1);
    build(1, 1);
    Frame();
    Frame();
    EXPECT_TRUE(manager.appliedIconIds.empty());
    EXPECT_EQ(processes.GetProcessCount(), 2u);
    GameMessageIcon host;
    host.iconType = 13;
    host.stateIndex = 0;   // side 0's
    host.ownerId = -1;
    host.iconId = 0x4242;
    Apply(Make(GAMEMSG_ADDICON, AddIconPayload{host}));
    Apply(Make(GAMEMSG_HQ_DELETE, HeadquartersDeletePayload{1, 1, -1}));
    Frame();
    Frame();
    EXPECT_EQ(manager.icons[host.iconId].iconType, 14);
    EXPECT_EQ(g_raises.back(), (std::pair<int32_t, int32_t>{-1, 0}));
    EXPECT_EQ(processes.GetProcessCount(), 0u);
    game->SetMultiplayer(0, 0);
}

TEST_F(Placement, ARaiseIsAskedOnceUntilTheMapShowsIt)
{
    GameMessageIcon standing;
    standing.iconType = 13;
    standing.stateIndex = 1;
    standing.ownerId = -1;
    standing.iconId = 0x1234;
    manager.icons[standing.iconId] = standing;
    g_raiseLands = false;   // the drawing thread takes the change later
    SmartPtr<CProcess> raise(new CUpdateHQProc(1, 0, 3));
    for (int i = 0; i < 3; ++i) raise->OnUpdate(250);
    EXPECT_EQ(g_raises.size(), 1u);
    EXPECT_FALSE(raise->IsDead());
    manager.icons[standing.iconId].iconType = 14;   // the first step landed
    raise->OnUpdate(250);
    raise->OnUpdate(250);
    EXPECT_EQ(g_raises.size(), 2u);
    manager.icons[standing.iconId].iconType = 15;
    raise->OnUpdate(250);
    EXPECT_TRUE(raise->IsDead());
    EXPECT_EQ(g_raises.size(), 2u);
}

// A structure reaching its top level brings an operative token into its state: one record and one
// token per side and state, sent by the deciding machine only; both leave with the structure.
TEST_F(Placement, AStructureAtItsTopLevelBringsOneOperativeTokenIntoItsState)
{
    // The map display's set-up: a record without the neighbour flag is an operative.
    SetRunningMateIconSetup([](const classPlayer* player, int32_t state, int32_t key, GameMessageIcon* icon) {
        icon->stateIndex = state;
        icon->ownerId = key;
        const classWorld::OperativeRecord* record = GetWorld()->FindRunningMateRecord(static_cast<uint32_t>(key));
        if (!record) return;
        icon->iconType = record->neighbourFlag ? 30 : 28 + player->GetSide();
        icon->iconId = TickId(state, icon->iconType);
    });
    auto build = [this](int32_t side, int32_t state) {
        Player(side)->ChargeStamina(100);
        Apply(Make(GAMEMSG_HQ, HeadquartersPayload{side, state, 1}));
        Frame();
    };
    auto tokens = [this] {
        std::vector<GameMessageIcon> out;
        for (const auto& [id, icon] : manager.icons)
            if (IsAgentIconType(icon.iconType)) out.push_back(icon);
        return out;
    };
    build(1, 1);
    build(1, 1);
    EXPECT_TRUE(tokens().empty()) << "level two brings nobody";
    EXPECT_TRUE(world->GetOperatives().empty());
    build(1, 1);
    ASSERT_EQ(world->GetClassState(1)->GetStructureLevel(1), 3);
    ASSERT_EQ(world->GetOperatives().size(), 1u);
    const classWorld::OperativeRecord& record = *world->GetOperatives()[0];
    EXPECT_EQ(record.side, 1);
    EXPECT_EQ(record.startState, 1);
    EXPECT_EQ(record.neighbourFlag, 0);
    ASSERT_EQ(tokens().size(), 1u);
    EXPECT_EQ(tokens()[0].ownerId, (1 << 16) | 1);
    EXPECT_EQ(tokens()[0].iconType, 29);
    EXPECT_EQ(tokens()[0].stateIndex, 1);
    EXPECT_NE(world->FindAsset(tokens()[0].iconId), nullptr);

    // Pulled down: the structure's icon, the operative and its token go with it; raised to the
    // top again, the structure brings one again.
    const int32_t token = tokens()[0].iconId;
    GameMessageIcon structure;
    ASSERT_TRUE(FindStructure(manager, -1, 1, structure));
    Apply(Make(GAMEMSG_HQ_DELETE, HeadquartersDeletePayload{1, 1, -1}));
    EXPECT_FALSE(FindStructure(manager, -1, 1, structure));
    EXPECT_EQ(world->FindAsset(structure.iconId), nullptr);
    EXPECT_TRUE(world->GetOperatives().empty());
    EXPECT_TRUE(tokens().empty());
    EXPECT_EQ(world->FindAsset(token), nullptr);
    for (int i = 0; i < 3; ++i) build(1, 1);
    ASSERT_EQ(world->GetClassState(1)->GetStructureLevel(1), 3);
    EXPECT_EQ(world->GetOperatives().size(), 1u);
    EXPECT_EQ(tokens().size(), 1u);

    // A side whose running mate works in the state gets nobody more there.
    world->AddOperative(0, 0, true);
    for (int i = 0; i < 3; ++i) build(0, 0);
    EXPECT_EQ(world->GetOperatives().size(), 2u);
    EXPECT_EQ(tokens().size(), 1u);

    // A guest keeps the record and sends nothing: the host's token reaches its map.
    game->SetMultiplayer(1, 0);
    g_engineSent.clear();
    for (int i = 0; i < 3; ++i) build(1, 0);
    EXPECT_EQ(world->GetOperatives().size(), 3u);
    EXPECT_NE(world->FindRunningMateRecord(classWorld::MakeOperativeKey(1, 0, 0)), nullptr);
    EXPECT_TRUE(g_engineSent.empty());
    EXPECT_EQ(tokens().size(), 1u);
    // Its structure pulled down, the guest drops the record too.
    Apply(Make(GAMEMSG_HQ_DELETE, HeadquartersDeletePayload{1, 0, -1}));
    EXPECT_EQ(world->FindRunningMateRecord(classWorld::MakeOperativeKey(1, 0, 0)), nullptr);
    EXPECT_EQ(world->GetOperatives().size(), 2u);
    game->SetMultiplayer(0, 0);
}

}  // namespace
