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
#include "game/content/CStateInfo.h"
#include "game/shell/GameControllerNetwork.h"
#include "game/shell/GameMessages.h"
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
        for (const char* name : {"A", "B"}) {
            auto* state = new TestState(name, 100, 50, 50, 0, 3);
            auto* info = new CStateInfo();
            info->shortName = name;
            info->AddRef();   // the state takes over this reference
            state->SetStateInfo(info);
            map->AddState(state);
        }
        world->SetStateMap(map);
        world->SetLastWeek(41);
        standins::g_strings = &strings;
        for (int side = 0; side < 2; ++side) {
            definition[side].SetStamina(6);
            definition[side].SetHomeState(side, "TestMap");
            definition[side].SetPoliticalParty(side);
            world->CreatePlayer(side, &definition[side], nullptr, nullptr, nullptr, 0);
        }
        CreateGame();
        // No main window: the host's own copies are not posted, only handed to the engine.
        GetGame()->Init(nullptr, &engine);
        GetGame()->UnblockRequests();
        // Icons of both sides and of nobody, for the host's checks of moves and deletions.
        for (int32_t id = 0; id < 4; ++id) {
            GameMessageIcon icon;
            icon.iconId = id;
            icon.iconType = id == 3 ? 34 : id;
            icon.stateIndex = id & 1;
            icons.icons[id] = icon;
        }
    }
    StringTableManager strings;
    classCandidateFromFile definition[2];
    StandInEngine engine;
    CMapIconManager icons;
};

}  // namespace

// First byte: bit 0 this machine hosts, bit 1 the bytes came on the host's connection, bit 2
// the bytes are a whole engine packet (identifier, optional time stamp, length), bit 3 the map's
// icon manager exists.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    if (size < 1) return 0;
    classGame* game = GetGame();
    const bool host = (data[0] & 1) != 0;
    const bool fromHost = (data[0] & 2) != 0;
    game->SetMultiplayer(1, host ? 1 : 0);
    game->SetCampaignEnded(false);
    dispatchstandins::g_iconManager = (data[0] & 8) ? &setup.icons : nullptr;
    if (data[0] & 4) {
        MultiplayerPacket packet;
        packet.data = data + 1;
        packet.length = static_cast<uint32_t>(size - 1);
        packet.fromHost = fromHost;
        OnMultiplayerPacket(&packet);
    } else {
        game->ReceiveNetworkGameMessage(data + 1, size - 1, fromHost);
    }
    dispatchstandins::g_iconManager = nullptr;
    game->GetDeferredMessages().Clear();
    dispatchstandins::g_engineSent.clear();
    return 0;
}
