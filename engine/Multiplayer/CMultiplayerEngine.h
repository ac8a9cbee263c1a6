// The networking engine of the game and the client library: the interface its callers use, the
// packets it hands to the game, and the factory through which the game controller obtains it.
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

// Packet identifiers the game reacts to (first byte of a packet). A time-stamped packet starts
// with kPacketTimestamp and 8 bytes of time before its identifier.
enum : uint8_t {
    kPacketConnectionRequestAccepted = 14,
    kPacketConnectionAttemptFailed = 15,
    kPacketNewIncomingConnection = 17,
    kPacketDisconnectionNotification = 19,
    kPacketConnectionLost = 20,
    kPacketTimestamp = 25,
    kPacketPong = 26,
    kPacketReturnAveragePing = 104,
    kPacketDatabaseUpdated = 105,
    kPacketJoinGameRequest = 107,
    kPacketJoinedGameRequestData = 108,
    kPacketGenericGameData = 109,   // uint32 length, then one game-message record
    kPacketLobbyChat = 111,
    kPacketGameChat = 112,
    kPacketPlayerReady = 113,
    kPacketPlayerKicked = 117,
    kPacketPlayerQuit = 118,
    kPacketRespondHostToken = 133,
};

// One packet as the engine received it. `fromHost` is set by the engine when the packet came on
// the connection of the session's host (a guest's only peer; never set on the host itself).
struct MultiplayerPacket {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    int32_t systemSlot = -1;
    bool fromHost = false;
};

// Called for every packet the engine does not consume itself; 0 for a null packet, else 1.
using MultiplayerPacketCallback = int (*)(const MultiplayerPacket* packet);

class CMultiplayerEngine {
public:
    virtual ~CMultiplayerEngine() = default;

    // True when the engine's peer is connected to its server (with includeInProgress set, a
    // connection attempt still under way counts too).
    virtual BOOL IsConnectedToServer(BOOL includeInProgress) = 0;

    // Sends `length` bytes as one game-data message (reliable, ordered on orderingChannel, at
    // the given priority) to every connected system other than this one; with loopback set,
    // this engine also receives a copy. False for null data, length 0 or no peer.
    virtual BOOL SendGameData(const void* data, uint32_t length, int orderingChannel, BOOL loopback, int priority) = 0;

    // Set-up by the game controller.
    virtual void SetName(const char* /*name*/) {}
    virtual void SetPacketCallback(MultiplayerPacketCallback /*callback*/) {}
    // Unthreaded engines deliver their received packets to the callback here (the shell's
    // tick pumps it once a frame).
    virtual void Pump() {}
    // Ends the network session: every connection is closed and the engine stops listening; it
    // stays usable for a later session. Engines without a session have nothing to end.
    virtual void Shutdown() {}
    // A short engine message (such as kPacketPlayerKicked) with one value to every peer; false
    // when it was not sent.
    virtual BOOL SendEngineMessage(uint8_t /*message*/, int32_t /*value*/) { return FALSE; }
    // Closes every connection, telling the peers when notify is set.
    virtual void DisconnectAll(BOOL /*notify*/) {}
    // Leaves the current game at the engine's next update: tells the peers when notify is set and
    // starts listening for a new session when restart is set.
    virtual void RequestLeaveGame(BOOL /*notify*/, BOOL /*restart*/) {}
};

// Makes the game's engine (owned by the caller); installed by whoever provides the engine (the
// real one, or a test double). Null when no factory is installed.
using MultiplayerEngineFactory = CMultiplayerEngine* (*)();

inline MultiplayerEngineFactory& MultiplayerEngineFactorySlot()
{
    static MultiplayerEngineFactory factory = nullptr;
    return factory;
}
inline void SetMultiplayerEngineFactory(MultiplayerEngineFactory factory) { MultiplayerEngineFactorySlot() = factory; }
inline CMultiplayerEngine* CreateMultiplayerEngine()
{
    MultiplayerEngineFactory factory = MultiplayerEngineFactorySlot();
    return factory ? factory() : nullptr;
}
