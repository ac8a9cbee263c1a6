// The record of the library's handed-out blocks, shared by every thread that calls an export.
#include "client/core/BlockRegistry.h"

#include "engine/foundation/DebugLog.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct Registry {
    Registry() { ring.reserve(BlockRegistry::kReleasedWindow); }

    std::mutex lock;
    std::unordered_map<const void*, size_t> live;
    // The addresses of the latest releases (at most kReleasedWindow, the oldest overwritten): an
    // address is Released while the window holds it and it was not handed out again since. A
    // record of every release ever made grew without end wherever freed addresses are not
    // reused at once (the address sanitizer's quarantine, large blocks given back to the system).
    std::vector<const void*> ring;
    size_t next = 0;   // the oldest entry once the ring is full
    struct Mark {
        size_t entries = 0;   // its entries in the ring
        bool released = false;
    };
    std::unordered_map<const void*, Mark> released;

    void Remember(const void* block)
    {
        if (ring.size() < BlockRegistry::kReleasedWindow) {
            ring.push_back(block);
        } else {
            auto oldest = released.find(ring[next]);
            if (oldest != released.end() && --oldest->second.entries == 0) released.erase(oldest);
            ring[next] = block;
            next = (next + 1) % BlockRegistry::kReleasedWindow;
        }
        Mark& mark = released[block];
        ++mark.entries;
        mark.released = true;
    }
};

// Never destroyed: exports may run from other libraries' destructors after ours.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

} // namespace

void* BlockRegistry::Allocate(size_t size)
{
    void* block = std::calloc(size ? size : 1, 1);
    if (!block)
        return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (auto it = r.released.find(block); it != r.released.end()) it->second.released = false;
    r.live.emplace(block, size);
    return block;
}

bool BlockRegistry::Release(void* block, const char* what)
{
    if (!block)
        return false;
    Registry& r = TheRegistry();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.live.find(block);
        if (it != r.live.end()) {
            r.live.erase(it);
            r.Remember(block);
            std::free(block);
            return true;
        }
    }
    DebugError("%s: %p is not a live block of the library; left alone", what ? what : "release", block);
    return false;
}

BlockRegistry::State BlockRegistry::Query(const void* block, size_t* size)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.live.find(block);
    if (it != r.live.end()) {
        if (size)
            *size = it->second;
        return State::Live;
    }
    auto mark = r.released.find(block);
    return mark != r.released.end() && mark->second.released ? State::Released : State::Unknown;
}

size_t BlockRegistry::LiveCount()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.live.size();
}

void* AllocateArray(size_t count, size_t elementSize)
{
    if (elementSize && count > SIZE_MAX / elementSize)
        return nullptr;
    return BlockRegistry::Allocate(count * elementSize);
}
