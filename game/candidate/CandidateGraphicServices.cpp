// The registered candidate creator services.
#include "game/candidate/CandidateGraphicServices.h"

#include <atomic>

namespace {

// Holds the registered creator services in an atomic pointer, so that threads can set and read it
// without a lock.
std::atomic<ICandidateCreatorServices*> g_services{nullptr};

} // namespace

void SetCandidateCreatorServices(ICandidateCreatorServices* services) { g_services.store(services); }
ICandidateCreatorServices* GetCandidateCreatorServices() { return g_services.load(); }
