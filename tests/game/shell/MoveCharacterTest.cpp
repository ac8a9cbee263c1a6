// The flight of a confirmed move across the map: its timing at each speed, the eased path, the
// arrival, the moves that have nowhere to go, and the dispatcher starting it.
#include <cmath>
#include <set>

#include "engine/foundation/CProcessManager.h"
#include "engine/scene/CParticleEffectManager.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CMoveCharacterProcess.h"
#include "game/shell/MapIconTarget.h"
#include "tests/game/shell/DispatcherFixture.h"

namespace dispatchtest {
namespace {

class MoveCharacter : public Dispatcher {
protected:
    void SetUp() override
    {
        Dispatcher::SetUp();
        g_iconManager = &icons;
        GameMessageIcon icon;
        icon.iconId = 7;
        icon.iconType = 1;
        icon.stateIndex = 0;
        icons.icons[7] = icon;   // at the origin
        game->SetGameState(5);
    }
    void TearDown() override
    {
        g_iconManager = nullptr;
        Dispatcher::TearDown();
    }
    MoveCharacterRecord Record(float x, float y, int32_t speed, int32_t elapsed = 0) const
    {
        MoveCharacterRecord record;
        record.iconId = 7;
        record.target[0] = x;
        record.target[1] = y;
        record.targetState = 1;
        record.startTick = 5;
        record.speedIndex = speed;
        record.elapsedMs = elapsed;
        return record;
    }
    CMapIconManager icons;
};

TEST_F(MoveCharacter, TheFastestSpeedCrossesTwentyUnitsInHalfASecond)
{
    for (int32_t elapsed : {0, 200}) {
        CMoveCharacterProcess move(Record(0, -20, 2, elapsed));
        move.OnUpdate(0);   // the start
        ASSERT_FALSE(move.IsDead());
        EXPECT_FLOAT_EQ(move.GetTotalDistance(), 20.0f);
        move.OnUpdate(static_cast<unsigned long>(499 - elapsed));
        EXPECT_FALSE(move.HasArrived()) << elapsed;
        move.OnUpdate(2);
        EXPECT_TRUE(move.HasArrived()) << elapsed;
        EXPECT_TRUE(move.IsDead());
        const GameMessageIcon& icon = icons.icons[7];
        EXPECT_EQ(icon.stateIndex, 1);
        EXPECT_FLOAT_EQ(icon.position[1], -20.0f);
        EXPECT_FLOAT_EQ(icon.scale, 0.35f);   // a candidate token
        EXPECT_TRUE(icon.HasFlag0()) << "shown where it arrived";
        icons.icons[7].position[1] = 0.0f;
        icons.icons[7].stateIndex = 0;
    }
}

TEST_F(MoveCharacter, ThePathIsEasedAndWaitsForItsTick)
{
    EXPECT_FLOAT_EQ(CMoveCharacterProcess::Ease(0.5f), 0.5f);
    EXPECT_NEAR(CMoveCharacterProcess::Ease(0.25f), 0.1464f, 1e-4);
    EXPECT_FLOAT_EQ(CMoveCharacterProcess::SpeedOf(1), 0.015f);

    game->SetGameState(4);
    CMoveCharacterProcess move(Record(20, 0, 0));   // 0.025 units a millisecond: 800 ms
    move.OnUpdate(0);
    move.OnUpdate(400);
    EXPECT_FLOAT_EQ(move.GetTravelled(), 0.0f);   // the tick has not come
    game->SetGameState(5);
    move.OnUpdate(400);
    float at[3];
    move.GetPosition(at);
    EXPECT_NEAR(at[0], 10.0f, 1e-3);   // halfway in time is halfway in distance
    EXPECT_FLOAT_EQ(at[2], -1.5f);     // flying above the map
    EXPECT_NEAR(move.GetHeading(), std::acos(-1.0f) / 2.0f, 1e-4);   // (0,-1) turned to (1,0)
    // The travelling icon went out for the map; the character's icon stands in no state, and
    // its figure rides in the vehicle, not at its start point.
    EXPECT_NE(move.GetTravellingIconId(), -1);
    EXPECT_EQ(icons.icons[7].stateIndex, -1);
    EXPECT_FALSE(icons.icons[7].HasFlag0());
}

// The vehicle is an object of its own: a character's figure handed to its travelling icon would
// fly as the vehicle and go with it when the vehicle's icon is deleted on arrival.
TEST_F(MoveCharacter, TheVehicleGetsAnObjectOfItsOwn)
{
    icons.icons[7].objectKind = 0;
    icons.icons[7].objectHandle = 42;   // the candidate's figure
    CMoveCharacterProcess move(Record(20, 0, 0));
    move.OnUpdate(0);
    Pump();
    ASSERT_EQ(icons.icons.count(move.GetTravellingIconId()), 1u);
    const GameMessageIcon& vehicle = icons.icons[move.GetTravellingIconId()];
    EXPECT_EQ(vehicle.objectKind, 40);
    EXPECT_EQ(vehicle.objectHandle, -1) << "the map makes the vehicle's object";
    EXPECT_EQ(icons.icons[7].objectHandle, 42);
}

TEST_F(MoveCharacter, DustTrailsUnderTheFlyingCharacterAndGoesWithTheMove)
{
    ASSERT_EQ(CreateParticleEffectManager(), 1);
    CParticleEffectManager* particles = GetParticleEffectManager();
    {
        CMoveCharacterProcess move(Record(20, 0, 0));   // 800 ms
        move.OnUpdate(0);
        ASSERT_NE(move.GetEffectId(0), -1);
        ASSERT_NE(move.GetEffectId(1), -1);
        EXPECT_EQ(particles->GetEffectCount(), 2u);
        move.OnUpdate(400);
        // No model frames of the travelling vehicle: one trail, on the ground under the character.
        D3DXVECTOR3 at(0, 0, 0);
        int32_t hidden = 1;
        ASSERT_TRUE(particles->GetEffectPlace(move.GetEffectId(0), &at, &hidden));
        EXPECT_EQ(hidden, 0);
        EXPECT_NEAR(at.x, 10.0f, 1e-3);
        EXPECT_FLOAT_EQ(at.z, 0.0f);
        ASSERT_TRUE(particles->GetEffectPlace(move.GetEffectId(1), nullptr, &hidden));
        EXPECT_EQ(hidden, 1);
        move.OnUpdate(401);
        ASSERT_TRUE(move.HasArrived());
        EXPECT_EQ(move.GetEffectId(0), -1);
        particles->Update(0.016f);
        // Gone from the manager, not merely hidden: it holds at most 255 effects.
        EXPECT_EQ(particles->GetEffectCount(), 0u);
    }
    {
        CMoveCharacterProcess cut(Record(0, -20, 0));   // a game left halfway
        cut.OnUpdate(0);
        cut.OnUpdate(400);
        EXPECT_EQ(particles->GetEffectCount(), 2u);
    }
    particles->Update(0.016f);
    EXPECT_EQ(particles->GetEffectCount(), 0u);
    DestroyParticleEffectManager();
}

TEST_F(MoveCharacter, MovesWithNowhereToGoEndAtOnce)
{
    // A move to where the icon stands arrives at its first update, without a direction.
    CMoveCharacterProcess still(Record(0, 0, 1));
    still.OnUpdate(0);
    still.OnUpdate(16);
    EXPECT_TRUE(still.HasArrived());
    EXPECT_FALSE(std::isnan(still.GetHeading()));
    EXPECT_EQ(icons.icons[7].stateIndex, 1);

    // Without its icon (or without the map) the move ends at once; its mark goes with it.
    icons.icons.erase(7);
    {
        CMoveCharacterProcess lost(Record(3, 4, 0));
        lost.SetType(CMoveCharacterProcess::kLocalCandidateType);
        EXPECT_EQ(CMoveCharacterProcess::FindMove(7), &lost);
        lost.OnUpdate(0);
        EXPECT_TRUE(lost.IsDead());
        EXPECT_TRUE(game->IsLocalMoveUnderWay());
    }
    EXPECT_FALSE(game->IsLocalMoveUnderWay());
    EXPECT_EQ(CMoveCharacterProcess::FindMove(7), nullptr);
}

TEST_F(MoveCharacter, AConfirmedMoveStartsItsFlight)
{
    CProcessManager processes;
    SetHandOverProcessManager(&processes);
    IconMovePayload move;
    move.icon = icons.icons[7];
    move.targetState = 1;
    move.targetPosition[0] = 4.0f;
    const int32_t side = classGame::GetIconOwnerSide(move.icon);
    ASSERT_GE(side, 0);
    ASSERT_TRUE(game->RequestMoveIcon(move, nullptr));
    Pump();
    ProcessList found;
    processes.FindProcessesOfType(side == 0 ? CMoveCharacterProcess::kLocalCandidateType
                                            : CMoveCharacterProcess::kComputerCandidateType,
                                  found, true, -1);
    EXPECT_EQ(found.size(), 1u);
    processes.RemoveAll(true);
    SetHandOverProcessManager(nullptr);
}

// Two moves of one side in one tick each get a vehicle of their own: the deciding machine picks
// an id no icon holds and sends it in the confirmed move, and every machine flies that one.
TEST_F(MoveCharacter, TheDecidingMachineChoosesEachVehiclesIconId)
{
    CProcessManager processes;
    SetHandOverProcessManager(&processes);
    GameMessageIcon second = icons.icons[7];
    second.iconId = 8;
    second.stateIndex = 2;
    icons.icons[8] = second;
    GameMessageIcon taken;   // the first id the deciding machine would pick
    taken.iconId = MakeTravellingIconId(0, 85);
    taken.iconType = 85;
    taken.ownerId = 99;
    icons.icons[taken.iconId] = taken;
    for (int32_t id : {7, 8}) {
        IconMovePayload move;
        move.icon = icons.icons[id];
        move.targetState = 1;
        move.targetPosition[0] = 4.0f;
        move.startTick = 5;
        ASSERT_TRUE(game->RequestMoveIcon(move, nullptr)) << id;
    }
    Pump();
    processes.UpdateProcesses(0);
    Pump();
    std::set<int32_t> vehicles;
    for (const auto& [id, icon] : icons.icons)
        if (icon.iconType == 85 && id != taken.iconId) vehicles.insert(id);
    EXPECT_EQ(vehicles.size(), 2u) << "two moves in one tick shared a vehicle";
    EXPECT_EQ(icons.icons.count(taken.iconId), 1u);
    EXPECT_EQ(icons.icons[taken.iconId].ownerId, 99) << "an icon in use was taken";
    processes.RemoveAll(true);
    SetHandOverProcessManager(nullptr);

    // The machine that did not decide flies the vehicle the record names.
    MoveCharacterRecord record = Record(20, 0, 0);
    record.travellingIconId = MakeTravellingIconId(0x1234, 85);
    CMoveCharacterProcess move(record);
    move.OnUpdate(0);
    EXPECT_EQ(move.GetTravellingIconId(), record.travellingIconId);
}

TEST_F(MoveCharacter, ACandidateOrAgentArrivingInAnotherStateRaisesItsSidesPresence)
{
    CProcessManager processes;
    SetHandOverProcessManager(&processes);
    struct Case { const char* what; int32_t iconType; int32_t from; float gain; };
    // Icon type 1 is the first party's candidate, 29 its agent; above the floor of 5 the gain shows whole.
    for (int32_t side = 0; side < 2; ++side) world->GetClassState(1)->SetAwareness(20.0f, side);
    for (const Case& c : {Case{"candidate", 1, 0, 2.0f}, Case{"agent", 29, 0, 1.0f}, Case{"no change of state", 1, 1, 0.0f}}) {
        icons.icons[7].iconType = c.iconType;
        icons.icons[7].stateIndex = c.from;
        IconMovePayload move;
        move.icon = icons.icons[7];
        move.targetState = 1;
        move.targetPosition[0] = 4.0f;
        move.startTick = 5;
        const int32_t side = classGame::GetIconOwnerSide(move.icon);
        ASSERT_GE(side, 0) << c.what;
        const float before = world->GetClassState(1)->GetPlayerStateValue(side);
        const float otherBefore = world->GetClassState(1)->GetPlayerStateValue(1 - side);
        ASSERT_TRUE(game->RequestMoveIcon(move, nullptr)) << c.what;
        Pump();
        game->SetGameState(game->GetGameState() + 100);   // the move's start tick has come
        for (int frame = 0; frame < 8; ++frame) processes.UpdateProcesses(250);
        EXPECT_EQ(processes.GetProcessCount(), 0u) << c.what;
        EXPECT_FLOAT_EQ(world->GetClassState(1)->GetPlayerStateValue(side) - before, c.gain) << c.what;
        EXPECT_FLOAT_EQ(world->GetClassState(1)->GetPlayerStateValue(1 - side), otherBefore) << c.what;
        processes.RemoveAll(true);
    }
    SetHandOverProcessManager(nullptr);
}

// The campaign takes a move when its record is applied, and the flight is only its picture: the
// mover's state and the presence it brings count before the first frame, its waiter goes on at
// once, and whatever the frames do afterwards (the flight landing, a second move while it still
// flies) changes nothing the campaign keeps.
TEST_F(MoveCharacter, TheCampaignTakesTheMoveWithItsRecordAndTheFlightChangesNothing)
{
    CProcessManager processes;
    SetHandOverProcessManager(&processes);
    Player(1)->SetController(1);   // the computer opponent, with the second party's tokens
    struct Case { const char* what; int32_t iconType; int32_t framesBeforeSecondMove; };
    // 0: the second party's candidate; 28: its agent (no operative record stands behind this one:
    // its standing token's state counts).
    for (const Case& c : {Case{"candidate, second move at once", 0, 0}, Case{"candidate, second move mid-flight", 0, 2},
                          Case{"candidate, second move after the landing", 0, 40}, Case{"agent", 28, 40}}) {
        icons.icons[7] = GameMessageIcon{};
        icons.icons[7].iconId = 7;
        icons.icons[7].iconType = c.iconType;
        icons.icons[7].stateIndex = 0;
        const int32_t side = classGame::GetIconOwnerSide(icons.icons[7]);
        ASSERT_GE(side, 0) << c.what;
        classCandidate* candidate = Player(side)->GetCandidate();
        candidate->SetCurrentState(0);
        for (int32_t s = 0; s < 2; ++s) world->GetClassState(1)->SetAwareness(20.0f, s);
        const float before = world->GetClassState(1)->GetPlayerStateValue(side);
        const int32_t stamina = Player(side)->GetStamina();
        const float gain = c.iconType == 0 ? 2.0f : 1.0f;

        IconMovePayload move;
        move.icon = icons.icons[7];
        move.targetState = 1;
        move.targetPosition[0] = 20.0f;   // 800 ms at the first speed
        move.startTick = 5;
        HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        ASSERT_TRUE(game->RequestMoveIcon(move, event)) << c.what;
        Pump();
        EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0)) << c.what << ": the waiter still waits";
        EXPECT_FLOAT_EQ(world->GetClassState(1)->GetPlayerStateValue(side) - before, gain) << c.what << ": before any frame";
        if (c.iconType == 0) EXPECT_EQ(candidate->GetCurrentState(), 1) << c.what << ": before any frame";

        // The same place again, the first flight at any point of its way: free, and no presence.
        game->SetGameState(game->GetGameState() + 100);
        for (int frame = 0; frame < c.framesBeforeSecondMove; ++frame) processes.UpdateProcesses(250);
        ResetEvent(event);
        ASSERT_TRUE(game->RequestMoveIcon(move, event)) << c.what;
        Pump();
        EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0)) << c.what;
        if (c.iconType == 0) EXPECT_EQ(Player(side)->GetStamina(), stamina - 1) << c.what << ": the second move was paid for";

        game->SetGameState(game->GetGameState() + 100);
        for (int frame = 0; frame < 40 && processes.GetProcessCount() != 0; ++frame) processes.UpdateProcesses(250);
        EXPECT_EQ(processes.GetProcessCount(), 0u) << c.what;
        EXPECT_FLOAT_EQ(world->GetClassState(1)->GetPlayerStateValue(side) - before, gain) << c.what << ": counted again";
        if (c.iconType == 0) EXPECT_EQ(candidate->GetCurrentState(), 1) << c.what;
        EXPECT_EQ(icons.icons[7].stateIndex, 1) << c.what;
        EXPECT_FLOAT_EQ(icons.icons[7].position[0], 20.0f) << c.what;
        EXPECT_TRUE(icons.icons[7].HasFlag0()) << c.what << ": the token stands hidden";
        EXPECT_FALSE(game->IsComputerMoveUnderWay()) << c.what;
        CloseHandle(event);
        processes.RemoveAll(true);
    }
    Player(1)->SetController(0);
    SetHandOverProcessManager(nullptr);
}

// An operative, a running mate's among them, works where its token goes: its record follows the
// move when the record is applied, so the week's awareness lands in the new state, and a second
// move while the token still flies is priced from there. A token never moves the other side's
// operative.
TEST_F(MoveCharacter, AnOperativesRecordFollowsItsToken)
{
    CProcessManager processes;
    SetHandOverProcessManager(&processes);
    // 29 and 31: the first party's operative and running-mate tokens (side 0); 28: the second's.
    struct Case { const char* what; int32_t iconType; int32_t side; bool neighbours; int32_t recordSide; bool follows; };
    for (const Case& c : {Case{"operative", 29, 0, false, 0, true}, Case{"running mate", 31, 0, true, 0, true},
                          Case{"second party's operative", 28, 1, false, 1, true},
                          Case{"token naming the other side's operative", 29, 0, false, 1, false}}) {
        classWorld::OperativeRecord* record = world->AddOperative(c.recordSide, 0, c.neighbours);
        ASSERT_NE(record, nullptr) << c.what;
        icons.icons[7] = GameMessageIcon{};
        icons.icons[7].iconId = 7;
        icons.icons[7].iconType = c.iconType;
        icons.icons[7].stateIndex = 0;
        const uint32_t key = classWorld::MakeOperativeKey(c.recordSide, c.neighbours ? 1 : 0, 0);
        icons.icons[7].ownerId = static_cast<int32_t>(key);
        ASSERT_EQ(classGame::GetIconOwnerSide(icons.icons[7]), c.side) << c.what;
        Player(c.side)->SetFunds(1000);

        IconMovePayload move;
        move.icon = icons.icons[7];
        move.targetState = 1;
        move.targetPosition[0] = 20.0f;   // 800 ms at the first speed
        move.startTick = 5;
        ASSERT_TRUE(game->RequestMoveIcon(move, nullptr)) << c.what;
        Pump();
        EXPECT_EQ(record->currentState, c.follows ? 1 : 0) << c.what << ": before any frame";
        EXPECT_EQ(record->startState, 0) << c.what << ": the record's key changed";
        EXPECT_EQ(Player(c.side)->GetFunds(), 995) << c.what;

        // Mid-flight the token shows no state; where the record works decides the price.
        game->SetGameState(game->GetGameState() + 100);
        for (int frame = 0; frame < 2; ++frame) processes.UpdateProcesses(250);
        ASSERT_EQ(icons.icons[7].stateIndex, -1) << c.what << ": the token is not in flight";
        ASSERT_TRUE(game->RequestMoveIcon(move, nullptr)) << c.what;
        Pump();
        if (c.follows) {
            EXPECT_EQ(Player(c.side)->GetFunds(), 995) << c.what << ": the second move to its state was paid for";
        }
        EXPECT_EQ(record->currentState, c.follows ? 1 : 0) << c.what;
        processes.RemoveAll(true);
        ASSERT_TRUE(world->RemoveOperative(key)) << c.what;
    }
    SetHandOverProcessManager(nullptr);
}

// A won heckler waits out of sight until its card is dragged onto a state; it stands there shown
// once it is dropped, into another state or where it waited, with or without the shell's processes.
TEST_F(MoveCharacter, AFigureWaitingForItsDropShowsWhereItIsDropped)
{
    SetActivistMarkerSetup([](int32_t state, int32_t value, GameMessageIcon* icon) {
        *icon = GameMessageIcon{};
        icon->iconType = 38;
        icon->stateIndex = state;
        icon->ownerId = value;
        icon->iconId = 0x800 + state;
        icon->flags = MAP_ICON_DATA::kShown;
    });
    SetActivistIconSetup([](GameMessageIcon* icon, int32_t value, bool rep) {
        icon->iconType = (rep ? 62 : 39) + (value >> 16);
        icon->iconId = 0x900 + (value & 0xFF);
        icon->flags |= MAP_ICON_DATA::kShown;
        return true;
    });
    struct Case { const char* what; int32_t target; bool processes; };
    int32_t serial = 0;
    for (const Case& c : {Case{"into another state", 1, true}, Case{"where it waited", 0, true},
                          Case{"without the shell's processes", 1, false}}) {
        CProcessManager processes;
        SetHandOverProcessManager(c.processes ? &processes : nullptr);
        const int32_t heckler = (5 << 16) | ++serial;
        Apply(Make(GAMEMSG_ACTIVIST_SETUP, ActivistPayload{0, 1, 5, heckler, 0, 0}));
        Apply(Make(GAMEMSG_ACTIVIST_ASSIGN, ActivistPayload{0, 1, 5, heckler, 0, 0}));   // won by side 1
        processes.UpdateProcesses(250);
        const int32_t figure = 0x900 + serial;
        ASSERT_EQ(icons.icons.count(figure), 1u) << c.what;
        ASSERT_TRUE(world->FindActivist(heckler)->NeedsDrop()) << c.what;
        EXPECT_FALSE(icons.icons[figure].HasFlag0()) << c.what << ": shown before its drop";

        IconMovePayload move;
        move.icon = icons.icons[figure];
        move.targetState = c.target;
        move.targetPosition[0] = 4.0f * static_cast<float>(c.target);
        move.startTick = 5;
        ASSERT_TRUE(game->RequestMoveIcon(move, nullptr)) << c.what;
        Pump();
        game->SetGameState(game->GetGameState() + 100);
        for (int frame = 0; frame < 40 && processes.GetProcessCount() != 0; ++frame) processes.UpdateProcesses(250);
        EXPECT_TRUE(world->FindActivist(heckler)->IsDropped()) << c.what;
        ASSERT_EQ(icons.icons.count(figure), 1u) << c.what;
        EXPECT_EQ(icons.icons[figure].stateIndex, c.target) << c.what;
        EXPECT_TRUE(icons.icons[figure].HasFlag0()) << c.what << ": hidden where it was dropped";
        processes.RemoveAll(true);
    }
    SetHandOverProcessManager(nullptr);
    SetActivistMarkerSetup(nullptr);
    SetActivistIconSetup(nullptr);
}

}  // namespace
}  // namespace dispatchtest
