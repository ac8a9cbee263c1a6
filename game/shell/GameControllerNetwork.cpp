// The game controller's network set-up: the engine from the factory, the settings' ports and the
// engine's packets turned into controller calls.
#include "game/shell/GameControllerNetwork.h"

#include "engine/Multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PrefsFile.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/shell/GameMessageBytes.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "game/shell/Preferences.h"

namespace {
constexpr size_t kTimestampSize = 8;
constexpr uint8_t kFirstGamePacket = 14;
constexpr uint8_t kLastGamePacket = 136;
// The campaign screen shows the notice; until it exists the log keeps it.
void ReportPlayerQuit(const classGame::PlayerQuitNotice& notice)
{
    if (notice.show) ConsoleDebugMessage("The other player left the game (%s).", notice.text ? notice.text : "");
}

}  // namespace

void classGame::Init(HWND mainWindow)
{
    // One engine for the life of the controller: a second set-up keeps the first.
    if (!m_ownedEngine) m_ownedEngine.reset(CreateMultiplayerEngine());
    CMultiplayerEngine* engine = m_ownedEngine.get();
    Init(mainWindow, engine);
    if (engine) {
        engine->SetName("BXMultiplayerEngine");
        engine->SetPacketCallback(&OnMultiplayerPacket);
    } else {
        DebugMessage("No multiplayer engine: network games are unavailable.");
    }
    PrefsFile* prefs = GetPreferences();
    m_serverPort = prefs ? prefs->ReadInt("Multiplayer", "DefaultDefaultServerPort", 6112) : 6112;
    m_databasePort = prefs ? prefs->ReadInt("Multiplayer", "DefaultDatabasePort", 6000) : 6000;
    LoadSetupOptions();
    m_remoteSystemSlot = -1;
    m_candidateInfoReceived = m_opponentInfoReceived = 0;
}

int32_t classGame::HandleMultiplayerPacket(const MultiplayerPacket& packet)
{
    if (!packet.data || packet.length == 0) return 0;
    GameMessageReader r(packet.data, packet.length);
    uint8_t identifier = r.U8();
    if (identifier == kPacketTimestamp) {
        r.Skip(kTimestampSize);
        identifier = r.U8();
        if (!r.Ok()) {
            DebugMessage("Network packet dropped: a time stamp without a packet.");
            return 1;
        }
    }
    if (identifier < kFirstGamePacket || identifier > kLastGamePacket) return 1;
    const int32_t localSide = (m_multiplayer && !m_host) ? 1 : 0;

    switch (identifier) {
    case kPacketGenericGameData: {
        // The engine's integers travel in network byte order.
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i) length = (length << 8) | r.U8();
        if (!r.Ok()) {
            DebugMessage("Game data packet dropped: %u bytes hold no length.", packet.length);
            return 1;
        }
        if (length == 0) return 1;
        if (length > r.Remaining()) {
            DebugMessage("Game data packet dropped: length %u exceeds the %zu bytes received.", length, r.Remaining());
            return 1;
        }
        ReceiveNetworkGameMessage(packet.data + r.Position(), length, packet.fromHost);
        return 1;
    }
    case kPacketConnectionRequestAccepted:
    case kPacketNewIncomingConnection:
        m_remoteSystemSlot = packet.systemSlot;
        SetPlayersConnected(GetPlayersConnected() + 1);
        ConsoleDebugMessage("A player joined the game.");
        OnNetworkConnected();
        return 1;
    case kPacketJoinedGameRequestData: {
        classWorld* world = GetWorld();
        if (world) SetWorldSetupData(world->GetWorldSetup());
        m_remoteSystemSlot = packet.systemSlot;
        GameMessage joined;
        MakeGameMessage(kGameMessagePlayerJoined, joined);
        const std::vector<uint8_t> bytes = WriteGameMessage(joined);
        SendGameMessage8(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return 1;
    }
    case kPacketPlayerReady:
        // Both machines are set up: requests and the clock may run.
        UnblockRequests();
        return 1;
    case kPacketDisconnectionNotification:
        OnPlayerQuit(localSide);
        return 1;
    case kPacketConnectionLost:
        // Before the campaign the engine retries the connection itself.
        if (m_campaignRunning) ReportPlayerQuit(OnPlayerQuit(1 - localSide));
        return 1;
    case kPacketPlayerQuit:
        ReportPlayerQuit(OnPlayerQuit(1 - localSide));
        return 1;
    case kPacketJoinGameRequest:
        return 1;   // read and dropped
    default:
        // Lobby, chat, pings and the online service's packets belong to the screens and the
        // online bridge.
        return 1;
    }
}

int OnMultiplayerPacket(const MultiplayerPacket* packet)
{
    classGame* game = GetGame();
    if (!packet || !game) return 0;
    return game->HandleMultiplayerPacket(*packet);
}
