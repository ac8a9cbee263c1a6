// The candidate looks' service in use.
#include "game/campaign/CandidateLooks.h"

#include <atomic>

namespace {
// Installed on the main thread at start-up; the candidate file list may ask from a loading thread.
std::atomic<ICandidateLooks*> g_looks{nullptr};
}  // namespace

void SetCandidateLooks(ICandidateLooks* looks) { g_looks.store(looks); }
ICandidateLooks* GetCandidateLooks() { return g_looks.load(); }
