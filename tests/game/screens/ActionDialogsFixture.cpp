// The action dialogs' test world.
#include "tests/game/screens/ActionDialogsFixture.h"

#include <cstring>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/LayoutPacks.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/screens/CMessageBox.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameMessageSenders.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TestPaths.h"
#include "tests/game/shell/ShellWindowFill.h"

namespace {
// The program fills in the shell's table of its windows at start-up; here with the box above.
const bool g_messageBoxLinked = (shellwindowfill::MessageBox(), true);
}  // namespace

void CMessageBox::QueueMessage(HWND, const char* text, const char*, uint32_t, uint32_t, uint32_t, uint32_t)
{
    // One entry is added per call, with null text kept as an empty string, so the size of Boxes()
    // equals the number of boxes asked for since SetUp cleared it.
    actiondialogs::Boxes().push_back(text ? text : "");
}
#ifndef BX_REAL_SHELL_INPUT   // a test with the shell's real input path links the real one
void HideAllGameWindows() {}
#endif
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

namespace actiondialogs {

namespace {

// Reports a live connection and reports each send as successful, so a sender carries on as if the
// peer had received the record, while the bytes end up in Sent().
class RecordingEngine : public CMultiplayerEngine {
public:
    BOOL IsConnectedToServer(BOOL) override { return TRUE; }
    BOOL SendGameData(const void* data, uint32_t length, int, BOOL, int) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // The whole record is copied, because the sender's buffer need not outlive the call.
        Sent().emplace_back(bytes, bytes + length);
        return TRUE;
    }
};

// A guest: what leaves goes through the engine only.
struct GuestRoute : IGameMessageRoute {
    RecordingEngine engine;
    bool IsMultiplayer() const override { return true; }
    bool IsHost() const override { return false; }
    // The interface's getter is const but hands out a mutable engine. The cast is well defined
    // because g_route itself is not a const object.
    CMultiplayerEngine* GetMultiplayerEngine() const override { return const_cast<RecordingEngine*>(&engine); }
    HWND GetMainWindowHandle() const override { return nullptr; }
};

GuestRoute g_route;

}  // namespace

std::vector<std::string>& Boxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}

// Like Boxes(), one list shared by the whole test program and built on first use. It outlives each
// fixture, so SetUp has to empty it.
std::vector<std::vector<uint8_t>>& Sent()
{
    static std::vector<std::vector<uint8_t>> sent;
    return sent;
}

int32_t Word(const std::vector<uint8_t>& bytes, size_t at)
{
    // A word that doesn't fit whole reads as 0: in a 10-byte record, offset 6 gives bytes 6 to 9,
    // but offset 7 gives 0. Check the record's size first where 0 is a meaningful value. The copy
    // also allows unaligned offsets.
    int32_t v = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

void World::SetUp()
{
    WindowFixture::SetUp();
    Boxes().clear();
    Sent().clear();
    ASSERT_TRUE(CreatePackManager(&packs_, false));
    SetGlobalPackManager(packs_);
    RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), false);
    ASSERT_TRUE(SUCCEEDED(strings_.LoadTables((bxtest::contentDir() / "Data" / "English" / "*.str").string().c_str())));
    standins::g_strings = &strings_;
    CreateGame();
    GetGame()->UnblockRequests();
    InitializeWorld();
    world_ = GetWorld();
    world_->ResetCampaign();
    auto* scenario = new CScenario();
    scenario->AddRef();
    world_->SetScenario(scenario);
    scenario->Release();
    map_ = new TestStateMap();
    ohio_ = new TestState("Ohio", 11500, 40, 45, 15, 18);
    map_->AddState(ohio_);
    // Issue 0 is built with 30 and issue 21 with 9, so no two issues share that number. Issue 0
    // gets positions 4 and -4 for parties 0 and 1, issue 1 gets -4 and 4.
    for (int i = 0; i < kIssues; ++i) {
        // The first party likes the even issues, the second the odd; independents like all.
        auto* issue = new TestIssue(("ISSUE" + std::to_string(i)).c_str(), false, 30 - i, 0);
        issue->SetPosition(0, i % 2 ? -4 : 4);
        issue->SetPosition(1, i % 2 ? 4 : -4);
        issue->SetPosition(2, 2);
        issue->SetDisplay(("Issue " + std::to_string(i)).c_str());
        map_->AddIssue(issue);
    }
    world_->SetStateMap(map_);
    for (int32_t side = 0; side < 2; ++side) {
        // The deque keeps earlier elements in place as it grows, so the first player's definition
        // pointer stays valid when the second is added. A vector could move it.
        classCandidateFromFile& def = defs_.emplace_back();
        def.SetKey(side ? "Righty" : "Lefty");
        def.SetFirstName(side ? "Rita" : "Leo");
        def.SetLastName(side ? "Right" : "Left");
        def.SetPoliticalParty(side);
        def.SetStamina(10);
        classPlayer* player = world_->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0);
        ASSERT_NE(player, nullptr);
        player->GetCandidate()->SetCurrentState(0);
        player->SetFunds(1000);
    }
    world_->SetActivePlayer(0);
    // Set last, so nothing done while building the world is recorded in Sent().
    SetGameMessageRoute(&g_route);
}

void World::TearDown()
{
    SetGameMessageRoute(nullptr);
    // The windows go first, while the world, game and string tables they may use still exist.
    root_->DeleteAllChildren();
    world_->ResetCampaign();
    world_->SetScenario(nullptr);
    world_->SetStateMap(nullptr);
    DeleteWorld();
    DestroyGame();
    // The global points at this fixture's member, so it must be cleared before the fixture is
    // destroyed.
    standins::g_strings = nullptr;
    WindowFixture::TearDown();
    SetGlobalPackManager(nullptr);
}

void World::SetStamina(int32_t side, int32_t stamina)
{
    classCandidate* c = world_->GetPlayer(side)->GetCandidate();
    // AddStamina takes a change, not a target: from 10 to 3 it is given -7. The assertion after it
    // catches a target the candidate did not reach exactly.
    c->AddStamina(stamina - c->GetCurrentStamina());
    ASSERT_EQ(c->GetCurrentStamina(), stamina);
}

}  // namespace actiondialogs
