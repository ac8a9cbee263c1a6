// The library's operations on its current multiplayer engine (the connection manager's): proxy
// forwarding, UPnP, NAT punchthrough by GUID text, pings, connection state and addresses, local
// packets, the database-client start, the version ping and row removal. Each does nothing (and
// answers false or the unassigned address) while there is no current engine.
#pragma once

#include <cstdint>
#include <string>

#include "platform/raknet/BitStream.h"
#include "platform/raknet/RakNetTypes.h"

class CMultiplayerEngine;

namespace CurrentEngine {

// Set by the connection manager when it creates its engine; null clears it.
void Set(CMultiplayerEngine* engine);
CMultiplayerEngine* Get();

bool RequestProxyForwarding(const RakNet::SystemAddress& target);
bool MapPortWithUPnP(const char16_t* localAddress, const char16_t* unused, uint16_t externalPort,
                     uint16_t internalPort);
bool OpenNATToGuidText(const char* guidText);
bool OpenNATToGuidText(const char16_t* guidText);
void SetOfflinePingResponse(const char* text);
bool PingHost(const char16_t* host, uint16_t port);
void CancelConnectionAttempt(const RakNet::SystemAddress& address);
bool IsConnectedToAddressText(const char16_t* addressText);
bool IsConnectedToServer(bool includeInProgress);
RakNet::SystemAddress GetInternalAddress();
RakNet::SystemAddress GetExternalAddress();
bool GetGuidTextOf(const RakNet::SystemAddress& address, std::u16string& text);
const char* GetFirstLocalAddress();
bool PushLocalPacket(const RakNet::BitStream& stream);
bool StartAsDatabaseClient(const char* addressText);
void EnableNetworkThread();
bool ConnectTo(const char16_t* host, uint16_t port);
bool SendVersionPing(const char* addressText, const char* payload);
bool SendVersionPing(const char16_t* addressText, const char16_t* payload);
void RemoveDatabaseRecord(const char* tableName, const char* password, uint32_t rowId);

} // namespace CurrentEngine
