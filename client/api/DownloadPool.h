// The memory pool of downloaded blocks: the HTTP transport allocates response bodies from it
// and QPLFreeDownloadedBlock gives them back. It lives as long as the library, so a block
// fetched before the client was shut down can still be freed.
#pragma once

class MemManager;

// The pool "ZuviredHTTPPoster". Callers hold DownloadPoolLock while they use it.
MemManager& DownloadPool();
// The pool has no lock of its own; downloads and releases run on several threads.
class DownloadPoolGuard {
public:
    DownloadPoolGuard();
    ~DownloadPoolGuard();
    DownloadPoolGuard(const DownloadPoolGuard&) = delete;
    DownloadPoolGuard& operator=(const DownloadPoolGuard&) = delete;
};

// Returns *block to the pool (an unknown block is logged by the pool and kept) and sets
// *block to null.
void FreeDownloadedBlock(void** block);
