// The process-wide proxy registry, guarded by its own lock (written on the engine's network
// thread, read by the connection manager).
#include "client/multiplayer/ProxyRegistry.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/foundation/StringUtils.h"

namespace {

// Keeps a list of target and proxy address pairs and looks up a target by its proxy. The list and
// its mutex are function-local statics, created on first use, and the public functions take the
// mutex before they touch the list. Recording removes the target's old pair first, so a target
// appears at most once.
struct Entry {
    RakNet::SystemAddress target;
    RakNet::SystemAddress proxy;
};

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::vector<Entry>& Entries()
{
    static std::vector<Entry> entries;
    return entries;
}

} // namespace

void RecordProxiedAddress(const RakNet::SystemAddress& target, const RakNet::SystemAddress& proxy)
{
    std::lock_guard lock(Lock());
    std::vector<Entry>& entries = Entries();
    const auto old = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.target == target; });
    if (old != entries.end()) entries.erase(old);
    entries.push_back({target, proxy});
}

bool FindProxiedTarget(std::u16string& address, uint32_t& port)
{
    RakNet::SystemAddress proxy;
    const std::string text = ToUtf8(address.c_str());
    // The port is checked before it is narrowed to 16 bits; otherwise 65537 would match an entry
    // for port 1.
    if (text.empty() || port > 65535 || !proxy.SetBinaryAddress(text.c_str())) return false;
    proxy.SetPort(static_cast<uint16_t>(port));
    std::lock_guard lock(Lock());
    for (const Entry& entry : Entries()) {
        // If several targets share a proxy, the one recorded earliest is returned.
        if (entry.proxy != proxy) continue;
        address = ToUtf16(entry.target.ToString(false).c_str());
        port = entry.target.GetPort();
        return true;
    }
    return false;
}

void ClearProxyRegistry()
{
    std::lock_guard lock(Lock());
    Entries().clear();
}

size_t ProxyRegistryCount()
{
    std::lock_guard lock(Lock());
    return Entries().size();
}
