// The one owner of the Direct3D 9 device: device creation, the frame and the render task queue.
#pragma once

#include "engine/foundation/RecursiveLock.h"
#include "engine/render/CDrawManagerTask.h"
#include "engine/render/GFXTypes.h"
#include "engine/render/IRendererSettings.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/win32/WinTypes.h"

class CAnimatedMouseCursor;
class CDrawManagerNode;
class CFontManager;
class CLib3DComponentFactory;
class CScene;
class IAnimationCore;
class IDrawManagerHost;
class IGFXEffect;
class IGFXEffectParameter;
class IGFXEffectTechnique;
class IGFXMeshBuffer;
class IGFXMesh;
class IGFXSurface;
class IGFXTexture;

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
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
    // The engine's frame: fixed states, the root node, the overlay, present. 0, E_FAIL without a
    // root node, D3DERR_DEVICELOST (the flag set, the counters not advanced).
    virtual HRESULT RenderFrame();
    // The device lost: fonts are told. Reset: the device cursor's image again, then fonts.
    virtual void OnDeviceLost();
    virtual void OnDeviceReset();
    // Moves the device cursor to the shell's mouse position (when it uses the device cursor).
    virtual void UpdateHardwareCursor();

    // ---- The animated cursor ------------------------------------------------------------------
    // A new cursor in place of the old one. A shell that draws no device cursor still gets one,
    // but only the first time in the process.
    void CreateCursor(HWND window, int fullScreen, const char* folder, const char* imageName);
    void SetCursorImage(const char* name);
    // Advances the cursor's animation when the shell uses the device cursor (first re-applying its
    // image after a reset met on the render thread); 0.
    HRESULT TickCursor(float seconds);
    // A cursor-tick event (high word 0x8042) advances the cursor by the milliseconds; 0.
    HRESULT ForwardCursorEvent(uint32_t event, uint32_t milliseconds, int32_t position);
    CAnimatedMouseCursor* GetCursor() const { return m_cursor; }   // no reference

    // ---- Fonts --------------------------------------------------------------------------------
    CFontManager* GetFontManager() const { return m_fontManager; }   // no reference
    // The font manager's look-up; weight and italic count as set when they are 1.
    HRESULT GetFont(std::string* name, const char* face, int32_t height, int32_t weight, int32_t italic, bool create,
                    bool immediate);

    // ---- Device work through the queue --------------------------------------------------------
    // Queues the ambient colour for the device; 0.
    HRESULT UpdateAmbientColor(uint32_t color);
    // Queues a save of the back buffer to the file; E_INVALIDARG for a null name, else 0.
    HRESULT TakeScreenShot(const char* fileName, int32_t fileFormat);

    // The game's input layout 0 or 1 (null for any other index or before they are made), with a
    // reference added when asked.
    CInputLayoutWrapper* GetGameInputLayout(int32_t index, bool addRef);

    // The shut-down sequence; runs once (the destructor runs it too).
    void Shutdown();
    int IsDestroyed() const { return m_destroyed; }
    // Plain functions called in registration order by the shut-down sequence.
    void AddShutdownCallback(void (*callback)());

    // ---- Root nodes and registered scenes ---------------------------------------------------
    // The next frame's root (one reference; the earlier pending root is released).
    void SetRootNode(CDrawManagerNode* node);
    // Makes a pending root that differs from the current one current; the current root.
    CDrawManagerNode* SwapRootNode();
    void ReleaseRootNodes();
    CDrawManagerNode* GetRootNode() const { return m_rootNode; }       // no reference added
    CDrawManagerNode* GetPendingRootNode() const { return m_pendingRootNode; }
    void RegisterScene(CScene* scene);     // null ignored; no reference
    void UnregisterScene(CScene* scene);   // the first occurrence
    size_t GetRegisteredSceneCount();
    // Once a frame: every registered scene's batches unlocked, then reset.
    void UpdateRegisteredScenes();
    // Render thread: every registered scene's camera refreshes its render copy.
    void PrepareRegisteredScenes();

    // ---- Device state -------------------------------------------------------------------------
    // Recovers a lost device; 0, E_FAIL after 50 failed attempts (with the "Fatal Error" box and
    // the quit message), or kDeviceStillLost while the device cannot be reset yet.
    HRESULT ValidateDevice();
    static constexpr HRESULT kDeviceStillLost = static_cast<HRESULT>(0x00000002);
    int32_t GetFailedResetCount() const { return m_failedResets; }
    // Resets the device with a new size, windowed flag and display mode (a Direct3D format).
    HRESULT ApplyRendererSettings(int32_t width, int32_t height, const int32_t* windowed, const D3DDISPLAYMODE* mode);
    HRESULT SetFullScreenViewport();
    HRESULT SetDefaultProjection();
    const D3DXMATRIX& GetProjection() const { return m_projection; }
    const D3DCAPS9& GetDeviceCaps() const { return m_caps; }
    const std::vector<GFXResolution>& GetResolutionList() const { return m_fullscreenResolutions; }
    const std::vector<GFXResolution>& GetWindowedResolutionList() const { return m_windowedResolutions; }
    GFXResolution GetFullscreenResolution(size_t index) const;   // (-1, -1) out of range
    GFXResolution GetWindowedResolution(size_t index) const;
    // The shell this draw manager serves (none: the shell's values are their defaults).
    IDrawManagerHost* GetHost() const;
    CLib3DComponentFactory* GetComponentFactory() const { return m_factory; }
    // A small opaque white texture for a material whose picture is not there yet: drawn through
    // it the material shows its own colour instead of the picture bound before. Made on first
    // use (device thread), dropped at a device loss and made again at the next use; null
    // without a renderer. No reference added.
    IGFXTexture* GetNeutralTexture();

    // ---- Screen-space drawing -----------------------------------------------------------------
    // Looks up the screen-space techniques and parameters of the effect (kept with a reference).
    HRESULT InitializeScreenSpaceEffect(IGFXEffect* effect);
    // The same from the resource manager's wrapper, which is kept: E_FAIL while it is missing
    // or not loaded.
    HRESULT InitializeScreenSpaceEffect(CEffectWrapper* wrapper);
    int HasScreenSpaceEffect() const { return m_screenSpaceEffect != nullptr; }
    // Draws bound vertices (x, y in pixels) through the screen-space effect, textured or not.
    HRESULT RenderTextureQuad(uint32_t vertexCount, uint32_t startVertex, IGFXTexture* texture);
    HRESULT RenderTextureQuadIndexed(int32_t baseVertex, uint32_t startIndex, uint32_t vertexCount,
                                     uint32_t primitiveCount, IGFXTexture* texture);

    // ---- Forwarders to the renderer (E_FAIL without one) --------------------------------------
    HRESULT Clear(float red, float green, float blue, float alpha, float depth, uint32_t stencil, bool clearTarget,
                  bool clearDepth, bool clearStencil);
    HRESULT SetRenderState(int32_t state, uint32_t value);
    HRESULT GetRenderState(int32_t state, uint32_t* value);
    HRESULT SetPrimitiveTopology(int32_t topology);   // 0 without a renderer
    // The wrapper's device object for the call; E_FAIL for a missing wrapper.
    HRESULT SetInputLayout(CInputLayoutWrapper* layout);
    HRESULT SetVertexBuffer(uint32_t stream, CVertexBufferWrapper* buffer, uint32_t offset, uint32_t stride);
    HRESULT SetIndexBuffer(CIndexBufferWrapper* buffer);
    HRESULT Draw(uint32_t vertexCount, uint32_t startVertex);
    HRESULT DrawIndexed(int32_t baseVertex, uint32_t startIndex, uint32_t vertexCount, uint32_t primitiveCount);
    HRESULT DrawSubset(IGFXMesh* mesh, uint32_t subset);
    HRESULT IntersectMesh(IGFXMesh* mesh, const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection, BOOL* hit,
                          uint32_t* faceIndex, float* u, float* v, float* distance, IGFXMeshBuffer** allHits,
                          uint32_t* hitCount);
    HRESULT SetStreamSourceFreq(uint32_t stream, uint32_t setting);
    HRESULT GetStreamSourceFreq(uint32_t stream, uint32_t* setting);
    HRESULT StretchRect(IGFXSurface* source, const RECT* sourceRect, IGFXSurface* destination, const RECT* destRect,
                        uint32_t filter);
    HRESULT FillTexture(IGFXTexture* texture, IGFXMeshBuffer* textureShader);
    HRESULT LoadSurfaceFromSurface(IGFXSurface* destination, const RECT* destRect, IGFXSurface* source,
                                   const RECT* sourceRect, uint32_t filter, uint32_t colorKey);
    HRESULT SetCursorProperties(IGFXSurface* cursor, uint32_t hotSpotX, uint32_t hotSpotY);
    HRESULT SetDepthStencilSurface(IGFXSurface* surface);
    HRESULT SetRenderTarget(uint32_t index, IGFXSurface* surface);
    HRESULT GetBackBuffer(IGFXSurface** out);   // E_INVALIDARG for null
    HRESULT EvictManagedResources();
    int32_t GetMaxMultisampleType();            // 0 without a renderer
    // Straight to the device (E_FAIL without one).
    HRESULT GetViewport(D3DVIEWPORT9* viewport);
    HRESULT SetViewport(const D3DVIEWPORT9* viewport);
    HRESULT ClearTarget(uint32_t color);
    HRESULT ClearDepth(float depth);
    HRESULT ClearStencil(uint32_t value);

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
    void ReleaseBackBuffer();
    // Gets the back buffer again after a reset and clears it to the start colour.
    HRESULT RefetchBackBuffer(const char* failureLine);
    // The screen-space effect's passes around one draw.
    HRESULT RenderScreenSpace(IGFXTexture* texture, const std::function<HRESULT()>& draw);
    // The engine's and the game's frames share the start, the scene and the counters.
    HRESULT BeginFrame();
    void AdvanceFrameCounters();
    // The screen-space effect from the resource manager: taken now when it is loaded, else by a
    // task once it is.
    void PrepareScreenSpaceEffect();
    void QueueScreenSpaceEffectTask(CEffectWrapper* wrapper);
    // One reference to the global resource manager, and its own when nobody else holds it.
    void ReleaseGlobalResourceManager();
    // Moves the device cursor to the position another thread asked for, if any (device thread).
    void ApplyPendingCursorPosition();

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

protected:
    int m_destroyed = 0;
    CLib3DComponentFactory* m_factory = nullptr;   // owned
    IAnimationCore* m_animationCore = nullptr;     // one reference
    IGFXSurface* m_backBuffer = nullptr;           // one reference
    GFXSurfaceDesc m_backBufferDesc{};
    D3DXMATRIX m_projection;
    D3DCAPS9 m_caps{};
    std::vector<GFXResolution> m_fullscreenResolutions;
    std::vector<GFXResolution> m_windowedResolutions;
    int32_t m_collectionCounter = 0;
    int32_t m_collectionPeriod = 30;
    int32_t m_maintenanceCounter = 0;
    int32_t m_maintenancePeriod = 60;
    int32_t m_failedResets = 0;                    // since the device was last lost
    std::vector<void (*)()> m_shutdownCallbacks;
    CDrawManagerNode* m_rootNode = nullptr;        // one reference
    CDrawManagerNode* m_pendingRootNode = nullptr; // one reference
    RecursiveLock m_rootLock;
    std::vector<CScene*> m_scenes;                 // no references
    RecursiveLock m_sceneLock;
    IGFXEffect* m_screenSpaceEffect = nullptr;     // one reference
    IGFXEffectTechnique* m_techniquePlain = nullptr;      // one reference each
    IGFXEffectTechnique* m_techniqueTextured = nullptr;
    IGFXEffectParameter* m_halfWidthParameter = nullptr;
    IGFXEffectParameter* m_halfHeightParameter = nullptr;
    IGFXEffectParameter* m_textureParameter = nullptr;
    CEffectWrapper* m_screenSpaceWrapper = nullptr;      // one reference
    IGFXTexture* m_neutralTexture = nullptr;             // one reference
    CFontManager* m_fontManager = nullptr;               // owned
    CAnimatedMouseCursor* m_cursor = nullptr;            // owned
    CInputLayoutWrapper* m_gameInputLayouts[2] = {};     // one reference each
    std::atomic<uint64_t> m_pendingCursor{0};            // bit 32: pending; x, y in the low words
    std::atomic<bool> m_cursorReapply{false};            // a reset on the render thread asks for it
};

// Debug builds stop at a device call made by a thread that does not hold the device.
#ifndef NDEBUG
void AssertDeviceThread(const CDrawManager* manager, const char* operation);
#define BX_ASSERT_DEVICE_THREAD(manager, operation) AssertDeviceThread(manager, operation)
#else
#define BX_ASSERT_DEVICE_THREAD(manager, operation) ((void)0)
#endif

// The global draw manager (none by default); the creator stores it and clears it on deletion.
CDrawManager* GetDrawManager();
void SetDrawManager(CDrawManager* manager);
// The shell every draw manager serves (none by default); the shell installs itself.
void SetDrawManagerHost(IDrawManagerHost* host);
IDrawManagerHost* GetDrawManagerHost();

// True when the registry asks for the debug Direct3D runtime ("LoadDebugRuntime" 1).
bool IsDebugRuntimeEnabled();
// "DX Error: <name>" to the debug log and in a "Fatal Error" box owned by the shell's window.
void ShowDXError(HRESULT code);
// The per-user folder of compiled shaders: $XDG_CACHE_HOME (else ~/.cache) + "/ballotrix/shaders".
std::string GetShaderCacheFolder();
