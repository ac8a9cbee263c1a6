// Stand-ins for the scene services the hierarchy allocator uses.
#include "tests/engine/render/SceneStandIns.h"

#include <cstring>

namespace {
int32_t g_maxMaterialId = -1;
}

namespace bxtest {
void SetMaxRegisteredMaterialID(int32_t id) { g_maxMaterialId = id; }
} // namespace bxtest

int32_t GetMaxRegisteredMaterialID() { return g_maxMaterialId; }

int32_t FindRegisteredMaterialIDByName(const char* name)
{
    if (name && std::strcmp(name, "DEFAULT") == 0) return 0;
    return -1;
}
