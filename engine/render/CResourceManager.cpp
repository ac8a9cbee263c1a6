// The resource manager: caches, the common Get sequence, texture packs, device loss,
// maintenance and the leak report.
#include "engine/render/CResourceManager.h"

#include <cmath>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CCubeTextureWrapper.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CReloadGraphicTask.h"
#include "engine/render/CSpriteWrapper.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/CVolumeTextureWrapper.h"
#include "engine/render/IGFXAnimationController.h"
#include "engine/render/IKVPack.h"
#include "engine/scene/CFrameHierarchyWrapper.h"
#include "engine/scene/IAnimationManager.h"
#include "engine/scene/ISkinnedModelWorkingPalette.h"

namespace {
// Building a std::string from a null pointer is undefined, so getters that use the raw name as
// cache key pass it through here.
std::string Str(const char* text) { return text ? text : ""; }

// Skips null entries, so the callback can use its pointer unchecked. The callback must not add or
// remove entries in the same map while the loop runs.
template <typename W, typename F>
void ForEach(std::map<std::string, W*>& cache, F f)
{
    for (auto& [key, wrapper] : cache)
        if (wrapper) f(wrapper);
}

// Gives back the cache's own reference to each wrapper. A count above zero afterwards means
// somebody else still holds it, and that is logged as a leak.
template <typename W>
void ReportCache(std::map<std::string, W*>& cache, const char* kind)
{
    for (auto& [key, wrapper] : cache) {
        if (!wrapper) continue;
        // Copied before Release, which may destroy the wrapper and its path with it.
        const std::string path = wrapper->GetPath();
        const LONG left = wrapper->Release();
        if (left != 0)
            DebugMessage("Resource Manager leaked resource: %s: %s %d refs", kind, path.c_str(), static_cast<int>(left));
    }
    cache.clear();
}

// A count of 1 means the cache is the sole holder. The wrapper stays in the map and only its
// loaded object is dropped, so the name is still found later.
template <typename W>
void MaintainCache(std::map<std::string, W*>& cache)
{
    for (auto& [key, wrapper] : cache)
        if (wrapper && wrapper->IsLoaded() && wrapper->GetRefCount() == 1) wrapper->ReleaseObject();
}
} // namespace

// A function-local static is set up on first call, under the language's own guard, so the slot is
// ready even for code that runs during static initialisation.
std::atomic<CResourceManager*>& ResourceManagerSlot()
{
    static std::atomic<CResourceManager*> slot{nullptr};
    return slot;
}

CResourceManager::CResourceManager() = default;

// The order matters. The animation manager is shut down first but kept until ReportLeaks has
// emptied the caches, because frame hierarchies are created with its working palette. Its own
// reference goes last, and a count left over is logged.
CResourceManager::~CResourceManager()
{
    if (m_animationManager) m_animationManager->Shutdown();
    ReportLeaks();
    if (m_animationManager) {
        const LONG left = m_animationManager->Release();
        m_animationManager = nullptr;
        if (left != 0) DebugMessage("WARNING: Animation Manager has leaked.  Refs: %d", static_cast<int>(left));
    }
    CResourceManager* self = this;
    // Clears the slot only if it still names this object. CreateResourceManager deletes the loser
    // of a creation race through this destructor, and a plain store of null would wipe out the
    // winner. The exchange writes to its first argument on failure, hence the local copy of this.
    ResourceManagerSlot().compare_exchange_strong(self, nullptr);
}

// ---- the common Get sequence -------------------------------------------------------------------

bool CResourceManager::MustDefer(bool defer) const
{
    // Deferral is forced on any thread that isn't the device thread, whatever the caller asked.
    // Without a draw manager the caller's wish stands, and the creation callbacks then return
    // E_FAIL.
    if (defer) return true;
    CDrawManager* manager = GetDrawManager();
    return manager && !manager->IsDeviceThread();
}

void CResourceManager::QueueReload(CGraphicWrapper* wrapper)
{
    CDrawManager* manager = GetDrawManager();
    // TryMarkReloadPending comes last because it changes the wrapper: an earlier exit must not
    // leave a mark with no task behind it. The mark also keeps one wrapper from being queued
    // twice, and a wrapper whose load failed is left alone until Restore clears that flag.
    if (!manager || wrapper->HasLoadFailed() || !wrapper->TryMarkReloadPending()) return;
    auto* task = new (std::nothrow) CReloadGraphicTask(wrapper);
    if (!task) {
        // Without this the wrapper would stay marked as pending with no task to load it, and later
        // requests would be turned away.
        wrapper->ClearReloadPending();
        return;
    }
    task->SetThreadSafe(1);   // the asking thread and the render thread both release it
    // Holds the task for the length of the QueueTask call. Once it is released below, this
    // function must not touch the task again, as the render thread may already have finished with
    // it.
    task->AddRef();
    manager->QueueTask(task);
    task->Release();
}

// GetTexture lives in its own file (CResourceManagerTexture.cpp).

// Several packs carry pictures of one name with different looks, so a pack's picture is
// cached under its pack as well as its name.
std::string CResourceManager::PackTextureKey(const char* packName, const char* member)
{
    // Pack "ui" and member "a.png" give "ui|a.png". Null counts as empty, and an empty member
    // gives the bare prefix "ui|", which ForgetTexturePack uses to find a pack's entries.
    return std::string(packName ? packName : "") + '|' + (member ? member : "");
}

// Finds or creates a picture under one of two kinds of key: the pack key when a pack is named,
// otherwise the plain name. Unlike the file-based getters below, it doesn't pass the name through
// Resolve.
CTextureWrapper* CResourceManager::GetTextureFromPack(const char* name, const char* packName, bool create, bool defer)
{
    if (!name || !*name) return nullptr;
    const bool deferred = MustDefer(defer);
    const bool inPack = packName && *packName;
    std::string key = inPack ? PackTextureKey(packName, name) : std::string(name);
    if (!inPack) {
        // A caller naming no pack still finds a picture an earlier pack load registered.
        RecursiveLockGuard guard(&m_lock);
        // A texture cached under the plain name wins. Otherwise m_packMembers translates the name
        // to a pack key, for example "a.png" to "ui|a.png". The second count is needed because
        // RemoveTexture can drop a texture while its member entry stays.
        if (!m_textures.count(key)) {
            auto member = m_packMembers.find(key);
            if (member != m_packMembers.end() && m_textures.count(member->second)) key = member->second;
        }
    }
    return GetCached(m_textures, key, create, [&](CTextureWrapper** out) -> HRESULT {
        CDrawManager* manager = GetDrawManager();
        if (!manager) return E_FAIL;
        if (!packName || !*packName) return manager->CreateTextureFromFile(name, out, deferred, -1, nullptr, 0, nullptr);
        IKVPackManager* packs = GetGlobalPackManager();
        IKVPack* pack = packs ? packs->GetPack(packName, true) : nullptr;
        if (!pack) return E_FAIL;
        const BYTE* bytes = pack->GetMemberData(name);
        // The size is asked for only when the member has data. A missing or empty member ends in
        // E_FAIL, not in a texture made from nothing.
        const DWORD size = bytes ? pack->GetMemberSize(name) : 0;
        const HRESULT hr = (bytes && size) ? manager->CreateTextureFromFile(name, out, deferred, 1, bytes, size, packName)
                                           : E_FAIL;
        // Released after the creation call, since the bytes passed to it come from the pack.
        pack->Release();
        return hr;
    });
}

// The lookup sees just the name: size, format and usage matter only when the texture is created. A
// name already in the map is found whatever dimensions are passed, so different textures need
// different names.
CTextureWrapper* CResourceManager::GetUnmanagedTexture(const char* name, int32_t width, int32_t height,
                                                       int32_t mipLevels, int32_t format, int32_t usage, bool create,
                                                       bool defer)
{
    const bool deferred = MustDefer(defer);
    return GetCached(m_unmanagedTextures, Str(name), create, [&](CTextureWrapper** out) -> HRESULT {
        CDrawManager* manager = GetDrawManager();
        const HRESULT hr =
            manager ? manager->CreateTexture(name, out, width, height, mipLevels, format, usage, deferred) : E_FAIL;
        if (FAILED(hr)) DebugError("Resource Manager Failed to create unmanaged texture: %s", Str(name).c_str());
        return hr;
    });
}

CSurfaceWrapper* CResourceManager::GetSurface(const char* name, int32_t width, int32_t height, int32_t format,
                                              int32_t pool, bool create, bool defer)
{
    // A name that Resolve can't turn into a path may still stand for a surface made from its
    // dimensions. The raw name then becomes the key, provided at least one dimension is given: 256
    // by -1 goes on, -1 by -1 returns null.
    std::string key = Resolve(name);
    if (key.empty()) {
        if (!name || (width == -1 && height == -1)) return nullptr;
        key = name;
    }
    const bool deferred = MustDefer(defer);
    return GetCached(m_surfaces, key, create, [&](CSurfaceWrapper** out) -> HRESULT {
        CDrawManager* manager = GetDrawManager();
        return manager ? manager->CreateSurface(key.c_str(), width, height, format, out, deferred, pool, 0, 0, nullptr)
                       : E_FAIL;
    });
}

// Takes no defer flag and doesn't consult MustDefer, unlike the texture and buffer getters. The
// name alone is the key, so a second request with another size or format finds the first entry.
CRenderTargetSurfaceWrapper* CResourceManager::GetRenderTargetSurface(const char* name, int32_t width,
                                                                      int32_t height, int32_t format,
                                                                      int32_t multiSampleType,
                                                                      uint32_t multiSampleQuality, bool create)
{
    // A null pointer can't become a std::string key, so it is turned away before the cache is
    // reached.
    if (!name) return nullptr;
    return GetCached(m_renderTargets, name, create, [&](CRenderTargetSurfaceWrapper** out) -> HRESULT {
        CDrawManager* manager = GetDrawManager();
        return manager ? manager->CreateRenderTarget(name, out, width, height, format, multiSampleType,
                                                     multiSampleQuality, false)
                       : E_FAIL;
    });
}

// Sizes arrive as floats and are cut toward zero, so 1023.9 becomes 1023. This getter, the screen
// variant and the device variant share m_depthStencils, so a name used through one of them is
// found through the others.
CDepthStencilSurfaceWrapper* CResourceManager::GetDepthStencilSurface(const char* name, float width, float height,
                                                                      int32_t format, int32_t multiSampleType,
                                                                      uint32_t multiSampleQuality, bool discard,
                                                                      bool create)
{
    if (!name) return nullptr;
    return GetCached(m_depthStencils, name, create, [&](CDepthStencilSurfaceWrapper** out) -> HRESULT {
        CDrawManager* manager = GetDrawManager();
        return manager ? manager->CreateDepthStencilSurface(name, out, static_cast<int32_t>(std::trunc(width)),
                                                            static_cast<int32_t>(std::trunc(height)), multiSampleType,
                                                            multiSampleQuality, format, discard)
                       : E_FAIL;
    });
}

CDepthStencilSurfaceWrapper* CResourceManager::GetScreenDepthStencilSurface(const char* name, float width,
                                                                            float height, int32_t format,
                                                                            bool discard, bool create)
{
    if (!name) return nullptr;
    return GetCached(m_depthStencils, name, create, [&](CDepthStencilSurfaceWrapper** out) -> HRESULT {
        CDrawManager* manager = GetDrawManager();
        return manager ? manager->CreateScreenDepthStencilSurface(name, out, static_cast<int32_t>(std::trunc(width)),
                                                                  static_cast<int32_t>(std::trunc(height)), format,
                                                                  discard)
                       : E_FAIL;
    });
}

// Shares m_surfaces with GetSurface, so the name must not clash with a surface path or name used
// there. Creation is always allowed, as there is no create flag to hold it back.
CSurfaceWrapper* CResourceManager::GetBackBufferSurface(const char* name)
{
    if (!name) return nullptr;
    return GetCached(m_surfaces, name, true, [&](CSurfaceWrapper** out) -> HRESULT {
        CDrawManager* manager = GetDrawManager();
        return manager ? manager->CreateBackBufferSurface(name, out) : E_FAIL;
    });
}

CDepthStencilSurfaceWrapper* CResourceManager::GetDeviceDepthStencilSurface(const char* name)
{
    if (!name) return nullptr;
    return GetCached(m_depthStencils, name, true, [&](CDepthStencilSurfaceWrapper** out) -> HRESULT {
        CDrawManager* manager = GetDrawManager();
        return manager ? manager->CreateDeviceDepthStencilSurface(name, out) : E_FAIL;
    });
}

CVolumeTextureWrapper* CResourceManager::GetVolumeTexture(const char* name, bool create, bool defer)
{
    // The resolved path is both the cache key and the file to load, so two spellings that resolve
    // to one path share a wrapper. An empty result means there is nothing to load.
    const std::string key = Resolve(name);
    if (key.empty()) return nullptr;
    const bool deferred = MustDefer(defer);
    return GetCached(m_volumeTextures, key, create, [&](CVolumeTextureWrapper** out) -> HRESULT {
        CDrawManager* manager = GetDrawManager();
        return manager ? manager->CreateVolumeTextureFromFile(key.c_str(), out, deferred, -1, 0, 0, nullptr) : E_FAIL;
    });
}

// Kept in a map apart from file-based volume textures, so a generated name can't hide a file of
// the same name. Depth, size and format are not part of the key.
CVolumeTextureWrapper* CResourceManager::GetGeneratedVolumeTexture(const char* name, int32_t width, int32_t height,
                                                                   int32_t depth, int32_t mipLevels, int32_t format,
                                                                   int32_t usage, bool create, bool defer)
{
    const bool deferred = MustDefer(defer);
    return GetCached(m_generatedVolumeTextures, Str(name), create, [&](CVolumeTextureWrapper** out) -> HRESULT {
        CDrawManager* manager = GetDrawManager();
        const HRESULT hr = manager ? manager->CreateVolumeTexture(name, out, width, height, depth, mipLevels, format,
                                                                  usage, deferred)
                                   : E_FAIL;
        if (FAILED(hr)) DebugError("Resource Manager Failed to create generated volume texture: %s", Str(name).c_str());
        return hr;
    });
}

CCubeTextureWrapper* CResourceManager::GetCubeTexture(const char* name, bool create, bool defer)
{
    const std::string key = Resolve(name);
    if (key.empty()) return nullptr;
    const bool deferred = MustDefer(defer);
    return GetCached(m_cubeTextures, key, create, [&](CCubeTextureWrapper** out) -> HRESULT {
        CDrawManager* manager = GetDrawManager();
        return manager ? manager->CreateCubeTextureFromFile(key.c_str(), out, deferred, -1, 0, 0, nullptr) : E_FAIL;
    });
}

// Like the generated volume textures, these have their own map and are told apart by name alone;
// edge and format count only at creation.
CCubeTextureWrapper* CResourceManager::GetGeneratedCubeTexture(const char* name, int32_t edge, int32_t mipLevels,
                                                               int32_t format, int32_t usage, bool create, bool defer)
{
    const bool deferred = MustDefer(defer);
    return GetCached(m_generatedCubeTextures, Str(name), create, [&](CCubeTextureWrapper** out) -> HRESULT {
        CDrawManager* manager = GetDrawManager();
        return manager ? manager->CreateCubeTexture(name, out, edge, mipLevels, format, usage, deferred) : E_FAIL;
    });
}

CEffectWrapper* CResourceManager::GetEffect(const char* name, bool create, bool defer)
{
    const std::string key = Resolve(name);
    if (key.empty()) return nullptr;
    const bool deferred = MustDefer(defer);
    return GetCached(m_effects, key, create, [&](CEffectWrapper** out) -> HRESULT {
        CDrawManager* manager = GetDrawManager();
        return manager ? manager->CreateEffect(key.c_str(), out, deferred) : E_FAIL;
    });
}

// There is no defer argument: the load is deferred only when the caller isn't on the device
// thread. The animated flag isn't part of the key either, so the request that creates the wrapper
// decides whether it gets the palette.
CFrameHierarchyWrapper* CResourceManager::GetFrameHierarchy(const char* name, bool animated, bool create,
                                                            int32_t option)
{
    const std::string key = Resolve(name);
    if (key.empty()) return nullptr;
    const bool deferred = MustDefer(false);
    return GetCached(m_frameHierarchies, key, create, [&](CFrameHierarchyWrapper** out) -> HRESULT {
        CDrawManager* manager = GetDrawManager();
        if (!manager) return E_FAIL;
        // Without an animation manager, as after a failed ResetAnimationManager, an animated model
        // is still created, but with a null palette.
        ISkinnedModelWorkingPalette* palette =
            (animated && m_animationManager) ? m_animationManager->GetWorkingPalette() : nullptr;
        const HRESULT hr = manager->CreateFrameHierarchy(key.c_str(), 0, palette, out, deferred, option, 0, nullptr);
        // GetWorkingPalette's reference belongs to this callback and is given back whether or not
        // the creation worked.
        if (palette) palette->Release();
        return hr;
    });
}

CSpriteWrapper* CResourceManager::GetSprite(const char* name, bool defer)
{
    const bool deferred = MustDefer(defer);
    return GetCached(m_sprites, Str(name), true, [&](CSpriteWrapper** out) -> HRESULT {
        CDrawManager* manager = GetDrawManager();
        return manager ? manager->CreateSprite(name, out, deferred) : E_FAIL;
    });
}

// The element list isn't compared on lookup. Two layouts under one name would share the first
// declaration, so the name has to identify the layout.
CInputLayoutWrapper* CResourceManager::GetVertexDeclaration(const char* name, const GFXInputElement* elements,
                                                            int32_t count, bool create, bool defer)
{
    const bool deferred = MustDefer(defer);
    return GetCached(m_vertexDeclarations, Str(name), create, [&](CInputLayoutWrapper** out) -> HRESULT {
        CDrawManager* manager = GetDrawManager();
        return manager ? manager->CreateInputLayout(name, out, elements, count, deferred) : E_FAIL;
    });
}

// The byte size is used only at creation; asking for an existing name with a larger size finds the
// buffer already there.
CVertexBufferWrapper* CResourceManager::GetVertexBuffer(const char* name, uint32_t bytes, int32_t usage,
                                                        uint32_t usageFlags, bool create, bool defer)
{
    const bool deferred = MustDefer(defer);
    return GetCached(m_vertexBuffers, Str(name), create, [&](CVertexBufferWrapper** out) -> HRESULT {
        CDrawManager* manager = GetDrawManager();
        return manager ? manager->CreateVertexBuffer(name, out, bytes, usage, usageFlags, deferred) : E_FAIL;
    });
}

CIndexBufferWrapper* CResourceManager::GetIndexBuffer(const char* name, uint32_t bytes, bool index32, int32_t usage,
                                                      uint32_t usageFlags, bool create, bool defer)
{
    const bool deferred = MustDefer(defer);
    return GetCached(m_indexBuffers, Str(name), create, [&](CIndexBufferWrapper** out) -> HRESULT {
        CDrawManager* manager = GetDrawManager();
        return manager ? manager->CreateIndexBuffer(name, out, bytes, index32, usage, usageFlags, deferred) : E_FAIL;
    });
}

// ---- other operations -------------------------------------------------------------------------

HRESULT CResourceManager::CloneAnimationController(IGFXAnimationController** out, const char* modelPath)
{
    // The result is cleared before the first step that can fail, so on failure up to the Clone
    // call the caller sees null. E_FAIL means no output pointer or no model; E_ABORT means the
    // model came back without a controller.
    if (!out) return E_FAIL;
    *out = nullptr;
    // The hierarchy comes through the cache with this function's own reference, which each later
    // exit has to release.
    CFrameHierarchyWrapper* hierarchy = GetFrameHierarchy(modelPath, true, true, 0);
    if (!hierarchy) return E_FAIL;
    IGFXAnimationController* controller = hierarchy->GetAnimationController();
    if (!controller) {
        hierarchy->Release();
        return E_ABORT;
    }
    // The clone gets the same limits for outputs, sets, tracks and events as its source, so
    // whatever fits the model's controller also fits the copy.
    const HRESULT hr = controller->Clone(controller->GetMaxNumAnimationOutputs(), controller->GetMaxNumAnimationSets(),
                                         controller->GetMaxNumTracks(), controller->GetMaxNumEvents(), out);
    controller->Release();
    hierarchy->Release();
    return hr;
}

// Drops the cache's reference only. Whoever still holds the texture keeps a working wrapper, but
// the name is free, so the next Get makes a new one.
void CResourceManager::RemoveTexture(const char* name, bool unmanaged)
{
    RecursiveLockGuard guard(&m_lock);
    std::string key;
    std::map<std::string, CTextureWrapper*>* cache = &m_textures;
    if (unmanaged) {
        // The key must be built just as the getter built it: the raw name for unmanaged textures,
        // the resolved path for the others.
        key = Str(name);
        cache = &m_unmanagedTextures;
    } else {
        key = Resolve(name);
        if (key.empty()) return;
    }
    auto it = cache->find(key);
    if (it == cache->end()) return;
    CTextureWrapper* wrapper = it->second;
    // Erased before Release, so the map never holds a pointer to a wrapper that may just have been
    // destroyed.
    cache->erase(it);
    if (wrapper) wrapper->Release();
}

bool CResourceManager::IsTexturePackLoaded(const char* packName)
{
    if (!packName || !*packName) return false;
    RecursiveLockGuard guard(&m_lock);
    // A pack is listed here only after LoadTexturePack has registered at least one of its
    // pictures, and until ForgetTexturePack removes it.
    return m_packs.count(packName) != 0;
}

// Walks the pack's members, puts each picture in m_textures under its pack key and notes the plain
// name in m_packMembers, so that GetTextureFromPack can find it without a pack name. The lock is
// held for the whole walk, so other threads can't change the maps halfway.
HRESULT CResourceManager::LoadTexturePack(const char* packName)
{
    if (!packName || !*packName) return E_FAIL;
    RecursiveLockGuard guard(&m_lock);
    // A pack already listed isn't read again. After ForgetTexturePack the walk runs once more and
    // mostly meets its own cached textures.
    if (m_packs.count(packName)) return S_OK;
    IKVPackManager* packs = GetGlobalPackManager();
    IKVPack* pack = packs ? packs->GetPack(packName, true) : nullptr;
    if (!pack) return E_FAIL;
    CDrawManager* manager = GetDrawManager();
    const bool deferred = MustDefer(false);
    int registered = 0;
    for (HRESULT walk = pack->MoveToFirstMember(); SUCCEEDED(walk); walk = pack->MoveToNextMember()) {
        const std::string member = Str(pack->GetCurrentName());
        // The match is case-sensitive and may be anywhere in the name: "icon.png" passes,
        // "icon.PNG" and "icon.dds" are skipped.
        if (member.empty() || member.find(".png") == std::string::npos) continue;
        const std::string key = PackTextureKey(packName, member.c_str());
        CTextureWrapper* wrapper = nullptr;
        if (auto found = m_textures.find(key); found != m_textures.end() && found->second) {
            wrapper = found->second;
            // Balanced by the Release at the end of the loop body, which runs for cached and new
            // textures alike.
            wrapper->AddRef();
        }
        if (wrapper) {
            m_packMembers.emplace(member, key);   // cached before: a pack loaded again answers again
            ++registered;
        } else if (manager) {
            DWORD size = 0;
            const BYTE* bytes = pack->ReadCurrentMember(&size);
            if (bytes && size) {
                CTextureWrapper* made = nullptr;
                if (SUCCEEDED(manager->CreateTextureFromFile(member.c_str(), &made, deferred, -3, bytes, size,
                                                             packName)) &&
                    made) {
                    // The reference from CreateTextureFromFile passes to the map without another
                    // AddRef. The AddRef below is the loop's own and is given back at the end of
                    // the body, so a new texture is left with the cache's reference, which
                    // MaintainCache recognises as a count of 1.
                    auto [it, inserted] = m_textures.emplace(key, made);
                    m_packMembers.emplace(member, key);   // the first pack to bring a name answers for it
                    if (!inserted) {
                        made->Release();
                        made = it->second;
                    }
                    made->AddRef();
                    wrapper = made;
                    // A deferred creation returns a wrapper without its object, so the load is
                    // queued here. QueueReload takes care of repeats.
                    if (!wrapper->IsLoaded()) QueueReload(wrapper);
                    ++registered;
                }
            }
        }
        if (wrapper) wrapper->Release();
    }
    pack->Release();
    // A pack with no usable picture isn't listed, so the next call tries it again. Two pictures
    // and a text file give a count of 2 and success; a text file alone gives E_FAIL.
    if (registered == 0) return E_FAIL;
    m_packs.insert(packName);
    return S_OK;
}

// Removes the pack from the name lookup but leaves its textures cached, so they can still be
// reached by naming the pack. Each plain name it answered for passes to another loaded pack that
// has the same picture, or is dropped.
void CResourceManager::ForgetTexturePack(const char* packName)
{
    if (!packName || !*packName) return;
    RecursiveLockGuard guard(&m_lock);
    // Must come before the loop, or the search through m_packs could choose the forgotten pack
    // again.
    m_packs.erase(packName);
    const std::string prefix = PackTextureKey(packName, "");
    for (auto& [member, key] : m_packMembers) {
        // The separator is part of the prefix, so forgetting "ui" matches "ui|a.png" but not
        // "ui2|a.png".
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
        // An empty key marks the entry for removal unless the search below finds a replacement.
        // With "ui" and "hud" both holding a.png, the entry changes from "ui|a.png" to
        // "hud|a.png".
        key.clear();
        for (const std::string& other : m_packs) {
            const std::string candidate = PackTextureKey(other.c_str(), member.c_str());
            if (m_textures.count(candidate)) {
                key = candidate;
                break;
            }
        }
    }
    // Done after the loop, because erasing an entry during the range-based walk would invalidate
    // its iterator.
    std::erase_if(m_packMembers, [](const auto& entry) { return entry.second.empty(); });
}

// Direct3D 9 refuses to reset a device while default-pool resources are alive, so a newly added
// cache has to be listed both here and in Restore. Results of the single wrappers aren't
// collected; the call returns S_OK regardless.
HRESULT CResourceManager::Invalidate()
{
    DebugMessage("ResourceManager::Invalidate");
    RecursiveLockGuard guard(&m_lock);
    auto invalidate = [](CGraphicWrapper* w) { w->Invalidate(); };
    // Frame hierarchies, effects and sprites are visited before textures and surfaces; Restore
    // takes these two groups the other way round, so textures are back before the objects that
    // draw with them.
    ForEach(m_frameHierarchies, invalidate);
    ForEach(m_vertexDeclarations, invalidate);
    ForEach(m_vertexBuffers, invalidate);
    ForEach(m_indexBuffers, invalidate);
    ForEach(m_effects, invalidate);
    ForEach(m_sprites, invalidate);
    ForEach(m_textures, invalidate);
    ForEach(m_unmanagedTextures, invalidate);
    ForEach(m_surfaces, invalidate);
    ForEach(m_renderTargets, invalidate);
    ForEach(m_depthStencils, invalidate);
    ForEach(m_volumeTextures, invalidate);
    ForEach(m_generatedVolumeTextures, invalidate);
    ForEach(m_cubeTextures, invalidate);
    ForEach(m_generatedCubeTextures, invalidate);
    return S_OK;
}

HRESULT CResourceManager::Restore()
{
    RecursiveLockGuard guard(&m_lock);
    // A reset gives sources that failed to load another chance.
    auto restore = [](CGraphicWrapper* w) {
        // Cleared before Restore runs, so the new attempt doesn't start out marked as failed.
        // QueueReload also refuses wrappers that carry this flag.
        w->MarkLoadFailed(false);
        w->Restore();
    };
    ForEach(m_textures, restore);
    ForEach(m_unmanagedTextures, restore);
    ForEach(m_surfaces, restore);
    ForEach(m_renderTargets, restore);
    ForEach(m_depthStencils, restore);
    ForEach(m_volumeTextures, restore);
    ForEach(m_generatedVolumeTextures, restore);
    ForEach(m_cubeTextures, restore);
    ForEach(m_generatedCubeTextures, restore);
    ForEach(m_frameHierarchies, restore);
    ForEach(m_effects, restore);
    ForEach(m_sprites, restore);
    ForEach(m_vertexDeclarations, restore);
    ForEach(m_vertexBuffers, restore);
    ForEach(m_indexBuffers, restore);
    return S_OK;
}

// Frees what nobody but the cache is using. For most types the wrapper stays and can load again;
// sprites are removed from their map altogether. The lock keeps the maps steady during the sweep,
// as elsewhere in this class.
void CResourceManager::DoMaintenance()
{
    RecursiveLockGuard guard(&m_lock);
    MaintainCache(m_textures);
    MaintainCache(m_surfaces);
    MaintainCache(m_renderTargets);
    MaintainCache(m_depthStencils);
    MaintainCache(m_volumeTextures);
    MaintainCache(m_cubeTextures);
    MaintainCache(m_effects);
    MaintainCache(m_vertexDeclarations);
    MaintainCache(m_vertexBuffers);
    MaintainCache(m_indexBuffers);
    MaintainCache(m_unmanagedTextures);
    MaintainCache(m_generatedVolumeTextures);
    MaintainCache(m_generatedCubeTextures);
    MaintainCache(m_frameHierarchies);
    for (auto it = m_sprites.begin(); it != m_sprites.end();) {
        CSpriteWrapper* sprite = it->second;
        if (sprite && sprite->GetRefCount() == 1) {
            // erase returns the next valid iterator, so the loop must not advance it again. The
            // sprite is released after it has left the map; its count of 1 was the cache's
            // reference.
            it = m_sprites.erase(it);
            sprite->Release();
        } else {
            ++it;
        }
    }
}

// Empties every cache and logs each wrapper that somebody else still holds. Frame hierarchies,
// effects and sprites go before textures, so a texture reference that one of them gives up on
// destruction isn't reported as a leak.
void CResourceManager::ReportLeaks()
{
    RecursiveLockGuard guard(&m_lock);
    ReportCache(m_vertexDeclarations, "Vert Decl Wrapper");
    ReportCache(m_vertexBuffers, "Vert Buffer Wrapper");
    ReportCache(m_indexBuffers, "Index Buffer Wrapper");
    ReportCache(m_frameHierarchies, "frame wrapper");
    ReportCache(m_effects, "effect wrapper");
    for (auto& [key, sprite] : m_sprites) {
        if (!sprite) continue;
        // The log line uses the map key and the pointer instead of a path. The pointer is printed
        // only when the count is above zero, and it is not followed.
        const LONG left = sprite->Release();
        if (left != 0)
            DebugMessage("Resource Manager leaked resource: sprite wrapper: %s %p refs %d", key.c_str(),
                         static_cast<void*>(sprite), static_cast<int>(left));
    }
    m_sprites.clear();
    ReportCache(m_textures, "texture wrapper");
    ReportCache(m_surfaces, "surface wrapper");
    ReportCache(m_renderTargets, "render target surface wrapper");
    ReportCache(m_depthStencils, "depth stencil surface wrapper");
    ReportCache(m_volumeTextures, "volume texture wrapper");
    ReportCache(m_unmanagedTextures, "unmanaged texture wrapper");
    ReportCache(m_generatedVolumeTextures, "user generated volume texture wrapper");
    ReportCache(m_cubeTextures, "cube texture wrapper");
    ReportCache(m_generatedCubeTextures, "user generated cube texture wrapper");
    m_packs.clear();
}

// The old manager is released before the new one is made. If creation fails the member stays null,
// which GetFrameHierarchy, GetAnimationManager and the destructor all allow for.
HRESULT CResourceManager::ResetAnimationManager()
{
    if (m_animationManager) {
        m_animationManager->Release();
        m_animationManager = nullptr;
    }
    IAnimationManager* made = nullptr;
    if (FAILED(CreateAnimationManager(&made)) || !made) return E_OUTOFMEMORY;
    m_animationManager = made;
    return S_OK;
}

IAnimationManager* CResourceManager::GetAnimationManager()
{
    // The caller owns this reference and must release it; the result can be null.
    if (m_animationManager) m_animationManager->AddRef();
    return m_animationManager;
}

// Counts map entries, not loaded objects: a wrapper emptied by DoMaintenance still counts, while a
// sprite it removed doesn't.
size_t CResourceManager::GetCachedCount()
{
    RecursiveLockGuard guard(&m_lock);
    return m_textures.size() + m_unmanagedTextures.size() + m_surfaces.size() + m_renderTargets.size() +
           m_depthStencils.size() + m_volumeTextures.size() + m_generatedVolumeTextures.size() + m_cubeTextures.size() +
           m_generatedCubeTextures.size() + m_effects.size() + m_frameHierarchies.size() + m_sprites.size() +
           m_vertexDeclarations.size() + m_vertexBuffers.size() + m_indexBuffers.size();
}

// ---- the global manager -------------------------------------------------------------------------

HRESULT CreateResourceManager()
{
    // A quick exit for the usual case. It doesn't settle a race, since two threads can both see
    // null here; the exchange below does that.
    if (ResourceManagerSlot().load()) return S_OK;
    auto* manager = new (std::nothrow) CResourceManager;
    if (!manager) return E_FAIL;
    // Both threads take and give back scoped references (the render thread while loading).
    manager->SetThreadSafe(1);
    CResourceManager* expected = nullptr;
    // Succeeds for one thread only, the one that finds the slot still null. The other deletes its
    // object and reports success, because a manager exists either way.
    if (!ResourceManagerSlot().compare_exchange_strong(expected, manager)) {
        delete manager;   // another thread made it first
        return S_OK;
    }
    // Taken after the exchange, so the losing object above can be deleted without any reference to
    // undo. The count is now at least 2, which lets ReleaseResourceManager give one back.
    manager->AddRef();
    manager->AddRef();
    // Only the thread that won the exchange gets here, so one animation manager is made. Its
    // result isn't checked: the resource manager is usable without one.
    manager->ResetAnimationManager();
    return S_OK;
}

// Creates the manager on demand and returns it with a reference for the caller, to be given back
// through ReleaseResourceManager. The slot is read again after the creation because that may have
// failed, in which case the result is null.
CResourceManager* AcquireResourceManager()
{
    if (!ResourceManagerSlot().load()) CreateResourceManager();
    CResourceManager* manager = ResourceManagerSlot().load();
    if (manager) manager->AddRef();
    return manager;
}

void ReleaseResourceManager()
{
    CResourceManager* manager = ResourceManagerSlot().load();
    if (!manager) return;
    LONG count = manager->GetRefCount();
    // Gives a reference back only while another remains. With a count of 2 the call leaves 1; a
    // further call finds 1, logs the message and leaves the manager alive, so an extra release
    // can't destroy it under its users.
    if (count > 1) {
        count = manager->Release();
    } else {
        DebugMessage("Prevented Global Resource Manager from being released too early.");
    }
    if (count == 0) ResourceManagerSlot().store(nullptr);
}

// Doesn't create the manager, unlike AcquireResourceManager. Without one the name comes back
// unchanged, or as an empty string if it is null.
std::string ResolveResourcePath(const char* name)
{
    CResourceManager* manager = ResourceManagerSlot().load();
    if (!manager) return name ? name : "";
    return manager->Resolve(name);
}

// The folder settings are kept in the manager, so it must exist first; otherwise the call returns
// E_FAIL and the folder isn't remembered.
HRESULT SetResourceBaseFolder(const char* folder)
{
    CResourceManager* manager = ResourceManagerSlot().load();
    if (!manager) return E_FAIL;
    manager->SetBaseFolder(folder);
    return S_OK;
}

HRESULT AddResourceRootFolder(const char* folder)
{
    CResourceManager* manager = ResourceManagerSlot().load();
    if (!manager) return E_FAIL;
    // E_INVALIDARG means the manager turned the folder down, as distinct from E_FAIL for no
    // manager at all.
    return manager->AddRootFolder(folder) ? S_OK : E_INVALIDARG;
}

HRESULT AddResourceFolder(const char* folder, const char* pattern)
{
    CResourceManager* manager = ResourceManagerSlot().load();
    if (!manager) return E_FAIL;
    manager->AddFolder(folder, pattern, true);
    return S_OK;
}

// Can be called repeatedly, as an animation manager that is already initialised is left alone.
// S_OK says only that the resource manager exists: a missing animation manager or the outcome of
// Initialize isn't reported.
HRESULT InitializeAnimationManager()
{
    CResourceManager* manager = ResourceManagerSlot().load();
    if (!manager) return E_FAIL;
    if (IAnimationManager* animation = manager->GetAnimationManager()) {
        // Runs under the reference taken by GetAnimationManager, which is given back on the next
        // line.
        if (!animation->IsInitialized()) animation->Initialize();
        animation->Release();
    }
    return S_OK;
}

// Without a manager there are no cached resources to let go, so the device reset can proceed and
// S_OK is the right answer. RestoreResources treats that case the same way.
HRESULT InvalidateResources()
{
    CResourceManager* manager = ResourceManagerSlot().load();
    return manager ? manager->Invalidate() : S_OK;
}

HRESULT RestoreResources()
{
    CResourceManager* manager = ResourceManagerSlot().load();
    return manager ? manager->Restore() : S_OK;
}
