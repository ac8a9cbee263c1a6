// The record of the library's handed-out blocks, shared by every thread that calls an export.
#include "client/api/BlockRegistry.h"

#include "engine/foundation/DebugLog.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace {

struct Registry {
    std::mutex lock;
    std::unordered_map<const void*, size_t> live;
    // Addresses given back; an address leaves this set when malloc hands it out again, so the
    // set stays within the heap's own peak size.
    std::unordered_set<const void*> released;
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
    r.released.erase(block);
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
            r.released.insert(block);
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
    return r.released.count(block) ? State::Released : State::Unknown;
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
