// The game controller's network set-up: the engine from the factory, the settings' ports and the
// engine's packets turned into controller calls.
#include "game/shell/GameControllerNetwork.h"

#include <algorithm>
#include <string>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/multiplayer/MultiplayerMessages.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/foundation/TextFormatter.h"
#include "engine/foundation/Utf8Cut.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/shell/GameMessageBytes.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "game/online/CTidewellReactor.h"
#include "game/screens/MainScreenChat.h"
#include "game/shell/CJoinGameProcess.h"
#include "game/shell/GameRoomNotices.h"
#include "game/shell/GameStrings.h"
#include "game/shell/Preferences.h"
#include "game/shell/SteamPlatform.h"
#include "game/shell/ShellWindowLink.h"
#include "platform/win32/Time.h"

namespace {
constexpr size_t kTimestampSize = 8;
constexpr uint8_t kFirstGamePacket = 14;
constexpr uint8_t kLastGamePacket = 136;
// The online bridge's copies of the game record (from the host) and a player record (from a guest).
constexpr uint8_t kPacketBridgeGameData = 135;
constexpr uint8_t kPacketBridgePlayerData = 136;
constexpr size_t kMaxHostTokenBytes = 21;   // "4294967295;4294967295"
// A chat line is a name and what its player typed (74 characters): anything longer is cut here,
// never on a UTF-8 sequence, so a peer cannot fill the chat box with one line.
constexpr size_t kMaxChatLineBytes = 256;
// A listed game's ping: the lobby's request text (an address) comes back as it was, bounded.
constexpr size_t kMaxPingTextBytes = 259;
// A lobby server's change notices query its table again at most this often (a flood of notices
// would otherwise become a flood of queries).
constexpr uint32_t kLobbyQueryIntervalMs = 250;
uint32_t g_lastLobbyQuery = 0;
bool g_lobbyQueried = false;

// 'text' no longer than the most a chat line shows, cut before a partial UTF-8 sequence.
void CutChatLine(std::string& text)
{
    if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    CutUtf8(text, kMaxChatLineBytes);
}

// A host token "player;game": two decimal 32-bit numbers, nothing else.
bool ParseHostToken(const uint8_t* bytes, size_t length, uint32_t& player, uint32_t& game)
{
    if (length == 0 || length > kMaxHostTokenBytes) return false;
    uint64_t numbers[2] = {0, 0};
    int index = 0;
    size_t digits = 0;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = bytes[i];
        if (c == ';' && index == 0 && digits != 0) {
            index = 1;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            numbers[index] = numbers[index] * 10 + (c - '0');
            if (numbers[index] > 0xFFFFFFFFull) return false;
            ++digits;
        } else {
            return false;
        }
    }
    if (index != 1 || digits == 0) return false;
    player = static_cast<uint32_t>(numbers[0]);
    game = static_cast<uint32_t>(numbers[1]);
    return true;
}

// Whether a token names this player's hosted or joined game; logs what it drops.
bool TokenNamesOwnGame(const CTidewellReactor* bridge, const uint8_t* bytes, size_t length,
                       const RakNet::SystemAddress& sender)
{
    uint32_t player = 0, game = 0;
    if (!bridge || !ParseHostToken(bytes, length, player, game)) {
        DebugMessage("Host token from %s dropped: %zu bytes are no token of an online game.", sender.ToString(true).c_str(),
                     length);
        return false;
    }
    if (player != bridge->GetPlayerId() || game != bridge->GetGameId()) {
        DebugMessage("Host token from %s dropped: it names player %u and game %u.", sender.ToString(true).c_str(), player,
                     game);
        return false;
    }
    return true;
}
// A host's engine names as its server the lobby server it was a client of, never its guest: that
// server's goodbye (the host stopped it once the guest came) is no player's.
bool LobbyServerWent(const MultiplayerPacket& packet)
{
    if (!packet.fromHost) return false;
    DebugMessage("The lobby server at %s is gone; the game goes on.", packet.senderAddress.ToString(true).c_str());
    return true;
}

// The address the host's guest joined from (a connection's goodbye no longer carries its slot).
RakNet::SystemAddress g_guestAddress;
bool g_guestKnown = false;

// Set while the guest's connection stands, for an engine without a connection table to ask.
bool g_guestPresent = false;

// Whether a host's connection that went is its guest's (any, while no guest joined).
bool FromMatchGuest(const MultiplayerPacket& packet)
{
    if (!g_guestKnown || packet.senderAddress == g_guestAddress) {
        g_guestPresent = false;
        return true;
    }
    DebugMessage("A connection that is not the guest's (%s) went; the game goes on.", packet.senderAddress.ToString(true).c_str());
    return false;
}

// Whether the host's guest is still connected: the engine's connection table tells when it has
// one (a guest whose program died without a goodbye stays until its time-out).
bool GuestStillConnected(CMultiplayerEngine* engine)
{
    if (!g_guestKnown) return false;
    if (CRakPeerWrapper* peer = engine ? engine->GetPeer() : nullptr) return peer->GetIndexFromSystemAddress(g_guestAddress) != -1;
    return g_guestPresent;
}

// The match's own messages travel on the connection between its two programs; the same bytes
// sent out of band come from a program that is not in the match (the peer gives such a packet
// no system slot). The host-token answer and the pings are out-of-band messages by design.
bool TravelsConnected(uint8_t identifier)
{
    switch (identifier) {
    case kPacketJoinedGameRequestData: case kPacketGenericGameData: case kPacketLobbyChat: case kPacketGameChat:
    case kPacketPlayerReady: case kPacketPlayerKicked: case kPacketPlayerQuit: case kPacketBridgeGameData:
    case kPacketBridgePlayerData:
        return true;
    default:
        return false;
    }
}

// What a guest's connection says for the other side of the match; on a host nothing else may say it.
bool SpeaksForTheGuest(uint8_t identifier)
{
    switch (identifier) {
    case kPacketJoinedGameRequestData: case kPacketGenericGameData: case kPacketLobbyChat: case kPacketGameChat:
    case kPacketPlayerReady: case kPacketPlayerQuit: case kPacketBridgePlayerData:
        return true;
    default:
        return false;
    }
}

// The campaign screen shows the notice; until it exists the log keeps it.
void ReportPlayerQuit(const classGame::PlayerQuitNotice& notice)
{
    if (notice.show) ConsoleDebugMessage("The other player left the game (%s).", notice.text ? notice.text : "");
}

std::string TableText(const char* table, const char* key)
{
    StringTableManager* strings = GetStringTables();
    const char* text = strings ? strings->GetString(table, key, true) : nullptr;
    return text ? text : key;
}

void Box(const std::string& caption, const std::string& text)
{
    QueueMessageBox(text.c_str(), caption.c_str(), kMessageBoxOk, 0, 0);
}

constexpr uint32_t kStartMPGameAchievement = 21;

// Both machines have begun the match: the player earns its start on the platform, and a game of
// the online service records it with the service too.
void AwardMatchStart()
{
    if (SteamPlatform* steam = SteamPlatform::Instance()) steam->AwardAchievement(kStartMPGameAchievement);
    CTidewellReactor* bridge = FindTidewellReactor();
    if (bridge && (bridge->IsHosting() || bridge->HasJoined()) && !bridge->PostAchievements({kStartMPGameAchievement}))
        DebugMessage("The start of the match could not be posted to the online service.");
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
    const bool stamped = identifier == kPacketTimestamp;
    if (stamped) {
        r.Skip(kTimestampSize);
        identifier = r.U8();
        if (!r.Ok()) {
            DebugMessage("Network packet from %s dropped: a time stamp without a packet.",
                         packet.senderAddress.ToString(true).c_str());
            return 1;
        }
    }
    if (identifier < kFirstGamePacket || identifier > kLastGamePacket) return 1;
    const int32_t localSide = (m_multiplayer && !m_host) ? 1 : 0;
    // The engine never stamps its own notices of connections: a stamped one is another program
    // posing as the engine (a stranger's "disconnected" would end the match).
    if (stamped && RakNet::IsPeerNotification(identifier)) {
        DebugMessage("Network packet %u dropped: %s sent it as the engine's own notice.", static_cast<unsigned>(identifier),
                     packet.senderAddress.ToString(true).c_str());
        return 1;
    }
    if (packet.systemSlot == RakNet::UNASSIGNED_SYSTEM_INDEX && TravelsConnected(identifier)) {
        DebugMessage("Network packet %u dropped: %s sent it unconnected.", static_cast<unsigned>(identifier),
                     packet.senderAddress.ToString(true).c_str());
        return 1;
    }
    // A host plays one guest, the first connection that came in: another program reaching the
    // host's port (a full room, a started game) neither takes the guest's place nor speaks for it.
    if (m_multiplayer && m_host && !packet.fromHost && g_guestKnown && !(packet.senderAddress == g_guestAddress)) {
        if (identifier == kPacketNewIncomingConnection && GuestStillConnected(m_engine)) {
            DebugMessage("A further connection (%s) refused: the game has its guest.", packet.senderAddress.ToString(true).c_str());
            if (CRakPeerWrapper* peer = m_engine ? m_engine->GetPeer() : nullptr) peer->CloseConnection(packet.senderAddress, true);
            return 1;
        }
        if (SpeaksForTheGuest(identifier)) {
            DebugMessage("Network packet %u dropped: %s is not the game's guest.", static_cast<unsigned>(identifier),
                         packet.senderAddress.ToString(true).c_str());
            return 1;
        }
    }

    switch (identifier) {
    case kPacketGenericGameData: {
        // The engine's integers travel in network byte order.
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i) length = (length << 8) | r.U8();
        if (!r.Ok()) {
            DebugMessage("Game data packet from %s dropped: %u bytes hold no length.",
                         packet.senderAddress.ToString(true).c_str(), packet.length);
            return 1;
        }
        if (length == 0) return 1;
        if (length > r.Remaining()) {
            DebugMessage("Game data packet from %s dropped: length %u exceeds the %zu bytes received.",
                         packet.senderAddress.ToString(true).c_str(), length, r.Remaining());
            return 1;
        }
        ReceiveNetworkGameMessage(packet.data + r.Position(), length, packet.fromHost);
        return 1;
    }
    case kPacketConnectionRequestAccepted:
    case kPacketNewIncomingConnection:
        m_remoteSystemSlot = packet.systemSlot;
        if (identifier == kPacketNewIncomingConnection) {
            g_guestAddress = packet.senderAddress;
            g_guestKnown = g_guestPresent = true;
        }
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
    case kPacketConnectionAttemptFailed: {
        // The engine passes this on only once its retries are spent. An online guest may knock at
        // the listed address while the connection after NAT traversal already reached the host
        // elsewhere: that other road failing ends nothing.
        if (m_engine && m_engine->IsConnectedToServer(FALSE) && !(packet.senderAddress == m_engine->GetServerAddress())) {
            DebugMessage("Connection attempt to %s failed; the game stays connected to its host.",
                         packet.senderAddress.ToString(true).c_str());
            return 1;
        }
        const bool online = m_returnWindow != nullptr;
        std::string text;
        TextFormatter::Format(TableText("Errors", online ? "TidewellFailedConnect" : "FailedConnect").c_str(),
                              {FormatArg(m_databasePort), FormatArg(m_serverPort)}, text);
        if (online) {
            if (m_engine) m_engine->DisconnectAll(TRUE);
            if (const GameRoomNotices& notices = GetGameRoomNotices(); notices.connectionFailed)
                notices.connectionFailed(packet.senderAddress.ToString(false).c_str(), packet.senderAddress.GetPort());
            ReturnToLobby();
        }
        // A join tries the host again and tells the player once its attempts are spent, with
        // the port it joined: a box for each of its attempts would stack up over the lobby.
        if (!CJoinGameProcess::IsUnderWay()) Box(TableText("Errors", "FailedConnectCaption"), text);
        return 1;
    }
    case kPacketLobbyChat: {
        if (IsLobbyShown()) return 1;   // the lobby's own chat
        const GameRoomNotices& room = GetGameRoomNotices();
        if (!room.roomShown || !room.roomShown() || !room.chatReceived) return 1;
        RakNet::BitStream stream(packet.data + r.Position(), r.Remaining(), false);
        std::string text;
        if (!ReadEngineStringField(stream, text)) {
            DebugMessage("Lobby chat from %s dropped: %zu bytes hold no text.", packet.senderAddress.ToString(true).c_str(),
                         r.Remaining());
            return 1;
        }
        CutChatLine(text);
        room.chatReceived(text.c_str());
        return 1;
    }
    case kPacketPlayerKicked:
        // Only the host of the joined game may remove its guest, and only before the campaign.
        if (m_campaignRunning || m_networkMode != 2 || m_host || !packet.fromHost) {
            DebugMessage("Player-kicked message from %s dropped: not from the host of a joined game's room.",
                         packet.senderAddress.ToString(true).c_str());
            return 1;
        }
        OnPlayerQuit(localSide);
        Box(TableText("GameSetupWnd", "Sorry"), TableText("GameSetupWnd", "PlayerKicked"));
        return 1;
    case kPacketPlayerReady:
        // Both machines are set up: requests and the clock may run. Only the match's peer says so.
        if (m_remoteSystemSlot >= 0 && packet.systemSlot != m_remoteSystemSlot) {
            DebugMessage("Player-ready message from %s dropped: not from the other player of the match.",
                         packet.senderAddress.ToString(true).c_str());
            return 1;
        }
        UnblockRequests();
        AwardMatchStart();
        return 1;
    case kPacketDisconnectionNotification:
        if (m_multiplayer && m_host && (LobbyServerWent(packet) || !FromMatchGuest(packet))) return 1;
        // During the campaign the goodbye can only be the other player's: the one left behind is
        // told. A host hears only its guest's goodbye (kicked or gone), which clears the guest's
        // side of the room. A guest's room and lobby close when its host says goodbye.
        if (m_campaignRunning || (m_multiplayer && m_host))
            ReportPlayerQuit(OnPlayerQuit(1 - localSide));
        else
            OnPlayerQuit(localSide);
        return 1;
    case kPacketConnectionLost:
        if (m_multiplayer && m_host && (LobbyServerWent(packet) || !FromMatchGuest(packet))) return 1;
        // Before the campaign the engine retries the connection itself.
        if (m_campaignRunning) ReportPlayerQuit(OnPlayerQuit(1 - localSide));
        return 1;
    case kPacketPlayerQuit:
        ReportPlayerQuit(OnPlayerQuit(1 - localSide));
        return 1;
    case kPacketJoinGameRequest:
        return 1;   // read and dropped
    case MP_MSG_REQUEST_HOST_TOKEN: {
        // The host asks its own advertised address; the answer carries the same token back.
        const CTidewellReactor* bridge = FindTidewellReactor();
        if (!TokenNamesOwnGame(bridge, packet.data + r.Position(), r.Remaining(), packet.senderAddress) || !m_engine)
            return 1;
        m_engine->SendUnconnected(packet.senderAddress, kPacketRespondHostToken, packet.data + r.Position(),
                                  static_cast<uint32_t>(r.Remaining()), 0);
        return 1;
    }
    case kPacketRespondHostToken: {
        // Only a token naming both the own player and the own game is taken, and it only tells
        // the host's address as the network sees it.
        CTidewellReactor* bridge = FindTidewellReactor();
        if (TokenNamesOwnGame(bridge, packet.data + r.Position(), r.Remaining(), packet.senderAddress))
            bridge->SetHostSystemAddress(packet.senderAddress);
        return 1;
    }
    case kPacketBridgeGameData:
        if (CTidewellReactor* bridge = FindTidewellReactor(); bridge && packet.fromHost && !m_host) {
            bridge->OnGameDataMessage(packet.data, packet.length);
        } else {
            DebugMessage("Game-record message from %s dropped: not from the host of a joined game.",
                         packet.senderAddress.ToString(true).c_str());
        }
        return 1;
    case kPacketBridgePlayerData:
        if (CTidewellReactor* bridge = FindTidewellReactor(); bridge && m_host && !packet.fromHost) {
            bridge->OnPlayerDataMessage(packet.data, packet.length);
        } else {
            DebugMessage("Player-record message from %s dropped: not from the guest of a hosted game.",
                         packet.senderAddress.ToString(true).c_str());
        }
        return 1;
    case kPacketGameChat: {
        RakNet::BitStream stream(packet.data + r.Position(), r.Remaining(), false);
        std::string text;
        if (!ReadEngineStringField(stream, text)) {
            DebugMessage("Chat message from %s dropped: %zu bytes hold no text.", packet.senderAddress.ToString(true).c_str(),
                         r.Remaining());
            return 1;
        }
        CutChatLine(text);
        ShowMainScreenChatLine(text.c_str());
        return 1;
    }
    case MP_MSG_REQUEST_AVERAGE_PING:
        // A lobby listing this machine's game measures its ping.
        if (m_engine)
            m_engine->SendUnconnected(packet.senderAddress, kPacketReturnAveragePing, packet.data + r.Position(),
                                      static_cast<uint32_t>(std::min(r.Remaining(), kMaxPingTextBytes)), 0);
        return 1;
    case kPacketReturnAveragePing:
        if (auto* update = GetShellWindowLink().updateLobbyPing; update && IsLobbyShown()) {
            const std::string text(reinterpret_cast<const char*>(packet.data + r.Position()),
                                   std::min(r.Remaining(), kMaxPingTextBytes));
            update(text.c_str(), GetTickCount());
        }
        return 1;
    case kPacketPong:
        if (auto* remember = GetShellWindowLink().rememberLobbyServer; remember && IsLobbyShown())
            remember(packet.senderAddress.ToString(false).c_str(), GetTickCount());
        return 1;
    case kPacketDatabaseUpdated: {
        const uint32_t now = GetTickCount();
        if (!IsLobbyShown() || !m_engine || !m_engine->GetDatabaseClient() || packet.systemSlot == 65535) return 1;
        if (g_lobbyQueried && now - g_lastLobbyQuery < kLobbyQueryIntervalMs) return 1;
        g_lobbyQueried = true;
        g_lastLobbyQuery = now;
        m_engine->QueryDatabaseTable(GetGameDataTableName(), GetGameDataTableKey(), 0, nullptr, nullptr);
        return 1;
    }
    default:
        // Lobby chat and the online service's packets belong to the screens and the online bridge.
        return 1;
    }
}

int OnMultiplayerPacket(const MultiplayerPacket* packet)
{
    classGame* game = GetGame();
    if (!packet || !game) return 0;
    return game->HandleMultiplayerPacket(*packet);
}
