// The icon manager's operations as the map display installs them.
#include "game/shell/MapIconTarget.h"

#include <atomic>

namespace {
std::atomic<const MapIconOperations*> g_operations{nullptr};
}  // namespace

void SetMapIconOperations(const MapIconOperations* operations) { g_operations.store(operations); }
const MapIconOperations* GetMapIconOperations() { return g_operations.load(); }
