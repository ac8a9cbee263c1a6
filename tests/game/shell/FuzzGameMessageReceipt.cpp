// Fuzz target: random records from a peer go through the network receipt of a host and of a
// guest with two players in play; nothing may crash, and whatever is accepted is applied safely.
#include <cstddef>
#include <cstdint>

#include "engine/Multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/game/shell/DispatcherStandIns.h"

namespace {

struct Setup {
    Setup()
    {
        InitializeWorld();
        classWorld* world = GetWorld();
        auto* map = new TestStateMap();
        map->AddIssue(new TestIssue("TAXES", false, 8, 0));
        map->AddState(new TestState("A", 100, 50, 50, 0, 3));
        map->AddState(new TestState("B", 100, 50, 50, 0, 3));
        world->SetStateMap(map);
        world->SetLastWeek(41);
        standins::g_strings = &strings;
        for (int side = 0; side < 2; ++side) {
            definition[side].SetStamina(6);
            definition[side].SetHomeState(side, "TestMap");
            world->CreatePlayer(side, &definition[side], nullptr, nullptr, nullptr, 0);
        }
        CreateGame();
        // No main window: the host's own copies are not posted, only handed to the engine.
        GetGame()->Init(nullptr, &engine);
        GetGame()->UnblockRequests();
    }
    StringTableManager strings;
    classCandidateFromFile definition[2];
    CMultiplayerEngine engine;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    if (size < 1) return 0;
    classGame* game = GetGame();
    const bool host = (data[0] & 1) != 0;
    game->SetMultiplayer(1, host ? 1 : 0);
    game->SetCampaignEnded(false);
    game->ReceiveNetworkGameMessage(data + 1, size - 1, (data[0] & 2) != 0);
    game->GetDeferredMessages().Clear();
    dispatchstandins::g_engineSent.clear();
    return 0;
}
