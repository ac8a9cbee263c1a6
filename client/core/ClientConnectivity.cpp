// The connectivity the client reaches until the library installs its own.
#include "client/core/ClientConnectivity.h"

#include <atomic>

namespace {

// Gives the client one place from which to reach the connection layer and the overlay, whether or
// not they are there yet. GetClientConnectivity hands out the installed implementation, or this
// fallback, whose calls do nothing or answer false or 0. Installing and looking up share a single
// atomic pointer and take no lock.
class NoConnectivity final : public ClientConnectivity {
public:
    void EndConnectionSession(int) override {}
    void EndConnectionAttempt(int) override {}
    void RemoveKickedPlayer(int32_t, uint32_t) override {}
    bool IsPlayerRoutedThroughPeer(int32_t) override { return false; }
    void SendOtherPlayersConnected(int32_t, int32_t, const std::u16string&, int32_t, int32_t) override {}
    void SetFacilitator(const std::string&, uint32_t) override {}
    bool IsEngineRunning() override { return false; }
    bool ConnectToFacilitator() override { return false; }
    int InitializeMultiplayerClient(int) override { return 0; }
    uint32_t GetAvailableConnections(const std::u16string&, uint32_t) override { return 0; }
    int FindServerWithAvailableConnections(const std::vector<std::u16string>&, const std::vector<uint32_t>&,
                                           uint32_t, std::u16string&, uint32_t&) override
    {
        // Leaves the host and port outputs as they were, so a caller must test the result before
        // using them.
        return 0;
    }
    void SelectLocalConnection() override {}
    bool OpenLibrarySettingsFile(const std::u16string&) override { return false; }
    void ShowMatchmakingText(const std::u16string&) override {}
    void ShowMessage(const char16_t*) override {}
    void ShowNotice(const char16_t*) override {}
    void RaiseFacilitatorUnavailable() override {}
    int32_t RaiseIsConnected(int32_t, const std::u16string&, uint32_t) override { return 0; }
    void RaisePlayerDataUpdated() override {}
};

// Set by the library's start-up, read by the client's threads.
std::atomic<ClientConnectivity*> g_installed{nullptr};

} // namespace

ClientConnectivity& GetClientConnectivity()
{
    // Never destroyed: a worker of the client may still ask during the process's exit.
    static NoConnectivity* const none = new NoConnectivity;
    // Loaded once into a local: testing and dereferencing g_installed separately could meet a null
    // stored in between. The acquire pairs with the release in SetClientConnectivity, so a thread
    // that sees the pointer also sees the object fully built.
    ClientConnectivity* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : *none;
}

// Keeps only the pointer: the caller still owns the object, and a replaced one is not deleted
// here. The store waits for nobody, so a thread that already holds the earlier reference may go on
// calling through it.
void SetClientConnectivity(ClientConnectivity* connectivity)
{
    g_installed.store(connectivity, std::memory_order_release);
}
