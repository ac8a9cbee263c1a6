// The map's effect animations the confirmed records play: a speech's number and show and a
// fund-raiser's show at the candidate's token, the costs flying off a moving token and the
// awareness rising where it arrives.
#include <string>
#include <vector>

#include "engine/foundation/CProcessManager.h"
#include "engine/scene/CParticleEffectManager.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/MapIconTarget.h"
#include "game/shell/RootWindowEvents.h"
#include "game/shell/SpeechConfetti.h"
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

// A speech throws one burst of confetti in the three colours over the speaker's token; it ends
// by itself.
TEST_F(MapEffects, ASpeechThrowsConfettiOverTheSpeakersToken)
{
    const ParticleEffectSettings confetti = SpeechConfettiEffect();
    EXPECT_EQ(confetti.GetName(), "SpeechConfettiEffect");
    ASSERT_EQ(confetti.GetEmitters().size(), 1u);
    const ParticleEmitterSettings& flakes = confetti.GetEmitters().front();
    EXPECT_EQ(flakes.kindName, "ParticleEmitter_FreeRotatingQuad");
    ASSERT_EQ(flakes.colorKeys.size(), 3u);
    const float colours[3][4] = {{1, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 1, 1}};
    for (size_t k = 0; k < 3; ++k)
        for (size_t c = 0; c < 4; ++c) EXPECT_EQ(flakes.colorKeys[k].rgba[c], colours[k][c]) << k << " " << c;

    CreateParticleEffectManager();
    CParticleEffectManager* particles = GetParticleEffectManager();
    Apply(Make(GAMEMSG_CAMPAIGN, CampaignPayload{0, 0, 0, 1, {1, 2, 2, 2, 5}, "TAXES"}));
    ASSERT_EQ(particles->GetEffectCount(), 1u);
    D3DXVECTOR3 at;
    int32_t hidden = 1;
    ASSERT_TRUE(particles->GetEffectPlace(particles->GetNextId() - 1, &at, &hidden));
    EXPECT_EQ(at, D3DXVECTOR3(3.0f, 4.0f, -1.0f));
    EXPECT_EQ(hidden, 0);
    for (int i = 0; i < 20; ++i) particles->Update(0.25f);
    EXPECT_EQ(particles->GetEffectCount(), 0u);
    // No token on this map, no confetti.
    icons.icons.clear();
    Apply(Make(GAMEMSG_CAMPAIGN, CampaignPayload{0, 0, 0, 1, {1, 2, 2, 2, 5}, "TAXES"}));
    EXPECT_EQ(particles->GetEffectCount(), 0u);
    DestroyParticleEffectManager();
}

// Asking for the candidate (its key, a campaign's start) selects the local candidate's token and
// raises the state where the candidate stands.
TEST_F(MapEffects, SelectingTheCandidateSelectsItsTokenAndRaisesItsState)
{
    static std::vector<std::pair<int32_t, bool>> raised;
    raised.clear();
    operations.selectState = [](int32_t state, bool sound) { raised.emplace_back(state, sound); };
    Player(0)->GetCandidate()->SetCurrentState(0);
    // The confirmed record handled as it arrives; the icons the main window is told to select.
    auto deliver = [this]() {
        const auto bytes = WriteGameMessage(Make(GAMEMSG_SELECT_CANDIDATE, EmptyPayload{}));
        void* copy = AllocateGameMessage(bytes.size());
        std::memcpy(copy, bytes.data(), bytes.size());
        game->OnGameMessage(kGameMessageWindowMessage, 0, copy);
        std::vector<WPARAM> selected;
        MSG msg;
        while (PeekMessageA(&msg, window, kIconSelectedMessage, kIconSelectedMessage, PM_REMOVE))
            selected.push_back(msg.wParam);
        return selected;
    };
    EXPECT_EQ(deliver(), std::vector<WPARAM>{7});
    EXPECT_EQ(raised, (std::vector<std::pair<int32_t, bool>>{{0, false}}));
    // The request is confirmed for every machine.
    raised.clear();
    Apply(Make(GAMEMSG_SELECT_CANDIDATE_REQUEST, EmptyPayload{}));
    EXPECT_EQ(raised, (std::vector<std::pair<int32_t, bool>>{{0, false}}));
    // Without its token on the map, the candidate's state is raised all the same.
    raised.clear();
    icons.icons.clear();
    EXPECT_TRUE(deliver().empty());
    EXPECT_EQ(raised, (std::vector<std::pair<int32_t, bool>>{{0, false}}));
    // Without a map nothing happens.
    raised.clear();
    g_iconManager = nullptr;
    EXPECT_TRUE(deliver().empty());
    EXPECT_TRUE(raised.empty());
}

}  // namespace
}  // namespace dispatchtest
