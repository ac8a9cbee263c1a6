// The process-wide registry of material names that model files refer to.
#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/scene/CXFileMaterial.h"

namespace {

// Maps material names to ids under one lock and remembers the highest id registered.
std::mutex g_materialLock;
std::map<std::string, uint32_t> g_materialIds;
uint32_t g_maxMaterialId = 0;

} // namespace

void RegisterMaterialName(const char* name, uint32_t id)
{
    if (!name) return;
    std::lock_guard<std::mutex> lock(g_materialLock);
    // A name registered again takes the new id.
    g_materialIds[name] = id;
    if (id >= g_maxMaterialId) g_maxMaterialId = id;
}

// Only the names go; the highest id keeps its value.
void ClearRegisteredMaterials()
{
    std::lock_guard<std::mutex> lock(g_materialLock);
    g_materialIds.clear();
}

int32_t GetMaxRegisteredMaterialID()
{
    std::lock_guard<std::mutex> lock(g_materialLock);
    // Capped because a plain cast would turn 0x80000000 negative; it gives 2147483647 instead.
    return static_cast<int32_t>(std::min<uint32_t>(g_maxMaterialId, INT32_MAX));
}

int32_t FindRegisteredMaterialIDByName(const char* name)
{
    {
        // The inner block frees the lock before the warning is written.
        std::lock_guard<std::mutex> lock(g_materialLock);
        if (name) {
            const auto found = g_materialIds.find(name);
            if (found != g_materialIds.end()) return static_cast<int32_t>(std::min<uint32_t>(found->second, INT32_MAX));
        }
    }
    EchoDebugMessage("WARNING: (CXFileData) FindRegisteredMaterialIDByName could not find registered material with "
                     "name '%s'",
                     name ? name : "");
    // Ids are capped to stay non-negative, so -1 can only mean not found.
    return -1;
}

