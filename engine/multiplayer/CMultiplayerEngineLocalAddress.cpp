// The multiplayer engine's choice of the local address ("Multiple IP protection").
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/SystemInfo.h"
#include "platform/win32/Time.h"

using RakNet::SystemAddress;

namespace {
// Finds which of the machine's IPv4 addresses the system would use as source towards a probe
// address, and passes it to SetForcedLocalAddress. One mutex is held for the whole choice. A
// successful choice stands for two seconds, so calls close together only log it; a search that
// finds nothing is not remembered, and the next call searches again.
std::mutex g_localAddressMutex;
DWORD g_lastLocalAddressChoice = 0;
bool g_localAddressChosen = false;
} // namespace

void CMultiplayerEngine::ApplyMultipleIPProtection()
{
    std::lock_guard<std::mutex> guard(g_localAddressMutex);
    const DWORD now = GetTickCount();
    // The unsigned subtraction stays right when the tick count wraps to zero: with the last choice
    // at 0xFFFFFFFB and now at 5, the difference is 10.
    if (g_localAddressChosen && now - g_lastLocalAddressChoice < 2000) {
        const char* forced = GetForcedLocalAddress();
        if (forced && *forced)
            TimeStampedDebugMessage("Multiple IP protection: Forcing to local ip %s (CONNECTION ACTIVITY)", forced);
        else
            TimeStampedDebugMessage("Multiple IP protection: No local ip to force to could be found (CONNECTION ACTIVITY)");
        return;
    }
    // The route to the address we will contact (or the one the settings name) tells which of
    // the machine's addresses to use; a connected UDP socket finds it without sending anything.
    SystemAddress probe;
    const std::string& setting = GetMultiplayerEngineSettings().localAddressProbe;
    bool haveProbe = !setting.empty() ? ParseSystemAddress(probe, setting.c_str(), 80) : false;
    // A setting that is filled in but can't be parsed doesn't fall back to the server list; the
    // search then ends with no address.
    if (!haveProbe && setting.empty() && !m_settings.servers.empty()) {
        probe = m_settings.servers.front().address;
        haveProbe = true;
    }
    std::string found;
    if (haveProbe) {
        const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (sock < 0) {
            TimeStampedDebugMessage("Multiple IP protection: FAILED - Could not create socket (CONNECTION ACTIVITY)");
            // Leaves the forced address as it was, unlike a search that finds nothing, which
            // clears it with nullptr below.
            return;
        }
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = probe.binaryAddress;
        target.sin_port = htons(probe.GetPort() ? probe.GetPort() : 80);
        sockaddr_in local{};
        socklen_t size = sizeof local;
        if (::connect(sock, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0 &&
            ::getsockname(sock, reinterpret_cast<sockaddr*>(&local), &size) == 0) {
            const uint32_t address = ntohl(local.sin_addr.s_addr);
            if (address != 0 && address != 0xFFFFFFFFu && (address >> 24) != 127) {
                char text[INET_ADDRSTRLEN] = {};
                inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
                found = text;
                g_localAddressChosen = true;
                g_lastLocalAddressChoice = now;
            }
        }
        ::close(sock);
    }
    if (!found.empty())
        TimeStampedDebugMessage("Multiple IP protection: Forcing to local ip %s (CONNECTION ACTIVITY)", found.c_str());
    else
        TimeStampedDebugMessage("Multiple IP protection: No local ip to force to could be found (CONNECTION ACTIVITY)");
    SetForcedLocalAddress(found.empty() ? nullptr : found.c_str());
}
