// The NAT facilitator's table, version answer, notice relay and dropped-player notice.
#include "NatFacilitator.h"

#include <cstring>
#include <vector>

#include "client/multiplayer/CQPL_NATDataHelper.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/multiplayer/GameTableDescription.h"
#include "engine/multiplayer/MultiplayerMessages.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/raknet/BitStream.h"
#include "platform/raknet/LightweightDatabaseCommon.h"
#include "platform/raknet/LightweightDatabaseServer.h"
#include "platform/raknet/MessageIdentifiers.h"
#include "platform/raknet/RakClock.h"

using RakNet::SystemAddress;

namespace {

// Tracks which title, game and player each connection belongs to, and uses that map to decide who
// receives a notice. Packets come from the engine through HandleEnginePacket into HandlePacket,
// which answers version pings itself and sends game notices on through RelayToGame. The map is
// filled from the table's rows by RefreshIdentities and, where the rows name no game, from the
// notices themselves. An entry outlives its row and is erased only when the connection's drop is
// handled, so a player whose row has gone can still be named to the others.
constexpr size_t kHeaderSize = 10;          // ID_TIMESTAMP, 64-bit time, identifier
constexpr char kNoticeChannel = 2;

// The 32-bit field of a notice at a byte offset (network order); false past the end.
bool ReadField(const uint8_t* data, size_t length, size_t offset, uint32_t& value)
{
    // A field needs four whole bytes: at offset 18 a 22-byte packet passes and a 21-byte one
    // fails, leaving value as it was.
    if (offset + 4 > length) return false;
    // Each byte is widened to unsigned before its shift, so a first byte of 0x80 or more does not
    // run into a sign bit. Bytes 00 00 01 02 give 258.
    value = (uint32_t(data[offset]) << 24) | (uint32_t(data[offset + 1]) << 16) | (uint32_t(data[offset + 2]) << 8) |
            uint32_t(data[offset + 3]);
    return true;
}

// The first four bytes are copied in the order they are stored, while the port is built low byte
// first: 0x70 0x17 gives 0x1770, port 6000. The last two bytes are not read. A cell of another
// size returns false and leaves address unchanged.
bool DecodeSystemAddress(const std::string& cell, SystemAddress& address)
{
    if (cell.size() != 8) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(cell.data());
    std::memcpy(&address.binaryAddress, bytes, 4);
    address.port = static_cast<uint16_t>(bytes[4] | (bytes[5] << 8));
    return true;
}

} // namespace

// A maximum of 0 or 1 is raised to 2. The engine is given a plain pointer to this object as its
// packet handler, which stays good because the class cannot be copied.
NatFacilitator::NatFacilitator(const std::u16string& version, uint32_t maximumConnections)
    : m_engine(std::make_unique<CMultiplayerEngine>()), m_version(ToUtf8(version.c_str())),
      m_maximumConnections(maximumConnections < 2 ? 2 : maximumConnections)
{
    m_engine->SetName(u"NATFacilitator");
    m_engine->SetVersion(version.c_str());
    m_engine->SetPacketHandler(this);
    // Table changes go to the players of the same game only (below), not to every system.
    m_engine->SetNoRelay(TRUE);
}

NatFacilitator::~NatFacilitator()
{
    // Members are destroyed in reverse order, m_identities before m_engine, so the engine is shut
    // down here while the map its packet handler uses still exists.
    Stop();
}

bool NatFacilitator::Start(uint16_t port)
{
    // StartAsDatabaseServer takes only the connection count, so the port has to be in the settings
    // before that call.
    GetMultiplayerEngineSettings().databasePort = port;
    if (!m_engine->StartAsDatabaseServer(m_maximumConnections)) return false;
    // One row per connection, written and removed only by that connection and gone with it.
    GameTableDescription description;
    DescribeGameDataTable(description, kNATTableName, CQPL_NATDataHelper::kColumnCount,
                          CQPL_NATDataHelper().GetColumnNames(), CQPL_NATDataHelper().GetColumnTypes());
    description.oneRowPerSystemAddress = 1;
    description.onlyUpdateOwnRows = 1;
    description.removeRowOnDisconnect = 1;
    description.removeRowOnPingFailure = 1;
    m_engine->AddDatabaseTable(description);
    return true;
}

void NatFacilitator::Stop()
{
    // The check lets Stop be called twice, as happens when the owner stops the facilitator and the
    // destructor then runs, or after a failed Start.
    if (m_engine && m_engine->IsStarted()) m_engine->Shutdown(TRUE);
}

uint16_t NatFacilitator::GetPort() const
{
    // Reads the port actually bound, which matters when 0 was asked for; without a peer the answer
    // is 0.
    return m_engine->GetPeer() ? m_engine->GetPeer()->GetBoundAddress(0).GetPort() : 0;
}

void NatFacilitator::Pump()
{
    m_engine->ProcessPackets();
    // Who each connection is, kept after its row is gone (a quit removes the row first).
    RefreshIdentities();
}

uint32_t NatFacilitator::GetFreeConnections() const
{
    const unsigned connected = m_engine->GetPeer() ? m_engine->GetPeer()->NumberOfConnections() : 0;
    // Tested before subtracting because the values are unsigned: 3 connected of 500 leaves 497,
    // while a count above the maximum would wrap to a huge number.
    return connected >= m_maximumConnections ? 0 : m_maximumConnections - connected;
}

// Merges the table's rows into m_identities under the table lock. Entries without a row are left
// alone, and ended is not touched. There is no return between LockTables and UnlockTables; keep it
// so, or the tables stay locked.
void NatFacilitator::RefreshIdentities()
{
    RakNet::LightweightDatabaseServer* server = m_engine->GetDatabaseServer();
    if (!server) return;
    server->LockTables();
    if (const DataStructures::Table* table = server->GetTable(kNATTableName)) {
        const unsigned addressColumn = table->ColumnIndex(RakNet::SYSTEM_ADDRESS_COLUMN_NAME);
        const unsigned titleColumn = table->ColumnIndex("TitleID");
        const unsigned gameColumn = table->ColumnIndex("GameID");
        const unsigned playerColumn = table->ColumnIndex("PlayerID");
        for (const auto& entry : table->GetRows()) {
            const unsigned rowId = entry.first;
            const DataStructures::Table::Row& row = entry.second;
            SystemAddress owner;
            // A row whose owner cannot be read is skipped, since the map is keyed by address.
            if (addressColumn >= row.cells.size() || !DecodeSystemAddress(row.cells[addressColumn].c, owner)) continue;
            Identity& identity = m_identities[owner];
            // An empty cell, or a column index beyond the row's cells, reads as 0. Going through
            // int64_t keeps the low 32 bits of a negative value: a stored -1 becomes 4294967295.
            auto number = [&row](unsigned column) -> uint32_t {
                return column < row.cells.size() && !row.cells[column].isEmpty
                           ? static_cast<uint32_t>(static_cast<int64_t>(row.cells[column].i))
                           : 0;
            };
            // Zero counts as "not given", so a row with blank cells does not wipe a game learned
            // earlier from a notice.
            if (number(titleColumn)) identity.titleID = number(titleColumn);
            if (number(gameColumn)) identity.gameID = number(gameColumn);
            // Unlike the game, the player is rewritten on each refresh. With no PlayerID in row 7,
            // the player is 7.
            identity.playerID = number(playerColumn) ? number(playerColumn) : rowId;
        }
    }
    server->UnlockTables();
}

void NatFacilitator::HandleEnginePacket(RakNet::Packet* packet)
{
    if (packet && packet->data) HandlePacket(packet->data, packet->length, packet->systemAddress);
}

void NatFacilitator::AnswerVersionPing(const uint8_t* payload, size_t length, const SystemAddress& sender)
{
    // The payload has no terminator, so its length bounds the copy. The match is exact to the
    // byte: "1.10.33" followed by a zero byte is refused.
    const std::string version(reinterpret_cast<const char*>(payload), length);
    if (version != m_version) {
        TimeStampedDebugMessage("Version ping from %s with version \"%.32s\": incompatible",
                                sender.ToString(true).c_str(), version.c_str());
        m_engine->SendUnconnected(sender, MP_MSG_INCOMPATIBLE_VERSION, nullptr, 0, 0);
        return;
    }
    const std::string count = std::to_string(GetFreeConnections());
    TimeStampedDebugMessage("Version ping from %s: %s free connections", sender.ToString(true).c_str(), count.c_str());
    // The reply goes out unconnected because a ping may come before any connection. The count
    // travels as decimal text without a terminator, so 497 is three bytes.
    m_engine->SendUnconnected(sender, MP_MSG_VERSION_PONG, count.data(), static_cast<uint32_t>(count.size()), 0);
}

void NatFacilitator::RelayToGame(const uint8_t* data, size_t length, const SystemAddress& sender, uint32_t titleID,
                                 uint32_t gameID)
{
    CRakPeerWrapper* peer = m_engine->GetPeer();
    if (!peer) return;
    // Both numbers must match: a notice for title 5, game 9 does not reach a player of title 5,
    // game 10. The bytes are forwarded unchanged, and the sender is left out.
    for (const auto& [address, identity] : m_identities) {
        if (address == sender || identity.titleID != titleID || identity.gameID != gameID) continue;
        if (!peer->IsConnected(address)) continue;
        peer->Send(reinterpret_cast<const char*>(data), static_cast<int>(length), RakNet::HIGH_PRIORITY,
                   RakNet::RELIABLE_ORDERED, kNoticeChannel, address, false);
    }
}

void NatFacilitator::OnConnectionDropped(const SystemAddress& sender)
{
    auto found = m_identities.find(sender);
    if (found == m_identities.end()) return;
    // Copied because erasing the entry would leave a reference dangling. Erasing first also means
    // a later connection from the same address starts with a blank identity.
    const Identity identity = found->second;
    m_identities.erase(found);
    if (identity.ended || (identity.titleID == 0 && identity.gameID == 0)) return;
    TimeStampedDebugMessage("Player %lu of TitleID %lu GameID %lu dropped its connection",
                            static_cast<unsigned long>(identity.playerID), static_cast<unsigned long>(identity.titleID),
                            static_cast<unsigned long>(identity.gameID));
    // Builds the same layout HandlePacket reads: a 10-byte header, then TitleID at 10, GameID at
    // 14 and the player at 18, 22 bytes in all.
    RakNet::BitStream notice;
    notice.Write(static_cast<uint8_t>(RakNet::ID_TIMESTAMP));
    notice.Write(static_cast<uint64_t>(RakNet::GetTime()));
    notice.Write(static_cast<uint8_t>(MP_MSG_PLAYER_DISCONNECTED_FROM_NAT_FACILITATOR));
    notice.Write(identity.titleID);
    notice.Write(identity.gameID);
    notice.Write(identity.playerID);
    RelayToGame(notice.GetData(), notice.GetNumberOfBytesUsed(), sender, identity.titleID, identity.gameID);
}

// True means the identifier was recognised, even if the notice was then dropped; null, empty,
// truncated or unknown packets give false.
bool NatFacilitator::HandlePacket(const uint8_t* data, size_t length, const SystemAddress& sender)
{
    if (!data || length == 0) return false;
    const bool timestamped = data[0] == RakNet::ID_TIMESTAMP;
    // Without this check, reading the identifier at index 9 could run past a short timestamped
    // packet.
    if (timestamped && length < kHeaderSize) return false;
    const uint8_t identifier = timestamped ? data[kHeaderSize - 1] : data[0];
    const bool connected = m_engine->GetPeer() && m_engine->GetPeer()->IsConnected(sender);

    switch (identifier) {
    case MP_MSG_VERSION_PING:
        AnswerVersionPing(data + 1, length - 1, sender);
        return true;
    // Handled without asking for connected, as the connection may already be gone when its drop is
    // reported.
    case RakNet::ID_DISCONNECTION_NOTIFICATION:
    case RakNet::ID_CONNECTION_LOST:
        OnConnectionDropped(sender);
        return true;
    case MP_MSG_DATABASE_UPDATED: {
        // Only a connected player's change, and only to the others of its game: the game its
        // row is in, else the one its notice data (priority, TitleID, GameID) names.
        if (!timestamped || !connected) return true;
        // Refreshed first so that the row's game takes precedence over the one in the notice data.
        RefreshIdentities();
        Identity& identity = m_identities[sender];
        uint32_t titleID = 0, gameID = 0;
        // The priority sits at 10, TitleID at 14 and GameID at 18, so 22 bytes are needed. Both
        // reads must succeed before either value is stored.
        if (identity.titleID == 0 && identity.gameID == 0 && ReadField(data, length, kHeaderSize + 4, titleID) &&
            ReadField(data, length, kHeaderSize + 8, gameID)) {
            identity.titleID = titleID;
            identity.gameID = gameID;
        }
        if (identity.titleID != 0 || identity.gameID != 0)
            RelayToGame(data, length, sender, identity.titleID, identity.gameID);
        return true;
    }
    case MP_MSG_NAT_FAILED:
    case MP_MSG_PLAYER_KICKED:
    case MP_MSG_PLAYER_QUIT:
    case MP_MSG_GAME_CANCELLED:
    case MP_MSG_START_GAME: {
        if (!timestamped || !connected) return true;
        // The game a notice speaks of: its own TitleID and GameID (a kick carries them after
        // the player and the action, and may lack them).
        const size_t offset = identifier == MP_MSG_PLAYER_KICKED ? kHeaderSize + 8 : kHeaderSize;
        // A kick has its TitleID at 18 and GameID at 22 and needs 26 bytes; the other notices have
        // them at 10 and 14 and need 18.
        uint32_t titleID = 0, gameID = 0;
        if (!ReadField(data, length, offset, titleID) || !ReadField(data, length, offset + 4, gameID)) {
            TimeStampedDebugMessage("%s from %s without its game: not relayed",
                                    GetMultiplayerMessageName(identifier).c_str(), sender.ToString(true).c_str());
            return true;
        }
        RefreshIdentities();
        // A player speaks only for the game it is known in (its row or its earlier messages).
        Identity& identity = m_identities[sender];
        const bool known = identity.titleID != 0 || identity.gameID != 0;
        // A sender known in title 5, game 9 cannot speak for game 10. One with no game yet is
        // accepted, and the lines below bind it to the game it named.
        if (known && (identity.titleID != titleID || identity.gameID != gameID)) {
            TimeStampedDebugMessage("%s from %s for TitleID %lu GameID %lu, not its game: not relayed",
                                    GetMultiplayerMessageName(identifier).c_str(), sender.ToString(true).c_str(),
                                    static_cast<unsigned long>(titleID), static_cast<unsigned long>(gameID));
            return true;
        }
        identity.titleID = titleID;
        identity.gameID = gameID;
        if (identifier == MP_MSG_PLAYER_QUIT || identifier == MP_MSG_GAME_CANCELLED || identifier == MP_MSG_START_GAME) {
            uint32_t playerID = 0;
            // The notice's player, at offset 18, is used only when no row has supplied one.
            if (identity.playerID == 0 && ReadField(data, length, kHeaderSize + 8, playerID)) identity.playerID = playerID;
            // From here OnConnectionDropped sends no notice for this connection, so the others do
            // not hear of its leaving twice.
            identity.ended = true;
        }
        RelayToGame(data, length, sender, titleID, gameID);
        // A guest that gave up on its host names itself: the notice is for that guest too,
        // which ends its own session on it (the host hears it with the others).
        uint32_t guest = 0;
        // RelayToGame skips the sender, hence the separate send. The test for a nonzero player
        // keeps an unknown player from matching a 0 in the notice.
        if (identifier == MP_MSG_NAT_FAILED && identity.playerID != 0 &&
            ReadField(data, length, kHeaderSize + 8, guest) && guest == identity.playerID && m_engine->GetPeer())
            m_engine->GetPeer()->Send(reinterpret_cast<const char*>(data), static_cast<int>(length), RakNet::HIGH_PRIORITY,
                                      RakNet::RELIABLE_ORDERED, kNoticeChannel, sender, false);
        return true;
    }
    default:
        return false;
    }
}
