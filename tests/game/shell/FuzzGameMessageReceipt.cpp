// Fuzz target: random records from a peer go through the network receipt of a host and of a
// guest with two players in play; nothing may crash, and whatever is accepted is applied safely.
#include <cstddef>
#include <cstdint>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classState.h"
#include "game/content/CStateInfo.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/GameControllerNetwork.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/game/shell/DispatcherStandIns.h"

namespace {

CMapIconManager* g_icons = nullptr;

int32_t FindOwned(CMapIconManager&, int32_t owner)
{
    for (const auto& [id, icon] : g_icons->icons)
        if (icon.ownerId == owner) return id;
    return -1;
}

bool FindStructure(CMapIconManager&, int32_t owner, int32_t state, GameMessageIcon& out)
{
    for (const auto& [id, icon] : g_icons->icons)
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

// The map's set-ups, as plain as the map display's: the placements run through them.
void InstallMapSetups()
{
    static MapIconOperations operations{};
    operations.findByOwner = &FindOwned;
    operations.findHeadquarters = &FindStructureOfParty;
    SetMapIconOperations(&operations);
    SetAdIconSetup([](const classAd* ad, GameMessageIcon* icon) {
        if (!ad) return false;
        icon->iconType = 4 + ad->GetType();
        icon->stateIndex = ad->GetState();
        icon->ownerId = ad->GetId();
        icon->iconId = (GetGame()->GetGameState() << 16) | ((ad->GetState() & 0xFF) << 8) | icon->iconType;
        return true;
    });
    SetHeadquartersIconSetup([](const classPlayer* player, int32_t state, GameMessageIcon* icon, bool) {
        const classState* here = GetWorld()->GetClassState(state);
        icon->iconType = 12 + (here ? here->GetStructureLevel(player->GetSide()) : 0);
        icon->stateIndex = state;
        icon->ownerId = -1;
        icon->iconId = (GetGame()->GetGameState() << 16) | ((state & 0xFF) << 8) | icon->iconType;
    });
    SetHeadquartersIconUpgrade([](int32_t owner, int32_t, int32_t state) {
        GameMessageIcon icon;
        if (!g_icons || !FindStructure(*g_icons, owner, state, icon)) return false;
        ++g_icons->icons[icon.iconId].iconType;
        return true;
    });
}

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
        g_icons = &icons;
        InstallMapSetups();
    }
    StringTableManager strings;
    classCandidateFromFile definition[2];
    StandInEngine engine;
    CMapIconManager icons;
    CProcessManager processes;
};

}  // namespace

// First byte: bit 0 this machine hosts, bit 1 the bytes came on the host's connection, bit 2
// the bytes are a whole engine packet (identifier, optional time stamp, length), bit 3 the map's
// icon manager exists, bit 4 the shell's processes run (a few frames, the clock ticking on).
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
    const bool processes = (data[0] & 16) != 0;
    SetHandOverProcessManager(processes ? &setup.processes : nullptr);
    if (data[0] & 4) {
        MultiplayerPacket packet;
        packet.data = data + 1;
        packet.length = static_cast<uint32_t>(size - 1);
        packet.fromHost = fromHost;
        OnMultiplayerPacket(&packet);
    } else {
        game->ReceiveNetworkGameMessage(data + 1, size - 1, fromHost);
    }
    if (processes) {
        for (int frame = 0; frame < 4; ++frame) {
            // A peer's tick may stand at the top of the range: the clock runs round.
            game->SetGameState(static_cast<int32_t>(static_cast<uint32_t>(game->GetGameState()) + 1u));
            setup.processes.UpdateProcesses(250);
        }
        setup.processes.RemoveAll(false);
        SetHandOverProcessManager(nullptr);
    }
    dispatchstandins::g_iconManager = nullptr;
    game->GetDeferredMessages().Clear();
    dispatchstandins::g_engineSent.clear();
    return 0;
}
