// The client's connectivity as the library builds it.
#include "client/api/LibraryConnectivity.h"

#include "client/api/ConnectionListRows.h"
#include "client/multiplayer/ConnectionCallbacks.h"
#include "client/multiplayer/PlayerDataUpdatedCallback.h"
#include "client/core/ClientConnectivity.h"
#include "client/core/MatchmakingWindow.h"
#include "client/multiplayer/CCheckForAvailableConnectionsHelper.h"
#include "client/multiplayer/ConnectionManager.h"
#include "client/multiplayer/GameConnectivity.h"
#include "client/multiplayer/LibrarySettingsFile.h"
#include "client/multiplayer/MatchConnectivity.h"
#include "client/multiplayer/OverlayStatusWindows.h"

namespace {

// Forwards the calls made through the ClientConnectivity interface to free functions and overlay
// windows, adding no checks or state of its own. Results come back to the caller unchanged, and
// text and address arguments pass through as they are. InstallLibraryConnectivity makes the one
// instance, registers it as the connectivity to use and then sets the default handler for player
// data updates. A new operation therefore needs a member in the interface, an override here and
// the function that does the work.
class LibraryConnectivity final : public ClientConnectivity {
public:
    // The leading :: picks the free function. Without it the name would find this member first,
    // and the call would recurse without end; the same holds for the other overrides that share
    // their function's name.
    void EndConnectionSession(int reason) override { ::EndConnectionSession(reason); }
    void EndConnectionAttempt(int kind) override { ::EndConnectionAttempt(kind); }
    void RemoveKickedPlayer(int32_t playerID, uint32_t action) override { ::RemoveKickedPlayer(playerID, action); }
    bool IsPlayerRoutedThroughPeer(int32_t playerID) override { return ::IsPlayerRoutedThroughPeer(playerID); }
    void SendOtherPlayersConnected(int32_t relayID, int32_t addresseeID, const std::u16string& address, int32_t port,
                                   int32_t connectedID) override
    {
        ::SendOtherPlayersConnected(relayID, addresseeID, address, port, connectedID);
    }
    void SetFacilitator(const std::string& address, uint32_t port) override
    {
        // The connection manager's functions have names of their own, so here and in the two
        // overrides below no :: is needed.
        SetConnectionManagerFacilitator(address, port);
    }
    bool IsEngineRunning() override { return IsConnectionManagerEngineRunning(); }
    bool ConnectToFacilitator() override { return ConnectConnectionManagerToFacilitator(); }
    int InitializeMultiplayerClient(int rejoin) override { return ::InitializeMultiplayerClient(rejoin); }
    uint32_t GetAvailableConnections(const std::u16string& host, uint32_t port) override
    {
        return ::GetAvailableConnections(host, port);
    }
    int FindServerWithAvailableConnections(const std::vector<std::u16string>& hosts,
                                           const std::vector<uint32_t>& ports, uint32_t required,
                                           std::u16string& host, uint32_t& port) override
    {
        // host and port go on as non-const references, so whatever the search writes there reaches
        // the caller directly, beside the returned int.
        return ::FindServerWithAvailableConnections(hosts, ports, required, host, port);
    }
    void SelectLocalConnection() override { ::SelectLocalConnection(); }
    bool OpenLibrarySettingsFile(const std::u16string& folder) override { return ::OpenLibrarySettingsFile(folder); }
    void ShowMatchmakingText(const std::u16string& text) override { CMatchmakingWindow::Show(text); }
    void ShowMessage(const char16_t* text) override { ShowOverlayMessageWindow(text); }
    void ShowNotice(const char16_t* text) override { ShowOverlayNotice(text); }
    void RaiseFacilitatorUnavailable() override { ::RaiseFacilitatorUnavailable(); }
    int32_t RaiseIsConnected(int32_t playerID, const std::u16string& address, uint32_t port) override
    {
        return ::RaiseIsConnected(playerID, address, port);
    }
    void RaisePlayerDataUpdated() override { ::RaisePlayerDataUpdated(); }
};

} // namespace

// The static is initialised on the first call only, so a repeated call installs the same object
// again and makes no second one.
void InstallLibraryConnectivity()
{
    // Never destroyed: the client's workers may still ask during the process's exit.
    static LibraryConnectivity* const connectivity = new LibraryConnectivity;
    SetClientConnectivity(connectivity);
    SetDefaultPlayerDataUpdatedHandler(&QPLDefaultPlayerDataUpdatedCallback);
}
