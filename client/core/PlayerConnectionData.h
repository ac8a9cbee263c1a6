// One entry of a player's connection list: what that player knows of its connection to one
// other player of the game, with its XML form.
#pragma once

#include <cstdint>
#include <string>

class CPropertyBucket;
class CXMLFileCreator;
struct _QPL_PlayerConnectionDataExW;

class PlayerConnectionData {
public:
    PlayerConnectionData() = default;   // every field as after Reset

    void Reset() { *this = PlayerConnectionData(); }

    // PlayerID non-zero, IP non-empty, Port non-zero and SystemGUID non-empty.
    int32_t HasAddress() const;
    // Ports, addresses and GUID all equal (texts exactly).
    int32_t SameAddress(const PlayerConnectionData& other) const;

    // 0 clears; a non-zero value replaces the stored one only when larger (unsigned), and any
    // non-zero result clears IsPending and NATFailed.
    void SetConnectionStatus(uint32_t value);
    void SetAddress(const char16_t* ip, int32_t port);        // null ip: empty
    void SetLocalAddress(const char16_t* ip, int32_t port);
    void SetSystemGUID(const char16_t* guid);
    void SetSystemGUIDUtf8(const char* guid);

    // Reads the bucket of one "PlayerConnectionData" element (missing values: 0 or empty;
    // IsConnected through SetConnectionStatus, then a set IsPending or NATFailed wins).
    void ReadFromBucket(const CPropertyBucket& bucket);
    // Adds a "PlayerConnectionData" element under the document's root.
    void WriteXml(CXMLFileCreator& writer) const;
    // PlayerID, a new library block holding IP, Port, IsConnected, IsPending and NATFailed, as
    // far as the structure's Size reaches; nothing for null.
    void ToConnectionDataEx(_QPL_PlayerConnectionDataExW* out) const;

    int32_t PlayerID = 0;        // the other player
    uint32_t IsConnected = 0;    // 0, or the connection status code (only grows)
    int32_t IsPending = 0;
    int32_t NATFailed = 0;
    int32_t IsRequired = 0;
    int32_t SentPing = 0;
    int32_t ReceivedPing = 0;
    int32_t HasTriedDirectConnect = 0;
    int32_t HasTriedNAT = 0;
    int32_t HasTriedProxyServer = 0;
    int32_t IsInLobby = 0;
    std::u16string IP;           // public address
    int32_t Port = 0;
    std::u16string LocalIP;
    int32_t LocalPort = 0;
    std::u16string SystemGUID;   // the player's network identifier as text
};
