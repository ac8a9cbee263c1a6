// The flow tests' hand-made campaign.
#include "tests/game/campaign/FlowFixture.h"

#include <cstring>

#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateScene.h"
#include "game/candidate/WorldStageScene.h"
#include "game/content/classCandidateFromFile.h"
#include "tests/game/campaign/GameStandIns.h"

// Builds the world the flow tests play in and takes it down again. SetUp resets the shared world,
// installs string tables and presenter, fills the candidate list and hands the map over; StartGame
// then turns a byte record into a running campaign. The record names candidates by key, so it
// works only after SetUp has registered them. World and game are reached through global getters,
// so TearDown has to undo what SetUp installed.
void FlowWorld::SetUp()
{
    // The candidate creator's own installation, as at the program's start: its looks and stage.
    InstallCandidateCreators();
    InitializeWorld();
    CreateGame();
    world = GetWorld();
    game = GetGame();
    world->ResetCampaign();
    strings = new StringTableManager();
    standins::g_strings = strings;
    SetCampaignPresenter(&presenter);
    CCandidateFileList::Create();
    AddCandidate("CAND_A", "Alice", "Adams", 0, 2000);
    AddCandidate("CAND_B", "Bob", "Brown", 1, 2000);
    AddCandidate("MATE_M", "Mia", "Moore", 0, 1000);

    map = new FlowMap();
    map->issues.push_back(new TestIssue("TAXES", false, 10, 5));
    map->issues.push_back(new TestIssue("ROADS", false, 4, -3));
    // The adjacency lists hold identifiers, which AddState numbers from 1, while tests pick states
    // by index from 0: Cascadia is index 2 and identifier 3. Inserting a state in the middle
    // shifts both.
    map->AddState("Avalon", 20, 2000, {2, 3});
    map->AddState("Borealis", 12, 1500, {1, 3});
    map->AddState("Cascadia", 9, 1000, {1, 2, 4});
    map->AddState("Dunmore", 5, 800, {3});
    map->AddState("Elmira", 3, 500);
    map->AddState("Fairhaven", 0, 0);
    world->SetStateMap(map);

}

void FlowWorld::TearDown()
{
    // The presenter is a member of the fixture, so the global pointer must be cleared before the
    // fixture dies.
    SetCampaignPresenter(nullptr);
    // A campaign that never ended still holds the stage it built, and the scene cache keeps it.
    ReleaseWorldStageScene();
    ReleaseCandidateScenes();
    world->ResetCampaign();
    world->SetStateMap(nullptr);
    CCandidateFileList::Destroy();
    standins::g_strings = nullptr;
    delete strings;
}

classCandidateFromFile* FlowWorld::AddCandidate(const char* key, const char* first, const char* last, int32_t party,
                                                int32_t money)
{
    auto* c = new classCandidateFromFile();
    c->AddRef();
    c->SetKey(key);
    c->SetFirstName(first);
    c->SetLastName(last);
    c->SetPoliticalParty(party);
    c->SetMoney(money);
    c->SetStamina(5);
    c->SetFundRaisingAbility(4);
    CCandidateFileList::Get()->Register(c);
    // Drops the creating reference; the caller gets a pointer it doesn't own.
    c->Release();
    return c;
}

std::vector<uint8_t> FlowWorld::MakeSetupRecord(uint32_t seed, uint32_t length, uint32_t funds, uint32_t difficulty) const
{
    std::vector<uint8_t> r(classWorld::kWorldSetupSize, 0);
    auto put = [&](size_t at, uint32_t v) {
        // Writes the lowest byte first: 1234 (0x4D2) becomes D2 04 00 00.
        for (int i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Copies no terminator; the zero-filled record supplies it.
    auto text = [&](size_t at, const char* s) { std::memcpy(r.data() + at, s, std::strlen(s)); };
    put(0, seed);
    put(4, funds);
    put(8, length);
    put(16, difficulty);
    text(40, "Test Game");
    const size_t a = WorldSetupLayout::kCandidateBlock[0], b = WorldSetupLayout::kCandidateBlock[1];
    text(a, "Player One");
    text(a + 360, "CAND_A");
    text(a + 460, "MATE_M");
    put(a + 660, 0);
    put(a + 664, 2);
    text(b, "Player Two");
    text(b + 360, "CAND_B");
    put(b + 660, 1);
    put(b + 664, static_cast<uint32_t>(-1));
    return r;
}

void FlowWorld::StartGame(uint32_t length, uint32_t funds, uint32_t difficulty, uint32_t seed)
{
    // The argument order differs from StartGame's own, and all four are uint32_t, so the compiler
    // wouldn't notice a swap.
    world->StartNewGame(MakeSetupRecord(seed, length, funds, difficulty));
}
