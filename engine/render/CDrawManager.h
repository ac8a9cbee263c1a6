// The one owner of the Direct3D 9 device: device creation, the frame and the render task queue.
#pragma once

#include "engine/foundation/RecursiveLock.h"
#include "engine/render/CDrawManagerTask.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/win32/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <vector>

class IRenderer;
class CTextureWrapper;
class CVolumeTextureWrapper;
class CCubeTextureWrapper;
class CSurfaceWrapper;
class CRenderTargetSurfaceWrapper;
class CDepthStencilSurfaceWrapper;
class CEffectWrapper;
class CSpriteWrapper;
class CInputLayoutWrapper;
class CVertexBufferWrapper;
class CIndexBufferWrapper;
class CFrameHierarchyWrapper;
class IGFXTransformFrame;
class IGFXMeshContainer;
class IGFXMesh;
class ISkinnedModelWorkingPalette;
struct GFXInputElement;
struct ID3DXBuffer;
struct ID3DXInclude;

// Device work runs on one thread only: the render thread when threaded, else the thread that
// initialised the device. Other code queues a CDrawManagerTask; nobody waits for a task.
//
// Lock order: the active-list lock before the pending-list lock. The pending list is always
// locked (tasks may be queued from any thread in both modes); the active list is changed only
// by the device thread, so reads of it take no lock.
class CDrawManager {
public:
    CDrawManager();
    virtual ~CDrawManager();

    // Creates the renderer and the device for the window; the calling thread becomes the
    // device thread. 0, E_OUTOFMEMORY, E_FAIL or the renderer's code.
    HRESULT InitializeDevice(HWND window, int32_t width, int32_t height, int32_t* windowed,
                             int32_t* multisample);
    virtual HRESULT RenderFrame();

    // Forwarders to the renderer (E_FAIL without one).
    HRESULT SetRenderState(int32_t state, uint32_t value);
    HRESULT GetRenderState(int32_t state, uint32_t* value);

    // Task queue.
    void QueueTask(CDrawManagerTask* task);
    void TakePendingTasks();
    uint32_t GetActiveTaskCount() const;
    CDrawManagerTask* GetActiveTask(uint32_t index) const;   // no reference added
    void SortActiveTasks();
    void ReleaseAllTasks();
    uint32_t GetPendingTaskCount();
    // One unthreaded pass: take, execute (counting unfinished attempts), sort.
    void ExecuteTaskPass();

    int IsThreaded() const { return m_threaded; }
    void SetThreaded(int threaded) { m_threaded = threaded; }
    int HasRenderer() const { return m_renderer != nullptr; }
    // The thread that may use the device now.
    DWORD GetDeviceThreadId() const { return m_deviceThread.load(); }
    void SetDeviceThreadId(DWORD id) { m_deviceThread.store(id); }
    bool IsDeviceThread() const;
    // The native device (no reference added), null before initialisation.
    IDirect3DDevice9* GetNativeDevice() const { return m_device; }
    IRenderer* GetRenderer();   // one reference added, null before initialisation

    void SetDeviceLost(int lost);
    int IsDeviceLost();
    void SetScreenSize(int32_t width, int32_t height) { m_screenWidth = width; m_screenHeight = height; }
    void GetScreenSize(int32_t* width, int32_t* height) const;
    void SetSoftwareVertexProcessing(int on) { m_softwareVertexProcessing = on; }
    void SetPreferredAdapter(int32_t adapter) { m_preferredAdapter = adapter; }

    // ---- Resource creation and loading (CDrawManagerResources.cpp, CDrawManagerHierarchy.cpp) ----
    // In/out slots: a wrapper already in the slot is used again, else a new one (one reference,
    // the caller's) is put there. With defer the wrapper is handed out unloaded; otherwise a
    // failed load releases the slot's wrapper, empties the slot and returns the code.
    // Mip levels: -1 a full chain, -3 the file's own levels; the cap applies to other requests.
    void SetMaxMipLevels(int32_t levels) { m_maxMipLevels = levels == 0 ? -1 : levels; }
    int32_t GetMaxMipLevels() const { return m_maxMipLevels; }
    int32_t CapMipLevels(int32_t levels) const;
    // Depth formats the device takes as they are; any other becomes the current depth surface's.
    int32_t ChooseDepthStencilFormat(int32_t format);
    // The effect include resolver of this draw manager, handed back to
    // DeleteEffectIncludeResolver after the compilation; none here.
    virtual ID3DXInclude* CreateEffectIncludeResolver() { return nullptr; }
    virtual void DeleteEffectIncludeResolver(ID3DXInclude*) {}

    HRESULT CreateTexture(const char* name, CTextureWrapper** inOut, int32_t width, int32_t height, int32_t mipLevels,
                          int32_t format, int32_t usage, bool defer);
    HRESULT CreateVolumeTexture(const char* name, CVolumeTextureWrapper** inOut, int32_t width, int32_t height,
                                int32_t depth, int32_t mipLevels, int32_t format, int32_t usage, bool defer);
    HRESULT CreateCubeTexture(const char* name, CCubeTextureWrapper** inOut, int32_t edge, int32_t mipLevels,
                              int32_t format, int32_t usage, bool defer);
    HRESULT CreateTextureFromFile(const char* path, CTextureWrapper** out, bool defer, int32_t mipLevels,
                                  const void* fileImage, uint32_t sourceSize, const char* sourcePack);
    HRESULT CreateVolumeTextureFromFile(const char* path, CVolumeTextureWrapper** out, bool defer, int32_t mipLevels,
                                        int32_t ignored, uint32_t sourceSize, const char* sourcePack);
    HRESULT CreateCubeTextureFromFile(const char* path, CCubeTextureWrapper** out, bool defer, int32_t mipLevels,
                                      int32_t ignored, uint32_t sourceSize, const char* sourcePack);
    HRESULT CreateSurface(const char* path, int32_t width, int32_t height, int32_t format, CSurfaceWrapper** out,
                          bool defer, int32_t pool, int32_t fromFile, uint32_t sourceSize, const char* sourcePack);
    HRESULT CreateEffect(const char* path, CEffectWrapper** out, bool defer);
    HRESULT CreateSprite(const char* name, CSpriteWrapper** inOut, bool defer);
    HRESULT CreateFrameHierarchy(const char* path, int32_t ignored, ISkinnedModelWorkingPalette* palette,
                                 CFrameHierarchyWrapper** out, bool defer, int32_t ignored2, uint32_t sourceSize,
                                 const char* sourcePack);
    HRESULT CreateRenderTarget(const char* name, CRenderTargetSurfaceWrapper** out, int32_t width, int32_t height,
                               int32_t format, int32_t multiSampleType, uint32_t multiSampleQuality, bool lockable);
    HRESULT CreateDepthStencilSurface(const char* name, CDepthStencilSurfaceWrapper** out, int32_t width,
                                      int32_t height, int32_t multiSampleType, uint32_t multiSampleQuality,
                                      int32_t format, bool discard);
    HRESULT CreateScreenDepthStencilSurface(const char* name, CDepthStencilSurfaceWrapper** out, int32_t width,
                                            int32_t height, int32_t format, bool discard);
    HRESULT CreateDeviceDepthStencilSurface(const char* name, CDepthStencilSurfaceWrapper** out);
    HRESULT CreateBackBufferSurface(const char* name, CSurfaceWrapper** out);
    HRESULT CreateInputLayout(const char* name, CInputLayoutWrapper** inOut, const GFXInputElement* elements,
                              int32_t count, bool defer);
    HRESULT CreateVertexBuffer(const char* name, CVertexBufferWrapper** inOut, uint32_t bytes, int32_t usage,
                               uint32_t usageFlags, bool defer);
    HRESULT CreateIndexBuffer(const char* name, CIndexBufferWrapper** inOut, uint32_t bytes, bool index32,
                              int32_t usage, uint32_t usageFlags, bool defer);

    // Loads: E_FAIL for a missing wrapper, 0 at once while it is loaded.
    HRESULT LoadTexture(CTextureWrapper* wrapper, const void* fileImage);
    HRESULT LoadVolumeTexture(CVolumeTextureWrapper* wrapper);
    HRESULT LoadCubeTexture(CCubeTextureWrapper* wrapper);
    HRESULT LoadSurface(CSurfaceWrapper* wrapper);
    HRESULT LoadEffect(CEffectWrapper* wrapper);
    HRESULT LoadSprite(CSpriteWrapper* wrapper);
    HRESULT RecreateRenderTarget(CRenderTargetSurfaceWrapper* wrapper);
    HRESULT RecreateDepthStencilSurface(CDepthStencilSurfaceWrapper* wrapper);
    HRESULT LoadFrameHierarchy(CFrameHierarchyWrapper* wrapper);
    void LoadHierarchyTextures(IGFXTransformFrame* frame, const char* folder);
    void GenerateTangentFrames(IGFXTransformFrame* frame);
    void RebuildWithTangentFrames(IGFXMeshContainer* container, IGFXMesh* mesh);
    HRESULT CompileShaderFromFile(const char* file, const char* function, const char* profile, uint32_t flags,
                                  ID3DXBuffer** shader, bool reportErrors);

    CDrawManager(const CDrawManager&) = delete;
    CDrawManager& operator=(const CDrawManager&) = delete;

protected:
    void ReleaseDevice();

    int m_threaded = 0;
    IRenderer* m_renderer = nullptr;          // one reference
    IDirect3D9* m_d3d = nullptr;              // one reference
    IDirect3DDevice9* m_device = nullptr;     // one reference
    HWND m_window = nullptr;
    int32_t m_multisample = 0;
    int32_t m_screenWidth = 0;
    int32_t m_screenHeight = 0;
    int32_t m_preferredAdapter = 0;
    int m_softwareVertexProcessing = 0;
    int32_t m_maxMipLevels = -1;

private:
    std::vector<CDrawManagerTask*> m_pending;   // one reference each
    std::vector<CDrawManagerTask*> m_active;    // one reference each
    int32_t m_nextSequence = 0;                 // guarded by the pending-list lock
    RecursiveLock m_pendingLock;
    RecursiveLock m_activeLock;
    RecursiveLock m_deviceLostLock;
    int m_deviceLost = 0;
    std::atomic<DWORD> m_deviceThread{0};
};

// The global draw manager (none by default); the creator stores it and clears it on deletion.
CDrawManager* GetDrawManager();
void SetDrawManager(CDrawManager* manager);
