// What the client asks of the layers the library builds above it: the connection manager and
// the facilitators' availability, the peers' routing, the overlay's windows and the program's
// connection callbacks. The client core links none of them; the library's start-up installs the
// one implementation before it makes the client. Until then each call does what it would do
// with no connection layer and no overlay: nothing, or a refusal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reasons of EndConnectionSession.
constexpr int kEndSessionStart = 0;      // the game starts
constexpr int kEndSessionQuit = 1;       // the user leaves (quit, queue removals)
constexpr int kEndSessionCancel = 2;     // the host cancels
constexpr int kEndSessionNewGame = 3;    // a game is created, joined or rematched
constexpr int kEndSessionClientDestroyed = 4;   // the client object goes (the end is waited for)

// The kind of connection attempt the match-ready handling ends (the lobby's peer search).
constexpr int kConnectionAttemptLobby = 3;

class ClientConnectivity {
public:
    virtual ~ClientConnectivity() = default;

    // The running connection session ends (at most once per session) with the reason.
    virtual void EndConnectionSession(int reason) = 0;
    // The running connection attempt of that kind stops; nothing when none runs.
    virtual void EndConnectionAttempt(int kind) = 0;
    // The kicked player's connection is dropped for the kick's action.
    virtual void RemoveKickedPlayer(int32_t playerID, uint32_t action) = 0;
    // True when the peer-routing table routes the player through another peer.
    virtual bool IsPlayerRoutedThroughPeer(int32_t playerID) = 0;
    // Tells the addressee (at address:port) that the relay is directly connected to the player.
    virtual void SendOtherPlayersConnected(int32_t relayID, int32_t addresseeID, const std::u16string& address,
                                           int32_t port, int32_t connectedID) = 0;

    // The connection manager: its facilitator (8-bit address), whether its engine runs, its
    // connection to the facilitator and the start of its client thread (non-zero: started).
    virtual void SetFacilitator(const std::string& address, uint32_t port) = 0;
    virtual bool IsEngineRunning() = 0;
    virtual bool ConnectToFacilitator() = 0;
    virtual int InitializeMultiplayerClient(int rejoin) = 0;

    // Free connections of the facilitator at host and port (the default port for 0); 0 on failure.
    virtual uint32_t GetAvailableConnections(const std::u16string& host, uint32_t port) = 0;
    // 1 and the chosen server when one of the listed servers answered with the required count.
    virtual int FindServerWithAvailableConnections(const std::vector<std::u16string>& hosts,
                                                   const std::vector<uint32_t>& ports, uint32_t required,
                                                   std::u16string& host, uint32_t& port) = 0;
    // The local address through which this host reaches the internet becomes the sockets' one.
    virtual void SelectLocalConnection() = 0;
    // The library's settings file of the application folder; true when one is open afterwards.
    virtual bool OpenLibrarySettingsFile(const std::u16string& folder) = 0;

    // The overlay's windows: the matchmaking text, the top message and the centred notice.
    virtual void ShowMatchmakingText(const std::u16string& text) = 0;
    virtual void ShowMessage(const char16_t* text) = 0;
    virtual void ShowNotice(const char16_t* text) = 0;

    // The program's callbacks (else the library's own handling): no facilitator reachable,
    // whether the program is already connected to the peer (0 without a callback), and a change
    // of the current game's players or their connection states.
    virtual void RaiseFacilitatorUnavailable() = 0;
    virtual int32_t RaiseIsConnected(int32_t playerID, const std::u16string& address, uint32_t port) = 0;
    virtual void RaisePlayerDataUpdated() = 0;
};

// The installed implementation, else the one that does nothing.
ClientConnectivity& GetClientConnectivity();
// Installs the implementation (it must outlive every client); null goes back to none.
void SetClientConnectivity(ClientConnectivity* connectivity);
