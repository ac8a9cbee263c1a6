// The resource manager is not part of the program yet: there is none, and no texture is found.
// The resource manager's work deletes this file.
#include "engine/render/CResourceManager.h"

CResourceManager* GetResourceManager() { return nullptr; }
CTextureWrapper* CResourceManager::GetTexture(const char*, bool, bool, bool, int32_t) { return nullptr; }
