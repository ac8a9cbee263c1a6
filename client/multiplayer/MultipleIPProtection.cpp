// The library's choice of the local address its sockets bind ("Multiple IP protection").
#include <mutex>
#include <string>

#include "client/multiplayer/CCheckForAvailableConnectionsHelper.h"
#include "client/multiplayer/LibrarySocketLayer.h"
#include "client/multiplayer/QPLConnectionManager.h"
#include "engine/multiplayer/MultiplayerMessages.h"
#include "engine/foundation/DebugLog.h"
#include "platform/win32/Time.h"
#include "platform/win32/WinSock2.h"

namespace {

std::mutex g_choiceLock;
DWORD g_lastChoice = 0;
bool g_chosen = false;

// The local address of the route toward the target: a UDP socket connected to it (nothing is
// sent) tells which of the machine's addresses the system would use. Empty when there is no
// route, or when it is the loopback or a broadcast address.
std::string FindRouteLocalAddress(const RakNet::SystemAddress& target)
{
    WSADATA data;
    if (WSAStartup(0x0202, &data) != 0) return {};
    std::string found;
    const SOCKET sock = socket(AF_INET, SOCK_DGRAM, 0);
    if (sock == INVALID_SOCKET) {
        TimeStampedDebugMessage("Multiple IP protection: FAILED - Could not create socket (CONNECTION ACTIVITY)");
    } else {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(target.GetPort());
        to.sin_addr.S_un.S_addr = target.binaryAddress;
        sockaddr_in local{};
        int size = sizeof local;
        if (connect(sock, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
            getsockname(sock, reinterpret_cast<sockaddr*>(&local), &size) == 0) {
            const in_addr address = local.sin_addr;
            const uint8_t first = address.S_un.S_un_b.s_b1;
            if (address.S_un.S_addr != 0 && address.S_un.S_addr != 0xFFFFFFFFu && first != 127)
                found = inet_ntoa(address);
        }
        closesocket(sock);
    }
    WSACleanup();
    return found;
}

} // namespace

void ApplyMultipleIPProtection(const RakNet::SystemAddress* toward)
{
    // The facilitator is read before the choice's lock: the manager holds its own lock while
    // its engine starts, and the start comes here.
    QPLConnectionManager& manager = QPLConnectionManager::Instance();
    const std::string facilitatorHost = manager.GetFacilitatorHost();
    const uint32_t facilitatorPort = manager.GetFacilitatorPort();
    std::lock_guard<std::mutex> hold(g_choiceLock);
    const DWORD now = GetTickCount();
    if (g_chosen && now - g_lastChoice < 2000) {
        const std::u16string current = GetBindingAddressW();
        if (!current.empty())
            TimeStampedDebugMessage(u"Multiple IP protection: Forcing to local ip %S (CONNECTION ACTIVITY)",
                                    GetBindingAddress().c_str());
        else
            TimeStampedDebugMessage("Multiple IP protection: No local ip to force to could be found (CONNECTION ACTIVITY)");
        return;
    }
    // The probe: the settings' probe host, else the address the caller will contact, else the
    // facilitator.
    RakNet::SystemAddress probe;
    bool haveProbe = false;
    const std::string& setting = GetMultiplayerEngineSettings().localAddressProbe;
    if (!setting.empty()) {
        haveProbe = ParseSystemAddress(probe, setting.c_str(), 80);
    } else if (toward && toward->IsAssigned()) {
        probe = *toward;
        haveProbe = true;
    } else if (!facilitatorHost.empty()) {
        haveProbe = ParseSystemAddress(probe, facilitatorHost.c_str(), static_cast<uint16_t>(facilitatorPort));
    }
    std::string found;
    if (haveProbe) {
        if (!probe.GetPort()) probe.SetPort(80);
        found = FindRouteLocalAddress(probe);
    }
    if (!found.empty()) {
        g_chosen = true;
        g_lastChoice = now;
        TimeStampedDebugMessage(u"Multiple IP protection: Forcing to local ip %S (CONNECTION ACTIVITY)", found.c_str());
    } else {
        g_chosen = false;
        TimeStampedDebugMessage("Multiple IP protection: No local ip to force to could be found (CONNECTION ACTIVITY)");
    }
    SetBindingAddress(found);
}

void SelectLocalConnection()
{
    ApplyMultipleIPProtection();
}
