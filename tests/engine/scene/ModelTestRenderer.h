// A renderer for the model reader's tests, fuzzing and benchmarks: meshes, skin information,
// animation controllers and key-framed sets made by the engine's Direct3D 9 objects on an
// offscreen device; frames and mesh containers as the renderer stand-in makes them.
#pragma once

#include "engine/render/CGFXAllocateHierarchy9.h"
#include "engine/render/CGFXAnimationController9.h"
#include "engine/render/CGFXKeyFramedAnimationSet9.h"
#include "engine/render/CGFXMesh9.h"
#include "engine/render/CGFXSkinInfo9.h"
#include "engine/render/D3D9RendererUtility.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3DX9.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/render/SceneStandIns.h"
#include "tests/engine/render/StandInRenderer.h"

namespace bxtest {

// A hidden window with a windowed device on it; device is null when none can be made.
struct OffscreenDevice {
    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;

    // Each step needs the one before it. A failure returns early with the later members still
    // null, so the destructor can undo whatever stage was reached, and callers test device to
    // learn whether there is one.
    OffscreenDevice()
    {
        window = bx::d3d9::CreateSdlWindow("model reader", 32, 32, false);
        if (!window) return;
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (!d3d) return;
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = 32;
        params.BackBufferHeight = 32;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.hDeviceWindow = window;
        params.Windowed = TRUE;
        // Presenting does not wait for the vertical refresh, so a run is not held to the monitor's
        // rate.
        params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                          &device);
    }
    // Goes in reverse order of creation: the device lets go of its window and of the Direct3D
    // object before either is given up.
    ~OffscreenDevice()
    {
        if (device) device->Release();
        if (d3d) d3d->Release();
        if (window) bx::d3d9::DestroySdlWindow(window);
    }
    // A copy would release the same two interfaces and destroy the same window a second time.
    OffscreenDevice(const OffscreenDevice&) = delete;
    OffscreenDevice& operator=(const OffscreenDevice&) = delete;
};

// The native-backed Create methods share one path: refuse a null out pointer, clear it, make the
// D3DX object, wrap it in the engine's class and take a reference for the caller, who must release
// it. A failing D3DX result is passed back unchanged with the out pointer left null.
class ModelTestRenderer : public StandInRenderer {
public:
    explicit ModelTestRenderer(IDirect3DDevice9* device) : m_device(device) {}

    HRESULT CreateMesh(uint32_t faces, uint32_t vertices, uint32_t options, const GFXInputElement* elements,
                       IGFXMesh** out) override
    {
        if (!out || !elements) return E_INVALIDARG;
        *out = nullptr;
        // Counts attempts, not successes: a call that fails further down is included, one refused
        // for a null argument is not.
        ++meshesMade;
        if (failMeshes) return E_OUTOFMEMORY;
        D3DVERTEXELEMENT9* declaration = nullptr;
        // A result of zero or less means that no usable declaration was made. The array belongs to
        // this method, so it is deleted on this path as well as after the mesh call.
        if (D3D9RendererUtility::GetD3DVertexDeclaration(elements, -1, &declaration) <= 0) {
            delete[] declaration;
            return E_FAIL;
        }
        ID3DXMesh* native = nullptr;
        // The managed flag is added whatever options the caller gave, so Direct3D keeps a system
        // memory copy of the buffers and they survive a device reset.
        const HRESULT hr = D3DXCreateMesh(faces, vertices, D3D9RendererUtility::GetD3DXMeshOptions(options) | D3DXMESH_MANAGED,
                                          declaration, m_device, &native);
        delete[] declaration;
        if (FAILED(hr)) return hr;
        auto* mesh = new CGFXMesh9();
        mesh->SetNativeMesh(native);
        mesh->AddRef();
        *out = mesh;
        return S_OK;
    }
    // Needs no device, unlike CreateMesh: D3DX skin information is plain data in system memory.
    // Mind the argument order, since D3DX takes the bone count after the declaration.
    HRESULT CreateSkinInfo(uint32_t vertices, uint32_t bones, const GFXInputElement* elements,
                           IGFXSkinInfo** out) override
    {
        if (!out || !elements) return E_INVALIDARG;
        *out = nullptr;
        D3DVERTEXELEMENT9* declaration = nullptr;
        if (D3D9RendererUtility::GetD3DVertexDeclaration(elements, -1, &declaration) <= 0) {
            delete[] declaration;
            return E_FAIL;
        }
        ID3DXSkinInfo* native = nullptr;
        const HRESULT hr = D3DXCreateSkinInfo(vertices, declaration, bones, &native);
        delete[] declaration;
        if (FAILED(hr)) return hr;
        auto* skin = new CGFXSkinInfo9();
        skin->SetNativeSkinInfo(native);
        skin->AddRef();
        *out = skin;
        return S_OK;
    }
    HRESULT CreateAnimationController(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks, uint32_t maxEvents,
                                      IGFXAnimationController** out) override
    {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        // Noted before the controller is made, so the requested limit can be read even when D3DX
        // then refuses it.
        controllerSets = maxSets;
        ID3DXAnimationController* native = nullptr;
        const HRESULT hr = D3DXCreateAnimationController(maxOutputs, maxSets, maxTracks, maxEvents, &native);
        if (FAILED(hr)) return hr;
        auto* controller = new CGFXAnimationController9();
        controller->SetNativeController(native);
        controller->AddRef();
        *out = controller;
        return S_OK;
    }
    HRESULT CreateKeyFramedAnimationSet(const char* name, double ticksPerSecond, int32_t playback,
                                        uint32_t animations, uint32_t callbackKeyCount,
                                        const D3DXKEY_CALLBACK* callbackKeys, IGFXKeyFramedAnimationSet** out) override
    {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        ID3DXKeyframedAnimationSet* native = nullptr;
        // The playback number is cast without a check, so callers must pass the values of
        // D3DXPLAYBACK_TYPE.
        const HRESULT hr =
            D3DXCreateKeyframedAnimationSet(name, ticksPerSecond, static_cast<D3DXPLAYBACK_TYPE>(playback), animations,
                                            callbackKeyCount, callbackKeys, &native);
        if (FAILED(hr)) return hr;
        auto* set = new CGFXKeyFramedAnimationSet9();
        set->SetNativeKeyFramedSet(native);
        IGFXKeyFramedAnimationSet* view = set;
        view->AddRef();
        *out = view;
        return S_OK;
    }
    HRESULT CreateAllocateHierarchy(IGFXAllocateHierarchy** out) override
    {
        if (!out) return E_INVALIDARG;
        // The allocator is handed this renderer, which therefore has to stay alive for as long as
        // the allocator may call it.
        auto* allocator = new CGFXAllocateHierarchy9(this);
        allocator->AddRef();
        *out = allocator;
        return S_OK;
    }

    // Set to true to have CreateMesh report E_OUTOFMEMORY, for trying a reader's failure path; the
    // other Create methods ignore it.
    bool failMeshes = false;
    int meshesMade = 0;
    // The maxSets of the latest CreateAnimationController call; a later call overwrites it.
    uint32_t controllerSets = 0;

private:
    // Borrowed: no reference is taken or released here, so the device must outlive the renderer.
    IDirect3DDevice9* m_device;
};

} // namespace bxtest
