// The resource manager's texture lookup by file name, alone in its file so that programs
// without the renderer core may answer it themselves.
#include "engine/render/CResourceManager.h"

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/ResourceTasks.h"
#include "platform/win32/Files.h"

CTextureWrapper* CResourceManager::GetTexture(const char* name, bool create, bool defer, bool warnIfMissing,
                                              int32_t mipLevels)
{
    const std::string key = Resolve(name);
    if (key.empty()) {
        // Asked every frame by whoever draws it: the name is told once. A picture a queued save
        // is still writing (a candidate's portrait made on the render thread) joins the index
        // once written, and is not missing.
        if (warnIfMissing && name && *name && !IsIndexNameBeingSaved(name)) {
            RecursiveLockGuard guard(&m_lock);
            if (m_unindexedTextures.insert(name).second)
                DebugMessage("Texture %s not found in the resource index", name);
        }
        return nullptr;
    }
    const bool deferred = MustDefer(defer);
    return GetCached(m_textures, key, create, [&](CTextureWrapper** out) -> HRESULT {
        if (warnIfMissing && !PathFileExistsA(key.c_str())) DebugMessage("Texture %s does not exist", key.c_str());
        CDrawManager* manager = GetDrawManager();
        return manager ? manager->CreateTextureFromFile(key.c_str(), out, deferred, mipLevels, nullptr, 0, nullptr)
                       : E_FAIL;
    });
}
