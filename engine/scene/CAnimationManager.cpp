// The animation manager: one shared skinned model per model file, the working palette and the
// bone attachment sets, with a report of whatever is still held elsewhere at shut-down.
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/foundation/DebugLog.h"
#include "engine/scene/IAnimationManager.h"
#include "engine/scene/ISkinnedModel.h"
#include "engine/scene/ISkinnedModelWorkingPalette.h"

namespace {
// Owns the skinned models, the bone attachment sets and the palette the models work with, and
// hands them out by name, file, tag or index. Initialize makes the palette; models are loaded
// without the lock, then join the list under it through Keep, which gives them that palette.
// Lookups that return a model, a set or the palette object pass it through Referenced, so the
// caller must release what it gets. Shutdown empties both lists but leaves the palette, which
// ReleaseWorkingPalette drops separately.
template <typename T>
T* Referenced(T* object)
{
    if (object) object->AddRef();
    return object;
}

class CAnimationManager : public IAnimationManager, public CCoreRefCount {
public:
    // Both calls are needed, since Shutdown does not touch the palette. Models go first, the
    // palette they were given afterwards.
    ~CAnimationManager() override
    {
        Shutdown();
        ReleaseWorkingPalette();
    }

    bool QueryInterface(REFIID id, void** out) override
    {
        // The output is cleared before the id is checked, so an unknown interface leaves null
        // behind. On success the caller owns the added reference.
        if (!out) return false;
        *out = nullptr;
        if (id != IID_ICoreUnknown && id != IID_IAnimationManager) return false;
        AddRef();
        *out = static_cast<IAnimationManager*>(this);
        return true;
    }
    // The interface's counting methods are routed to the CCoreRefCount base, so a pointer of
    // either type works on the same count.
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }

    // Can be called again: it drops the models and sets of the previous round and replaces the
    // palette. The new palette is made before the lock is taken, and the old one is released after
    // it is let go.
    HRESULT Initialize() override
    {
        Shutdown();
        ISkinnedModelWorkingPalette* made = CreateWorkingPalette();
        ISkinnedModelWorkingPalette* old = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            old = m_palette;
            m_palette = made;
            m_initialized = true;
        }
        if (old) old->Release();
        return made ? S_OK : E_OUTOFMEMORY;
    }
    bool IsInitialized() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_initialized;
    }
    // The lists are swapped into locals under the lock and released outside it. Other threads see
    // empty lists at once, and a destructor that runs here does not do so under m_lock.
    void Shutdown() override
    {
        std::vector<ISkinnedModel*> models;
        std::vector<IBoneNodeAttachmentSet*> sets;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            models.swap(m_models);
            sets.swap(m_sets);
            m_initialized = false;
        }
        for (ISkinnedModel* model : models) {
            // Copied first, because Release may destroy the model and the text its name points to.
            const std::string file = model->GetFileName();
            const LONG left = model->Release();
            // Release returns the references that remain. If one caller still holds the model, the
            // list's release brings 2 down to 1 and the warning reports 1 extra.
            if (left > 0)
                DebugMessage("WARNING: Animation Manager Leaked Model: %s Extra Refs: %ld", file.c_str(),
                             static_cast<long>(left));
        }
        for (IBoneNodeAttachmentSet* set : sets) {
            const std::string name = set->GetName(), tag = set->GetTag();
            if (set->Release() > 0)
                DebugMessage("WARNING: Animation Manager Leaked Bone Node Attachment Set: %s %s", name.c_str(),
                             tag.c_str());
        }
    }
    void ReleaseWorkingPalette() override
    {
        ISkinnedModelWorkingPalette* palette = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // The pointer is detached under the lock, so later calls get null, a size of 0 or no
            // matrices instead of the palette being released.
            palette = m_palette;
            m_palette = nullptr;
        }
        if (!palette) return;
        const LONG left = palette->Release();
        if (left > 0)
            DebugMessage("Animation manager still has %lu ref to SkinnedModelWorkingPalette",
                         static_cast<unsigned long>(left));
    }
    // Does not look for an existing entry, so a successful call adds a new model even if the name
    // is taken; FindSkinnedModel then returns the earlier one. The caller may pass a null out and
    // leave the model to the list.
    HRESULT CreateSkinnedModel(const char* name, const char* fileName, ISkinnedModel** out) override
    {
        if (out) *out = nullptr;
        if (!name || !fileName) return E_INVALIDARG;
        ISkinnedModel* model = nullptr;
        // The file is read without the lock, so other threads can use the manager meanwhile.
        const HRESULT hr = LoadModel(name, fileName, &model);
        if (FAILED(hr)) return hr;
        std::lock_guard<std::mutex> lock(m_lock);
        return Keep(model, out);
    }
    uint32_t GetSkinnedModelCount() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return static_cast<uint32_t>(m_models.size());
    }
    // The comparison is exact, including case, and the first match in list order wins. A hit
    // carries a reference for the caller.
    ISkinnedModel* FindSkinnedModel(const char* name) override
    {
        if (!name) return nullptr;
        std::lock_guard<std::mutex> lock(m_lock);
        for (ISkinnedModel* model : m_models)
            if (std::string(model->GetName()) == name) return Referenced(model);
        return nullptr;
    }
    // The game's thread and the render thread's picture tasks both ask for models: a file loaded
    // by both at once is kept once, and the later load is dropped for the kept one.
    ISkinnedModel* FindOrCreateSkinnedModel(const char* fileName, bool create) override
    {
        // Looks in the list, loads if allowed, then looks again before adding. The second look is
        // needed because another thread may have added the same file while this one was reading
        // from disk with the lock free.
        if (!fileName) return nullptr;
        if (ISkinnedModel* found = FindByFile(fileName)) return found;
        if (!create) return nullptr;
        ISkinnedModel* loaded = nullptr;
        // The file name also serves as the model's name, so FindSkinnedModel finds such a model by
        // its file name.
        if (FAILED(LoadModel(fileName, fileName, &loaded))) return nullptr;
        ISkinnedModel* kept = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            for (ISkinnedModel* model : m_models)
                if (std::string(model->GetFileName()) == fileName) kept = Referenced(model);
            if (!kept) {
                Keep(loaded, &kept);
                // If Keep ran out of memory, it has already released the load and kept is still
                // null, so there is nothing to clean up here.
                return kept;
            }
        }
        // Reached when another thread's model was found; this thread's own load is released after
        // the lock has been let go.
        loaded->Release();
        return kept;
    }
    ISkinnedModel* GetSkinnedModel(uint32_t index) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The count may have changed since the caller asked for it, because the two calls lock
        // separately; an index past the end gives null.
        return index < m_models.size() ? Referenced(m_models[index]) : nullptr;
    }
    ISkinnedModelWorkingPalette* GetWorkingPalette() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return Referenced(m_palette);
    }
    // The size is 0 while there is no palette: before Initialize and after ReleaseWorkingPalette.
    uint32_t GetPaletteSize() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_palette ? m_palette->GetSize() : 0;
    }
    D3DXMATRIX* GetPaletteMatrix(uint32_t index) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_palette ? m_palette->GetMatrix(index) : nullptr;
    }
    D3DXMATRIX* GetPaletteMatrices() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_palette ? m_palette->GetMatrices() : nullptr;
    }
    // Names and tags are not checked for duplicates; the find methods return the first match. The
    // reference from creation becomes the list's, and the caller gets another if it passed an out
    // pointer.
    HRESULT CreateBoneNodeAttachmentSet(const char* name, const char* tag, IBoneNodeAttachmentSet** out) override
    {
        if (out) *out = nullptr;
        if (!name || !tag) return E_INVALIDARG;
        // The leading :: picks the free function; without it the name would mean this method.
        IBoneNodeAttachmentSet* set = ::CreateBoneNodeAttachmentSet(name, tag);
        if (!set) return E_OUTOFMEMORY;
        std::lock_guard<std::mutex> lock(m_lock);
        try {
            m_sets.push_back(set);
        } catch (const std::bad_alloc&) {
            // The set never joined the list, so the creation reference has to be given up here.
            set->Release();
            return E_OUTOFMEMORY;
        }
        if (out) *out = Referenced(set);
        return S_OK;
    }
    uint32_t GetAttachmentSetCount() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return static_cast<uint32_t>(m_sets.size());
    }
    IBoneNodeAttachmentSet* FindAttachmentSetByName(const char* name) override
    {
        if (!name) return nullptr;
        std::lock_guard<std::mutex> lock(m_lock);
        for (IBoneNodeAttachmentSet* set : m_sets)
            if (std::string(set->GetName()) == name) return Referenced(set);
        return nullptr;
    }
    IBoneNodeAttachmentSet* FindAttachmentSetByTag(const char* tag) override
    {
        if (!tag) return nullptr;
        std::lock_guard<std::mutex> lock(m_lock);
        for (IBoneNodeAttachmentSet* set : m_sets)
            if (std::string(set->GetTag()) == tag) return Referenced(set);
        return nullptr;
    }
    IBoneNodeAttachmentSet* GetAttachmentSet(uint32_t index) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return index < m_sets.size() ? Referenced(m_sets[index]) : nullptr;
    }

private:
    // File names are compared as plain text: a different case or a different spelling of the path
    // counts as another file.
    ISkinnedModel* FindByFile(const char* fileName)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (ISkinnedModel* model : m_models)
            if (std::string(model->GetFileName()) == fileName) return Referenced(model);
        return nullptr;
    }
    // The model loaded from its file, outside the lock (a disk read); one reference in *out.
    HRESULT LoadModel(const char* name, const char* fileName, ISkinnedModel** out)
    {
        ISkinnedModel* model = ::CreateSkinnedModel(name, fileName);
        if (!model) return E_OUTOFMEMORY;
        const HRESULT hr = model->Load();
        if (FAILED(hr)) {
            // A model that failed to load is dropped at once, and the loader's own error code goes
            // back to the caller.
            model->Release();
            return hr;
        }
        *out = model;
        return S_OK;
    }
    // Under the lock: the loaded model joins the list with the working palette; the load's
    // reference becomes the list's, and *out gets one of its own.
    HRESULT Keep(ISkinnedModel* model, ISkinnedModel** out)
    {
        // The pointer is read under the caller's lock, so Initialize or ReleaseWorkingPalette
        // cannot swap it during the call.
        model->SetWorkingPalette(m_palette);
        try {
            m_models.push_back(model);
        } catch (const std::bad_alloc&) {
            // Keep takes over the load's reference even when it fails, so its callers must not
            // release the model again.
            model->Release();
            return E_OUTOFMEMORY;
        }
        if (out) *out = Referenced(model);
        return S_OK;
    }

    // Guards the lists, the palette pointer and the initialised flag; never held while a model
    // loads or while a released object reports.
    std::mutex m_lock;
    std::vector<ISkinnedModel*> m_models;          // one reference each
    std::vector<IBoneNodeAttachmentSet*> m_sets;   // one reference each
    // The manager's own reference, set by Initialize; null when there is no palette.
    ISkinnedModelWorkingPalette* m_palette = nullptr;
    // Set by Initialize and cleared by Shutdown; it says nothing about the palette, which outlives
    // Shutdown.
    bool m_initialized = false;
};
} // namespace

// Allocation failure comes back as E_OUTOFMEMORY with null in the output. The new manager has no
// palette yet, so Initialize must run before models are given one.
HRESULT CreateAnimationManager(IAnimationManager** out)
{
    if (!out) return E_INVALIDARG;
    auto* manager = new (std::nothrow) CAnimationManager;
    *out = manager;
    if (!manager) return E_OUTOFMEMORY;
    // Handed out by the resource manager on the game's thread and on the render thread alike.
    manager->SetThreadSafe(1);
    // This reference belongs to the caller, who ends it with Release.
    manager->AddRef();
    return S_OK;
}
