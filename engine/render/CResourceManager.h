// The one owner of every named graphics resource: fifteen caches of wrappers by name, the file
// index that turns bare names into paths, the loaded texture packs and the animation manager.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/foundation/CFileHashMap.h"
#include "engine/foundation/RecursiveLock.h"
#include "engine/render/GFXTypes.h"

class CTextureWrapper;
class CVolumeTextureWrapper;
class CCubeTextureWrapper;
class CSurfaceWrapper;
class CRenderTargetSurfaceWrapper;
class CDepthStencilSurfaceWrapper;
class CEffectWrapper;
class CFrameHierarchyWrapper;
class CSpriteWrapper;
class CInputLayoutWrapper;
class CVertexBufferWrapper;
class CIndexBufferWrapper;
class CGraphicWrapper;
class IAnimationManager;
class IGFXAnimationController;

// Every Get returns the cached wrapper with one added reference (the caller releases it) or
// null, and never waits for the device: a wrapper whose device object is not loaded is handed
// out at once and one reload task is queued for it. A creation without defer asked from a
// thread that does not hold the device is made deferred. One recursive lock guards the caches
// and the pack set; wrappers' reference counts are their own.
class CResourceManager : public CCoreRefCount, public CFileHashMap {
public:
    CResourceManager();
    ~CResourceManager() override;       // shuts the animation manager down, then ReportLeaks

    // Releases the caches' references, logging every wrapper someone else still holds, and
    // empties the caches.
    virtual void ReportLeaks();
    // A new animation manager in place of the old; 0 or E_OUTOFMEMORY.
    virtual HRESULT ResetAnimationManager();
    virtual IAnimationManager* GetAnimationManager();   // one reference, or null

    // The texture of a file name (through the file index), with one reference for the caller;
    // null for a name the index does not know. With create a missing texture is made; defer
    // leaves its loading to the render thread; warnIfMissing logs a file that does not exist,
    // and once per name a name the index does not know.
    // Mip levels -1: a full chain (capped by the video settings).
    CTextureWrapper* GetTexture(const char* name, bool create, bool defer, bool warnIfMissing, int32_t mipLevels);
    // A texture by its raw name; a miss with a pack name is made from that pack's member.
    CTextureWrapper* GetTextureFromPack(const char* name, const char* packName, bool create, bool defer);
    CTextureWrapper* GetUnmanagedTexture(const char* name, int32_t width, int32_t height, int32_t mipLevels,
                                         int32_t format, int32_t usage, bool create, bool defer);
    // An indexed file, or (with a width or height other than -1) a blank surface by raw name.
    CSurfaceWrapper* GetSurface(const char* name, int32_t width, int32_t height, int32_t format, int32_t pool,
                                bool create, bool defer);
    CRenderTargetSurfaceWrapper* GetRenderTargetSurface(const char* name, int32_t width, int32_t height,
                                                        int32_t format, int32_t multiSampleType,
                                                        uint32_t multiSampleQuality, bool create);
    CDepthStencilSurfaceWrapper* GetDepthStencilSurface(const char* name, float width, float height, int32_t format,
                                                        int32_t multiSampleType, uint32_t multiSampleQuality,
                                                        bool discard, bool create);
    // With the back buffer's multisampling.
    CDepthStencilSurfaceWrapper* GetScreenDepthStencilSurface(const char* name, float width, float height,
                                                              int32_t format, bool discard, bool create);
    CSurfaceWrapper* GetBackBufferSurface(const char* name);
    CDepthStencilSurfaceWrapper* GetDeviceDepthStencilSurface(const char* name);
    CVolumeTextureWrapper* GetVolumeTexture(const char* name, bool create, bool defer);
    CVolumeTextureWrapper* GetGeneratedVolumeTexture(const char* name, int32_t width, int32_t height, int32_t depth,
                                                     int32_t mipLevels, int32_t format, int32_t usage, bool create,
                                                     bool defer);
    CCubeTextureWrapper* GetCubeTexture(const char* name, bool create, bool defer);
    CCubeTextureWrapper* GetGeneratedCubeTexture(const char* name, int32_t edge, int32_t mipLevels, int32_t format,
                                                 int32_t usage, bool create, bool defer);
    CEffectWrapper* GetEffect(const char* name, bool create, bool defer);
    // Animated models are made with the animation manager's shared working palette.
    CFrameHierarchyWrapper* GetFrameHierarchy(const char* name, bool animated, bool create, int32_t option);
    CSpriteWrapper* GetSprite(const char* name, bool defer);
    // The element array is not copied: it must outlive the declaration.
    CInputLayoutWrapper* GetVertexDeclaration(const char* name, const GFXInputElement* elements, int32_t count,
                                              bool create, bool defer);
    CVertexBufferWrapper* GetVertexBuffer(const char* name, uint32_t bytes, int32_t usage, uint32_t usageFlags,
                                          bool create, bool defer);
    CIndexBufferWrapper* GetIndexBuffer(const char* name, uint32_t bytes, bool index32, int32_t usage,
                                        uint32_t usageFlags, bool create, bool defer);

    // A clone of a model's animation controller: E_FAIL without the model, E_ABORT when it
    // has no controller, else the clone's result.
    HRESULT CloneAnimationController(IGFXAnimationController** out, const char* modelPath);
    // Drops the cache's entry (and its reference) of an indexed texture, or of an unmanaged one.
    void RemoveTexture(const char* name, bool unmanaged);
    bool IsTexturePackLoaded(const char* packName);
    // Registers every ".png" member of a pack as a texture by its member name; E_FAIL when the
    // pack cannot be opened or no member was registered (the pack is tried again next time).
    HRESULT LoadTexturePack(const char* packName);
    // The pack is no longer loaded: its member names stop answering for it (each passes to
    // another loaded pack's picture of that name, when one is cached); its pictures stay cached.
    void ForgetTexturePack(const char* packName);

    // Device loss in two passes: drop what the device owns, then make it again after a reset.
    HRESULT Invalidate();
    HRESULT Restore();
    // Frees the device objects nobody but the cache holds; they are reloaded by the next Get.
    void DoMaintenance();

    // The number of wrappers in all caches (for tests and diagnostics).
    size_t GetCachedCount();

private:
    template <typename W, typename Make>
    W* GetCached(std::map<std::string, W*>& cache, const std::string& key, bool create, Make make);
    void QueueReload(CGraphicWrapper* wrapper);
    bool MustDefer(bool defer) const;
    static std::string PackTextureKey(const char* packName, const char* member);

    RecursiveLock m_lock;
    std::set<std::string> m_packs;
    std::map<std::string, std::string> m_packMembers;   // a pack picture's bare name -> its cache key
    std::set<std::string> m_unindexedTextures;          // picture names already logged as not indexed
    std::map<std::string, CTextureWrapper*> m_textures;
    std::map<std::string, CTextureWrapper*> m_unmanagedTextures;
    std::map<std::string, CSurfaceWrapper*> m_surfaces;
    std::map<std::string, CRenderTargetSurfaceWrapper*> m_renderTargets;
    std::map<std::string, CDepthStencilSurfaceWrapper*> m_depthStencils;
    std::map<std::string, CVolumeTextureWrapper*> m_volumeTextures;
    std::map<std::string, CVolumeTextureWrapper*> m_generatedVolumeTextures;
    std::map<std::string, CCubeTextureWrapper*> m_cubeTextures;
    std::map<std::string, CCubeTextureWrapper*> m_generatedCubeTextures;
    std::map<std::string, CEffectWrapper*> m_effects;
    std::map<std::string, CFrameHierarchyWrapper*> m_frameHierarchies;
    std::map<std::string, CSpriteWrapper*> m_sprites;
    std::map<std::string, CInputLayoutWrapper*> m_vertexDeclarations;
    std::map<std::string, CVertexBufferWrapper*> m_vertexBuffers;
    std::map<std::string, CIndexBufferWrapper*> m_indexBuffers;
    IAnimationManager* m_animationManager = nullptr;   // one reference
};

// The common Get sequence: look up, create on a miss when allowed (the cache keeps the
// creation's reference), add the caller's reference, queue one reload for an unloaded wrapper.
template <typename W, typename Make>
W* CResourceManager::GetCached(std::map<std::string, W*>& cache, const std::string& key, bool create, Make make)
{
    RecursiveLockGuard guard(&m_lock);
    W* wrapper = nullptr;
    auto it = cache.find(key);
    if (it != cache.end()) {
        wrapper = it->second;
    } else {
        if (!create) return nullptr;
        W* made = nullptr;
        const HRESULT hr = make(&made);
        if (FAILED(hr) || !made) return nullptr;
        cache.emplace(key, made);   // the creation's reference is the cache's
        wrapper = made;
    }
    if (!wrapper) return nullptr;
    wrapper->AddRef();
    if (!wrapper->IsLoaded()) QueueReload(wrapper);
    return wrapper;
}

// The global manager: created with a count of 2 and a fresh animation manager; 0 when it
// exists already, E_FAIL when it cannot be made.
HRESULT CreateResourceManager();
// The start of a scoped use: creates the manager when absent and adds a reference; the manager
// (null when it could not be made).
CResourceManager* AcquireResourceManager();
// The global resource manager; null before it is created.
CResourceManager* GetResourceManager();
// The end of a scoped use. Never releases the last reference (the draw manager's, at shut-down):
// then it logs the refusal and keeps the manager.
void ReleaseResourceManager();
// The index's path of a name (empty when not indexed); without a manager the name itself.
std::string ResolveResourcePath(const char* name);
HRESULT SetResourceBaseFolder(const char* folder);
// Files below the folder are keyed by their paths below it (see CFileHashMap::AddRootFolder).
HRESULT AddResourceRootFolder(const char* folder);
HRESULT AddResourceFolder(const char* folder, const char* pattern);
HRESULT InitializeAnimationManager();
HRESULT InvalidateResources();
HRESULT RestoreResources();

// The global pointer's slot (the resource manager's own functions use it).
std::atomic<CResourceManager*>& ResourceManagerSlot();
