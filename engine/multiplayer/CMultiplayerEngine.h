// The networking engine of the game and the client library: one reliable-UDP peer with a role
// (server, database server, client, database client, peer), one recorded server connection, the
// engine's messages, the lightweight-database game table, NAT punchthrough set-up and packet
// processing on the owner's thread or a network thread; and the factory through which the game
// controller obtains it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/multiplayer/MultiplayerMessages.h"
#include "engine/foundation/BxChar.h"
#include "platform/raknet/BitStream.h"
#include "platform/raknet/MessageIdentifiers.h"
#include "platform/raknet/PacketPriority.h"
#include "platform/raknet/RakNetTypes.h"
#include "platform/raknet/Table.h"
#include "platform/win32/WinTypes.h"

namespace RakNet {
class LightweightDatabaseClient;
class LightweightDatabaseServer;
class NatPunchthroughClient;
class NatPunchthroughServer;
class NatPunchthroughDebugInterface_PacketLogger;
class SocketLayer;
struct DatabaseFilter;
}
class CRakPeerWrapper;
class CThread;
#if BX_WIDE
namespace RakNet {
class UDPProxyClient;
class UDPProxyClientResultHandler;
class UDPProxyCoordinator;
class UDPProxyServer;
class UDPProxyServerResultHandler;
}
class CDefaultUDPProxyClientResultHandler;
#endif
class IMPGameDataStruct;
class MPEnginePacketLogger;
class UPNPNAT;
struct GameTableDescription;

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
// The game's packet constants are the engine's and the peer's identifiers.
static_assert(int(kPacketReturnAveragePing) == int(MP_MSG_RETURN_AVERAGE_PING));
static_assert(int(kPacketDatabaseUpdated) == int(MP_MSG_DATABASE_UPDATED));
static_assert(int(kPacketJoinGameRequest) == int(MP_MSG_JOIN_GAME_REQUEST));
static_assert(int(kPacketJoinedGameRequestData) == int(MP_MSG_JOINED_GAME_REQUEST_DATA));
static_assert(int(kPacketGenericGameData) == int(MP_MSG_GENERIC_GAMEDATA_MSG));
static_assert(int(kPacketLobbyChat) == int(MP_MSG_LOBBY_CHAT_MSG));
static_assert(int(kPacketGameChat) == int(MP_MSG_GAME_CHAT));
static_assert(int(kPacketPlayerReady) == int(MP_MSG_PLAYER_READY));
static_assert(int(kPacketPlayerKicked) == int(MP_MSG_PLAYER_KICKED));
static_assert(int(kPacketPlayerQuit) == int(MP_MSG_PLAYER_QUIT));
static_assert(int(kPacketRespondHostToken) == int(MP_MSG_RESPOND_HOST_TOKEN));
static_assert(int(kPacketTimestamp) == int(RakNet::ID_TIMESTAMP));
static_assert(int(kPacketPong) == int(RakNet::ID_PONG));
static_assert(int(kPacketConnectionRequestAccepted) == int(RakNet::ID_CONNECTION_REQUEST_ACCEPTED));
static_assert(int(kPacketConnectionAttemptFailed) == int(RakNet::ID_CONNECTION_ATTEMPT_FAILED));
static_assert(int(kPacketNewIncomingConnection) == int(RakNet::ID_NEW_INCOMING_CONNECTION));
static_assert(int(kPacketDisconnectionNotification) == int(RakNet::ID_DISCONNECTION_NOTIFICATION));
static_assert(int(kPacketConnectionLost) == int(RakNet::ID_CONNECTION_LOST));

// One packet as the engine received it. `fromHost` is set by a non-listening engine when the
// packet came from its recorded server.
struct MultiplayerPacket {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    int32_t systemSlot = -1;     // the sender's system index (65535: not a connected system)
    bool fromHost = false;
    RakNet::SystemAddress senderAddress;
    RakNet::RakNetGUID senderGuid;
};

// Called for every packet the engine does not consume itself; 0 for a null packet, else 1.
using MultiplayerPacketCallback = int (*)(const MultiplayerPacket* packet);
// Called with (sender's system index, time-stamp flag, identifier, data, length) when neither a
// handler object nor a packet callback is set; the result is ignored.
using MultiplayerDataCallback = int (*)(int32_t systemIndex, BOOL timestamped, uint8_t identifier, const uint8_t* data,
                                        uint32_t length);
// Names custom messages (identifier 255) for logs.
using MultiplayerCustomNameCallback = void (*)(uint32_t customIdentifier, std::string& name);
// Makes one row object of the game table (owned by the engine); null skips the row.
using MultiplayerRowFactory = IMPGameDataStruct* (*)();

// A packet-handler object of the engine (the client library's connection manager).
class IMPPacketHelper {
public:
    virtual ~IMPPacketHelper() = default;
    virtual void HandleEnginePacket(RakNet::Packet* packet) = 0;
};

// The process-wide settings every engine shares; the game writes the ports once at start.
struct MultiplayerEngineSettings {
    uint32_t peerThreadSleepMs = 30;
    uint32_t shutdownBlockMs = 300;
    uint32_t databasePort = 6000;
    uint32_t serverPort = 6112;
    uint32_t timeoutMs = 30000;
    // Where the local-address choice looks for its route ("host" or "host:port"); empty: the
    // address the engine will contact.
    std::string localAddressProbe;
};
MultiplayerEngineSettings& GetMultiplayerEngineSettings();

struct MultiplayerServerEntry {
    RakNet::SystemAddress address;
    uint32_t socketIndex = 0;
};

struct MultiplayerStartupSettings {
    enum Role : int32_t { Server = 0, DatabaseServer = 1, Client = 2, DatabaseClient = 3, Peer = 4 };

    int32_t role = Client;
    int32_t natEnabled = 0;
    uint32_t maximumConnections = 50;
    uint32_t minimumSocketDescriptors = 1;
    std::vector<MultiplayerServerEntry> servers;
    std::vector<uint32_t> ports;            // a port's position is its socket index
    uint32_t serverCount = 0;

    void Reset() { *this = MultiplayerStartupSettings(); }
    // Nothing for an unassigned or already listed address.
    void AddServer(const RakNet::SystemAddress& address, uint32_t socketIndex);
    // "host" or "host:port"; nothing for an empty text or port 0.
    void AddServer(const char* text, uint16_t defaultPort, uint32_t socketIndex);
};

// Texts of the build's width to and from UTF-8 (the same text in the game's build).
std::string EngineTextToUtf8(const BXString& text);
BXString EngineTextFromUtf8(const std::string& text);

class CMultiplayerEngine {
public:
    CMultiplayerEngine();
    // Stops a network thread (either mode) and shuts down with disconnect notices.
    virtual ~CMultiplayerEngine();
    CMultiplayerEngine(const CMultiplayerEngine&) = delete;
    CMultiplayerEngine& operator=(const CMultiplayerEngine&) = delete;

    // --- Set-up ---------------------------------------------------------------------------
    // The name, version, log folder and own GUID are texts of the build's width (UTF-16 in the
    // client library); GetLogName is the name as UTF-8 for log lines.
    virtual void SetName(const BXCHAR* name);
    const BXCHAR* GetName() const { return m_name.c_str(); }
    const char* GetLogName() const { return m_logName.c_str(); }
    void SetVersion(const BXCHAR* version) { m_version = version ? version : BXTEXT(""); }
    const BXCHAR* GetVersion() const { return m_version.c_str(); }
    void SetPacketLogging(BOOL enable, const BXCHAR* folder);
    void SetCustomMessageNameCallback(MultiplayerCustomNameCallback callback) { m_customNameCallback = callback; }
    virtual void SetPacketCallback(MultiplayerPacketCallback callback) { m_packetCallback = callback; }
    MultiplayerPacketCallback GetPacketCallback() const { return m_packetCallback; }
    void SetDataCallback(MultiplayerDataCallback callback) { m_dataCallback = callback; }
    void SetPacketHandler(IMPPacketHelper* handler) { m_packetHandler = handler; }
    void SetNoRelay(BOOL noRelay) { m_noRelay = noRelay; }
    void SetOnlyLatestQueryReply(BOOL on) { m_onlyLatestQueryReply = on; }
    void SetAttemptLimit(uint32_t limit) { m_attemptLimit = limit; }
    // The socket layer new peers use (tests put loss or a lab between peers); null: plain UDP.
    void SetSocketLayer(RakNet::SocketLayer* layer) { m_socketLayer = layer; }
    // Ports the next start-ups without listed ports bind, the last first; kept over a
    // shut-down that restarts.
    void SetDefaultNATPorts(const std::vector<uint32_t>& ports, BOOL use);
    const std::vector<uint32_t>& GetDefaultNATPorts() const { return m_defaultNatPorts; }

    // --- Start-up and shut-down -----------------------------------------------------------
    BOOL Startup(const MultiplayerStartupSettings* settings = nullptr);
    BOOL StartAsDatabaseServer(uint32_t maximumConnections);
    BOOL StartAsClient(const char* host, uint32_t port);
    BOOL StartAsDatabaseClient(const char* host, uint32_t port);
    // Ends the session with disconnect notices (the game's quit and leave paths).
    virtual void Shutdown() { Shutdown(TRUE); }
    BOOL Shutdown(BOOL sendNotification);
    // At the end of the next packet pass: shut down (with notices when notify is 1) and, with
    // restart, start again with the current settings.
    virtual void RequestShutdown(BOOL restart, BOOL notify);
    virtual void DisconnectAll(BOOL sendNotification);

    BOOL ConnectToServer(const char* host, uint32_t port, uint32_t socketIndex, BOOL addToList);
    BOOL ConnectTo(const char* host, uint32_t port, uint32_t socketIndex, BOOL addToList);
    BOOL ConnectTo(const RakNet::SystemAddress& address, int32_t portOfInterest, BOOL addToList);
    BOOL ConnectToServer(const RakNet::SystemAddress& address, int32_t portOfInterest, BOOL addToList);
    BOOL ReconnectToServer();
    virtual BOOL IsConnectedToServer(BOOL includeInProgress);
    // Whether any system is connected to this engine (a game's host: its guest, its lobby server
    // or both).
    virtual BOOL HasConnectedSystem();
    BOOL AddSocket(uint32_t port, int socketHandle);

    // --- State ----------------------------------------------------------------------------
    BOOL IsStarted() const { return m_started.load(); }
    BOOL IsListening() const { return m_listening; }
    BOOL HasGivenUp() const { return m_gaveUp; }
    // The password this engine's connections present to the system they connect to (empty:
    // none), and whether a host refused it since the last start-up. A listening engine checks
    // its peer's incoming password instead.
    void SetConnectionPassword(const std::string& password) { m_connectionPassword = password; }
    const std::string& GetConnectionPassword() const { return m_connectionPassword; }
    bool WasPasswordRefused() const { return m_passwordRefused; }
    // The password a system connecting to this engine must present (empty: none); kept over
    // restarts of the peer.
    void SetIncomingPassword(const std::string& password);
    const std::string& GetIncomingPassword() const { return m_incomingPassword; }
    uint32_t GetAttemptCount() const { return m_attemptCount; }
    uint32_t GetMaximumConnections() const { return m_maximumConnections; }
    const MultiplayerStartupSettings& GetSettings() const { return m_settings; }
    const BXString& GetOwnGuidText() const { return m_ownGuid; }
    // Copies: the packet pass may switch the server (an accepted connection by another road)
    // while another thread asks.
    RakNet::SystemAddress GetServerAddress() const;
    std::string GetServerHost() const;
    CRakPeerWrapper* GetPeer() const { return m_peer.get(); }
    MPEnginePacketLogger* GetPacketLogger() const { return m_packetLogger.get(); }
    RakNet::NatPunchthroughClient* GetNatClient() const { return m_natClient.get(); }
    RakNet::NatPunchthroughServer* GetNatServer() const { return m_natServer.get(); }
    RakNet::NatPunchthroughDebugInterface_PacketLogger* GetNatDebugLogger() const { return m_natDebugLogger.get(); }
    UPNPNAT* GetUPnP() const { return m_upnp.get(); }
    RakNet::LightweightDatabaseServer* GetDatabaseServer() const { return m_databaseServer.get(); }
    RakNet::LightweightDatabaseClient* GetDatabaseClient() const { return m_databaseClient.get(); }
    // Our own address: as the recorded server sees it once connected (so that it equals the
    // address the server writes into our rows), else the peer's first socket's.
    RakNet::SystemAddress GetInternalAddress() const;
    // The machine's local addresses (through a temporary peer before any start-up).
    const char* GetLocalAddress(uint32_t index);
    bool CollectLocalAddresses(std::vector<std::string>& addresses);

    // --- Messages -------------------------------------------------------------------------
    bool SendBitStream(const RakNet::BitStream& stream, RakNet::PacketPriority priority,
                       RakNet::PacketReliability reliability, int orderingChannel, const RakNet::SystemAddress& address,
                       bool broadcast, bool copyToSelf);
    virtual BOOL SendGameData(const void* data, uint32_t length, int orderingChannel, BOOL loopback, int priority);
    // The copy to ourselves of SendBitStream alone: the stream arrives as a packet from our own
    // address. False without a peer or for an empty stream.
    bool PushLocalPacket(const RakNet::BitStream& stream);
    BOOL SendLobbyChat(const char* text, uint32_t length);
    BOOL SendGameChat(const char* text, uint32_t length, const RakNet::SystemAddress& target);
    BOOL SendSimpleMessage(uint8_t identifier, BOOL toServer, BOOL loopback, int priority);
    void SendDatabaseUpdated(uint32_t updatePriority);
    BOOL SendUnconnected(const RakNet::SystemAddress& target, uint8_t identifier, const void* data, uint32_t length,
                         uint32_t socketIndex);
    // The time-stamped header, the identifier and a u32 value to all, high priority, reliable
    // ordered on channel 5; false when not sent.
    virtual BOOL SendEngineMessage(uint8_t message, int32_t value);
    RakNet::BitStream& GetNoticeData() { return m_noticeData; }
    static std::string GetMessageName(uint8_t identifier) { return GetMultiplayerMessageName(identifier); }

    // --- Packets --------------------------------------------------------------------------
    // 0: the thread only receives and the owner's ProcessPackets handles; 1: the thread runs the
    // whole pass.
    void EnableNetworkThread(int mode);
    bool StartNetworkThread();
    bool StopNetworkThread(bool pause);
    bool ReceiveIntoQueue();
    virtual void ProcessPackets();
    bool HandlePacket(RakNet::Packet* packet, std::string* name = nullptr);
    bool HandleInternalMessage(RakNet::Packet* packet);
    void DeliverPacket(RakNet::Packet* packet, bool timestamped, uint8_t identifier);

    // --- Game table -----------------------------------------------------------------------
    void AddDatabaseTable(const GameTableDescription& description);
    void UpdateDatabaseRecord(const char* tableName, const char* password, IMPGameDataStruct* row);
    // False (with a log line) when the query could not be made: no plugin, no table, or a
    // filter that does not match its column.
    bool QueryDatabaseTable(const char* tableName, const char* queryPassword, uint32_t filterCount,
                            const RakNet::DatabaseFilter* filters, DataStructures::Table* result);
    // Reads an ID_DATABASE_QUERY_REPLY into the table copy and rebuilds the list; false when broken.
    bool ReadQueryReply(const uint8_t* data, size_t length);
    void RebuildGameList(const DataStructures::Table& table);
    void ClearGameList();
    void LockGameList() { m_gameListLock.lock(); }
    void UnlockGameList() { m_gameListLock.unlock(); }
    void UpdateGameData(const DataStructures::Table& table, MultiplayerRowFactory factory,
                        std::vector<IMPGameDataStruct*>& list, int32_t& ownRowId);
    void SetRowFactory(MultiplayerRowFactory factory) { m_rowFactory = factory; }
    // Read between LockGameList and UnlockGameList.
    const std::vector<IMPGameDataStruct*>& GetGameList() const { return m_gameList; }
    BOOL IsGameListUpdated() const { return m_listUpdated; }
    void SetGameListUpdated(BOOL updated) { m_listUpdated = updated; }
    int32_t GetOwnRowId() const { return m_ownRowId; }
    void SetOwnRowId(int32_t id) { m_ownRowId = id; }
    const DataStructures::Table& GetTableCopy() const { return m_tableCopy; }

    // --- NAT ------------------------------------------------------------------------------
    BOOL SetupNATPunchthrough();

    // --- Local address --------------------------------------------------------------------
    void ApplyMultipleIPProtection();

#if BX_WIDE
    // --- The client library's UDP proxy roles ---------------------------------------------
    // Client roles get a proxy client; server roles a coordinator when "Setup" asks for one.
    BOOL SetupUDPProxy();
    // A database-server engine reads its coordinators from "Setup" once, and connects to each
    // one it is not connected to; the login follows the accepted connection.
    void SetupUDPProxyServer();
    void StartProxyServerWatch();
    // Tries the coordinators again from a thread of the engine's, after a lost connection.
    void ReconnectToCoordinators();
    bool IsCoordinatorAddress(const RakNet::SystemAddress& address) const;
    std::vector<RakNet::SystemAddress> GetCoordinators() const;
    RakNet::UDPProxyClient* GetUDPProxyClient() const { return m_proxyClient.get(); }
    RakNet::UDPProxyCoordinator* GetUDPProxyCoordinator() const { return m_proxyCoordinator.get(); }
    RakNet::UDPProxyServer* GetUDPProxyServer() const { return m_proxyServer.get(); }
    CDefaultUDPProxyClientResultHandler* GetProxyClientResultHandler() const;
    // The game table's row removal in either database role (-1 removes nothing).
    void RemoveDatabaseRecord(const char* tableName, const char* password, uint32_t rowId);
#endif

private:
#if BX_WIDE
    // The client library defines these (client/multiplayer), beside the proxy roles: its socket
    // layer (or a test's) with the throttle and the handshake lines on a new peer; a server
    // role's proxy server (call with m_proxyLock held; true when it was made now); the sockets
    // the library forked, closed at shut-down.
    void SetUpLibraryPeer();
    bool AttachProxyServer();
    void ReleaseLibrarySockets();
    void ReleaseProxyRoles();
    void StopProxyThreads();
    bool HandleProxyConnectionEvent(RakNet::Packet* packet);
    static unsigned ProxyServerWatchProc(void* data);
    static unsigned ReconnectProc(void* data);
    bool ProxyThreadSleep(CThread* thread, uint32_t ms);
#endif
    struct ThreadState;
    bool BuildSocketDescriptors(std::vector<RakNet::SocketDescriptor>& descriptors, unsigned& used);
    void RecordServer(const char* host, uint32_t port, uint32_t socketIndex);
    bool BeginMessage(RakNet::BitStream& stream, uint8_t identifier) const;
    void ListPass();
    void RelayClientToClient(RakNet::Packet* packet);
    static unsigned NetworkThreadProc(void* data);
    bool OnNetworkThread() const;
    void DeallocateLists();
    void ReleasePeer();

    BXString m_name = BXTEXT("DefaultMultiplayerEngine");
    std::string m_logName = "DefaultMultiplayerEngine";
    BXString m_ownGuid;
    std::atomic<bool> m_started{false};
    BOOL m_listening = FALSE;
    uint32_t m_maximumConnections = 1;
    std::unique_ptr<CRakPeerWrapper> m_peer;
    std::unique_ptr<MPEnginePacketLogger> m_packetLogger;
    BOOL m_packetLogging = FALSE;
    BXString m_logFolder;
    MultiplayerCustomNameCallback m_customNameCallback = nullptr;
    std::unique_ptr<RakNet::LightweightDatabaseServer> m_databaseServer;
    std::unique_ptr<RakNet::LightweightDatabaseClient> m_databaseClient;
    std::unique_ptr<RakNet::NatPunchthroughClient> m_natClient;
    std::unique_ptr<RakNet::NatPunchthroughServer> m_natServer;
    std::unique_ptr<RakNet::NatPunchthroughDebugInterface_PacketLogger> m_natDebugLogger;
    std::unique_ptr<UPNPNAT> m_upnp;
    MultiplayerStartupSettings m_settings;
    std::vector<uint32_t> m_defaultNatPorts;
    BOOL m_useDefaultNatPorts = FALSE;
    MultiplayerRowFactory m_rowFactory = nullptr;
    std::vector<IMPGameDataStruct*> m_gameList;
    int32_t m_ownRowId = -1;
    BOOL m_listUpdated = FALSE;
    BOOL m_clearBeforeRebuild = TRUE;
    RakNet::BitStream m_noticeData;
    BOOL m_noRelay = FALSE;
    MultiplayerDataCallback m_dataCallback = nullptr;
    MultiplayerPacketCallback m_packetCallback = nullptr;
    IMPPacketHelper* m_packetHandler = nullptr;
    // The server this engine connects to, guarded by m_serverLock: the packet pass (on the
    // network thread in mode 1, on a library thread in the client library) switches it while
    // the owner's thread reads it. The lock is only ever held to copy or assign these three,
    // never around a call out of the engine.
    struct ServerRecord {
        RakNet::SystemAddress address;
        std::string host;
        // The socket the server is reached from: attempts again leave from the same one.
        unsigned socketIndex = 0;
    };
    ServerRecord Server() const;
    mutable std::mutex m_serverLock;
    RakNet::SystemAddress m_serverAddress;
    std::string m_serverHost;
    unsigned m_serverSocketIndex = 0;
    BOOL m_gaveUp = FALSE;
    std::string m_connectionPassword;
    std::string m_incomingPassword;
    void ApplyIncomingPassword();
    bool m_passwordRefused = false;
    const char* PasswordData() const { return m_connectionPassword.empty() ? nullptr : m_connectionPassword.data(); }
    int PasswordLength() const { return static_cast<int>(m_connectionPassword.size()); }
    uint32_t m_attemptCount = 0;
    uint32_t m_attemptLimit = 5;
    BXString m_version = BXTEXT("1.0");
    std::vector<std::string> m_localAddresses;
    BOOL m_requestedShutdown = FALSE;
    BOOL m_notifyOnShutdown = FALSE;
    BOOL m_restartAfterShutdown = FALSE;
    std::vector<RakNet::Packet*> m_threadQueue;
    std::vector<RakNet::Packet*> m_mainList;
    std::unique_ptr<CThread> m_thread;
    std::atomic<bool> m_threadCreated{false};
    std::mutex m_queueLock;
    bool m_threadEnabled = false;
    int m_threadMode = 0;
    std::recursive_mutex m_gameListLock;
    BOOL m_onlyLatestQueryReply = TRUE;
    DataStructures::Table m_tableCopy;
    RakNet::SocketLayer* m_socketLayer = nullptr;
#if BX_WIDE
    std::unique_ptr<RakNet::SocketLayer> m_librarySocketLayer;
    std::unique_ptr<RakNet::UDPProxyClient> m_proxyClient;
    std::unique_ptr<RakNet::UDPProxyCoordinator> m_proxyCoordinator;
    std::unique_ptr<RakNet::UDPProxyServer> m_proxyServer;
    std::unique_ptr<RakNet::UDPProxyClientResultHandler> m_proxyClientHandler;
    std::unique_ptr<RakNet::UDPProxyServerResultHandler> m_proxyServerHandler;
    mutable std::mutex m_proxyLock;                 // the coordinator list and the proxy plugins
    std::vector<RakNet::SystemAddress> m_coordinators;
    std::atomic<uint8_t> m_proxySetupRunning{0};
    std::atomic<uint8_t> m_reconnectRunning{0};
    std::mutex m_proxyThreadLock;                   // the two threads' objects
    std::unique_ptr<CThread> m_watchdog;
    std::unique_ptr<CThread> m_reconnectThread;
#endif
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
