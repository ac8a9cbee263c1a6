// The connection ladder: the pass over the facilitator's NAT table, the choice of the next rung
// after a failed attempt, and giving a player up.
#include "client/multiplayer/ConnectionLadder.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

#include "client/multiplayer/ConnectionCallbacks.h"
#include "client/core/QPL_CLIENT.h"
#include "client/multiplayer/ConnectionPackets.h"
#include "client/multiplayer/ConnectionProcesses.h"
#include "client/multiplayer/CurrentEngineOperations.h"
#include "client/multiplayer/GameConnectivity.h"
#include "client/multiplayer/PeerProxy.h"
#include "client/multiplayer/ProxyRegistry.h"
#include "client/multiplayer/QPLConnectionManager.h"
#include "client/multiplayer/PlayerDataUpdatedCallback.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "client/multiplayer/CMultiplayerEngineLibrary.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/raknet/RakClock.h"

namespace {

// Brings the user into contact with the other players of the game, one rung at a time: ping,
// direct connect, NAT, proxy, then giving up. UpdateConnections is the regular pass: it handles
// packets and queued failures, reads the table and lets VisitRow start the first rung. A failure
// goes to OnConnectionAttemptFailed, which asks ChooseRung for the next rung or ends in
// OnNATFailed. Progress is kept as flags in the connection entries of the user's own row, so
// publishing that row also tells the other players. Failures reported off the client thread wait
// in a locked queue for the next pass.
constexpr uint8_t kNoticeChannel = 2;
// The table is asked for again at least this often while connected (a notice of a change can
// be lost with a reconnect).
constexpr auto kQueryInterval = std::chrono::milliseconds(1000);

QPLConnectionManager& Manager() { return QPLConnectionManager::Instance(); }
CQPL_NATDataHelper& Row() { return Manager().UserRow(); }
int32_t UserID() { return Row().Player().PlayerID; }

// An engine that exists but has not started counts as none, so callers need only one null test.
CMultiplayerEngine* StartedEngine()
{
    CMultiplayerEngine* engine = Manager().GetEngine();
    return engine && engine->IsStarted() ? engine : nullptr;
}

bool IsMatchmaking()
{
    QPL_CLIENT* client = GetQPLClient();
    return client && client->IsQueued() != 0;
}

// Without a client the own row decides: the user's ID when the row is flagged as host, else 0.
// With 0, a pair of players with non-zero IDs is treated as two guests.
int32_t HostID()
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client) return Row().IsHost ? UserID() : 0;
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    return client->CurrentGame().HostPlayerID;
}

std::string Narrow(const std::u16string& text) { return ToUtf8(text.c_str()); }

// FindConnection returns a reference even when it finds nothing, so the ID is compared again; 0 is
// refused because a blank entry would match it. The pointer leads into the user's row: writing
// through it changes the row, and it must be looked up again after calls that can alter the
// entries.
PlayerConnectionData* ValidEntry(int32_t playerID)
{
    if (playerID == 0) return nullptr;
    PlayerConnectionData& entry = Row().Player().FindConnection(playerID);
    return entry.PlayerID == playerID && entry.HasAddress() ? &entry : nullptr;
}

std::u16string PlayerName(int32_t playerID)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client) return std::u16string();
    // The name is copied into the return value while the lock is still held.
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    return client->FindGamePlayer(playerID).PlayerName;
}

// Starts as true, so the first pass with a server connection queries at once, whatever g_lastQuery
// holds.
std::atomic<bool> g_queryWanted{true};
std::chrono::steady_clock::time_point g_lastQuery;

// Failures reported by the proxy client's handler on the network thread, run by the next pass.
struct FailedAttempt {
    // The texts are held as own copies, because the reporting call has returned long before the
    // pass reads them.
    std::u16string address;
    uint16_t port;
    std::u16string guid;
};
std::mutex g_failureLock;
std::deque<FailedAttempt> g_failures;

void DrainFailedAttempts()
{
    std::deque<FailedAttempt> failures;
    {
        std::lock_guard<std::mutex> hold(g_failureLock);
        // The swap empties the queue in one step and the handlers run after the lock is released.
        // OnConnectionAttemptFailed can take this same non-recursive mutex, so calling it with the
        // lock held could deadlock.
        failures.swap(g_failures);
    }
    for (const FailedAttempt& f : failures) OnConnectionAttemptFailed(f.address, f.port, f.guid);
}

void QueryTableWhenDue(CMultiplayerEngine& engine)
{
    // Tested before the exchange below, so a query requested while disconnected stays wanted until
    // the connection is back.
    if (!engine.IsConnectedToServer(FALSE)) return;
    const auto now = std::chrono::steady_clock::now();
    // The exchange takes the request and clears it. After a query at 0 ms, a request at 300 ms is
    // served by the next pass, and without another request the following query waits until 1300
    // ms.
    if (!g_queryWanted.exchange(false) && now - g_lastQuery < kQueryInterval) return;
    g_lastQuery = now;
    engine.QueryDatabaseTable(kNATTableName, kNATTablePassword, 0, nullptr, nullptr);
}

// Compares position by position, so the same entries in another order count as different; that
// costs one extra publication and loses nothing.
bool SameEntries(const std::vector<PlayerConnectionData>& a, const std::vector<PlayerConnectionData>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const PlayerConnectionData& x = a[i];
        const PlayerConnectionData& y = b[i];
        if (x.PlayerID != y.PlayerID || x.IsConnected != y.IsConnected || x.IsPending != y.IsPending ||
            x.NATFailed != y.NATFailed || x.SentPing != y.SentPing || x.ReceivedPing != y.ReceivedPing ||
            x.HasTriedDirectConnect != y.HasTriedDirectConnect || x.HasTriedNAT != y.HasTriedNAT ||
            x.HasTriedProxyServer != y.HasTriedProxyServer || x.IsInLobby != y.IsInLobby || x.IP != y.IP ||
            x.Port != y.Port || x.LocalIP != y.LocalIP || x.LocalPort != y.LocalPort || x.SystemGUID != y.SystemGUID)
            return false;
    }
    return true;
}

// Compares only where the player is found, not how far the attempts have come, so progress on the
// ladder is never mistaken for a move to a new address.
bool SameAddressing(const PlayerConnectionData& a, const PlayerConnectionData& b)
{
    return a.Port == b.Port && a.LocalPort == b.LocalPort && a.IP == b.IP && a.LocalIP == b.LocalIP &&
           a.SystemGUID == b.SystemGUID;
}

void PingNewAddresses(const PlayerConnectionData& entry, const std::u16string& name)
{
    if (AreBothShiftKeysDown()) {
        TimeStampedDebugMessage(u"Skipping pings for player %s (%lu) (CONNECTION ACTIVITY)", name.c_str(),
                                static_cast<unsigned long>(entry.PlayerID));
    } else {
        PingEntryAddresses(entry);
    }
    // Started even when the pings were skipped, so the entry does not wait for a pong that cannot
    // come.
    StartPingResponseTimeout(entry.PlayerID);
}

void Connect(const char* what, const std::u16string& name, int32_t playerID, const std::u16string& ip, int32_t port)
{
    TimeStampedDebugMessage("Attempting to direct connect to %s for player %s (%lu) at %s:%lu (CONNECTION ACTIVITY)", what,
                            Narrow(name).c_str(), static_cast<unsigned long>(playerID), Narrow(ip).c_str(),
                            static_cast<unsigned long>(port));
    // The call only starts an attempt. A failure comes back later through
    // OnConnectionAttemptFailed, so callers must have marked the entry as pending first.
    CurrentEngine::ConnectTo(ip.c_str(), static_cast<uint16_t>(port));
}

// The first rung (or the forced one) for a player the pass has marked.
void Attempt(CQPL_NATDataHelper& other, int32_t effectiveMode, int32_t host)
{
    const CQPL_PlayerData& p = other.Player();
    const std::u16string& name = p.PlayerName;
    // True when neither side is the host; only the peer-proxy mode below makes use of it.
    const bool guests = UserID() != host && p.PlayerID != host;
    switch (effectiveMode) {
    case kConnectionModeNATOnly:
        TimeStampedDebugMessage(u"SKIPPING DIRECT-CONNECT... Requesting NAT with player %s (%lu) (CONNECTION ACTIVITY)",
                                name.c_str(), static_cast<unsigned long>(p.PlayerID));
        // NAT goes by the player's GUID, so no address is parsed here.
        CurrentEngine::OpenNATToGuidText(other.GetGuidText());
        break;
    case kConnectionModeServerProxyOnly: {
        // The port at which the facilitator sees the player.
        const uint16_t port = other.GetSystemAddress().GetPort() ? other.GetSystemAddress().GetPort()
                                                                  : static_cast<uint16_t>(p.Port);
        TimeStampedDebugMessage("SKIPPING DIRECT-CONNECT... Requesting UDP Proxy with player %s (%lu) at %s:%lu "
                                "(CONNECTION ACTIVITY)",
                                Narrow(name).c_str(), static_cast<unsigned long>(p.PlayerID), Narrow(p.IP).c_str(),
                                static_cast<unsigned long>(port));
        RakNet::SystemAddress target;
        // An IP text that cannot be parsed leads to no request at all.
        if (target.SetBinaryAddress(Narrow(p.IP).c_str())) {
            target.SetPort(port);
            // The port must already be set here, as the record and the request both take the full
            // target.
            RecordProxiedAddress(target, target);
            CurrentEngine::RequestProxyForwarding(target);
        }
        break;
    }
    case kConnectionModePeerProxyOnly:
        // Between two guests the local attempt is left out and only the external one below is
        // made; with the host on either side both are started.
        if (guests)
            TimeStampedDebugMessage("SKIPPING For PeerProxy-Only mode, the direct connect to local-IP for player %s (%lu) "
                                    "at %s:%lu (CONNECTION ACTIVITY)",
                                    Narrow(name).c_str(), static_cast<unsigned long>(p.PlayerID), Narrow(p.LocalIP).c_str(),
                                    static_cast<unsigned long>(p.LocalPort));
        else
            Connect("local-IP", name, p.PlayerID, p.LocalIP, p.LocalPort);
        Connect("external-IP", name, p.PlayerID, p.IP, p.Port);
        break;
    default:
        // Both addresses are tried at once, without waiting for the first result. ChooseRung
        // relies on this when it holds back after a local failure because the external attempt may
        // still run.
        Connect("local-IP", name, p.PlayerID, p.LocalIP, p.LocalPort);
        Connect("external-IP", name, p.PlayerID, p.IP, p.Port);
        break;
    }
}

// One row of another player of the game; true when an attempt was made or is pending.
bool VisitRow(CMultiplayerEngine& engine, CQPL_NATDataHelper& other, bool matchmaking, int32_t host)
{
    CQPL_NATDataHelper& row = Row();
    CQPL_PlayerData& p = other.Player();
    const int32_t pid = p.PlayerID;
    QPL_CLIENT* client = GetQPLClient();
    if (client) client->UpdateGamePlayerConnection(p);
    PeerProxy::Instance().RegisterPlayer(p.IP, static_cast<u_short>(p.Port), static_cast<uint32_t>(pid));

    // A copy of what the other player has recorded about us. It may be a blank entry, hence the ID
    // comparisons wherever it is used.
    const PlayerConnectionData theirs = p.FindConnection(UserID());
    PlayerConnectionData* mine = ValidEntry(pid);
    // The other side has given up on us and we have not yet followed. Our own NATFailed flag is
    // part of the test so that a failure already recorded here is not handled again on each pass.
    if (theirs.PlayerID == UserID() && theirs.NATFailed && !(mine && mine->NATFailed)) {
        OnNATFailed(pid);
        return false;
    }

    // The entry as the table describes the player now; it serves as the first entry, as the
    // yardstick for changed addresses and as the source when an attempt starts.
    PlayerConnectionData fresh;
    fresh.PlayerID = pid;
    fresh.SetAddress(p.IP.c_str(), p.Port);
    fresh.SetLocalAddress(p.LocalIP.c_str(), p.LocalPort);
    fresh.SetSystemGUIDUtf8(other.GetGuidText());
    if (!mine) {
        // Set before the entry is added, because the row keeps what it is given here and later
        // passes must see that a ping went out.
        fresh.SentPing = 1;
        row.AddConnection(fresh);
        PingNewAddresses(fresh, p.PlayerName);
        return false;   // the attempt waits for the pong or the ping's time-out
    }
    // The player moved, for example to another port, so the ladder starts again from the ping. An
    // entry that is connected keeps its old addressing, since the working link was made with it.
    if (!SameAddressing(*mine, fresh) && !mine->IsConnected) {
        // Only a direct attempt that is still running needs cancelling. It must happen before the
        // new addresses are written below, as the old ones are what identifies the attempts.
        if (mine->IsPending && mine->HasTriedDirectConnect && !mine->HasTriedNAT) {
            RakNet::SystemAddress local, external;
            if (local.SetBinaryAddress(Narrow(mine->LocalIP).c_str())) {
                local.SetPort(static_cast<uint16_t>(mine->LocalPort));
                CurrentEngine::CancelConnectionAttempt(local);
            }
            if (external.SetBinaryAddress(Narrow(mine->IP).c_str())) {
                external.SetPort(static_cast<uint16_t>(mine->Port));
                CurrentEngine::CancelConnectionAttempt(external);
            }
        }
        TimeStampedDebugMessage(u"Need to update connection code for player %s with ID %lu", p.PlayerName.c_str(),
                                static_cast<unsigned long>(pid));
        mine->SetAddress(fresh.IP.c_str(), fresh.Port);
        mine->SetLocalAddress(fresh.LocalIP.c_str(), fresh.LocalPort);
        mine->SetSystemGUID(fresh.SystemGUID.c_str());
        mine->IsPending = 0;
        mine->NATFailed = 0;
        // With ReceivedPing back at 0 no attempt starts on the new addresses until the ping to
        // them is settled, and each rung becomes available again.
        mine->ReceivedPing = mine->HasTriedDirectConnect = mine->HasTriedNAT = mine->HasTriedProxyServer = 0;
        mine->SentPing = 1;
        // The pings work from a copy, so they do not depend on the entry staying in place while
        // the row is published.
        const PlayerConnectionData copy = *mine;
        row.PublishConnectionData(false);
        PingNewAddresses(copy, p.PlayerName);
    }
    // Looked up again rather than reusing the old pointer, as the steps above may have altered the
    // entries.
    mine = ValidEntry(pid);
    bool attempt = false;
    // ReceivedPing is the gate to the first rung; without it the row is visited again on later
    // table updates.
    if (mine && mine->ReceivedPing) {
        TimeStampedDebugMessage("Setting bAttemptConnection to TRUE.");
        attempt = true;
    }

    // Outside matchmaking, guests meet each other only once both reach the host.
    if (!matchmaking && UserID() != host && pid != host) {
        // With host 3, user 7 and player 9, both 7 and 9 must have reached 3 first. If either has
        // not, the attempt is only put off: ReceivedPing stays set and a later pass decides again.
        if (!row.IsConnectedToHost) {
            if (attempt)
                TimeStampedDebugMessage("Attempt to connect to player %ld was not made because local client is not "
                                        "connected to host",
                                        static_cast<long>(pid));
            attempt = false;
        } else if (!other.IsConnectedToHost) {
            if (attempt)
                TimeStampedDebugMessage("Attempt to connect to player %ld was not made because local client is "
                                        "connected to host, but player %ld is not",
                                        static_cast<long>(pid), static_cast<long>(pid));
            attempt = false;
        }
    } else if (attempt) {
        TimeStampedDebugMessage("I'm going to attempt connecting to player %ld", static_cast<long>(pid));
    }

    const int32_t userMode = Manager().GetConnectionMode();
    // Done before the test of attempt, so in this mode the link between two guests is registered
    // even when no connection is tried in this pass.
    if (userMode == kConnectionModePeerProxyOnly && UserID() != host && pid != host) {
        PeerProxy::Instance().RegisterLink(static_cast<uint32_t>(pid), -1);
        PeerProxy::Instance().ActivateLink(static_cast<uint32_t>(pid));
    }
    // attempt is true only when an entry was found, so mine is not null from here on.
    if (!attempt) return false;
    TimeStampedDebugMessage("Ready to try and connect.");
    // Our side is finished, but the row still counts as pending while the other player's entry for
    // us does. In matchmaking this holds back CheckForNATComplete.
    if (mine->IsConnected) return theirs.PlayerID == UserID() && theirs.IsPending;
    // An attempt already under way is counted but not started a second time; the next step comes
    // from its failure or success.
    if (mine->IsPending) return true;
    RakNet::SystemAddress external;
    CRakPeerWrapper* peer = engine.GetPeer();
    if (external.SetBinaryAddress(Narrow(p.IP).c_str())) {
        external.SetPort(static_cast<uint16_t>(p.Port));
        // The engine may already hold a connection to that address although the entry does not say
        // so; then there is nothing to start.
        if (peer && peer->IsConnected(external, true)) return false;
    }
    // The program has the last word: any answer but 0 means it is already connected to this
    // player.
    if (RaiseIsConnected(pid, p.IP, static_cast<uint32_t>(p.Port))) return false;

    // Raised before the entry is marked. This runs the program's code, so the entry is looked up
    // again afterwards and may be gone.
    RaiseAttemptNATConnect(pid, nullptr, 0);
    mine = ValidEntry(pid);
    if (!mine) return false;
    mine->SetAddress(fresh.IP.c_str(), fresh.Port);
    mine->SetLocalAddress(fresh.LocalIP.c_str(), fresh.LocalPort);
    mine->SetSystemGUID(fresh.SystemGUID.c_str());
    mine->IsConnected = 0;
    mine->NATFailed = 0;
    // Marked and published before Attempt runs, so that a quick failure, or the next pass, finds
    // the entry already pending.
    mine->IsPending = 1;
    mine->HasTriedDirectConnect = 1;
    const int32_t effective = EffectiveConnectionMode(userMode, p.ConnectionMode, pid);
    // A forced mode has no further rungs, so both are marked as used. With a normal user and a
    // NAT-only player, for example, the first failure makes ChooseRung return None and the player
    // is given up.
    if (effective != kConnectionModeNormal) mine->HasTriedNAT = mine->HasTriedProxyServer = 1;
    row.PublishConnectionData(false);
    Attempt(other, effective, host);
    return true;
}

enum class Rung { None, Wait, NAT, Proxy };

// Picks the next rung and marks it as used in the entry, so that each is taken once. The address
// and port go in as the ones that failed and come out, for the proxy rung, as the player's
// external ones.
Rung ChooseRung(PlayerConnectionData& entry, std::u16string& address, uint16_t& port, bool matchmaking)
{
    const int32_t mode = Manager().GetConnectionMode();
    // True while the failure can still belong to the pair of direct attempts. In normal mode that
    // ends once NAT has been tried.
    const bool directPending = mode == kConnectionModeDirectOnly || mode == kConnectionModePeerProxyOnly ||
                               (mode == kConnectionModeNormal && !entry.HasTriedNAT);
    // The local attempt failed while the external one still runs.
    if (directPending && entry.LocalIP != entry.IP && address == entry.LocalIP) {
        TimeStampedDebugMessage("OnConnectionAttemptFailed: LocalIP is same as external IP, wait for external failure.");
        return Rung::Wait;
    }
    // Matchmaking, or a non-zero skip setting, passes over NAT and goes straight to the proxy.
    if (!entry.HasTriedNAT && !matchmaking && Manager().GetSkipNAT() == 0) {
        TimeStampedDebugMessage("OnConnectionAttemptFailed: Has not tried NAT.");
        TimeStampedDebugMessage("OnConnectionAttemptFailed: Try NAT.");
        // Set before returning: the next failure for this player then falls through to the proxy
        // rung instead of asking for NAT again.
        entry.HasTriedNAT = 1;
        Row().PublishConnectionData(false);
        return Rung::NAT;
    }
    if (!entry.HasTriedProxyServer) {
        // The proxy is asked for the external address whichever address failed; the local one
        // means nothing outside the player's own network.
        address = entry.IP;
        port = static_cast<uint16_t>(entry.Port);
        TimeStampedDebugMessage("OnConnectionAttemptFailed: Try ProxyServer.");
        entry.HasTriedProxyServer = 1;
        Row().PublishConnectionData(false);
        return Rung::Proxy;
    }
    // Every open rung is used up, and the caller gives the player up.
    return Rung::None;
}

} // namespace

// --- Shared helpers ---------------------------------------------------------------------------------

void PingEntryAddresses(const PlayerConnectionData& entry)
{
    const std::string name = Narrow(PlayerName(entry.PlayerID));
    TimeStampedDebugMessage("Pinging player at %s (%lu) at %s:%lu (CONNECTION ACTIVITY)", name.c_str(),
                            static_cast<unsigned long>(entry.PlayerID), Narrow(entry.LocalIP).c_str(),
                            static_cast<unsigned long>(entry.LocalPort));
    TimeStampedDebugMessage("Pinging player at %s (%lu) at %s:%lu (CONNECTION ACTIVITY)", name.c_str(),
                            static_cast<unsigned long>(entry.PlayerID), Narrow(entry.IP).c_str(),
                            static_cast<unsigned long>(entry.Port));
    // An address the entry lacks is simply not pinged; the other one still is.
    if (!entry.LocalIP.empty()) CurrentEngine::PingHost(entry.LocalIP.c_str(), static_cast<uint16_t>(entry.LocalPort));
    if (!entry.IP.empty()) CurrentEngine::PingHost(entry.IP.c_str(), static_cast<uint16_t>(entry.Port));
}

void PublishUserConnections(bool rebuild)
{
    CQPL_NATDataHelper& row = Row();
    // The row is for the other players and the call below for the client's own copy. Code that
    // publishes only through the row leaves the client to a later call of this function.
    row.PublishConnectionData(rebuild);
    if (QPL_CLIENT* client = GetQPLClient()) client->SetPlayerConnectionData(UserID(), row.Player().GetConnections());
}

// Only sets a flag, so it does not touch the engine; the next connected pass sends the query.
void RequestTableQuery() { g_queryWanted.store(true); }

// The other player's server-proxy mode wins over any mode of the user. NAT-only and direct-only
// win only over a normal user: normal with NAT-only gives NAT-only, while direct-only with
// NAT-only stays direct-only. A player's peer-proxy mode is not taken over.
int32_t EffectiveConnectionMode(int32_t userMode, int32_t playerMode, int32_t playerID)
{
    int32_t effective = userMode;
    if (playerMode == kConnectionModeServerProxyOnly)
        effective = kConnectionModeServerProxyOnly;
    else if ((playerMode == kConnectionModeNATOnly || playerMode == kConnectionModeDirectOnly) &&
             userMode == kConnectionModeNormal)
        effective = playerMode;
    if (effective != userMode)
        TimeStampedDebugMessage("Altered connection mode based on other user's preferences, from mode %i to mode %i for "
                                "player (%lu) (CONNECTION ACTIVITY)",
                                userMode, effective, static_cast<unsigned long>(playerID));
    return effective;
}

bool BuildNATFailedMessage(RakNet::BitStream& out, uint32_t titleID, uint32_t gameID, uint32_t guestID,
                           const std::u16string& guestIP, int32_t guestPort)
{
    if (guestID == 0) return false;
    RakNet::SystemAddress address;
    // Both refusals come before the first write, so on false the stream is left as it was.
    if (!address.SetBinaryAddress(Narrow(guestIP).c_str())) return false;
    address.SetPort(static_cast<uint16_t>(guestPort));
    // RakNet expects a time-stamped message to begin with this identifier and the time, followed
    // by the real message type. The reader takes the fields in the order written here, so order
    // and widths must not change on one side alone.
    out.Write(static_cast<uint8_t>(RakNet::ID_TIMESTAMP));
    out.Write(static_cast<uint64_t>(RakNet::GetTime()));
    out.Write(static_cast<uint8_t>(MP_MSG_NAT_FAILED));
    out.Write(titleID);
    out.Write(gameID);
    out.Write(guestID);
    out.Write(address);
    return true;
}

void OnNATFailed(int32_t playerID)
{
    CQPL_NATDataHelper& row = Row();
    TimeStampedDebugMessage(u"All connection attempts have FAILED for %s (PlayerID: %lu) (OnNATFailed called) "
                            u"(CONNECTION ACTIVITY)",
                            row.Player().PlayerName.c_str(), static_cast<unsigned long>(playerID));
    const int32_t host = HostID();
    const int32_t userID = UserID();
    // Stays blank when there is no client. Only the five fields needed below are copied, and that
    // under the lock, so the rest of the function works without it.
    CQPL_PlayerData player;
    if (QPL_CLIENT* client = GetQPLClient()) {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        const CQPL_PlayerData& found = client->FindGamePlayer(playerID);
        player.PlayerID = found.PlayerID;
        player.IP = found.IP;
        player.Port = found.Port;
        player.LocalIP = found.LocalIP;
        player.LocalPort = found.LocalPort;
    }
    // A failure between two guests goes into the user's own row and no message is sent. The other
    // guest finds it there when VisitRow reads our entry about them.
    if (userID != host && playerID != host) {
        PlayerConnectionData* entry = ValidEntry(playerID);
        if (!entry) {
            // The player may never have got an entry; one is made so that the failure has a place
            // to be recorded.
            PlayerConnectionData made;
            made.PlayerID = playerID;
            made.SetAddress(player.IP.c_str(), player.Port);
            made.SetLocalAddress(player.LocalIP.c_str(), player.LocalPort);
            row.Player().AddOrUpdateConnection(made);
        }
        PlayerConnectionData& marked = row.Player().FindConnection(playerID);
        // The lookup returns a reference even on a miss, so without this test the flags could land
        // in a record that is not this player's.
        if (marked.PlayerID == playerID) {
            marked.NATFailed = 1;
            marked.IsPending = 0;
            marked.IsConnected = 0;
        }
        PublishUserConnections(false);
        return;
    }
    const bool userIsHost = userID == host;
    // The guest is named whichever side reports. With host 3 and guest 7, both user 3 failing on 7
    // and user 7 failing on 3 report 7, with the IP and port taken from the same player.
    const uint32_t guest = static_cast<uint32_t>(userIsHost ? playerID : userID);
    const std::u16string ip = userIsHost ? player.IP : row.Player().IP;
    const int32_t port = userIsHost ? player.Port : row.Player().Port;
    RakNet::BitStream message;
    // Nothing is sent when the guest's ID is 0 or the IP cannot be parsed; the host's own handling
    // below still runs.
    if (BuildNATFailedMessage(message, static_cast<uint32_t>(row.Player().TitleID),
                              static_cast<uint32_t>(row.Player().GameID), guest, ip, port))
        if (CMultiplayerEngine* engine = StartedEngine())
            engine->SendBitStream(message, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, kNoticeChannel,
                                  engine->GetServerAddress(), false, false);
    // The facilitator tells the guest; the host's own game gives the guest's place up.
    if (userIsHost) ReportGuestUnreachable(playerID, ip, static_cast<uint32_t>(port));
}

void OnConnectionAttemptFailed(const std::u16string& failedAddress, uint16_t failedPort, const std::u16string& guidText)
{
    // Entries and rungs are worked on by the client thread while a session runs. Other threads
    // only queue the failure for DrainFailedAttempts; with no session running there is no pass to
    // wait for, so it is handled at once.
    if (!Manager().IsOnClientThreadNow() && Manager().IsSessionRunning()) {
        std::lock_guard<std::mutex> hold(g_failureLock);
        // At most 256 failures wait at a time; more are not taken until a pass has emptied the
        // queue.
        if (g_failures.size() < 256) g_failures.push_back(FailedAttempt{failedAddress, failedPort, guidText});
        return;
    }
    const bool matchmaking = IsMatchmaking();
    std::u16string address = failedAddress, guid = guidText;
    uint16_t port = failedPort;
    int32_t playerID = 0;
    bool connected = false;
    Rung rung = Rung::None;

    PlayerConnectionData& byGuid = Row().Player().FindConnectionBySystemGUID(guid.c_str());
    // The GUID is the surest key, but an empty one must not match an entry that has none, and an
    // entry without ID or address is no use for choosing a rung.
    if (!guid.empty() && byGuid.PlayerID != 0 && byGuid.HasAddress()) {
        playerID = byGuid.PlayerID;
        // One of several attempts can fail after another has got through, so a connected entry
        // must not be moved down the ladder.
        if (byGuid.IsConnected) {
            connected = true;
        } else {
            TimeStampedDebugMessage("OnConnectionAttemptFailed: Found connection data.");
            TimeStampedDebugMessage("CONNECTION FAILED for Player ID %i on %s:%i. (CONNECTION ACTIVITY)\n", playerID,
                                    Narrow(address).c_str(), port);
            rung = ChooseRung(byGuid, address, port, matchmaking);
            if (rung == Rung::Wait) return;
        }
    } else {
        uint32_t translatedPort = port;
        std::u16string translated = address;
        // A failure at a proxied address is traced back to the player's original one, as the game
        // knows players only by that. Separate variables keep the failed address for the log line.
        if (FindProxiedTarget(translated, translatedPort)) {
            TimeStampedDebugMessage("OnConnectionAttemptFailed: Translated proxied address %s:%i to original address %s:%i.",
                                    Narrow(address).c_str(), port, Narrow(translated).c_str(),
                                    static_cast<int>(translatedPort));
            address = translated;
            port = static_cast<uint16_t>(translatedPort);
        }
        std::u16string name;
        if (QPL_CLIENT* client = GetQPLClient()) {
            std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
            // The reference is valid only under the lock, so the ID and name are copied out; ID 0
            // means the game has no player at that address.
            const CQPL_PlayerData& found = client->CurrentGame().GetPlayerDataByAddress(address.c_str(), port);
            playerID = found.PlayerID;
            name = found.PlayerName;
        }
        if (playerID != 0) {
            if (PlayerConnectionData* entry = ValidEntry(playerID)) {
                // The report came without a usable GUID, but the NAT rung needs one, so it is
                // taken from the entry.
                guid = entry->SystemGUID;
                if (entry->IsConnected) {
                    connected = true;
                } else {
                    TimeStampedDebugMessage("OnConnectionAttemptFailed: Found connection data by player ID.");
                    TimeStampedDebugMessage(u"CONNECTION FAILED for %s ID %i on %s:%i. (CONNECTION ACTIVITY)\n",
                                            name.c_str(), playerID, address.c_str(), port);
                    rung = ChooseRung(*entry, address, port, matchmaking);
                    if (rung == Rung::Wait) return;
                }
            } else {
                // Without an entry there are no flags to choose by: the rung stays None and the
                // player is given up below.
                TimeStampedDebugMessage("OnConnectionAttemptFailed: Found connection data not found (by player id).");
                TimeStampedDebugMessage(u"CONNECTION FAILED for %s ID %i on %s:%i. (CONNECTION ACTIVITY)\n",
                                        name.c_str(), playerID, address.c_str(), port);
            }
        }
    }

    if (connected) {
        TimeStampedDebugMessage("OnConnectionAttemptFailed: User is already connected. Didn't really fail for player %i "
                                "at %s:%i.)",
                                playerID, Narrow(address).c_str(), port);
        return;
    }
    // When the user has picked a mode there is no climbing. Of ChooseRung's answers only Wait
    // counted, by returning above while the external attempt might still run.
    if (Manager().GetConnectionMode() != kConnectionModeNormal) {
        TimeStampedDebugMessage("CONNECTION FAILED - Giving up to player %i, as we're trying a specified connection-mode "
                                "only (CONNECTION ACTIVITY)",
                                playerID);
        if (playerID)
            OnNATFailed(playerID);
        else
            TimeStampedDebugMessage("OnConnectionAttemptFailed - No retries and no playerid to %s:%i",
                                    Narrow(address).c_str(), port);
        return;
    }
    switch (rung) {
    case Rung::NAT:
        TimeStampedDebugMessage("Requesting NAT Assistance for player %u at %s:%i (CONNECTION ACTIVITY)",
                                static_cast<unsigned>(playerID), Narrow(address).c_str(), port);
        CurrentEngine::OpenNATToGuidText(guid.c_str());
        // ChooseRung has published the row already; this call also hands the entries to the
        // client.
        PublishUserConnections(false);
        break;
    case Rung::Proxy: {
        TimeStampedDebugMessage("Requesting ProxyServer Assistance for player %u at %s:%i (CONNECTION ACTIVITY)",
                                static_cast<unsigned>(playerID), Narrow(address).c_str(), port);
        RakNet::SystemAddress target;
        // ChooseRung has replaced address and port with the external ones where this rung was
        // chosen; if the text cannot be parsed, no request is made.
        if (target.SetBinaryAddress(Narrow(address).c_str())) {
            target.SetPort(port);
            CurrentEngine::RequestProxyForwarding(target);
        }
        break;
    }
    default:
        // A player can be given up only by ID. When neither GUID nor address led to one, the
        // failure is just logged.
        if (playerID)
            OnNATFailed(playerID);
        else
            TimeStampedDebugMessage("OnConnectionAttemptFailed - No retries and no playerid to %s:%i",
                                    Narrow(address).c_str(), port);
        break;
    }
}

void UpdateConnections()
{
    // While a NAT success is still being dealt with the whole pass rests, packets and queued
    // failures included.
    if (IsNATSuccessPending()) return;
    CMultiplayerEngine* engine = StartedEngine();
    if (!engine) return;
    DrainConnectionRequests();
    engine->ProcessPackets();
    // Runs after the packets, so failures queued while they were processed are handled in this
    // same pass and before the table is read.
    DrainFailedAttempts();
    // During a delayed shut-down packets and failures are still served, but no query, attempt or
    // row update follows.
    if (Manager().IsDelayedShutdown()) return;
    QueryTableWhenDue(*engine);

    CQPL_NATDataHelper& row = Row();
    if (engine->IsGameListUpdated()) {
        // Cleared before the list is read, so an update arriving later sets it again and gets its
        // own pass.
        engine->SetGameListUpdated(FALSE);
        const bool matchmaking = IsMatchmaking();
        const int32_t host = HostID();
        const int32_t userID = UserID();
        std::set<int32_t> seen;
        uint32_t attempts = 0, rows = 0;
        bool ownSeen = false;
        // A copy, not a reference: it is compared with the entries at the end to see whether this
        // pass changed anything.
        const std::vector<PlayerConnectionData> before = row.Player().GetConnections();
        engine->LockGameList();
        // Holds bare pointers to rows the engine's list owns, so they may be used only until the
        // list is unlocked and cleared below.
        std::vector<CQPL_NATDataHelper*> game;
        for (IMPGameDataStruct* item : engine->GetGameList()) {
            auto* nat = dynamic_cast<CQPL_NATDataHelper*>(item);
            // Rows of other games on the same facilitator are not ours to read.
            if (nat && nat->Player().TitleID == row.Player().TitleID && nat->Player().GameID == row.Player().GameID)
                game.push_back(nat);
        }
        rows = static_cast<uint32_t>(game.size());
        TimeStampedDebugMessage("QPL: Game Data Updated with %lu records", static_cast<unsigned long>(rows));
        // The count includes the user's own row and rows that have no player ID yet.
        Manager().SetExpectedPlayerCount(rows);
        PeerProxy::Instance().SetOurPlayerId(static_cast<uint32_t>(userID));
        PeerProxy::Instance().SetHostPlayerId(static_cast<uint32_t>(host));
        for (uint32_t index = 0; index < rows; ++index) {
            CQPL_NATDataHelper& other = *game[index];
            CQPL_PlayerData& p = other.Player();
            TimeStampedDebugMessage(u"Record Index %lu: TitleID: %lu, GameID: %lu, PlayerName: %s PlayerID: %lu "
                                    u"SystemAddress: %s:%lu, Connected to: %s PendingConnections: %s",
                                    static_cast<unsigned long>(index), static_cast<unsigned long>(p.TitleID),
                                    static_cast<unsigned long>(p.GameID), p.PlayerName.c_str(),
                                    static_cast<unsigned long>(p.PlayerID), p.IP.c_str(),
                                    static_cast<unsigned long>(p.Port), p.GetConnectedPlayerIDs().c_str(),
                                    p.GetPendingPlayerIDs().c_str());
            if (p.PlayerID == 0) continue;   // a row whose cells have not all arrived
            // Entered before the own row is skipped, so the user's ID counts as seen too.
            seen.insert(p.PlayerID);
            if (p.PlayerID == userID) {
                ownSeen = true;
                continue;
            }
            if (VisitRow(*engine, other, matchmaking, host)) ++attempts;
        }
        engine->UnlockGameList();
        // The visited rows end here; whatever is needed later has already gone into the user's own
        // row or the counters.
        engine->ClearGameList();

        std::vector<int32_t> gone;
        // Collected first and removed afterwards, as removing changes the list being walked. If 7
        // is connected and 9 is not, and the table shows neither, only 9 goes: a live connection
        // outlasts its row.
        for (const PlayerConnectionData& entry : row.Player().GetConnections())
            if (!seen.count(entry.PlayerID) && !entry.IsConnected) gone.push_back(entry.PlayerID);
        for (int32_t id : gone) {
            row.Player().RemoveConnection(id);
            row.PublishConnectionData(false);
            // In matchmaking only the connection entry is dropped, and the player stays in the
            // game's list.
            if (!matchmaking)
                if (QPL_CLIENT* client = GetQPLClient()) {
                    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
                    client->CurrentGame().RemovePlayerByID(id, __FILE__, __LINE__);
                }
        }
        // The facilitator may have dropped our row (written before it counted us connected):
        // until the table shows it, it goes whole again.
        if (!ownSeen && engine->IsConnectedToServer(FALSE)) {
            row.SetAllCellsChanged(true);
            row.RaiseUpdatePriority(1);
        }
        // VisitRow and the removals publish through the row alone; the client gets the result once
        // here, and only if an entry really differs.
        if (!SameEntries(before, row.Player().GetConnections())) PublishUserConnections(false);
        if (QPL_CLIENT* client = GetQPLClient())
            client->RaisePlayerDataUpdated();
        else {
            TimeStampedDebugMessage("QPLOnPlayerDataUpdatedCallback");
            RunDefaultPlayerDataUpdatedHandler();
        }
        // The count of rows includes our own, so more than one means somebody else is there. With
        // four rows and no attempt made or pending the check runs; a single pending attempt puts
        // it off.
        if (matchmaking && attempts == 0 && rows > 1) CheckForNATComplete();
    }
    // Changes made while disconnected keep their flags and go out with the first pass that has a
    // connection.
    if (row.HasChanges() && engine->IsConnectedToServer(FALSE)) {
        engine->UpdateDatabaseRecord(kNATTableName, kNATTablePassword, &row);
        // Reads the table back without waiting for the interval, so the effect of the update shows
        // up soon.
        RequestTableQuery();
    }
}
