// The peer proxy: a 12-byte routing header in front of every datagram of the library's UDP port,
// so that a player reaches another through a third one directly connected to both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/WinSock2.h"

class PeerProxy {
public:
    // Header: kind, three unused bytes, source player id and destination player id (both
    // little-endian). Kind 0 is for the engine, kind 1 for the socket fork's local proxy.
    static constexpr size_t HEADER_SIZE = 12;
    static constexpr unsigned TABLE_SIZE = 50;
    static constexpr unsigned MAX_LINKS = 10;
    static constexpr uint8_t KIND_ENGINE = 0;
    static constexpr uint8_t KIND_GAME = 1;

    struct Address {
        ULONG address = 0;   // network order
        u_short port = 0;    // host order
        bool operator==(const Address& other) const { return address == other.address && port == other.port; }
    };
    enum class Table { Players, ConnectedPlayers };

    // The library's one proxy, shared by its socket layer and the socket fork.
    static PeerProxy& Instance();

    // Registration: false when the table is full (logged). A UTF-16 or 8-bit dotted address.
    bool RegisterPlayer(const std::u16string& address, u_short port, uint32_t playerId);
    bool RegisterPlayer(const std::string& address, u_short port, uint32_t playerId);
    // False without change for a player reached through a relay.
    bool RegisterConnectedPlayer(const std::u16string& address, u_short port, uint32_t playerId);
    bool RegisterConnectedPlayer(const std::string& address, u_short port, uint32_t playerId);
    // A relay of -1 is the host. The first relay of a player becomes its designated one.
    bool RegisterLink(uint32_t targetId, int64_t relayId);
    bool ActivateLink(uint32_t playerId);
    void SetOurPlayerId(uint32_t id);
    void SetHostPlayerId(uint32_t id);
    // Per-datagram lines ("/logpeerproxy"); registration lines are always written.
    void SetDatagramLogging(bool on);
    // Forgets every player, link and id (a new session of the connection manager).
    void Clear();

    // Lookups (copies, for callers and tests).
    bool FindPlayerById(Table table, uint32_t id, Address* address = nullptr) const;
    bool FindPlayerByAddress(Table table, const Address& address, uint32_t* id = nullptr) const;
    // The relay through which 'destination' is reached: false when there is no active route.
    bool FindRoute(const Address& destination, Address& relay, uint32_t& destinationId) const;

    // Outbound: writes the header into the 12 bytes in front of the data (counted in 'length')
    // and turns 'destination' to the relay when a route applies.
    void PrepareOutbound(char* datagram, size_t length, Address& destination, uint8_t kind) const;
    // The same into a new buffer holding the header and a copy of the data.
    std::vector<char> PrepareOutbound(const char* data, size_t length, Address& destination, uint8_t kind) const;

    // Inbound: 'consumed' when the datagram was a relay request (forwarded from 'socket' or
    // dropped); otherwise the data lose their header (datagrams of 12 bytes or more), 'kind'
    // says whom they are for and 'sender' becomes the originating player for relayed ones.
    void InspectInbound(const char*& data, size_t& length, SOCKET socket, Address& sender, bool& consumed,
                        uint8_t& kind);

    // Line sink for tests (null: the time-stamped debug output).
    using LogSink = void (*)(void* context, const std::string& line);
    void SetLogSink(LogSink sink, void* context);

    static Address MakeAddress(const char* dotted, u_short port);
    static std::string ToText(const Address& address);

private:
    struct Entry {
        Address address;
        uint32_t playerId = 0;
        bool routing = false;
        int relay = -1;                  // index in the connected-player table
        unsigned linkCount = 0;
        int links[MAX_LINKS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    };
    struct Tables {
        Entry entries[TABLE_SIZE];
        unsigned count = 0;
    };
    bool Register(Table table, const Address& address, uint32_t playerId);
    bool RegisterLinkLocked(uint32_t targetId, uint32_t relayId);
    int FindById(const Tables& tables, uint32_t id) const;
    int FindByAddress(const Tables& tables, const Address& address) const;
    Tables& TablesOf(Table table) { return table == Table::Players ? m_players : m_connected; }
    const Tables& TablesOf(Table table) const { return table == Table::Players ? m_players : m_connected; }
    void Log(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void WriteHeader(char* header, Address& destination, uint8_t kind, size_t dataLength) const;

    mutable std::mutex m_mutex;
    Tables m_players;
    Tables m_connected;
    uint32_t m_ourId = 0;
    uint32_t m_hostId = 0;
    bool m_logDatagrams = false;
    LogSink m_sink = nullptr;
    void* m_sinkContext = nullptr;
};
