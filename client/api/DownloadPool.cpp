// The library-wide pool of downloaded blocks and its lock.
#include "client/api/DownloadPool.h"

#include "engine/foundation/MemManager.h"

#include <mutex>

namespace {

std::mutex& PoolLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

} // namespace

MemManager& DownloadPool()
{
    // Never destroyed: blocks may still be live when the library unloads.
    static MemManager* pool = new MemManager("ZuviredHTTPPoster");
    return *pool;
}

DownloadPoolGuard::DownloadPoolGuard() { PoolLock().lock(); }
DownloadPoolGuard::~DownloadPoolGuard() { PoolLock().unlock(); }

void FreeDownloadedBlock(void** block)
{
    DownloadPoolGuard guard;
    DownloadPool().Free(block);
    *block = nullptr;
}
