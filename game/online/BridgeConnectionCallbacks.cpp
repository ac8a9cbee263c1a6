// The client library's connection callbacks to this game's bridge: the attempt notice, the
// completed NAT connection (its engine work queued for the main thread) and the failed one.
#include <cstdint>

#include "engine/foundation/DebugLog.h"
#include "game/online/CBXTidewellReactor.h"
#include "platform/win32/Errors.h"

namespace {

CBXTidewellReactor* Bridge() { return dynamic_cast<CBXTidewellReactor*>(FindTidewellReactor()); }

// The callbacks run on the library's threads: whether this player hosts is read from the
// bridge's game record (under its lock), never from the controller the main thread changes.
bool HostsTheGame()
{
    const CBXTidewellReactor* bridge = Bridge();
    return bridge && bridge->IsHost();
}

std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

void ShowBox(const char* titleTable, const char* titleKey, const char* textTable, const char* textKey,
             std::vector<std::string> arguments)
{
    TidewellShellServices& services = CBXTidewellReactor::Services();
    if (services.textBox)
        services.textBox(titleTable, titleKey, textTable, textKey, std::move(arguments));
    else
        TimeStampedLogLine("Bridge: no popup manager for the box %s / %s", textTable, textKey);
}

} // namespace

bool CBXTidewellReactor::SetPeerAddress(uint32_t playerId, const char* address, uint32_t port)
{
    RakNet::SystemAddress parsed;
    parsed.SetPort(static_cast<uint16_t>(port));
    if (!address || port > 65535 || !parsed.FromString(address)) {
        TimeStampedLogLine("Peer address of player %u does not parse; ignored", playerId);
        return false;
    }
    std::lock_guard<std::mutex> hold(m_peerLock);
    for (TidewellPeerAddress& entry : m_peers) {
        if (entry.playerId == playerId) {
            entry.address = parsed;
            return true;
        }
    }
    m_peers.push_back({playerId, parsed});
    return true;
}

std::vector<TidewellPeerAddress> CBXTidewellReactor::GetPeerAddresses() const
{
    std::lock_guard<std::mutex> hold(m_peerLock);
    return m_peers;
}

void CBXTidewellReactor::OnAttemptNATConnectCallback(const _QPL_PlayerDataA* player, const void*, uint32_t)
{
    if (!player || !player->PlayerName) return;
    ShowBox("GameSetupWnd", "GuestTitle", "GameSetupWnd",
            HostsTheGame() ? "OnAttemptNATConnectGuest" : "OnAttemptNATConnectHost", {player->PlayerName});
    if (CBXTidewellReactor* bridge = Bridge()) bridge->SetPeerAddress(player->PlayerID, player->IP, player->Port);
}

int32_t CBXTidewellReactor::OnNATCompleteCallback(const char* peerAddress, uint32_t peerPort, const char* ownAddress,
                                                  uint32_t ownPort, uint32_t playerId, uint32_t substitute)
{
    // The library's forked port reaches the peer through this socket (the game owns it); a
    // value that is no descriptor means none.
    const int socket = substitute <= static_cast<uint32_t>(INT32_MAX) ? static_cast<int>(substitute) : -1;
    CBXTidewellReactor* bridge = Bridge();
    // The engine is not looked at here (the main thread makes and deletes it): the connection
    // process finds it, or ends, on the main thread.
    if (!bridge || !peerAddress || !ownAddress || !*peerAddress) return E_FAIL;
    if (!bridge->SetPeerAddress(playerId, peerAddress, peerPort)) return E_FAIL;
    _QPL_PlayerDataA* record = nullptr;
    if (QPLGetPlayerDataA(playerId, &record) && record) QPLFreePlayerDataA(record);
    // The engine belongs to the main thread: the port, the start-up settings and the connection
    // are all made there by the connection process.
    const bool host = HostsTheGame();
    TidewellShellServices& services = Services();
    if (!services.connectPeer) {
        TimeStampedLogLine("Bridge: no process manager for the connection process");
        return E_FAIL;
    }
    services.connectPeer(Text(peerAddress), peerPort, ownPort, host ? 0 : 2, host ? 2 : 0, socket);
    return 0;
}

void CBXTidewellReactor::OnNATFailedCallback(uint32_t playerId, const char*, uint32_t)
{
    const bool host = HostsTheGame();
    CBXTidewellReactor* bridge = Bridge();
    if (bridge) {
        bridge->RunOnMainThread([host] {
            if (Services().leaveGameRoom)
                Services().leaveGameRoom(host);
            else
                TimeStampedLogLine("Bridge: no game room to leave");
        });
    }
    _QPL_PlayerDataA* player = nullptr;
    if (QPLGetPlayerDataA(playerId, &player) == 0 || !player) return;
    _QPL_GameDataA* game = nullptr;
    const bool haveGame = QPLGetGameDataA(&game) != 0 && game;
    const std::string name = Text(player->PlayerName);
    if (host) {
        ShowBox("Errors", "Error", "Errors", "OnNATFailedHost", {name});
    } else {
        if (haveGame)
            ShowBox("Errors", "Error", "Errors", "OnNATFailedGuest",
                    {name, Text(game->GameName), Text(game->HostPlayerName)});
        QPLQuitGame();
    }
    player->IsConnected = 0;
    QPLUpdatePlayerDataA(player);
    QPLFreePlayerDataA(player);
    if (haveGame) QPLFreeGameDataA(game);
}
