// The stable, reference-counted handle of one graphics resource whose device object may be
// dropped and re-created behind its holders' backs.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/render/GFXTypes.h"
#include "engine/render/ICoreUnknown.h"

// A wrapper keeps what it needs to make its device object again: path or name, source pack
// and creation parameters. The device operations (Restore, Invalidate, ReleaseObject, Reload)
// run on the device thread; other threads only read.
// It also answers ICoreUnknown, so that mesh containers can hold texture wrappers as their
// material objects.
class CGraphicWrapper : public CCoreRefCount, public ICoreUnknown {
public:
    CGraphicWrapper();
    ~CGraphicWrapper() override;

    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }
    bool QueryInterface(REFIID, void** out) override
    {
        if (out) *out = nullptr;
        return false;
    }

    // Clears source size, image information, size and the loaded flag.
    virtual void ResetParameters();
    // Drops the device object and forgets the source.
    virtual void Unload();
    virtual HRESULT Restore() = 0;          // after a device reset
    virtual HRESULT Invalidate() = 0;       // when the device is lost
    virtual HRESULT ReleaseObject() = 0;    // drops the device object, clears loaded
    virtual HRESULT Reload() = 0;           // makes the device object again through the draw manager

    // Unloads, then stores the path (split into base name and folder) and the source pack.
    void SetSource(const char* path, const char* sourcePack);
    // Copies the seven values, or zeroes them for null.
    void SetImageInfo(const GFXImageInfo* info);
    const GFXImageInfo& GetImageInfo() const { return m_imageInfo; }

    const std::string& GetPath() const { return m_path; }
    const std::string& GetBaseName() const { return m_baseName; }
    const std::string& GetSourcePack() const { return m_sourcePack; }
    const std::string& GetFolder() const { return m_folder; }
    uint32_t GetSourceSize() const { return m_sourceSize; }
    void SetSourceSize(uint32_t size) { m_sourceSize = size; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    void SetWidthHeight(int32_t width, int32_t height) { m_width = width; m_height = height; }
    int IsLoaded() const { return m_loaded.load(std::memory_order_acquire); }
    // How many times the device object was made: what was written into an earlier one (before a
    // device reset, say) is not in the current one.
    uint32_t GetLoadCount() const { return m_loadCount.load(std::memory_order_acquire); }
    // A buffer's capacity in vertices or indices.
    void SetElementCount(int32_t count) { m_elementCapacity = count; }
    int32_t GetElementCapacity() const { return m_elementCapacity; }

    // At most one reload task waits for a wrapper: true when the caller may queue one now.
    bool TryMarkReloadPending() { return !m_reloadPending.exchange(true); }
    void ClearReloadPending() { m_reloadPending.store(false); }
    bool IsReloadPending() const { return m_reloadPending.load(); }
    // Set when a load failed while the device was fine (a missing or broken source): no more
    // reload tasks are queued for it until the next device reset clears the mark.
    void MarkLoadFailed(bool failed) { m_loadFailed.store(failed); }
    bool HasLoadFailed() const { return m_loadFailed.load(); }

protected:
    void SetLoaded(int loaded)
    {
        if (loaded) m_loadCount.fetch_add(1, std::memory_order_acq_rel);
        m_loaded.store(loaded, std::memory_order_release);
    }
    // Only the path: the campaign's stand-ins name textures without a full source.
    void SetPathOnly(const char* path) { m_path = path ? path : ""; }

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_elementCapacity = 0;

private:
    std::string m_path;
    std::string m_baseName;
    std::string m_sourcePack;
    std::string m_folder;
    uint32_t m_sourceSize = 0;
    GFXImageInfo m_imageInfo{};
    std::atomic<int> m_loaded{0};
    std::atomic<uint32_t> m_loadCount{0};
    std::atomic<bool> m_reloadPending{false};
    std::atomic<bool> m_loadFailed{false};
};
