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
