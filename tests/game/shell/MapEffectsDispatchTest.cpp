// The map's effect animations the confirmed records play: a speech's number and show and a
// fund-raiser's show at the candidate's token, the costs flying off a moving token and the
// awareness rising where it arrives.
#include <string>
#include <vector>

#include "engine/foundation/CProcessManager.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/MapIconTarget.h"
#include "tests/game/shell/DispatcherFixture.h"

namespace dispatchtest {
namespace {

struct EffectCall {
    std::string kind;
    float position[3];
    float amount = 0.0f;
    uint32_t flags = 0, stamina = 0, cash = 0;
    bool played = false;
};
std::vector<EffectCall> g_calls;

// Marks its call played when the shell's processes first run it.
class EffectStandIn : public CProcess {
public:
    explicit EffectStandIn(size_t call) : CProcess(99), m_call(call) {}
    void OnInitialize() override
    {
        CProcess::OnInitialize();
        g_calls[m_call].played = true;
        Kill();
    }

private:
    size_t m_call;
};

SmartPtr<CProcess> Record(const char* kind, const float position[3], float amount = 0.0f, uint32_t flags = 0,
                          uint32_t stamina = 0, uint32_t cash = 0)
{
    EffectCall call{kind, {position[0], position[1], position[2]}, amount, flags, stamina, cash};
    g_calls.push_back(call);
    return SmartPtr<CProcess>(new EffectStandIn(g_calls.size() - 1));
}

class MapEffects : public Dispatcher {
protected:
    void SetUp() override
    {
        Dispatcher::SetUp();
        g_calls.clear();
        g_iconManager = &icons;
        operations.findByOwner = [](CMapIconManager& manager, int32_t owner) {
            for (const auto& [id, icon] : manager.icons)
                if (icon.ownerId == owner) return id;
            return -1;
        };
        operations.numberAnimation = [](float amount, const float position[3]) {
            return Record("number", position, amount);
        };
        operations.statusAnimation = [](const float position[3], uint32_t flags, uint32_t stamina, uint32_t cash) {
            return Record("status", position, 0.0f, flags, stamina, cash);
        };
        operations.speechAnimation = [](const float position[3]) { return Record("speech", position); };
        operations.fundraiserAnimation = [](const float position[3]) { return Record("fundraiser", position); };
        SetMapIconOperations(&operations);
        SetHandOverProcessManager(&processes);
        // Side 0's candidate token stands in state 0.
        GameMessageIcon token;
        token.iconId = 7;
        for (int32_t type : {0, 1}) {
            token.iconType = type;
            if (classGame::GetIconOwnerSide(token) == 0) break;
        }
        token.ownerId = Player(0)->GetCandidate()->GetMapObjectId();
        token.stateIndex = 0;
        token.position[0] = 3.0f;
        token.position[1] = 4.0f;
        token.position[2] = -1.0f;
        icons.icons[7] = token;
        for (int side = 0; side < 2; ++side) {
            Player(side)->SetFunds(50000000);
            Player(side)->ChargeStamina(100);
        }
        game->SetGameState(5);
    }
    void TearDown() override
    {
        processes.RemoveAll(false);
        SetHandOverProcessManager(nullptr);
        SetMapIconOperations(nullptr);
        g_iconManager = nullptr;
        Dispatcher::TearDown();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) processes.UpdateProcesses(250);
    }
    IconMovePayload Move()
    {
        IconMovePayload move;
        move.icon = icons.icons[7];
        move.targetState = 1;
        move.targetPosition[0] = 9.0f;
        move.targetPosition[2] = -2.0f;
        move.startTick = 5;
        move.staminaCost = 1;
        move.moneyCost = 250;
        return move;
    }

    CMapIconManager icons;
    MapIconOperations operations{};
    CProcessManager processes;
};

TEST_F(MapEffects, ConfirmedRecordsPlayTheirAnimationsAtTheToken)
{
    struct Case {
        const char* what;
        GameMessage record;
        std::vector<std::string> kinds;
    };
    const Case cases[] = {
        {"speech", Make(GAMEMSG_CAMPAIGN, CampaignPayload{0, 0, 0, 1, {1, 2, 2, 2, 5}, "TAXES"}), {"number", "speech"}},
        {"speech off the map: no number", Make(GAMEMSG_CAMPAIGN, CampaignPayload{0, 0, -1, 1, {1, 2, 2, 2, 5}, "TAXES"}),
         {"speech"}},
        {"fund-raiser", Make(GAMEMSG_FUNDRAISE, FundRaisePayload{0, 500}), {"fundraiser"}},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        Apply(c.record);
        Frames(2);
        std::vector<std::string> kinds;
        for (const EffectCall& call : g_calls) {
            kinds.push_back(call.kind);
            EXPECT_TRUE(call.played) << c.what << ": " << call.kind;
            EXPECT_FLOAT_EQ(call.position[0], 3.0f) << c.what;
            EXPECT_FLOAT_EQ(call.position[1], 4.0f) << c.what;
            EXPECT_FLOAT_EQ(call.position[2], -1.0f) << c.what;
        }
        EXPECT_EQ(kinds, c.kinds) << c.what;
        EXPECT_EQ(processes.GetProcessCount(), 0u) << c.what;
    }

    // Without the map nothing plays and nothing is left waiting.
    g_calls.clear();
    g_iconManager = nullptr;
    Apply(Make(GAMEMSG_FUNDRAISE, FundRaisePayload{0, 500}));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(processes.GetProcessCount(), 0u);
}

TEST_F(MapEffects, AMovesCostsFlyOffTheTokenAndItsArrivalRaisesAwareness)
{
    Apply(Make(GAMEMSG_ICONMOVE, Move()));
    game->SetGameState(200);
    Frames(12);
    ASSERT_EQ(g_calls.size(), 2u);
    // Built together, played apart: the costs as the token leaves, the awareness when it is there.
    const EffectCall& costs = g_calls[0].flags == kStatusAwareness ? g_calls[1] : g_calls[0];
    const EffectCall& arrival = g_calls[0].flags == kStatusAwareness ? g_calls[0] : g_calls[1];
    EXPECT_EQ(costs.flags, static_cast<uint32_t>(kStatusStamina | kStatusCash));
    EXPECT_EQ(costs.stamina, 1u);
    EXPECT_EQ(costs.cash, 3u);   // each started hundred
    EXPECT_FLOAT_EQ(costs.position[0], 3.0f);
    EXPECT_TRUE(costs.played);
    EXPECT_EQ(arrival.flags, static_cast<uint32_t>(kStatusAwareness));
    EXPECT_FLOAT_EQ(arrival.position[0], 9.0f);
    EXPECT_FLOAT_EQ(arrival.position[2], -2.0f);
    EXPECT_TRUE(arrival.played);
    EXPECT_EQ(processes.GetProcessCount(), 0u);

    // A free move within the state shows nothing.
    g_calls.clear();
    IconMovePayload stay = Move();
    stay.targetState = stay.icon.stateIndex;
    stay.staminaCost = stay.moneyCost = 0;
    Apply(Make(GAMEMSG_ICONMOVE, stay));
    game->SetGameState(400);
    Frames(12);
    EXPECT_TRUE(g_calls.empty());
}

}  // namespace
}  // namespace dispatchtest
