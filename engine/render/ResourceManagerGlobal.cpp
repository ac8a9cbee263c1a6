// The global resource manager's accessor, alone in its file so that programs without the
// renderer core may answer it themselves.
#include "engine/render/CResourceManager.h"

CResourceManager* GetResourceManager() { return ResourceManagerSlot().load(); }
