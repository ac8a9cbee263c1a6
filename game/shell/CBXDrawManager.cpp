// The game's draw manager: the frame with the game's fixed states, device-loss handling on the
// drawing thread, and creation with or without the render thread.
#include "game/shell/CBXDrawManager.h"

#include <cstdio>

#include "engine/foundation/CThread.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFXIncludeParser.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/render/IDrawManagerHost.h"
#include "engine/render/IRenderer.h"
#include "game/map/VertexFormats.h"
#include "game/shell/Preferences.h"
#include "platform/d3d9/DxErr.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Time.h"

namespace {
// The render thread creates the device before it first looks at its pause request; a minute
// covers the slowest driver start we know of.
constexpr DWORD kStartWaitMs = 60000;
constexpr DWORD kLostRetryMs = 10;
} // namespace

CBXDrawManager::CBXDrawManager()
{
    AddShutdownCallback(ReleaseDrawManagerNodePool);
}

CBXDrawManager::~CBXDrawManager()
{
    // The render thread draws with the device, so it has to end before Shutdown takes things down.
    // Shutdown is called here because in the base destructor virtual calls would no longer reach
    // this class's overrides.
    StopRenderThread();
    Shutdown();
}

void CBXDrawManager::StopRenderThread()
{
    if (CThread* thread = GetGfxThread()) {
        thread->Stop(1);
        // Cleared before the delete, so GetGfxThread never hands out a deleted thread; a second
        // call then finds null and only claims the device again.
        SetGfxThread(nullptr);
        delete thread;
    }
    // The device is free for this thread now.
    SetDeviceThreadId(GetCurrentThreadId());
}

HRESULT CBXDrawManager::RenderFrame()
{
    {
        // The lock covers just this check, not the whole frame. A root that is still pending
        // counts, since SwapRootNode further down has yet to bring it in.
        RecursiveLockGuard guard(&m_rootLock);
        if (!m_rootNode && !m_pendingRootNode) return E_FAIL;
    }
    IDrawManagerHost* host = GetHost();
    if (IsDeviceLost()) {
        if (host) host->OnDeviceReset();
        // Read again because the host's reset may have brought the device back; the same pass then
        // goes on to draw. Otherwise the short sleep keeps the caller's loop from spinning.
        if (IsDeviceLost()) {
            Sleep(kLostRetryMs);
            return D3DERR_DEVICELOST;
        }
    }
    // Comes after the lost-device exit, so a pending root stays pending until there is a device to
    // draw it with.
    SwapRootNode();
    UpdateRegisteredScenes();
    if (IsThreaded()) PrepareRegisteredScenes();
    // Scenes are updated even without a device; from here on both pointers are used unchecked.
    if (!m_renderer || !m_device) return E_FAIL;
    ApplyPendingCursorPosition();

    // Set anew for each frame, so changes the nodes made to these states while drawing the last
    // one do not carry over.
    SetRenderState(12, 1);
    SetRenderState(0, 1);
    SetRenderState(9, 30);
    SetRenderState(3, 1);
    SetRenderState(40, 0);
    SetRenderState(8, 26);
    SetRenderState(59, host ? static_cast<uint32_t>(host->GetMultisampleSwitch()) : 0u);
    SetRenderState(1, host && host->GetWireframeSwitch() ? 4u : 5u);
    SetRenderState(13, 1);
    SetRenderState(6, 13);
    SetRenderState(7, 14);
    // The || binds before the ?:, so a missing host means linear filtering, and only a host whose
    // setting is 0 gives point sampling.
    const DWORD filter = !host || host->GetFilteringSetting() ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    m_device->SetSamplerState(0, D3DSAMP_MIPFILTER, filter);
    m_device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    m_device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    if (CRenderStateManager* states = GetRenderStateManager()) {
        // Modulate multiplies the texture by the vertex's diffuse value: 0.5 times 0.5 gives 0.25,
        // and a white diffuse leaves the texture as it is.
        states->SetTextureColorStage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        states->SetTextureAlphaStage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    }
    // The frame runs on the device thread, where the ambient colour may be set at once.
    m_renderer->SetAmbientColor(0xFFFFFFFFu);

    // EndScene may only follow a BeginScene that succeeded. The frame rate is drawn after the tree
    // so that it lies on top.
    if (SUCCEEDED(m_device->BeginScene())) {
        if (m_rootNode) m_rootNode->Draw(nullptr);
        if (host) host->DrawFrameRate();
        m_device->EndScene();
    }
    const HRESULT hr = m_device->Present(nullptr, nullptr, nullptr, nullptr);
    if (FAILED(hr)) {
        EchoDebugMessage("Error flipping back buffer to primary buffer.");
        EchoDebugMessage("%s", DXGetErrorStringA(hr));
        if (hr == D3DERR_DEVICELOST) {
            // Marked before the host is told. If the reset right after it fails and the mark
            // stays, the next RenderFrame tries again; other Present errors are only logged.
            SetDeviceLost(1);
            if (host) {
                host->OnDeviceLost();
                host->OnDeviceReset();
            }
        }
    }
    // A failed Present still counts as a frame and returns S_OK; a device that stays lost is
    // reported by the next pass.
    AdvanceFrameCounters();
    return S_OK;
}

int CBXDrawManager::InitializeInputLayouts()
{
    CResourceManager* resources = AcquireResourceManager();
    bool made = resources != nullptr;
    for (int32_t index = 0; made && index < 2; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "BX::Vertex %d", index);
        // Drops the layout of an earlier call, so running this again leaks nothing. The loop ends
        // at the first failure, and ReleaseInputLayouts then clears both entries, including an old
        // one not yet reached.
        if (m_gameInputLayouts[index]) m_gameInputLayouts[index]->Release();
        m_gameInputLayouts[index] = resources->GetVertexDeclaration(name, GetInputLayoutElements(index),
                                                                    GetInputLayoutElementCount(index), true, true);
        made = m_gameInputLayouts[index] != nullptr;
    }
    if (resources) ReleaseResourceManager();
    if (made) return 1;
    EchoDebugMessage("CBXDrawManager::InitializeInputLayouts - Error creating Input Layout!");
    ReleaseInputLayouts();
    return 0;
}

void CBXDrawManager::ReleaseInputLayouts()
{
    // Taken by reference so that the null lands in the array itself and a repeated release finds
    // nothing to do.
    for (CInputLayoutWrapper*& layout : m_gameInputLayouts) {
        if (layout) layout->Release();
        layout = nullptr;
    }
}

ID3DXInclude* CBXDrawManager::CreateEffectIncludeResolver()
{
    CFXIncludeParser* parser = CreateFXIncludeParser();
    if (!parser) return nullptr;
    parser->AddFolder("gfx/fx/");
    parser->AddFolder("gfx/fx/include/");
    return parser;
}

void CBXDrawManager::DeleteEffectIncludeResolver(ID3DXInclude* resolver)
{
    // Deleted as the type CreateEffectIncludeResolver made, so that the parser's own destructor
    // runs.
    delete static_cast<CFXIncludeParser*>(resolver);
}

HRESULT CreateDrawManager(HWND window, int32_t width, int32_t height, int32_t* windowed, int32_t* multisample,
                          int threaded, int softwareVertexProcessing, int32_t preferredAdapter)
{
    if (CDrawManager* old = GetDrawManager()) {
        // This runs the old manager's destructor, which ends its render thread and shuts it down
        // before the new one exists.
        delete old;
        SetDrawManager(nullptr);
    }
    auto* manager = new (std::nothrow) CBXDrawManager;
    if (!manager) return E_OUTOFMEMORY;
    SetDrawManager(manager);
    manager->SetThreaded(threaded);
    PrefsFile* prefs = GetPreferences();
    manager->SetMaxMipLevels(prefs ? prefs->ReadInt("Video", "MaxMipMapLevels", -1) : -1);
    manager->SetSoftwareVertexProcessing(softwareVertexProcessing);
    manager->SetPreferredAdapter(preferredAdapter);

    if (!threaded) {
        const HRESULT hr = manager->InitializeDevice(window, width, height, windowed, multisample);
        if (FAILED(hr)) {
            EchoDebugMessage("InitializeDevice FAILED");
            return hr;
        }
        manager->InitializeInputLayouts();
        return hr;
    }

    // The thread gets copies of the two switches, with null read as windowed 1 and multisample 0,
    // so it never touches the caller's variables.
    auto* start = new (std::nothrow) GfxThreadStart{window, width, height, windowed ? *windowed : 1,
                                                    multisample ? *multisample : 0};
    if (!start) return E_OUTOFMEMORY;
    auto* thread = new (std::nothrow) CThread(GfxThreadProc, start);
    if (!thread) {
        delete start;
        return E_OUTOFMEMORY;
    }
    SetGfxThread(thread);
    // Each Pause waits the thread layer's own limit; keep asking until the minute is out.
    const DWORD began = GetTickCount();
    bool paused = false;
    // Pause is tried at least once, and its result is kept so that a success on the last try is
    // not taken for a timeout. The unsigned difference survives the tick counter's wrap: from
    // 0xFFFFFF00 to 0x100 is 0x200, or 512 ms.
    while (!(paused = thread->Pause() != 0) && GetTickCount() - began < kStartWaitMs) {
    }
    if (!paused) {
        EchoDebugMessage("ERROR: The render thread did not start within %lu ms", static_cast<unsigned long>(kStartWaitMs));
        thread->Stop(1);
        SetGfxThread(nullptr);
        delete thread;
        return E_FAIL;
    }
    // Made deferred from here: the render thread loads them once it runs again.
    manager->InitializeInputLayouts();
    return S_OK;
}
