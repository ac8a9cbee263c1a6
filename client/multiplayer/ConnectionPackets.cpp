// The connection manager's packet handler, the player-id exchange, the connection state of single
// players, the completeness check, kicks and the delayed end of a session.
#include "client/multiplayer/ConnectionPackets.h"

#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

#include "client/multiplayer/ConnectionCallbacks.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/ResponseDataRecord.h"
#include "client/multiplayer/ConnectionLadder.h"
#include "client/multiplayer/ConnectionMessages.h"
#include "client/multiplayer/ConnectionProcesses.h"
#include "client/multiplayer/CurrentEngineOperations.h"
#include "client/multiplayer/PeerProxy.h"
#include "client/multiplayer/QPLConnectionManager.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "client/multiplayer/CMultiplayerEngineLibrary.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/raknet/RakClock.h"

namespace {

// Turns packets and requests into changes of the user's row in the NAT table, and from there into
// messages to peers, the facilitator and the game. OnMultiplayerPacket dispatches by message id. A
// new peer link starts an exchange of PING, PONG and COMPLETE, which ends in an
// MP_MSG_NAT_COMPLETE handed back locally through PushLocalPacket. Links are recorded and removed
// through SetIsConnected, which does its work on the client thread; calls from other threads are
// queued and replayed by DrainConnectionRequests. ResetConnectionHandlerState clears the queue and
// the once-per-session marks.
constexpr uint8_t kExchangeChannel = 5;
constexpr uint8_t kNoticeChannel = 2;
// One byte for ID_TIMESTAMP, eight for the time and one for the id make 1 + 8 + 1 = 10.
// BeginMessage writes exactly this prefix, so the two must change together.
constexpr size_t kPayloadOffset = 10;     // after byte 25, the 64-bit time and the id
constexpr uint32_t kLastResponseShutdown = kOperationAutomaticNATShutdown;

QPLConnectionManager& Manager() { return QPLConnectionManager::Instance(); }
CQPL_NATDataHelper& Row() { return Manager().UserRow(); }
int32_t UserID() { return Row().Player().PlayerID; }

// Null both when there is no engine and when one exists but has not started, so a sender needs a
// single check.
CMultiplayerEngine* StartedEngine()
{
    CMultiplayerEngine* engine = Manager().GetEngine();
    return engine && engine->IsStarted() ? engine : nullptr;
}

bool IsClientThread()
{
    // The manager's client thread is the one that runs the passes; a session without one (a
    // test driving passes by hand) counts the caller as that thread.
    return Manager().IsSessionRunning() ? Manager().IsOnClientThreadNow() : true;
}

// Being queued counts as matchmaking. In that state SetIsConnected sends no pong and runs the
// completeness check instead; without a client the answer is false.
bool IsMatchmaking()
{
    QPL_CLIENT* client = GetQPLClient();
    return client && client->IsQueued() != 0;
}

// With a client the host comes from the current game's record. Without one the row's IsHost flag
// decides, giving the user's own id, or 0 for an unknown host. The players lock is recursive, so a
// caller already holding it may call this.
int32_t HostID()
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client) return Row().IsHost ? UserID() : 0;
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    return client->CurrentGame().HostPlayerID;
}

std::u16string Wide(const std::string& text)
{
    std::u16string out;
    Utf8ToWideString(text.c_str(), out);
    return out;
}

std::string Narrow(const std::u16string& text) { return ToUtf8(text.c_str()); }

// The fields of a time-stamped message from byte 10; reading past the end stops every read.
class Fields {
public:
    // The stream reads the packet's own bytes without copying them, so the packet must outlive
    // this object.
    explicit Fields(const MultiplayerPacket& packet, size_t offset = kPayloadOffset)
        : m_in(packet.data, packet.length, false)
    {
        // A packet shorter than the offset leaves the reader failed from the start: nine bytes
        // read from byte 10 give zeros and Ok() is false.
        m_ok = packet.length >= offset && m_in.IgnoreBytes(offset);
    }
    // A failed read sticks: this one and those after it return 0, so a handler can read its whole
    // run of fields and test Ok() once. A returned 0 alone does not tell a failure from a zero in
    // the message.
    uint32_t U32()
    {
        uint32_t value = 0;
        if (m_ok && !m_in.Read(value)) m_ok = false;
        return m_ok ? value : 0;
    }
    bool Address(RakNet::SystemAddress& address)
    {
        if (m_ok && !m_in.Read(address)) m_ok = false;
        return m_ok;
    }
    bool Guid(RakNet::RakNetGUID& guid)
    {
        if (m_ok && !m_in.Read(guid)) m_ok = false;
        return m_ok;
    }
    bool Text(std::string& text)
    {
        if (m_ok && !ReadEngineStringField(m_in, text)) m_ok = false;
        return m_ok;
    }
    // Meant for optional trailing fields: fewer than 8 unread bits count as nothing left, and a
    // reader that has already failed answers false.
    bool HasMore() const { return m_ok && m_in.GetNumberOfUnreadBits() >= 8; }
    bool Ok() const { return m_ok; }

private:
    RakNet::BitStream m_in;
    bool m_ok = false;
};

// Writes the ten-byte prefix that Fields skips. The time stamp is not optional:
// OnMultiplayerPacket ignores the player-id, completion and game messages that arrive without one.
void BeginMessage(RakNet::BitStream& out, uint8_t id)
{
    out.Write(static_cast<uint8_t>(RakNet::ID_TIMESTAMP));
    out.Write(static_cast<uint64_t>(RakNet::GetTime()));
    out.Write(id);
}

// Returns false when no engine is started. Delivery is reliable and ordered per channel, so the
// steps of one exchange must stay on the same channel to reach the peer in the order they were
// sent.
bool SendTo(const RakNet::BitStream& stream, const RakNet::SystemAddress& address, uint8_t channel)
{
    CMultiplayerEngine* engine = StartedEngine();
    return engine && engine->SendBitStream(stream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, channel, address,
                                           false, false);
}

// Title id 0 is refused even when the row's own TitleID is 0; a row that has no game yet would
// otherwise accept notices that name none.
bool IsOwnGame(uint32_t titleID, uint32_t gameID)
{
    const CQPL_PlayerData& user = Row().Player();
    return titleID != 0 && static_cast<int32_t>(titleID) == user.TitleID && static_cast<int32_t>(gameID) == user.GameID;
}

std::u16string GuidText(const RakNet::RakNetGUID& guid) { return GuidToTextW(guid); }

// The user's entry for the player, or null when it is not valid.
PlayerConnectionData* ValidEntry(int32_t playerID)
{
    // Id 0 stands for an empty entry, so it is turned away before the lookup.
    if (playerID == 0) return nullptr;
    PlayerConnectionData& entry = Row().Player().FindConnection(playerID);
    // The lookup returns a reference whatever it finds, so the id is compared again. Treat the
    // pointer as short-lived, since it leads into the connection list: code that goes on after
    // changing the list copies the entry or looks it up anew.
    return entry.PlayerID == playerID && entry.HasAddress() ? &entry : nullptr;
}

// --- Requests from other threads --------------------------------------------------------------

struct Request {
    // Connect also carries removals: with status 0 it marks the player disconnected.
    // DisconnectAddress uses the address alone, and the player is looked up only when the request
    // is replayed.
    enum Kind { Connect, DisconnectAddress } kind = Connect;
    // Keeps the difference between a null address and a given one, which the copied address below
    // could not show.
    bool hasAddress = false;
    RakNet::SystemAddress address;
    int32_t playerID = 0;
    uint32_t status = 0;
};
std::mutex g_requestLock;
std::deque<Request> g_requests;
constexpr size_t kMaxRequests = 256;

// True means the caller is done and must not touch the row, because the request belongs to the
// client thread now. When 256 requests are waiting, a further one is dropped and the answer is
// still true. On the client thread nothing is queued, which is what lets a replayed request take
// effect instead of queueing itself again.
bool QueueIfElsewhere(const Request& request)
{
    if (IsClientThread()) return false;
    std::lock_guard<std::mutex> hold(g_requestLock);
    if (g_requests.size() < kMaxRequests) g_requests.push_back(request);
    return true;
}

// The session's flags, reset with each new engine.
bool g_natCompleteSeen = false;
// Players whose failed traversal the game was told of, this session.
std::mutex g_unreachableLock;
std::set<int32_t> g_unreachable;

// The insertion tests and records in one step under the lock: the first call for player 7 returns
// true, later ones false until ResetConnectionHandlerState empties the set.
bool FirstNATFailure(int32_t playerID)
{
    std::lock_guard<std::mutex> hold(g_unreachableLock);
    return g_unreachable.insert(playerID).second;
}

// --- Network events -----------------------------------------------------------------------------

void ReportConnectionAttemptFailed(const MultiplayerPacket& packet)
{
    OnConnectionAttemptFailed(Wide(packet.senderAddress.ToString(false)), packet.senderAddress.GetPort(),
                              GuidText(packet.senderGuid));
}

void MarkPacketSenderDisconnected(const MultiplayerPacket& packet) { MarkDisconnectedByGUID(GuidText(packet.senderGuid)); }

// Learns the user's two endpoints, stores them in the row and in the client's player record, and
// only then publishes the row and reports ready for punchthrough. The order matters, because the
// table record must already carry the addresses that other players will try.
void OnConnectedToFacilitator(CMultiplayerEngine& engine, const MultiplayerPacket& packet)
{
    CRakPeerWrapper* peer = engine.GetPeer();
    if (!peer) return;
    // The external address is the one the facilitator sees for us, so it can be asked for only
    // once the connection to it stands.
    const RakNet::SystemAddress external = peer->GetExternalID(packet.senderAddress);
    const RakNet::SystemAddress internal = peer->GetInternalID(RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    const char* first = engine.GetLocalAddress(0);
    // The engine's first local address is preferred; when it is null or empty, the text of the
    // peer's internal address takes its place. The local port comes from the internal address in
    // both cases.
    const std::string localIP = first && *first ? first : internal.ToString(false);
    // A mapping is requested only when both UPnP and the NAT client are present. It is given the
    // port the facilitator sees and the internal port behind it.
    if (engine.GetUPnP() && engine.GetNatClient())
        CurrentEngine::MapPortWithUPnP(Wide(localIP).c_str(), nullptr, external.GetPort(), internal.GetPort());
    TimeStampedDebugMessage(
        "Connected to facilitator at %s:%lu.  My External: %s:%lu  My Internal: %s:%lu (CONNECTION ACTIVITY)\n",
        packet.senderAddress.ToString(false).c_str(), static_cast<unsigned long>(packet.senderAddress.GetPort()),
        external.ToString(false).c_str(), static_cast<unsigned long>(external.GetPort()), localIP.c_str(),
        static_cast<unsigned long>(internal.GetPort()));

    CQPL_NATDataHelper& row = Row();
    const std::u16string externalIP = Wide(external.ToString(false)), local = Wide(localIP);
    row.SetExternalEndpoint(externalIP, external.GetPort());
    row.SetLocalEndpoint(local, internal.GetPort());
    if (QPL_CLIENT* client = GetQPLClient()) {
        row.Player().ConnectionMode = client->GetConnectionMode();
        row.SetCellChanged(CQPL_NATDataHelper::ConnectionModeColumn, true);
        client->SetPlayerLocalAddress(UserID(), local, internal.GetPort());
        client->SetPlayerAddress(UserID(), externalIP, external.GetPort());
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        const CQPL_PlayerData& character = client->FindCharacterById(UserID());
        // The lookup returns a reference even for an unknown id, so the row is filled only when
        // the ids agree. The test against 0 keeps an empty record from matching a user who has no
        // id yet.
        if (character.PlayerID == UserID() && UserID() != 0) row.UpdateFromCharacter(character);
    }
    // A (re)connected facilitator gets the whole row: it holds none of ours any more.
    row.SetAllCellsChanged(true);
    row.RaiseUpdatePriority(1);
    engine.UpdateDatabaseRecord(kNATTableName, kNATTablePassword, &row);
    RequestTableQuery();

    RakNet::BitStream ready;
    // This message is the bare id byte without the time-stamp prefix, so it is not built with
    // BeginMessage.
    ready.Write(static_cast<uint8_t>(RakNet::ID_NAT_CLIENT_READY));
    engine.SendBitStream(ready, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, packet.senderAddress, false, false);
}

// --- The player-id exchange ---------------------------------------------------------------------

// The sender may speak only for itself: the id it claims is not the user's, and an entry the
// user keeps for that id names the sender's GUID (or names none yet).
bool ClaimMatchesSender(int32_t claimedID, const MultiplayerPacket& packet)
{
    if (claimedID == 0 || claimedID == UserID()) return false;
    const std::u16string guid = GuidText(packet.senderGuid);
    // A player without an entry passes, since the first ping of a newcomer has to be able to
    // create one. An entry for player 7 that names GUID A refuses a sender with GUID B, but lets
    // it through while the entry's GUID is still empty.
    const PlayerConnectionData* entry = ValidEntry(claimedID);
    if (entry && !entry->SystemGUID.empty() && entry->SystemGUID != guid) return false;
    // Nor may it take over an id while another player's entry holds its GUID.
    PlayerConnectionData& byGuid = Row().Player().FindConnectionBySystemGUID(guid.c_str());
    // PlayerID 0 means no entry holds this GUID. A sender already known as player 7 may claim 7
    // again but is refused when it claims 9.
    return byGuid.PlayerID == 0 || byGuid.PlayerID == claimedID;
}

// Only the fields players exchange among themselves are taken from a peer's record, and only
// into the record of the player the peer is.
void MergePeerRecord(const CQPL_PlayerData& record)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client) return;
    // Held over the lookup and all the writes, because player refers into the current game's data.
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    CQPL_PlayerData& player = client->CurrentGame().GetPlayerDataByID(record.PlayerID, 0);
    // An unequal id means the game has no such player, and nothing is written.
    if (player.PlayerID != record.PlayerID) return;
    // An empty address or a zero port keeps the value already known. The player data text and the
    // ids further down are overwritten in any case, even with 0, so for those the peer's record
    // counts as complete.
    if (!record.IP.empty()) player.IP = record.IP;
    if (record.Port) player.Port = record.Port;
    if (!record.LocalIP.empty()) player.LocalIP = record.LocalIP;
    if (record.LocalPort) player.LocalPort = record.LocalPort;
    player.SetPlayerDataText(record.PlayerData);
    player.EntityID = record.EntityID;
    player.ChampionID = record.ChampionID;
    player.TeamID = record.TeamID;
    player.AllyID = record.AllyID;
    player.ClanID = record.ClanID;
}

// First step of the exchange. The peer names itself, may attach its own record as XML, and is then
// marked connected; outside matchmaking SetIsConnected answers it with the pong.
void OnPlayerIDPing(const MultiplayerPacket& packet)
{
    Fields in(packet);
    const int32_t playerID = static_cast<int32_t>(in.U32());
    if (!in.Ok()) return;
    TimeStampedDebugMessage("Recieved MP_MSG_NAT_PLAYER_ID_PING from player %ld", static_cast<long>(playerID));
    if (!ClaimMatchesSender(playerID, packet)) {
        TimeStampedDebugMessage("MP_MSG_NAT_PLAYER_ID_PING from %s claims player %ld, not its own: ignored",
                                packet.senderAddress.ToString(true).c_str(), static_cast<long>(playerID));
        return;
    }
    std::string xml;
    // The record is optional: a ping that carries only the id, or an empty text, still leads to
    // the connection below.
    if (in.HasMore() && in.Text(xml) && !xml.empty()) {
        CQPL_PlayerData record;
        record.SetXmlSnapshot(Wide(xml).c_str());
        // The record of an AI player only raises the game's update event. The handler ends here,
        // so no connection is recorded for it.
        if (record.AIPlayer) {
            if (QPL_CLIENT* client = GetQPLClient()) client->RaisePlayerDataUpdated();
            return;
        }
        // The record must name the same id that was checked against the sender; otherwise one
        // player's ping could alter another player's record.
        if (record.PlayerID == playerID) MergePeerRecord(record);
    }
    SetIsConnected(&packet.senderAddress, playerID, kStatusConnected);
}

// Sends one message to the peer and hands the same message back locally, so both sides finish the
// exchange through the same handler, OnPlayerIDComplete, with the same status.
void SendCompleteToBoth(const RakNet::SystemAddress& peer, int32_t ourID, int32_t otherID, uint32_t status)
{
    RakNet::BitStream complete;
    BeginMessage(complete, MP_MSG_NAT_PLAYER_ID_COMPLETE);
    complete.Write(static_cast<uint32_t>(ourID));
    complete.Write(static_cast<uint32_t>(Row().Player().TitleID));
    complete.Write(static_cast<uint32_t>(Row().Player().GameID));
    // OnPlayerIDComplete reads this field and discards it, but it has to stay in place or the id
    // and the status after it would shift.
    complete.Write(static_cast<uint32_t>(1));
    complete.Write(static_cast<uint32_t>(otherID));
    complete.Write(status);
    SendTo(complete, peer, kExchangeChannel);
    CurrentEngine::PushLocalPacket(complete);
}

// Second step. A pong names its sender and the player whose ping it answers, and the user may
// stand in either field. The complete goes out only when the user's own entry for the other player
// is already connected; if not, the pong is logged and nothing is sent.
void OnPlayerIDPong(const MultiplayerPacket& packet)
{
    Fields in(packet);
    const int32_t senderID = static_cast<int32_t>(in.U32());
    const uint32_t titleID = in.U32(), gameID = in.U32();
    in.U32();
    const int32_t pingingID = static_cast<int32_t>(in.U32());
    const uint32_t theirStatus = in.U32();
    if (!in.Ok()) return;
    // A pong that names neither side as the user belongs to no exchange of ours.
    int32_t ours = 0, other = 0;
    // For user 3, a pong from 7 that answers 3 takes the second branch and gives ours = 3 and
    // other = 7.
    if (senderID == UserID()) {
        ours = senderID;
        other = pingingID;
    } else if (pingingID == UserID()) {
        ours = pingingID;
        other = senderID;
    } else {
        TimeStampedDebugMessage("MP_MSG_NAT_PLAYER_ID_PONG for players %ld and %ld, neither is us: ignored",
                                static_cast<long>(senderID), static_cast<long>(pingingID));
        return;
    }
    TimeStampedDebugMessage("Processing MP_MSG_NAT_PLAYER_ID_PONG (PlayerID=%ld, TitleID=%ld, GameID=%ld, OtherPlayerID=%ld",
                            static_cast<long>(ours), static_cast<long>(titleID), static_cast<long>(gameID),
                            static_cast<long>(other));
    // The sender is checked against other, whichever field that id came from, so the pong has to
    // arrive from the very player it speaks about.
    if (!IsOwnGame(titleID, gameID) || !ClaimMatchesSender(other, packet)) return;
    PlayerConnectionData* entry = ValidEntry(other);
    if (entry && entry->IsConnected) {
        const uint32_t our = OurConnectionStatus(*entry);
        // The larger of the two values goes to both sides, so they are given one common status
        // even when each reached the other in a different way.
        const uint32_t status = our > theirStatus ? our : theirStatus;
        TimeStampedDebugMessage("Processing MP_MSG_NAT_PLAYER_ID_PONG - we ARE connected to player %ld (their status %i, "
                                "our status %i)",
                                static_cast<long>(other), static_cast<int>(theirStatus), static_cast<int>(our));
        TimeStampedDebugMessage("Sending MP_MSG_NAT_PLAYER_ID_COMPLETE to player %ld and to us (status %i)",
                                static_cast<long>(other), static_cast<int>(status));
        SendCompleteToBoth(packet.senderAddress, ours, other, status);
    } else {
        TimeStampedDebugMessage("Processing MP_MSG_NAT_PLAYER_ID_PONG - we ARE NOT connected to player %ld",
                                static_cast<long>(other));
    }
}

// Last step, reached by the peer's message and by our own local copy alike. It is turned into an
// MP_MSG_NAT_COMPLETE with the other player as sender and the user as the only listed id, and
// handed back locally for OnNATComplete.
void OnPlayerIDComplete(const MultiplayerPacket& packet)
{
    Fields in(packet);
    const int32_t first = static_cast<int32_t>(in.U32());
    const uint32_t titleID = in.U32(), gameID = in.U32();
    in.U32();
    const int32_t second = static_cast<int32_t>(in.U32());
    const uint32_t status = in.U32();
    if (!in.Ok() || !IsOwnGame(titleID, gameID)) return;
    // When neither id is the user's, the test below drops the message: for user 3 and the ids 7
    // and 9, user becomes 9 and does not match.
    const int32_t user = first == UserID() ? first : second;
    const int32_t other = user == first ? second : first;
    if (user != UserID() || other == 0 || other == UserID()) return;
    TimeStampedDebugMessage("Processing MP_MSG_NAT_PLAYER_ID_COMPLETE (PlayerID=%ld, TitleID=%ld, GameID=%ld, "
                            "OtherPlayerID=%ld",
                            static_cast<long>(user), static_cast<long>(titleID), static_cast<long>(gameID),
                            static_cast<long>(other));
    // From a peer, the complete must come from the player it names.
    CMultiplayerEngine* engine = StartedEngine();
    // The peer object is needed for our own GUID, which tells a message of our own from one that
    // another player sent.
    if (!engine || !engine->GetPeer()) return;
    const bool fromSelf = packet.senderGuid == engine->GetPeer()->GetMyGUID();
    if (!fromSelf && !ClaimMatchesSender(other, packet)) return;
    TimeStampedDebugMessage("Processing MP_MSG_NAT_PLAYER_ID_COMPLETE - sending MP_MSG_NAT_COMPLETE to ourself");
    RakNet::BitStream complete;
    BeginMessage(complete, MP_MSG_NAT_COMPLETE);
    // The order is the one OnNATComplete reads: sender, title, game, status, count, ids. For user
    // 3 and peer 7 that is sender 7, count 1 and the single id 3.
    complete.Write(static_cast<uint32_t>(other));
    complete.Write(titleID);
    complete.Write(gameID);
    complete.Write(status);
    complete.Write(static_cast<uint32_t>(1));
    complete.Write(static_cast<uint32_t>(UserID()));
    CurrentEngine::PushLocalPacket(complete);
}

bool AskIsConnected(const PlayerConnectionData& entry)
{
    return RaiseIsConnected(entry.PlayerID, entry.IP, static_cast<uint32_t>(entry.Port)) != 0;
}

// Acts on a finished traversal in stages: it reads the list, finds out whether the user is in it
// and whether the link is already known, prunes and publishes the row, works out IsFullyConnected,
// tells the proxy and the other players, then records the host link and the status before
// reporting success. A message that does not list the user stops before the row is changed.
void OnNATComplete(const MultiplayerPacket& packet)
{
    const bool matchmaking = IsMatchmaking();
    // In matchmaking a session acts on one completion at most. Outside it each message goes on to
    // the checks below, because every finished player-id exchange produces its own.
    if (matchmaking && g_natCompleteSeen) return;
    g_natCompleteSeen = true;
    Fields in(packet);
    const int32_t senderID = static_cast<int32_t>(in.U32());
    const uint32_t titleID = in.U32(), gameID = in.U32(), status = in.U32(), count = in.U32();
    if (!in.Ok() || !IsOwnGame(titleID, gameID)) return;
    TimeStampedDebugMessage("Server says that NAT is complete.");
    TimeStampedDebugMessage("Player ID=%ld  My Player ID=%ld", static_cast<long>(senderID), static_cast<long>(UserID()));
    // The sender counts as listed, so a message with count 0 still yields a list of one.
    std::vector<int32_t> list{senderID};
    // The count is taken from the message and may exceed what follows. The first failed read ends
    // the loop, and the ids read so far are kept: a count of 1000 with two ids gives the sender
    // and those two.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = in.U32();
        if (!in.Ok()) break;
        list.push_back(static_cast<int32_t>(id));
    }
    TimeStampedDebugMessage("Num players: %ld", static_cast<long>(list.size()));
    bool userListed = false;
    for (int32_t id : list) {
        TimeStampedDebugMessage("Player ID in list: %ld", static_cast<long>(id));
        userListed = userListed || id == UserID();
    }
    const int32_t host = HostID();
    bool already = false;
    if (userListed) {
        TimeStampedDebugMessage("IsConnected");
        // Two forms arrive here. CheckForNATComplete names the user as sender and lists the
        // others, while OnPlayerIDComplete names the peer as sender and lists the user.
        if (senderID == UserID()) {
            TimeStampedDebugMessage("NAT COMPLETE: Sender is me.");
            already = true;
            for (int32_t id : list) {
                const PlayerConnectionData* entry = ValidEntry(id);
                if (!entry || !(id == host || entry->IsInLobby)) continue;
                TimeStampedDebugMessage("NAT COMPLETE: need to check player %ld: %ld.", static_cast<long>(id),
                                        static_cast<long>(entry->IsInLobby));
                TimeStampedDebugMessage("NAT COMPLETE: passed the check");
                if (!AskIsConnected(*entry)) {
                    TimeStampedDebugMessage("NAT COMPLETE: not already connected.");
                    break;
                }
            }
            already = false;
        } else {
            TimeStampedDebugMessage("NAT COMPLETE: Sender is not me.");
            if (const PlayerConnectionData* entry = ValidEntry(senderID)) {
                TimeStampedDebugMessage("NAT COMPLETE: connection is valid.");
                // Only a peer in the lobby is asked about. A missing entry, or one outside the
                // lobby, leaves already false, so the message is treated as news.
                if (entry->IsInLobby) {
                    TimeStampedDebugMessage("NAT COMPLETE: connection is in lobby.");
                    already = AskIsConnected(*entry);
                }
            }
            if (!already) TimeStampedDebugMessage("NAT COMPLETE: not already connected.");
        }
    }
    TimeStampedDebugMessage("NAT COMPLETE: already connected: %ld  bIsConnected: %ld", static_cast<long>(already),
                            static_cast<long>(userListed));
    if (!userListed || already) return;

    CQPL_NATDataHelper& row = Row();
    CQPL_PlayerData& user = row.Player();
    // Only connected and pending entries survive, so the remains of given-up attempts leave the
    // published row. They are gathered in a second list because the original cannot be replaced
    // while it is being walked.
    std::vector<PlayerConnectionData> keep;
    for (const PlayerConnectionData& entry : user.GetConnections())
        if (entry.IsConnected || entry.IsPending) keep.push_back(entry);
    user.ReplaceConnections(keep);
    row.PublishConnectionData(false);
    if (matchmaking) {
        // In matchmaking a completion settles the matter without looking at the entries. The cell
        // is flagged only when the value really changes.
        if (!row.IsFullyConnected) {
            row.IsFullyConnected = 1;
            row.SetCellChanged(CQPL_NATDataHelper::IsFullyConnectedColumn, true);
        }
    } else {
        TimeStampedDebugMessage("NewLobby Code!");
        // Only the host, or a guest already linked to the host, rates itself; for others the cell
        // stays as it is. Entries without an address or outside the lobby do not count against it:
        // with 7 connected and 9 in the lobby but not connected, the result is 0.
        if (UserID() == host || row.IsConnectedToHost) {
            int32_t fully = 1;
            for (const PlayerConnectionData& entry : user.GetConnections())
                if (entry.HasAddress() && entry.IsInLobby && !entry.IsConnected) {
                    TimeStampedDebugMessage("Player %ld is in lobby but we are not connected to them yet",
                                            static_cast<long>(entry.PlayerID));
                    fully = 0;
                }
            if (fully) TimeStampedDebugMessage("We are now fully connected");
            row.IsFullyConnected = fully;
            row.SetCellChanged(CQPL_NATDataHelper::IsFullyConnectedColumn, true);
        }
    }
    if (const PlayerConnectionData* entry = ValidEntry(senderID)) {
        // The copy keeps the calls below independent of a pointer into the connection list.
        const PlayerConnectionData copy = *entry;
        PeerProxy::Instance().RegisterConnectedPlayer(copy.IP, static_cast<u_short>(copy.Port),
                                                      static_cast<uint32_t>(copy.PlayerID));
        TimeStampedDebugMessage("Calling NotifyOtherPlayersOfNewConnection for Player %ld at %s:%i",
                                static_cast<long>(senderID), Narrow(copy.IP).c_str(), copy.Port);
        if (QPL_CLIENT* client = GetQPLClient()) client->AnnouncePeerConnections(senderID, copy.IP, copy.Port);
    }
    // Remembered before the flag is set, because the update priority is to be raised only on the
    // first link to the host, and only after the connections have been published.
    const bool wasConnectedToHost = row.IsConnectedToHost != 0;
    if (!wasConnectedToHost) {
        TimeStampedDebugMessage(UserID() == host ? "NATCOMPLETE: I am the host, so I am connected to myself."
                                                 : "NATCOMPLETE: I wasn't connected to the host, but now I am!");
        row.SetIsConnectedToHost(1);
    }
    // Status 0 stands for a removed connection, so it is not applied here. The entry is looked up
    // afresh, as the calls above may have come between.
    if (status != 0)
        if (PlayerConnectionData* entry = ValidEntry(senderID)) {
            entry->SetConnectionStatus(status);
            row.PublishConnectionData(false);
        }
    PublishUserConnections(false);
    if (!wasConnectedToHost) row.RaiseUpdatePriority(1);
    OnNATSuccess();
}

void OnOtherPlayersConnected(const MultiplayerPacket& packet)
{
    Fields in(packet);
    // The message holds the relay's id, a field that is read and discarded, and then the player
    // the relay reaches.
    const int32_t relay = static_cast<int32_t>(in.U32());
    in.U32();
    const int32_t connected = static_cast<int32_t>(in.U32());
    if (!in.Ok()) return;
    // Only the relay itself can say whom it reaches.
    const PlayerConnectionData* entry = ValidEntry(relay);
    if (!entry || !entry->IsConnected || entry->SystemGUID != GuidText(packet.senderGuid)) {
        TimeStampedDebugMessage("Proxying-Via-Peer: MP_MSG_OTHER_PLAYERS_CONNECTED from %s for relay %i: not that "
                                "relay, ignored",
                                packet.senderAddress.ToString(false).c_str(), relay);
        return;
    }
    TimeStampedDebugMessage("Proxying-Via-Peer: Processing MP_MSG_OTHER_PLAYERS_CONNECTED From %s:%i - Learned player %i "
                            "is directly connected to player %i (CONNECTION ACTIVITY)",
                            packet.senderAddress.ToString(false).c_str(), packet.senderAddress.GetPort(), relay,
                            connected);
    // RegisterLink takes the reached player first and the relay second, the reverse of their order
    // in the message.
    PeerProxy::Instance().RegisterLink(static_cast<uint32_t>(connected), relay);
}

// --- Game notices from the facilitator -------------------------------------------------------------

void OnNATFailedNotice(const MultiplayerPacket& packet)
{
    Fields in(packet);
    const uint32_t titleID = in.U32(), gameID = in.U32();
    const int32_t guest = static_cast<int32_t>(in.U32());
    RakNet::SystemAddress address;
    in.Address(address);
    if (!in.Ok() || !IsOwnGame(titleID, gameID)) return;
    TimeStampedDebugMessage("Nat failed for player %lu", static_cast<unsigned long>(guest));
    if (guest == UserID()) {
        // The host's notice and the guest's own (passed back by the facilitator) may both come.
        if (!FirstNATFailure(guest)) return;
        DelayedShutdown(kDisconnectNATFailed);
        RaiseNATFailed(UserID(), Wide(address.ToString(false)), address.GetPort());
        return;
    }
    if (PlayerConnectionData* entry = ValidEntry(guest)) {
        // Pending and connected are cleared together with the mark, so OnNATComplete drops the
        // entry the next time it prunes the list.
        entry->NATFailed = 1;
        entry->IsPending = 0;
        entry->IsConnected = 0;
        PublishUserConnections(false);
    }
    if (QPL_CLIENT* client = GetQPLClient()) {
        client->SetPlayerIsConnected(guest, 0);
        client->RaisePlayerDataUpdated();
    }
    ReportGuestUnreachable(guest, Wide(address.ToString(false)), address.GetPort());
}

// A kick has its own layout, with player and action ahead of the game's ids; the other notices
// start with title and game, then the player. A cancelled game or a vanished host ends the
// session, whereas another player's departure only clears that player's connection.
void OnGameNotice(uint8_t id, const MultiplayerPacket& packet)
{
    Fields in(packet);
    if (id == MP_MSG_PLAYER_KICKED) {
        const uint32_t player = in.U32(), action = in.U32();
        if (!in.Ok()) return;
        // A kick without its game compares as TitleID 0 and GameID 0: never the user's.
        const uint32_t titleID = in.U32(), gameID = in.U32();
        if (!IsOwnGame(titleID, gameID)) return;
        TimeStampedDebugMessage("Player %lu was kicked.", static_cast<unsigned long>(player));
        // The last argument is 0 because this notice has already been relayed. A non-zero value on
        // the host would send the kick to the facilitator once more.
        OnPlayerKicked(player, action, 0);
        return;
    }
    const uint32_t titleID = in.U32(), gameID = in.U32(), player = in.U32();
    if (id == MP_MSG_GAME_CANCELLED)
        TimeStampedDebugMessage("MP_MSG_GAME_CANCELLED for TitleID %lu GameID %lu", static_cast<unsigned long>(titleID),
                                static_cast<unsigned long>(gameID));
    if (id == MP_MSG_START_GAME)
        TimeStampedDebugMessage("MP_MSG_START_GAME for TitleID %lu GameID %lu", static_cast<unsigned long>(titleID),
                                static_cast<unsigned long>(gameID));
    if (!in.Ok() || !IsOwnGame(titleID, gameID)) return;
    switch (id) {
    case MP_MSG_PLAYER_QUIT:
        TimeStampedDebugMessage("Player %lu was quit.", static_cast<unsigned long>(player));
        // Status 0 removes the connection, and no address is needed because the entry is found by
        // the player's id.
        SetIsConnected(nullptr, static_cast<int32_t>(player), 0);
        break;
    case MP_MSG_GAME_CANCELLED: DelayedShutdown(kDisconnectGameCancelled); break;
    case MP_MSG_START_GAME: {
        QPL_CLIENT* client = GetQPLClient();
        const bool started = client && client->IsGameStarted();
        // A start ends the session only for a guest that never reached the host. The host itself,
        // and a player whose game has already started, carry on.
        if (!started && !Row().IsConnectedToHost && UserID() != HostID()) DelayedShutdown(kDisconnectGameStarted);
        break;
    }
    case MP_MSG_PLAYER_DISCONNECTED_FROM_NAT_FACILITATOR:
        TimeStampedDebugMessage("MP_MSG_PLAYER_DISCONNECTED_FROM_NAT_FACILITATOR received");
        // Player 0 is excluded because HostID returns 0 when the host is unknown, and the two
        // would then match.
        if (static_cast<int32_t>(player) == HostID() && player != 0) {
            TimeStampedDebugMessage("MP_MSG_PLAYER_DISCONNECTED_FROM_NAT_FACILITATOR for TitleID %lu GameID %lu PlayerID "
                                    "%ld was the host",
                                    static_cast<unsigned long>(titleID), static_cast<unsigned long>(gameID),
                                    static_cast<long>(player));
            DelayedShutdown(kDisconnectGameCancelled);
        } else {
            TimeStampedDebugMessage("MP_MSG_PLAYER_DISCONNECTED_FROM_NAT_FACILITATOR - removing connection info for "
                                    "player %ld",
                                    static_cast<long>(player));
            SetIsConnected(nullptr, static_cast<int32_t>(player), 0);
        }
        break;
    default: break;
    }
}

void OnPong(const MultiplayerPacket& packet)
{
    // The text starts at byte 9 here, not at 10 as in the time-stamped messages, so nine bytes or
    // fewer carry no player id.
    if (packet.length <= 9) return;
    TimeStampedDebugMessage("Received PONG with data");
    Fields in(packet, 9);
    std::string text;
    // Ten characters are enough for the largest id accepted below, 2147483647; a longer text
    // cannot be a valid one.
    if (!in.Text(text) || text.empty() || text.size() > 10) return;
    char* end = nullptr;
    const unsigned long id = std::strtoul(text.c_str(), &end, 10);
    // Parsing has to stop at the terminator, so a text like 12a is refused. Id 0 is no player, and
    // a value above 0x7fffffff would not fit the signed id. A number too large for strtoul comes
    // back as ULONG_MAX and fails the same limit.
    if (!end || *end != '\0' || id == 0 || id > 0x7fffffffUL) return;
    TimeStampedDebugMessage("Received PONG from player %lu with address %s:%lu", id,
                            packet.senderAddress.ToString(false).c_str(),
                            static_cast<unsigned long>(packet.senderAddress.GetPort()));
    PlayerConnectionData* entry = ValidEntry(static_cast<int32_t>(id));
    if (!entry) return;
    // A pong answers one of the two pings the ladder sent to this player's addresses.
    const std::u16string from = Wide(packet.senderAddress.ToString(false));
    if (from != entry->IP && from != entry->LocalIP) return;
    entry->ReceivedPing = 1;
    Row().PublishConnectionData(false);
}

void ReadGuidAnd(const MultiplayerPacket& packet, RakNet::RakNetGUID& guid, bool& ok)
{
    RakNet::BitStream in(packet.data, packet.length, false);
    // These messages have no time stamp, so the GUID follows directly after the single id byte.
    ok = in.IgnoreBytes(1) && in.Read(guid);
}

} // namespace

// --- Public operations ------------------------------------------------------------------------------

bool IsFromFacilitator(const MultiplayerPacket& packet)
{
    CMultiplayerEngine* engine = Manager().GetEngine();
    // The server address must be assigned before the comparison; otherwise a sender with an
    // unassigned address would pass for the facilitator before one is known.
    return engine && engine->GetServerAddress().IsAssigned() && packet.senderAddress == engine->GetServerAddress();
}

// The last rung tried decides, so the proxy is tested first: an entry that went through
// punchthrough and then the proxy gives kStatusProxy. The answer tells which rungs were tried, not
// whether the entry is connected.
uint32_t OurConnectionStatus(const PlayerConnectionData& entry)
{
    if (entry.HasTriedProxyServer) return kStatusProxy;
    if (entry.HasTriedNAT) return kStatusNAT;
    return kStatusDirect;
}

// Records a player's link for a non-zero status and removes it for 0. Called off the client thread
// it only queues the request. Otherwise it changes the row, publishes the connections, answers the
// peer with a pong outside matchmaking, and raises the game's update event. Without a started
// engine, or for the user's own id, nothing changes.
void SetIsConnected(const RakNet::SystemAddress* address, int32_t playerID, uint32_t status)
{
    Request request;
    request.kind = Request::Connect;
    request.hasAddress = address != nullptr;
    // The address is copied because a queued request is replayed later, when the caller's pointer
    // may no longer be valid.
    if (address) request.address = *address;
    request.playerID = playerID;
    request.status = status;
    if (QueueIfElsewhere(request)) return;

    CMultiplayerEngine* engine = StartedEngine();
    if (!engine) return;
    const bool matchmaking = IsMatchmaking();
    TimeStampedDebugMessage("SetIsConnected with PlayerID %lu and status %lu", static_cast<unsigned long>(playerID),
                            static_cast<unsigned long>(status));
    if (playerID == UserID()) {
        TimeStampedDebugMessage("SetIsConnected: player ID is my playerID - aborting");
        return;
    }
    TimeStampedDebugMessage("SetIsConnected: Status is %ld", static_cast<long>(status));
    CQPL_NATDataHelper& row = Row();
    QPL_CLIENT* client = GetQPLClient();
    if (status != 0) {
        std::u16string guid;
        if (address) CurrentEngine::GetGuidTextOf(*address, guid);
        const std::u16string ip = address ? Wide(address->ToString(false)) : std::u16string();
        const int32_t port = address ? address->GetPort() : 0;
        if (PlayerConnectionData* entry = ValidEntry(playerID)) {
            entry->SetConnectionStatus(status);
            // Without an address the known endpoint and GUID stay as they are, and a GUID that
            // could not be found does not erase one already kept.
            if (address) {
                entry->SetAddress(ip.c_str(), port);
                if (!guid.empty()) entry->SetSystemGUID(guid.c_str());
            }
            row.PublishConnectionData(false);
        } else {
            // A player without a valid entry gets a new one. Both ping flags are set, so it counts
            // as pinged and answered although the ladder never pinged it.
            PlayerConnectionData fresh;
            fresh.PlayerID = playerID;
            fresh.SetAddress(ip.c_str(), port);
            fresh.SetSystemGUID(guid.c_str());
            fresh.SetConnectionStatus(status);
            fresh.SentPing = 1;
            fresh.ReceivedPing = 1;
            row.AddConnection(fresh);
        }
    } else {
        TimeStampedDebugMessage("SetIsConnected: Removing Connection for player %ld", static_cast<long>(playerID));
        if (PlayerConnectionData* entry = ValidEntry(playerID)) {
            // The entry stays in the list with status 0; it is not erased here.
            entry->SetConnectionStatus(0);
            row.PublishConnectionData(false);
        }
        if (client) client->SetPlayerIsConnected(playerID, 0);
    }
    // What follows needs the client's game and player records. The row has been changed by now, so
    // the link is recorded even without a client.
    if (!client) return;
    PublishUserConnections(false);
    if (status != 0 && !matchmaking && address) {
        const PlayerConnectionData* entry = ValidEntry(playerID);
        // The pong reports the rung the user reached, not the status passed in, so that the peer
        // can compare it with its own in OnPlayerIDPong.
        const uint32_t our = entry ? OurConnectionStatus(*entry) : kStatusDirect;
        TimeStampedDebugMessage("Sending MP_MSG_NAT_PLAYER_ID_PONG to player %ld status %lu", static_cast<long>(playerID),
                                static_cast<unsigned long>(our));
        RakNet::BitStream pong;
        BeginMessage(pong, MP_MSG_NAT_PLAYER_ID_PONG);
        // OnPlayerIDPong reads these six fields by position; the fourth is discarded there but
        // must be written.
        pong.Write(static_cast<uint32_t>(UserID()));
        pong.Write(static_cast<uint32_t>(row.Player().TitleID));
        pong.Write(static_cast<uint32_t>(row.Player().GameID));
        pong.Write(static_cast<uint32_t>(1));
        pong.Write(static_cast<uint32_t>(playerID));
        pong.Write(our);
        SendTo(pong, *address, kExchangeChannel);
    }
    client->RaisePlayerDataUpdated();
    // Comes last because the check reads the connections that this call has just changed and
    // published.
    if (matchmaking) CheckForNATComplete();
}

void MarkDisconnectedByAddress(const RakNet::SystemAddress& address)
{
    Request request;
    request.kind = Request::DisconnectAddress;
    request.hasAddress = true;
    request.address = address;
    if (QueueIfElsewhere(request)) return;
    const std::u16string ip = Wide(address.ToString(false));
    PlayerConnectionData& entry = Row().Player().FindConnectionByAddress(ip.c_str(), address.GetPort());
    if (entry.PlayerID != 0 && entry.HasAddress()) {
        // The id is copied first, since entry refers into the list that SetIsConnected is about to
        // work on.
        const int32_t playerID = entry.PlayerID;
        SetIsConnected(&address, playerID, 0);
    }
}

void MarkDisconnectedByGUID(const std::u16string& guid)
{
    // Entries may still lack a GUID, so an empty one identifies nobody and must not select a
    // player to disconnect.
    if (guid.empty()) return;
    PlayerConnectionData& entry = Row().Player().FindConnectionBySystemGUID(guid.c_str());
    if (entry.PlayerID == 0 || !entry.HasAddress()) return;
    const int32_t playerID = entry.PlayerID;
    RakNet::SystemAddress address;
    ParseSystemAddress(address, (entry.IP + u":" + Wide(std::to_string(entry.Port))).c_str());
    SetIsConnected(&address, playerID, 0);
}

// Has to run on the client thread; anywhere else the calls below would queue each request again.
// Requests are replayed in the order they were made, so a connect followed by a disconnect ends
// disconnected.
void DrainConnectionRequests()
{
    std::deque<Request> requests;
    {
        std::lock_guard<std::mutex> hold(g_requestLock);
        // The swap empties the queue under the lock and leaves the replay outside it. Other
        // threads can go on queueing meanwhile, and what they add waits for the next drain.
        requests.swap(g_requests);
    }
    for (const Request& r : requests) {
        if (r.kind == Request::DisconnectAddress)
            MarkDisconnectedByAddress(r.address);
        else
            SetIsConnected(r.hasAddress ? &r.address : nullptr, r.playerID, r.status);
    }
}

// Prepares for a new session: requests left from the last one are discarded, not replayed, and
// completions and failed guests count as unseen again. The two locks are taken one after the
// other, never together.
void ResetConnectionHandlerState()
{
    {
        std::lock_guard<std::mutex> hold(g_requestLock);
        g_requests.clear();
        g_natCompleteSeen = false;
    }
    std::lock_guard<std::mutex> hold(g_unreachableLock);
    g_unreachable.clear();
}

void ReportGuestUnreachable(int32_t guestID, const std::u16string& address, uint32_t port)
{
    // Only the host reports, never about itself or id 0, and once per guest. FirstNATFailure has
    // to stand last because it records the id: asked earlier, a call refused for another reason
    // would use up the guest's one report.
    if (guestID == 0 || guestID == UserID() || UserID() != HostID() || !FirstNATFailure(guestID)) return;
    RaiseNATFailed(guestID, address, port);
}

// Tests whether every connected human player lists every other as connected, each judged by its
// own record, and if so sends MP_MSG_NAT_COMPLETE to the facilitator and to ourselves. Players 3,
// 7 and 9 make six ordered pairs, and a single missing direction, such as 9 not listing 7, fails
// the check. AI players and players marked as not connected are passed over.
bool CheckForNATComplete()
{
    // A success that is still pending counts as complete, and no second message goes out for it.
    if (IsNATSuccessPending()) return true;
    QPL_CLIENT* client = GetQPLClient();
    if (!client) return false;
    const int32_t userID = UserID();
    std::vector<int32_t> others;
    bool complete = true;
    uint32_t humans = 0;
    {
        // Held over both loops, because a and b refer into the game's player list. The message is
        // built and sent after the lock is released.
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        CQPL_GameData& game = client->CurrentGame();
        const uint32_t count = game.GetPlayerCount();
        for (uint32_t i = 0; i < count; ++i) {
            CQPL_PlayerData& a = game.GetPlayerDataByIndex(i);
            if (a.AIPlayer || !a.IsConnected) continue;
            ++humans;
            if (a.PlayerID != userID) others.push_back(a.PlayerID);
            for (uint32_t j = 0; j < count && complete; ++j) {
                if (i == j) continue;
                const CQPL_PlayerData& b = game.GetPlayerDataByIndex(j);
                if (b.AIPlayer || !b.IsConnected) continue;
                // The user's own list is the row's (the game record copies it).
                const CQPL_PlayerData& owner = a.PlayerID == userID ? Row().Player() : a;
                if (!owner.IsPlayerConnected(b.PlayerID)) complete = false;
            }
        }
    }
    TimeStampedDebugMessage("CheckForNATComplete: NAT Complete: %ld", static_cast<long>(complete));
    if (!complete) return false;
    RakNet::BitStream message;
    BeginMessage(message, MP_MSG_NAT_COMPLETE);
    // The status comes fourth and the count fifth, then the ids. The user is the sender and
    // therefore left out of the list: for user 3 with players 7 and 9 the message ends in 2, 7, 9.
    message.Write(static_cast<uint32_t>(userID));
    message.Write(static_cast<uint32_t>(Row().Player().TitleID));
    message.Write(static_cast<uint32_t>(Row().Player().GameID));
    message.Write(kStatusConnected);
    message.Write(static_cast<uint32_t>(others.size()));
    for (int32_t id : others) {
        TimeStampedDebugMessage("Adding player %ld to the nat complete packet", static_cast<long>(id));
        message.Write(static_cast<uint32_t>(id));
    }
    (void)humans;
    CMultiplayerEngine* engine = StartedEngine();
    // A failed send is only logged. The local copy is still handed over and the result stays true,
    // so the user's own side completes regardless.
    if (!engine || !engine->SendBitStream(message, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, kNoticeChannel,
                                          engine->GetServerAddress(), true, false))
        TimeStampedDebugMessage("CheckForNATComplete: failed to send MP_MSG_NAT_COMPLETE message");
    CurrentEngine::PushLocalPacket(message);
    return true;
}

// Opens the exchange on a peer link. OnPlayerIDPing at the other end reads the id first and the
// XML record after it, so this order must hold.
void SendNATPlayerIDPing(const RakNet::SystemAddress& address)
{
    TimeStampedDebugMessage("Sending MP_MSG_NAT_PLAYER_ID_PING to %s (we are player %ld)", address.ToString(true).c_str(),
                            static_cast<long>(UserID()));
    std::u16string xml;
    if (QPL_CLIENT* client = GetQPLClient()) client->GetPlayerDataAsXML(UserID(), xml);
    // The row's own record steps in when there is no client or the client yields no text.
    if (xml.empty()) Row().Player().WriteXmlText(xml);
    RakNet::BitStream ping;
    BeginMessage(ping, MP_MSG_NAT_PLAYER_ID_PING);
    ping.Write(static_cast<uint32_t>(UserID()));
    WriteEngineStringUtf16(ping, xml.data(), xml.size());
    SendTo(ping, address, kExchangeChannel);
}

// Sets the manager's shutdown mark instead of stopping the engine here. It also clears and
// publishes the row, takes the user's record out of the facilitator's table, and files the reason
// where ShowDisconnectMessage later finds it.
void DelayedShutdown(int32_t reason)
{
    TimeStampedDebugMessage("DelayedShutdown called.");
    QPLConnectionManager& manager = Manager();
    manager.SetDelayedShutdown();
    CQPL_NATDataHelper& row = Row();
    row.ResetRow();
    PublishUserConnections(false);
    if (CMultiplayerEngine* engine = StartedEngine())
        engine->RemoveDatabaseRecord(kNATTableName, kNATTablePassword, static_cast<uint32_t>(UserID()));
    ResponseDataRecord entry;
    entry.OperationID = kLastResponseShutdown;
    entry.OperationName = u"AutomaticNATShutdown";
    entry.Message = u"Automatic NAT Shutdown";
    // ClientError carries the DisconnectReason, which serves as the index into the table of
    // messages. OperationID and ResponseCode both hold the number of the entry itself, 48.
    entry.ClientError = reason;
    entry.ResponseCode = static_cast<int32_t>(kLastResponseShutdown);
    if (QPL_CLIENT* client = GetQPLClient()) client->FileLastResponse(kLastResponseShutdown, entry);
}

// Three outcomes: if the user was kicked, the session ends at once; if the user is the host and
// send is set, the kick goes to the facilitator; and a known, connected player loses the
// connection. The last two can apply to the same call.
void OnPlayerKicked(uint32_t playerID, uint32_t action, uint32_t send)
{
    QPL_CLIENT* client = GetQPLClient();
    bool knownAndConnected = false;
    int32_t userID = UserID(), host = 0;
    if (client) {
        // The facts are gathered first and the lock is released before anything acts on them;
        // player must not be used beyond this block.
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        const CQPL_PlayerData& player = client->FindGamePlayer(static_cast<int32_t>(playerID));
        knownAndConnected = player.HasIdentity() && player.IsConnected;
        userID = client->GetPlayerID();
        host = client->CurrentGame().HostPlayerID;
    }
    if (static_cast<int32_t>(playerID) == userID && userID != 0) {
        DelayedShutdown(kDisconnectKicked);
        return;
    }
    if (userID != 0 && userID == host && send) {
        std::lock_guard<std::recursive_mutex> hold(Manager().Lock());
        CMultiplayerEngine* engine = StartedEngine();
        if (engine && engine->GetPeer()) {
            RakNet::BitStream kick;
            BeginMessage(kick, MP_MSG_PLAYER_KICKED);
            // A kick puts player and action ahead of title and game, as OnGameNotice expects.
            // Without the last two fields the receiver's IsOwnGame test would refuse it.
            kick.Write(playerID);
            kick.Write(action);
            kick.Write(static_cast<uint32_t>(Row().Player().TitleID));
            kick.Write(static_cast<uint32_t>(Row().Player().GameID));
            engine->SendBitStream(kick, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, kNoticeChannel,
                                  engine->GetServerAddress(), false, false);
        }
    }
    if (knownAndConnected) SetIsConnected(nullptr, static_cast<int32_t>(playerID), 0);
}

void OnGameReportedAttemptFailed(const std::u16string& address, uint32_t port, int32_t playerID)
{
    RakNet::SystemAddress parsed;
    if (!ParseSystemAddress(parsed, address.c_str())) return;
    // A port given separately replaces one found in the address text; 0 keeps the parsed port.
    if (port) parsed.SetPort(static_cast<uint16_t>(port));
    // With a player id the entry is found directly; with 0 it has to be searched by address and
    // port.
    if (playerID != 0)
        SetIsConnected(&parsed, playerID, 0);
    else
        MarkDisconnectedByAddress(parsed);
}

// Returns 0 only without a packet or an engine, and 1 for everything else, including empty packets
// and unknown ids. Two conditions guard the cases: some messages count only from the facilitator,
// and those read through Fields at byte 10 need the time stamp in front.
int OnMultiplayerPacket(const MultiplayerPacket* packet)
{
    if (!packet) return 0;
    CMultiplayerEngine* engine = Manager().GetEngine();
    if (!engine) return 0;
    if (!packet->data || packet->length == 0) return 1;
    bool timestamped = false;
    // Besides the id, this reports whether the time-stamp prefix is present. The handlers skip ten
    // bytes blindly and would read the wrong fields without it.
    const uint8_t id = GetMessageIdentifier(packet->data, packet->length, &timestamped);
    const bool facilitator = IsFromFacilitator(*packet);
    const std::string from = packet->senderAddress.ToString(true);
    switch (id) {
    case RakNet::ID_PONG: OnPong(*packet); break;
    case RakNet::ID_MODIFIED_PACKET: TimeStampedDebugMessage("Detected a modified packet."); break;
    case RakNet::ID_INCOMPATIBLE_PROTOCOL_VERSION:
    case MP_MSG_INCOMPATIBLE_VERSION:
        // RakNet's own protocol mismatch is accepted from any sender, but the game's version
        // message counts only when the facilitator sends it.
        if (id == MP_MSG_INCOMPATIBLE_VERSION && !facilitator) break;
        DelayedShutdown(kDisconnectIncompatibleVersion);
        RaiseIncompatibleVersions();
        break;
    case MP_MSG_PLAYER_KICKED:
    case MP_MSG_PLAYER_QUIT:
    case MP_MSG_GAME_CANCELLED:
    case MP_MSG_START_GAME:
    case MP_MSG_PLAYER_DISCONNECTED_FROM_NAT_FACILITATOR:
        // The game's notices are the facilitator's to relay; a peer cannot speak for it.
        if (facilitator && timestamped) OnGameNotice(id, *packet);
        break;
    case MP_MSG_NAT_FAILED:
        if (facilitator && timestamped) OnNATFailedNotice(*packet);
        break;
    case MP_MSG_NAT_PLAYER_ID_PING:
        if (timestamped) OnPlayerIDPing(*packet);
        break;
    case MP_MSG_NAT_PLAYER_ID_PONG:
        if (timestamped) OnPlayerIDPong(*packet);
        break;
    case MP_MSG_NAT_PLAYER_ID_COMPLETE:
        if (timestamped && StartedEngine()) OnPlayerIDComplete(*packet);
        break;
    case MP_MSG_NAT_COMPLETE:
        // A completion coming from the facilitator is not acted on. Those that CheckForNATComplete
        // and OnPlayerIDComplete hand over locally do the work.
        if (timestamped && !facilitator) OnNATComplete(*packet);
        break;
    case MP_MSG_OTHER_PLAYERS_CONNECTED:
        if (timestamped) OnOtherPlayersConnected(*packet);
        break;
    case MP_MSG_DATABASE_UPDATED: RequestTableQuery(); break;
    case RakNet::ID_REMOTE_NEW_INCOMING_CONNECTION:
        TimeStampedDebugMessage("Connecting to ID_REMOTE_NEW_INCOMING_CONNECTION of %s.", from.c_str());
        break;
    case RakNet::ID_NEW_INCOMING_CONNECTION:
        // The facilitator takes no part in the player-id exchange. Between players the accepting
        // side pings here and the connecting side on ID_CONNECTION_REQUEST_ACCEPTED, so each end
        // introduces itself to the other.
        if (facilitator) break;
        TimeStampedDebugMessage("Connection successful. ID_NEW_INCOMING_CONNECTION from %s (CONNECTION ACTIVITY)\n",
                                from.c_str());
        SendNATPlayerIDPing(packet->senderAddress);
        break;
    case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
        if (facilitator) {
            OnConnectedToFacilitator(*engine, *packet);
        } else {
            TimeStampedDebugMessage("Connection successful. You are connected on address %s (CONNECTION ACTIVITY)\n",
                                    from.c_str());
            SendNATPlayerIDPing(packet->senderAddress);
        }
        break;
    case RakNet::ID_DISCONNECTION_NOTIFICATION: break;
    case RakNet::ID_CONNECTION_BANNED:
        TimeStampedDebugMessage("ID_CONNECTION_BANNED, shutting down\n");
        DelayedShutdown(kDisconnectBanned);
        break;
    case RakNet::ID_CONNECTION_LOST:
        // Losing the facilitator starts a reconnect and leaves the links to players alone. Losing
        // a player clears that player's entry, found by the sender's GUID.
        if (facilitator) {
            TimeStampedDebugMessage("ID_CONNECTION_LOST to Facilitator, attempting to reconnect\n");
            StartReconnectToFacilitator(1000);
        } else {
            TimeStampedDebugMessage("ID_CONNECTION_LOST to player, removing connection\n");
            MarkPacketSenderDisconnected(*packet);
        }
        break;
    case RakNet::ID_CONNECTION_ATTEMPT_FAILED:
        if (facilitator) {
            TimeStampedDebugMessage("ID_CONNECTION_ATTEMPT_FAILED (facilitator) (CONNECTION ACTIVITY)\n");
            RaiseFacilitatorUnavailable();
        } else {
            ReportConnectionAttemptFailed(*packet);
        }
        break;
    case RakNet::ID_NAT_PUNCHTHROUGH_FAILED:
        TimeStampedDebugMessage("ID_NAT_PUNCHTHROUGH_FAILED\n");
        ReportConnectionAttemptFailed(*packet);
        break;
    case RakNet::ID_ALREADY_CONNECTED:
        TimeStampedDebugMessage("ID_ALREADY_CONNECTED (facilitator)\n");
        if (facilitator) {
            StartReconnectToFacilitator(3000);
        } else {
            TimeStampedDebugMessage("You are already connected on address %s (CONNECTION ACTIVITY)\n", from.c_str());
            // An existing link is handled like a new one: the ping goes out again, so the
            // player-id exchange can still take place on it.
            SendNATPlayerIDPing(packet->senderAddress);
        }
        break;
    case RakNet::ID_NO_FREE_INCOMING_CONNECTIONS:
        // A full facilitator is reported to the game as unavailable, whereas a full peer counts as
        // a failed attempt like any other.
        if (facilitator) {
            TimeStampedDebugMessage("ID_NO_FREE_INCOMING_CONNECTIONS (facilitator)\n");
            RaiseFacilitatorUnavailable();
        } else {
            ReportConnectionAttemptFailed(*packet);
        }
        break;
    case RakNet::ID_NAT_TARGET_NOT_CONNECTED:
    case RakNet::ID_NAT_CONNECTION_TO_TARGET_LOST:
    case RakNet::ID_NAT_TARGET_UNRESPONSIVE:
    case RakNet::ID_NAT_ALREADY_IN_PROGRESS: {
        RakNet::RakNetGUID guid;
        bool ok = false;
        // The player concerned is named by the GUID inside the packet, so the sender's address
        // plays no part in these four cases.
        ReadGuidAnd(*packet, guid, ok);
        if (!ok) break;
        const std::u16string text = GuidText(guid);
        // An unresponsive target gets another punchthrough attempt, and one already in progress is
        // only logged. In the two remaining cases, target not connected and connection to target
        // lost, the player's entry is marked disconnected.
        if (id == RakNet::ID_NAT_TARGET_UNRESPONSIVE) {
            CurrentEngine::OpenNATToGuidText(text.c_str());
        } else if (id == RakNet::ID_NAT_ALREADY_IN_PROGRESS) {
            PlayerConnectionData& entry = Row().Player().FindConnectionBySystemGUID(text.c_str());
            if (entry.PlayerID != 0 && entry.HasAddress())
                TimeStampedDebugMessage("ID_NAT_ALREADY_IN_PROGRESS to Player %lu\n", static_cast<unsigned long>(entry.PlayerID));
            else
                TimeStampedDebugMessage("ID_NAT_ALREADY_IN_PROGRESS to %s\n", Narrow(text).c_str());
        } else {
            MarkDisconnectedByGUID(text);
        }
        break;
    }
    default: break;
    }
    return 1;
}
