// The action tests' hand-made campaign and the stand-in peer connection that records requests.
#include "tests/game/campaign/ActionsFixture.h"

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/content/CScenario.h"
#include "game/content/CStateInfo.h"
#include "game/shell/GameMessageSenders.h"

namespace {

// This list outlives a single test. SetUp empties it as one of its last steps, so a test sees the
// requests it caused itself.
std::vector<GameMessage> g_sent;

// Reports a connection and, in place of sending, decodes the bytes back into a GameMessage. Tests
// can then check the fields, and the request has passed through the real encoding. Bytes that
// can't be read aren't recorded, yet the sender still gets TRUE.
class RecordingEngine : public CMultiplayerEngine {
public:
    BOOL IsConnectedToServer(BOOL) override { return TRUE; }
    BOOL SendGameData(const void* data, uint32_t length, int, BOOL, int) override
    {
        GameMessage m;
        if (ReadGameMessage(static_cast<const uint8_t*>(data), length, m)) g_sent.push_back(m);
        return TRUE;
    }
};

// A guest's route: records leave through the engine only, nothing is posted.
struct RecordingRoute : IGameMessageRoute {
    RecordingEngine engine;
    bool IsMultiplayer() const override { return true; }
    bool IsHost() const override { return false; }
    // The interface asks for a changeable engine from a const method. The cast is allowed because
    // g_route itself isn't const.
    CMultiplayerEngine* GetMultiplayerEngine() const override { return const_cast<RecordingEngine*>(&engine); }
    HWND GetMainWindowHandle() const override { return nullptr; }
};

RecordingRoute g_route;

}  // namespace

namespace actionstest {
std::vector<GameMessage>& SentRequests() { return g_sent; }
void ClearSentRequests() { g_sent.clear(); }
void UseRecordingRoute(bool on) { SetGameMessageRoute(on ? &g_route : nullptr); }
}  // namespace actionstest

// The world is reset and given its scenario and map before players are created, as they start in a
// state of that map. Requests are cleared and the recording route is set last, so setting up
// leaves nothing in the list.
void ActionsWorld::SetUp()
{
    InitializeWorld();
    CreateGame();
    world = GetWorld();
    world->ResetCampaign();
    world->ClearActionObjects();
    map = new TestStateMap();
    jobs = map->AddIssue(new TestIssue("JOBS", false, 5, 2));
    honesty = map->AddTrait(new TestIssue("HONESTY", true, 0, 0));
    const char* names[3] = {"A", "B", "C"};
    const uint32_t wealth[3] = {50000, 20000, 80000};
    for (int i = 0; i < 3; ++i) {
        TestState* s = map->AddState(new TestState(names[i], 1000, 50, 40, 10, 3 + 2 * i));
        // The same number, 10 + i, goes into the state and into its CStateInfo, and the neighbour
        // lists use these numbers rather than the indexes 0 to 2.
        s->id = 10 + i;
        auto* info = new CStateInfo();
        info->AddRef();
        info->uid = 10 + i;
        info->wealth = wealth[i];
        // The states form a chain: B borders A and C, while A and C border B alone. The tests that
        // expect effects next door to B rely on this.
        if (i > 0) info->AddAdjacentState(10 + i - 1);
        if (i < 2) info->AddAdjacentState(10 + i + 1);
        s->SetStateInfo(info);
    }
    scenario = new CScenario();
    scenario->AddRef();
    scenario->map = "NoSuchMap";
    world->SetScenario(scenario);
    scenario->Release();                  // the world keeps its own reference
    world->SetStateMap(map);
    for (int side = 0; side < 2; ++side) {
        // Side and party normally agree; with rightFirst set, side 0 plays party 1 and side 1
        // plays party 0.
        const int party = rightFirst ? 1 - side : side;
        classCandidateFromFile& def = defs.emplace_back();
        def.SetKey(party == 0 ? "Lefty" : "Righty");
        def.SetPoliticalParty(party);
        def.SetHomeState(0, "TestMap");
        def.SetStamina(20);
        def.SetFundRaisingAbility(5);
        classPlayer* p = world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0);
        ASSERT_NE(p, nullptr);
        p->SetParty(party);
        p->SetFunds(1000);
        p->GetCandidate()->SetCurrentState(0);
    }
    for (int i = 0; i < 3; ++i) {
        world->GetClassState(i)->ResetSideBlocks();
        // These 20 points are the base that the awareness figures in the tests are counted from.
        world->GetClassState(i)->SetAwareness(20.0f, 0);
        world->GetClassState(i)->SetAwareness(20.0f, 1);
    }
    world->BuildStructureDefinitions();
    actionstest::ClearSentRequests();
    actionstest::UseRecordingRoute(true);
}

// The same world serves the next test, so the week, map mode and setup values are put back as well
// as the campaign. The route is removed first, so nothing done here is recorded.
void ActionsWorld::TearDown()
{
    actionstest::UseRecordingRoute(false);
    world->ClearActionObjects();
    world->ReleaseStructureDefinitions();
    world->ResetCampaign();
    world->SetScenario(nullptr);
    world->SetStateMap(nullptr);
    world->SetCurrentWeek(1);
    world->SetLastWeek(0);
    world->SetMapModeValue(0);
    // The offsets are in bytes and step by 4, one setup value at a time.
    for (size_t off = 0; off < classWorld::kWorldSetupSize; off += 4) world->SetSetupValue(off, 0);
}

// Sets a modifier to v by adding the difference to what GetModifier reports. For a state index
// that includes the national part: with 10 nationally and nothing local, asking for 40 adds 30.
// National values should therefore be set before the state ones.
void ActionsWorld::SetModifier(int side, const char* name, int index, float v)
{
    classPlayer* p = P(side);
    p->AddModifier(name, index, v - p->GetModifier(name, index));
}
