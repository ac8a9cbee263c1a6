// The game controller's reaction to an established network connection: the host sends its
// set-up, a guest of an online-service game takes side 1, a local-network guest lets the lobby
// handle it.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "game/campaign/CustomCandidateTransfer.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/online/CTidewellReactor.h"
#include "game/shell/CBXShell.h"
#include "game/shell/ShellWindowLink.h"

void classGame::OnNetworkConnected()
{
    if (!m_engine) return;
    // A connection is a new match: received candidate files go to a folder of their own, within
    // the match's limits.
    BeginCustomCandidateMatch(nullptr);
    m_lobbyFlag = 0;   // the solo-restart mark goes with a new match, ending nothing
    classWorld* world = GetWorld();
    if (!world) return;

    if (m_networkMode == 3) {
        SetMultiplayer(1, 1);
        SetWorldSetupData(world->GetWorldSetup());
        BroadcastLocalCandidate();
        if (m_returnWindow) {
            if (CTidewellReactor* bridge = FindTidewellReactor()) bridge->BroadcastGameData();
        }
        const ShellWindowLink& windows = GetShellWindowLink();
        if (windows.lobbyHostsLANServer && windows.lobbyHostsLANServer() && windows.promptLANServerShutdown)
            windows.promptLANServerShutdown();
        return;
    }

    if (m_returnWindow) {
        CTidewellReactor* bridge = FindTidewellReactor();
        if (bridge) {
            // The host's name is the opponent's first text (at most 100 characters, terminated).
            const std::string host = bridge->GetGameHostName();
            uint8_t* name = world->GetWorldSetup() + WorldSetupLayout::kCandidateBlock[1];
            const size_t length = std::min(host.size(), CandidateSetupBlock::kNameSize - 1);
            std::memset(name, 0, CandidateSetupBlock::kNameSize);
            std::memcpy(name, host.data(), length);
        }
        HideAllGameWindows();
        SetMultiplayer(1, 0);
        m_networkMode = 2;
        if (auto* check = GetShellWindowLink().checkCandidateSetup) check();
        BroadcastLocalCandidate();
        OpenGameSetup();
        world->SetActivePlayer(1);
        world->SetNetworkRole(2);
        if (bridge) bridge->BroadcastPlayerData();
        SetWorldSetupData(world->GetWorldSetup());
        return;
    }

    if (IsLobbyShown()) {
        if (auto* connected = GetShellWindowLink().lobbyConnected) connected();
        return;
    }
    SetWorldSetupData(world->GetWorldSetup());
}
