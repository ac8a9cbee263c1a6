// The Direct3D 9 renderer: creation, device state, drawing and the settings forwarders.
#include "engine/render/CD3D9Renderer.h"

#include <cstring>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CD3D9RendererDriver.h"
#include "engine/render/CD3D9RendererSettings.h"
#include "engine/render/CGFXObject9.h"
#include "engine/render/D3D9RendererUtility.h"
#include "engine/render/IGFXBuffer.h"
#include "engine/render/IGFXInputLayout.h"
#include "engine/render/IGFXMesh.h"
#include "engine/render/IGFXSurface.h"
#include "platform/win32/WinUser.h"

namespace U = D3D9RendererUtility;

namespace {

// The native interface of an engine object's access view (one reference), or null.
template <class Access, class Native>
Native* NativeOf(ICoreUnknown* object, REFIID id, Native* (Access::*get)())
{
    // The view is needed just long enough to call the getter. Its reference goes back at once,
    // while the native pointer carries a separate reference that the caller must release on every
    // path.
    auto* view = QueryAccess<Access>(object, id);
    if (!view) return nullptr;
    Native* native = (view->*get)();
    view->Release();
    return native;
}

IDirect3DSurface9* NativeSurface(IGFXSurface* surface)
{
    return NativeOf<IGFXSurface9>(surface, IID_IGFXSurface9, &IGFXSurface9::GetNativeSurface);
}

// Clamps to 0..1 first, so the cast can't overflow a byte, then rounds to nearest by adding a
// half: 0.5 gives 127.5 + 0.5 = 128, and 0.25 gives 63.75 + 0.5, cut to 64.
uint8_t ChannelByte(float value)
{
    if (value >= 1.0f) return 255;
    if (value <= 0.0f) return 0;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// Anything that is neither world nor view falls to projection, so SetTransform and GetTransform
// check the range of the kind before they call this.
D3DTRANSFORMSTATETYPE TransformOf(int32_t kind)
{
    switch (kind) {
    case GFXTS_WORLD: return D3DTS_WORLD;
    case GFXTS_VIEW: return D3DTS_VIEW;
    default: return D3DTS_PROJECTION;
    }
}

// These are the stage states whose values are texture arguments and need the argument translation.
// The setter and the getter share this test, so a value written through one table is read back
// through the matching one.
bool IsTextureArgState(int32_t state)
{
    return state == 1 || state == 2 || state == 4 || state == 5 || state == 14 || state == 15 || state == 16;
}

} // namespace

// On success the caller owns the one reference taken here. The out pointer is written only at the
// very end, so after any failure it still holds what the caller had in it.
HRESULT CreateD3D9Renderer(IRenderer** out, HWND window)
{
    if (!out) return E_INVALIDARG;
    auto* renderer = new (std::nothrow) CD3D9Renderer();
    if (!renderer) {
        DebugError("Unable to allocate memory for the Direct3D 9 renderer.");
        return E_OUTOFMEMORY;
    }
    renderer->SetThreadSafe(1);   // the draw manager hands it out on every thread
    renderer->AddRef();
    // Whatever Create reports, the caller sees E_FAIL. The Release gives up the reference taken
    // just above, and the destructor cleans up what Create had already stored.
    if (FAILED(renderer->Create(window))) {
        renderer->Release();
        return E_FAIL;
    }
    *out = renderer;
    return S_OK;
}

// Builds the settings and the driver and ties them together, but makes no device; that waits for
// InitializeDriver, so that settings can be chosen in between. An instance can be created only
// once.
HRESULT CD3D9Renderer::Create(HWND window)
{
    if (m_settings || m_driver) {
        DebugError("(CD3D9Renderer) Creation routine called after an instance has already been created. Exiting.");
        return E_FAIL;
    }
    auto* settings = new (std::nothrow) CD3D9RendererSettings();
    auto* driver = settings ? new (std::nothrow) CD3D9RendererDriver() : nullptr;
    // The driver is allocated only if the settings were, so here the settings are the only object
    // that may need freeing, and deleting null does nothing.
    if (!settings || !driver) {
        delete settings;
        DebugError("(CD3D9Renderer) Failed to allocate memory for the renderer settings instance. Exiting.");
        return E_OUTOFMEMORY;
    }
    // Stored before the driver is tried: if CreateD3D9 fails, the destructor frees the settings.
    // Since m_settings is then set, a second Create on the same object is refused by the check at
    // the top.
    m_settings = settings;
    driver->AddRef();
    if (FAILED(driver->CreateD3D9())) {
        DebugError("(CD3D9Renderer) Failed to initialize the primary Direct3D 9 interface. Exiting.");
        // Balances the AddRef above. m_driver is still null at this point, so the destructor won't
        // release the driver a second time.
        driver->Release();
        return E_FAIL;
    }
    m_window = window;
    driver->SetDeviceWindow(window);
    m_driver = driver;
    m_settings->SetDriver(driver);
    return S_OK;
}

// The settings are deleted outright, as they are owned and not counted here, and they go before
// the driver they were given in Create. The driver is counted, because GetDriver hands out
// references.
CD3D9Renderer::~CD3D9Renderer()
{
    delete m_settings;
    m_settings = nullptr;
    if (m_driver) {
        // Release returns the count that remains. Anything above zero means that some holder of a
        // GetDriver reference has not let go yet, which is reported but not forced.
        const LONG left = m_driver->Release();
        if (left != 0) EchoDebugMessage("(CD3D9Renderer) Direct3D 9 driver class leaked; %d references.", static_cast<int>(left));
        m_driver = nullptr;
    }
}

// Answers a single interface id and returns a bool, not an HRESULT. The out pointer is nulled
// before the id is tested, so a refused query leaves null; a granted one adds a reference for the
// caller.
bool CD3D9Renderer::QueryInterface(REFIID id, void** out)
{
    if (!out) return false;
    *out = nullptr;
    if (id != IID_ID3D9Renderer) return false;
    *out = static_cast<ID3D9Renderer*>(this);
    AddRef();
    return true;
}

// The way the methods below reach Direct3D. The device comes back with a reference the caller must
// release on each exit, early returns included; a missed Release would keep the device alive after
// the driver is gone. Null means there is no driver view or no device, so callers check before
// use.
IDirect3DDevice9* CD3D9Renderer::Device()
{
    auto* driver = QueryAccess<ID3D9RendererDriver>(m_driver, IID_ID3D9RendererDriver);
    if (!driver) return nullptr;
    IDirect3DDevice9* device = driver->GetNativeDevice();
    driver->Release();
    return device;
}

// Returns 0 when the driver's access view can't be had, which a caller can't tell from a device
// created with no flags.
uint32_t CD3D9Renderer::CreationFlags()
{
    auto* driver = QueryAccess<ID3D9RendererDriver>(m_driver, IID_ID3D9RendererDriver);
    if (!driver) return 0;
    const uint32_t flags = driver->GetCreationFlags();
    driver->Release();
    return flags;
}

// Makes the device from the current settings, so the choice of mode and the setters have to come
// first. The initialized flag is raised only once the device exists; a failed try leaves it as it
// was.
HRESULT CD3D9Renderer::InitializeDriver(bool forceMultithreaded)
{
    if (!m_driver || !m_settings) return E_FAIL;
    if (FAILED(m_driver->CreateDevice(m_settings, forceMultithreaded))) {
        DebugError("(CD3D9Renderer) Failed to initialize the Direct3D 9 driver.");
        return E_FAIL;
    }
    m_initialized = 1;
    return S_OK;
}

int32_t CD3D9Renderer::IsInitialized() { return m_initialized; }

// Each bool adds its own clear flag, and the color, depth and stencil values matter only for the
// parts that are switched on. Direct3D refuses a depth or stencil clear when no matching buffer is
// bound, and that result is logged and returned.
HRESULT CD3D9Renderer::Clear(float red, float green, float blue, float alpha, float depth, uint32_t stencil,
                             bool clearTarget, bool clearDepth, bool clearStencil)
{
    IDirect3DDevice9* device = Device();
    if (!device) return E_FAIL;
    const DWORD flags = (clearTarget ? D3DCLEAR_TARGET : 0u) | (clearDepth ? D3DCLEAR_ZBUFFER : 0u) |
                        (clearStencil ? D3DCLEAR_STENCIL : 0u);
    // Packs the channels as 0xAARRGGBB, though the parameters come as red, green, blue, alpha.
    // Alpha 1, red 0.5, green 0 and blue 0 become 255, 128, 0 and 0, which is 0xFF800000.
    const D3DCOLOR color = (static_cast<D3DCOLOR>(ChannelByte(alpha)) << 24) |
                           (static_cast<D3DCOLOR>(ChannelByte(red)) << 16) |
                           (static_cast<D3DCOLOR>(ChannelByte(green)) << 8) | ChannelByte(blue);
    const HRESULT hr = device->Clear(0, nullptr, flags, color, depth, stencil);
    device->Release();
    if (FAILED(hr)) EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to clear target(s).");
    return hr;
}

// Takes the engine's own state number and value. Both are translated, the value depending on the
// state, since the same number can mean different things for different states. Numbers outside
// 0..102 are refused before anything reaches the device.
HRESULT CD3D9Renderer::SetRenderState(int32_t state, uint32_t value)
{
    IDirect3DDevice9* device = Device();
    if (!device) return E_FAIL;
    const uint32_t d3dState = U::GetD3DRenderState(state);
    if (state < 0 || state > 102) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Invalid parameter passed to ::SetRenderState.");
        device->Release();
        return E_FAIL;
    }
    const HRESULT hr = device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(d3dState),
                                              U::GetD3DRenderStateValue(state, value));
    device->Release();
    return hr;
}

// The reverse of SetRenderState: the state is translated on the way in and the device's value on
// the way out, so a caller sees engine values only. The output is written only on success.
HRESULT CD3D9Renderer::GetRenderState(int32_t state, uint32_t* value)
{
    if (!value) return E_INVALIDARG;
    IDirect3DDevice9* device = Device();
    if (!device) return E_FAIL;
    DWORD native = 0;
    const HRESULT hr = device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(U::GetD3DRenderState(state)), &native);
    device->Release();
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to get render state.");
        return hr;
    }
    if (state < 0 || state > 102) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Invalid parameter passed to ::GetRenderState.");
        return E_FAIL;
    }
    *value = U::GetGFXRenderStateValue(state, native);
    return hr;
}

// Only two groups of states carry engine enums: 0 to 2 are addressing modes and 4 to 6 are
// filters. Values of the other states, state 3 among them, go to the device just as they were
// given.
HRESULT CD3D9Renderer::SetSamplerState(uint32_t sampler, int32_t state, uint32_t value)
{
    IDirect3DDevice9* device = Device();
    if (!device) return E_FAIL;
    if (state >= 0 && state <= 2)
        value = U::GetD3DTextureAddress(static_cast<int32_t>(value));
    else if (state >= 4 && state <= 6)
        value = U::GetD3DTextureFilter(value);
    const HRESULT hr =
        device->SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(U::GetD3DSamplerState(state)), value);
    device->Release();
    return hr;
}

// Uses the same groups as SetSamplerState, in reverse, so a value that was set reads back as the
// engine number. If a group changes in one method it must change in the other. The output stays
// untouched on failure.
HRESULT CD3D9Renderer::GetSamplerState(uint32_t sampler, int32_t state, uint32_t* value)
{
    if (!value) {
        EchoDebugMessage("CD3D9Renderer::GetSamplerState FAILED because pdwValue parameter was NULL");
        return E_INVALIDARG;
    }
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to get sampler state.");
        return E_FAIL;
    }
    DWORD native = 0;
    const HRESULT hr =
        device->GetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(U::GetD3DSamplerState(state)), &native);
    device->Release();
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to get sampler state.");
        return hr;
    }
    if (state >= 0 && state <= 2)
        *value = static_cast<uint32_t>(U::GetGFXTextureAddress(native));
    else if (state >= 4 && state <= 6)
        *value = U::GetGFXTextureFilter(native);
    else
        *value = native;
    return hr;
}

// The state decides which table translates the value: 0 and 3 hold operations, 13 holds transform
// flags and the argument states hold arguments. The remaining states are plain numbers and pass
// through unchanged.
HRESULT CD3D9Renderer::SetTextureStageState(uint32_t stage, int32_t state, uint32_t value)
{
    IDirect3DDevice9* device = Device();
    if (!device) return E_FAIL;
    const uint32_t d3dState = U::GetD3DTextureStageState(state);
    if (state == 0 || state == 3)
        value = U::GetD3DTextureOp(static_cast<int32_t>(value));
    else if (state == 13)
        value = U::GetD3DTextureTransformFlags(static_cast<int32_t>(value));
    else if (IsTextureArgState(state))
        value = U::GetD3DTextureArg(value);
    else if (state < 0 || state > 18)
        EchoDebugMessage("SetTextureStageState: UNKNOWN texture stage type");
    const HRESULT hr = device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(d3dState), value);
    device->Release();
    return hr;
}

// Mirrors the tables of SetTextureStageState so that set and get agree. The value is read into a
// local first and stored only after the device call succeeded, so a failure leaves the caller's
// variable alone.
HRESULT CD3D9Renderer::GetTextureStageState(uint32_t stage, int32_t state, uint32_t* value)
{
    if (!value) return E_INVALIDARG;
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to get texture stage state.");
        return E_FAIL;
    }
    DWORD native = 0;
    const HRESULT hr = device->GetTextureStageState(
        stage, static_cast<D3DTEXTURESTAGESTATETYPE>(U::GetD3DTextureStageState(state)), &native);
    device->Release();
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to get texture stage state.");
        return hr;
    }
    if (state == 0 || state == 3)
        *value = static_cast<uint32_t>(U::GetGFXTextureOp(native));
    else if (state == 13)
        *value = static_cast<uint32_t>(U::GetGFXTextureTransformFlags(native));
    else if (IsTextureArgState(state))
        *value = U::GetGFXTextureArg(native);
    else
        *value = native;
    return hr;
}

// Resets with the parameters the driver builds from the present settings, so changes made through
// the setters can take effect here. Direct3D 9 refuses a reset while resources of the default pool
// still exist; those, cube textures among them, must be dropped beforehand and made again
// afterwards.
HRESULT CD3D9Renderer::ResetDevice()
{
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR (CD3D9Renderer): Failed to reset device because device is null.");
        return E_FAIL;
    }
    GFXPresentParameters parameters{};
    m_driver->GetPresentationParameters(&parameters, m_settings);
    // Reset may fill in fields such as a zero back buffer size. It does so in this local
    // structure, and nothing is copied back to the settings.
    D3DPRESENT_PARAMETERS native{};
    U::GetD3DPresentParameters(parameters, native);
    const HRESULT hr = device->Reset(&native);
    device->Release();
    return hr;
}

// Has to be paired with EndScene, with the draw calls in between. The device's own result is
// returned, so a nested call shows up as a failure.
HRESULT CD3D9Renderer::BeginScene()
{
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR (CD3D9Renderer): Failed to begin scene because device is null.");
        return E_FAIL;
    }
    const HRESULT hr = device->BeginScene();
    device->Release();
    return hr;
}

HRESULT CD3D9Renderer::EndScene()
{
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR (CD3D9Renderer): Failed to end scene because device is null.");
        return E_FAIL;
    }
    const HRESULT hr = device->EndScene();
    device->Release();
    return hr;
}

// A lost device is reported through this result, for instance as D3DERR_DEVICELOST, and it is not
// logged here. The caller has to look at it to know when a reset is due.
HRESULT CD3D9Renderer::Present(const RECT* sourceRect, const RECT* destRect, HWND overrideWindow,
                               const void* dirtyRegion)
{
    IDirect3DDevice9* device = Device();
    if (!device) return E_FAIL;
    const HRESULT hr = device->Present(sourceRect, destRect, overrideWindow, dirtyRegion);
    device->Release();
    return hr;
}

HRESULT CD3D9Renderer::SetDialogBoxMode(bool enable)
{
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR (CD3D9Renderer): Failed to set dialog box mode because device is null.");
        return E_FAIL;
    }
    const HRESULT hr = device->SetDialogBoxMode(enable);
    device->Release();
    return hr;
}

HRESULT CD3D9Renderer::SetViewport(const GFXViewport* viewport)
{
    if (!viewport) return E_INVALIDARG;
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR (CD3D9Renderer): Failed to set viewport because device is null.");
        return E_FAIL;
    }
    D3DVIEWPORT9 native{};
    U::GetD3DViewport(*viewport, native);
    const HRESULT hr = device->SetViewport(&native);
    device->Release();
    return hr;
}

// Without a device the output is zeroed, while a failed device call leaves it unchanged. Callers
// should therefore go by the result and not by the contents.
HRESULT CD3D9Renderer::GetViewport(GFXViewport* viewport)
{
    if (!viewport) return E_INVALIDARG;
    IDirect3DDevice9* device = Device();
    if (!device) {
        *viewport = {};
        EchoDebugMessage("ERROR (CD3D9Renderer): Failed to get viewport because device is null.");
        return E_FAIL;
    }
    D3DVIEWPORT9 native{};
    const HRESULT hr = device->GetViewport(&native);
    device->Release();
    if (SUCCEEDED(hr)) U::GetGFXViewport(native, *viewport);
    return hr;
}

// The range check comes before the device is fetched, so a bad kind or a null matrix costs nothing
// and needs no cleanup. It also keeps unknown kinds from ending up in the projection slot by way
// of TransformOf.
HRESULT CD3D9Renderer::SetTransform(int32_t kind, const D3DXMATRIX* matrix)
{
    if (kind < GFXTS_WORLD || kind > GFXTS_PROJECTION || !matrix) return E_INVALIDARG;
    IDirect3DDevice9* device = Device();
    if (!device) return E_FAIL;
    device->SetTransform(TransformOf(kind), matrix);
    device->Release();
    return S_OK;
}

HRESULT CD3D9Renderer::GetTransform(int32_t kind, D3DXMATRIX* matrix)
{
    if (kind < GFXTS_WORLD || kind > GFXTS_PROJECTION || !matrix) return E_INVALIDARG;
    IDirect3DDevice9* device = Device();
    if (!device) return E_FAIL;
    device->GetTransform(TransformOf(kind), matrix);
    device->Release();
    return S_OK;
}

// The light is converted into a zeroed native structure. Setting a light doesn't switch it on;
// that takes LightEnable with the same index.
HRESULT CD3D9Renderer::SetLight(uint32_t index, const GFXLight* light)
{
    if (!light) return E_INVALIDARG;
    IDirect3DDevice9* device = Device();
    if (!device) return E_FAIL;
    D3DLIGHT9 native{};
    U::GetD3DLight(*light, native);
    const HRESULT hr = device->SetLight(index, &native);
    device->Release();
    return hr;
}

// Converts back only when the device knew the light. For an index it refuses, the caller's
// structure keeps its old contents.
HRESULT CD3D9Renderer::GetLight(uint32_t index, GFXLight* light)
{
    if (!light) return E_INVALIDARG;
    IDirect3DDevice9* device = Device();
    if (!device) return E_FAIL;
    D3DLIGHT9 native{};
    const HRESULT hr = device->GetLight(index, &native);
    device->Release();
    if (SUCCEEDED(hr)) U::GetGFXLight(native, *light);
    return hr;
}

HRESULT CD3D9Renderer::LightEnable(uint32_t index, bool enable)
{
    IDirect3DDevice9* device = Device();
    if (!device) return E_FAIL;
    const HRESULT hr = device->LightEnable(index, enable);
    device->Release();
    return hr;
}

// Returns its own argument so that calls can be chained, null included. The structure is zeroed
// first, and with no device it stays that way.
GFXPresentParameters* CD3D9Renderer::GetPresentationParameters(GFXPresentParameters* out)
{
    if (!out) return out;
    *out = {};
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR (CD3D9Renderer): Failed to nab presentation data from the D3D9 device..");
        return out;
    }
    // The device was fetched only to learn whether there is one; the values themselves come from
    // the driver and the settings.
    device->Release();
    return m_driver->GetPresentationParameters(out, m_settings);
}

// Like ResetDevice, but with the caller's parameters. They aren't stored in the settings here, so
// a later ResetDevice again uses what the driver builds from the settings.
HRESULT CD3D9Renderer::ResetDeviceWithParameters(const GFXPresentParameters* parameters)
{
    if (!parameters) return E_INVALIDARG;
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR (CD3D9Renderer): Failed to reset device because device is null.");
        return E_FAIL;
    }
    D3DPRESENT_PARAMETERS native{};
    U::GetD3DPresentParameters(*parameters, native);
    const HRESULT hr = device->Reset(&native);
    device->Release();
    return hr;
}

// Null is refused, so this method can't be used to unbind the depth buffer, unlike
// SetRenderTarget, which does accept null.
HRESULT CD3D9Renderer::SetDepthStencilSurface(IGFXSurface* surface)
{
    if (!surface) return E_FAIL;
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device ::SetDepthStencilSurface.");
        return E_FAIL;
    }
    IDirect3DSurface9* native = NativeSurface(surface);
    const HRESULT hr = native ? device->SetDepthStencilSurface(native) : E_FAIL;
    // The device holds its own reference to a bound surface, so the one from NativeSurface can go
    // right after the call, whether or not it succeeded.
    if (native) native->Release();
    device->Release();
    if (FAILED(hr))
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to set the depth stencil surface in ::SetDepthStencilSurface.");
    return hr;
}

// The hot spot is counted in pixels from the top left corner of the cursor image. This only sets
// the picture; whether it is visible is up to ShowCursor.
HRESULT CD3D9Renderer::SetCursorProperties(IGFXSurface* cursor, uint32_t hotSpotX, uint32_t hotSpotY)
{
    if (!cursor) return E_FAIL;
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device ::SetCursorProperties.");
        return E_FAIL;
    }
    IDirect3DSurface9* native = NativeSurface(cursor);
    const HRESULT hr = native ? device->SetCursorProperties(hotSpotX, hotSpotY, native) : E_FAIL;
    if (native) native->Release();
    device->Release();
    if (FAILED(hr))
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to set the cursor properties in ::SetCursorProperties.");
    return hr;
}

HRESULT CD3D9Renderer::SetCursorPosition(int32_t x, int32_t y, uint32_t flags)
{
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device ::SetCursorPosition.");
        return E_FAIL;
    }
    // The native call returns nothing, so S_OK here says no more than that there was a device to
    // ask.
    device->SetCursorPosition(x, y, flags);
    device->Release();
    return S_OK;
}

// Returns whether the cursor was visible before the call, not whether the call worked. FALSE
// therefore means either that it was hidden or that there is no device.
BOOL CD3D9Renderer::ShowCursor(bool show)
{
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device ::ShowCursor.");
        return FALSE;
    }
    const BOOL previous = device->ShowCursor(show);
    device->Release();
    return previous;
}

// Null rectangles stand for the whole surface, as in Direct3D. The filter is an engine value and
// is translated like the sampler filters.
HRESULT CD3D9Renderer::StretchRect(IGFXSurface* source, const RECT* sourceRect, IGFXSurface* destination,
                                   const RECT* destRect, uint32_t filter)
{
    if (!source || !destination) return E_FAIL;
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device ::StretchRect.");
        return E_FAIL;
    }
    IDirect3DSurface9* from = NativeSurface(source);
    IDirect3DSurface9* to = NativeSurface(destination);
    // Both surfaces are looked up before either is tested, so one of them may be held while the
    // other is null. The releases below check each on its own for that reason.
    const HRESULT hr = from && to ? device->StretchRect(from, sourceRect, to, destRect,
                                                         static_cast<D3DTEXTUREFILTERTYPE>(U::GetD3DTextureFilter(filter)))
                                  : E_FAIL;
    if (from) from->Release();
    if (to) to->Release();
    device->Release();
    if (FAILED(hr)) EchoDebugMessage("ERROR: (CD3D9Renderer) Failed to stretch a surface rect in ::StretchRect.");
    return hr;
}

// A null surface is allowed and clears the slot. Direct3D 9 needs a target in slot 0 at all times,
// so there a null comes back as an error.
HRESULT CD3D9Renderer::SetRenderTarget(uint32_t index, IGFXSurface* surface)
{
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device ::SetRenderTarget.");
        return E_FAIL;
    }
    IDirect3DSurface9* native = surface ? NativeSurface(surface) : nullptr;
    // Keeps two kinds of null apart: no surface given, which is passed on to unbind the slot, and
    // a surface with no native side, which is an error. Without the test the second case would
    // unbind the target unnoticed.
    const HRESULT hr = surface && !native ? E_FAIL : device->SetRenderTarget(index, native);
    if (native) native->Release();
    device->Release();
    if (FAILED(hr))
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to set the render target surface in ::SetRenderTarget.");
    return hr;
}

// A null ramp changes nothing and still gives S_OK, provided there is a device. The native call
// reports no result.
HRESULT CD3D9Renderer::SetGammaRamp(uint32_t swapChain, uint32_t flags, const GFXGammaRamp* ramp)
{
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR (CD3D9Renderer): Failed to set gamma ramp because device is null");
        return E_FAIL;
    }
    if (ramp) {
        D3DGAMMARAMP native{};
        // The ramp is copied as raw bytes, so both structures must keep the same layout. This
        // catches a change in size at compile time, but not a change in the order of the channels.
        static_assert(sizeof(native) == sizeof(*ramp));
        std::memcpy(&native, ramp, sizeof(native));
        device->SetGammaRamp(swapChain, flags, &native);
    }
    device->Release();
    return S_OK;
}

// The color goes to the device as it is, packed as 0xAARRGGBB, without the value translation that
// SetRenderState does.
HRESULT CD3D9Renderer::SetAmbientColor(uint32_t color)
{
    IDirect3DDevice9* device = Device();
    if (!device) {
        DebugMessage("Failed to set ambient color in ::SetAmbientColor -- no device");
        return E_FAIL;
    }
    const HRESULT hr = device->SetRenderState(D3DRS_AMBIENT, color);
    device->Release();
    if (FAILED(hr)) EchoDebugMessage("ERROR: Failed to set ambient color to %ld in ::SetAmbientColor", static_cast<long>(color));
    return hr;
}

// Direct3D 9 has no topology state; the type is an argument of each draw call. It is only
// remembered here for Draw and DrawIndexed, so this works without a device and must come before
// the draws it is meant for.
HRESULT CD3D9Renderer::SetPrimitiveTopology(int32_t topology)
{
    m_topology = topology;
    return S_OK;
}

// The declaration is fetched before the device, so when there is no device it has to be released
// on that early exit too. Null is refused, and the layout set before stays in force.
HRESULT CD3D9Renderer::SetInputLayout(IGFXInputLayout* layout)
{
    if (!layout) return E_FAIL;
    IDirect3DVertexDeclaration9* declaration =
        NativeOf<IGFXInputLayout9>(layout, IID_IGFXInputLayout9, &IGFXInputLayout9::GetNativeDeclaration);
    if (!declaration) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 vertex declaration during ::SetInputLayout.");
        return E_FAIL;
    }
    IDirect3DDevice9* device = Device();
    if (!device) {
        declaration->Release();
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device ::SetInputLayout.");
        return E_FAIL;
    }
    const HRESULT hr = device->SetVertexDeclaration(declaration);
    declaration->Release();
    device->Release();
    // Folds other success codes into S_OK, so callers may compare with S_OK directly.
    return FAILED(hr) ? hr : S_OK;
}

// A null buffer is passed on and unbinds the stream; a buffer that has no native vertex buffer is
// an error. Offset and stride are in bytes, and the stride must match the vertex layout in use.
HRESULT CD3D9Renderer::SetVertexBuffer(uint32_t stream, IGFXBuffer* buffer, uint32_t offset, uint32_t stride)
{
    IDirect3DVertexBuffer9* native =
        NativeOf<IGFXBuffer9>(buffer, IID_IGFXBuffer9, &IGFXBuffer9::GetNativeVertexBuffer);
    if (buffer && !native) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 vertex buffer during ::SetVertexBuffer.");
        return E_FAIL;
    }
    IDirect3DDevice9* device = Device();
    if (!device) {
        if (native) native->Release();
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device ::SetVertexBuffer.");
        return E_FAIL;
    }
    const HRESULT hr = device->SetStreamSource(stream, native, offset, stride);
    if (native) native->Release();
    device->Release();
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to set the vertex buffer stream source.");
        return hr;
    }
    return S_OK;
}

// Follows the same rule as SetVertexBuffer: null unbinds, a buffer without a native index buffer
// fails. DrawIndexed needs one to be bound.
HRESULT CD3D9Renderer::SetIndexBuffer(IGFXBuffer* buffer)
{
    IDirect3DIndexBuffer9* native = NativeOf<IGFXBuffer9>(buffer, IID_IGFXBuffer9, &IGFXBuffer9::GetNativeIndexBuffer);
    if (buffer && !native) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 index buffer during ::SetIndexBuffer.");
        return E_FAIL;
    }
    IDirect3DDevice9* device = Device();
    if (!device) {
        if (native) native->Release();
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device during ::SetIndexBuffer.");
        return E_FAIL;
    }
    const HRESULT hr = device->SetIndices(native);
    if (native) native->Release();
    device->Release();
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to set an active index buffer.");
        return hr;
    }
    return S_OK;
}

// Turns a vertex count into the primitive count Direct3D 9 wants. Seven vertices make 3 lines or 6
// strip lines, and 2 triangles in a list or 5 in a strip or fan; leftover vertices of a list are
// dropped. Other topologies count as triangle lists.
uint32_t CD3D9Renderer::PrimitiveCount(int32_t topology, uint32_t vertexCount)
{
    switch (topology) {
    case GFXPT_POINTLIST: return vertexCount;
    case GFXPT_LINELIST: return vertexCount / 2;
    // The test guards the unsigned subtraction: with 0 vertices, 0 - 1 would wrap to 4294967295
    // primitives. The strip and fan case below needs the same care for 0 and 1.
    case GFXPT_LINESTRIP: return vertexCount >= 2 ? vertexCount - 1 : 0;
    case GFXPT_TRIANGLESTRIP:
    case GFXPT_TRIANGLEFAN: return vertexCount >= 3 ? vertexCount - 2 : 0;
    default: return vertexCount / 3;
    }
}

// Takes vertices, not primitives, and uses the topology last set. Too few vertices for one
// primitive, such as 2 for a triangle list, draw nothing and count as success.
HRESULT CD3D9Renderer::Draw(uint32_t vertexCount, uint32_t startVertex)
{
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device during ::Draw.");
        return E_FAIL;
    }
    const uint32_t primitives = PrimitiveCount(m_topology, vertexCount);
    HRESULT hr = S_OK;
    if (primitives > 0)
        hr = device->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(U::GetD3DPrimitiveType(m_topology)), startVertex,
                                   primitives);
    device->Release();
    return hr;
}

// Here the caller gives the primitive count itself, unlike Draw, so it has to fit the current
// topology: 36 indices of a triangle list are 12 primitives.
HRESULT CD3D9Renderer::DrawIndexed(int32_t baseVertex, uint32_t startIndex, uint32_t vertexCount,
                                   uint32_t primitiveCount)
{
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device during ::DrawIndexed.");
        return E_FAIL;
    }
    // The native order of arguments differs: the start index comes after the vertex count. The
    // lowest index is given as 0, so vertexCount must cover the range from baseVertex up to the
    // highest index used, not just the number of distinct vertices.
    const HRESULT hr = device->DrawIndexedPrimitive(static_cast<D3DPRIMITIVETYPE>(U::GetD3DPrimitiveType(m_topology)),
                                                    baseVertex, 0, vertexCount, startIndex, primitiveCount);
    device->Release();
    return hr;
}

// Needs neither Device nor the stored topology, as the D3DX mesh draws with the device it was made
// on. It binds its own buffers for that, so stream and index settings made before should be set
// again afterwards.
HRESULT CD3D9Renderer::DrawSubset(IGFXMesh* mesh, uint32_t subset)
{
    ID3DXMesh* native = NativeOf<IGFXMesh9>(mesh, IID_IGFXMesh9, &IGFXMesh9::GetNativeMesh);
    if (!native) return E_FAIL;
    const HRESULT hr = native->DrawSubset(subset);
    native->Release();
    return hr;
}

// The setting is passed on in Direct3D's own encoding, flags included, with no engine translation.
// It stays in force for the stream until it is changed, so it must be put back to 1 after
// instanced drawing.
HRESULT CD3D9Renderer::SetStreamSourceFreq(uint32_t stream, uint32_t setting)
{
    IDirect3DDevice9* device = Device();
    if (!device) return E_FAIL;
    const HRESULT hr = device->SetStreamSourceFreq(stream, setting);
    device->Release();
    return hr;
}

HRESULT CD3D9Renderer::GetStreamSourceFreq(uint32_t stream, uint32_t* setting)
{
    if (!setting) return E_INVALIDARG;
    IDirect3DDevice9* device = Device();
    if (!device) return E_FAIL;
    UINT native = 0;
    const HRESULT hr = device->GetStreamSourceFreq(stream, &native);
    device->Release();
    if (SUCCEEDED(hr)) *setting = native;
    return hr;
}

// Always fails, as Direct3D 9 has no such call. Instancing there is done with SetStreamSourceFreq
// on the streams followed by DrawIndexed.
HRESULT CD3D9Renderer::DrawIndexedInstanced(uint32_t, uint32_t, uint32_t, int32_t, uint32_t)
{
    EchoDebugMessage("ERROR: (CD3D9Renderer) ::DrawIndexedInstanced is not supported in the Direct3D 9 renderer.");
    return E_FAIL;
}

HRESULT CD3D9Renderer::DrawInstanced(uint32_t, uint32_t, uint32_t, uint32_t)
{
    EchoDebugMessage("ERROR: (CD3D9Renderer) ::DrawInstanced is not supported in the Direct3D 9 renderer.");
    return E_FAIL;
}

// Drops the video memory copies of managed resources. Their system memory copies remain, and
// Direct3D uploads them again on next use, so nothing has to be reloaded by the engine.
HRESULT CD3D9Renderer::EvictManagedResources()
{
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR (CD3D9Renderer): Failed to evict managed resources because device is null.");
        return E_FAIL;
    }
    const HRESULT hr = device->EvictManagedResources();
    device->Release();
    return hr;
}

// ---- Settings and driver ------------------------------------------------------------------------

IRendererSettings* CD3D9Renderer::GetSettings() { return m_settings; }

// Adds a reference that the caller must release, whereas GetSettings lends its pointer without
// one. A reference still held when the renderer is destroyed triggers the leak message in the
// destructor.
IRendererDriver* CD3D9Renderer::GetDriver()
{
    if (m_driver) m_driver->AddRef();
    return m_driver;
}

HRESULT CD3D9Renderer::EnumerateDevices(GFXConfirmDeviceCallback confirm)
{
    return m_settings ? m_settings->EnumerateDevices(confirm) : E_FAIL;
}

// The flag is both wish and answer. Both searches run first, then the wished mode is taken if it
// was found and the other one if not: asking for fullscreen when only a windowed mode fits returns
// S_OK with the flag set to true.
HRESULT CD3D9Renderer::ChooseInitialSettings(bool* windowed)
{
    if (!windowed) return E_INVALIDARG;
    const bool foundWindowed = FindBestWindowedMode();
    const bool foundFullscreen = FindBestFullscreenMode();
    bool success;
    if (*windowed) {
        success = foundWindowed;
        if (!success) {
            *windowed = false;
            success = foundFullscreen;
        }
    } else {
        success = foundFullscreen;
        if (!success) {
            *windowed = true;
            success = foundWindowed;
        }
    }
    if (!success) {
        // With neither mode usable, both resolution lists are emptied, so no half-finished result
        // of the searches stays behind.
        ClearWindowedResolutions();
        ClearFullscreenResolutions();
        return E_FAIL;
    }
    if (m_settings) m_settings->SetWindowed(*windowed);
    return S_OK;
}

bool CD3D9Renderer::FindBestFullscreenMode() { return m_settings ? m_settings->FindBestFullscreenMode() : false; }

// Passes the window's current client size to the settings before searching, so the windowed mode
// can follow it. The search still runs without a window or if the size can't be read; it then uses
// whatever rectangle the settings hold.
bool CD3D9Renderer::FindBestWindowedMode()
{
    if (!m_settings) return false;
    void* part = nullptr;
    RECT client{};
    if (m_window && m_settings->QueryInterface(IID_ID3D9RendererSettings, &part) && part &&
        GetClientRect(m_window, &client))
        static_cast<ID3D9RendererSettings*>(part)->SetWindowRect(client.left, client.top, client.right, client.bottom);
    return m_settings->FindBestWindowedMode();
}

// Returns all zeros if the driver, the current adapter, the device or the query is missing or
// fails, so a zeroed result means unknown as well as unsupported.
GFXCaps CD3D9Renderer::GetDeviceCaps()
{
    GFXCaps caps{};
    GFXAdapterInfo* adapter = m_settings ? m_settings->GetCurrentAdapter() : nullptr;
    if (!m_driver || !adapter) return caps;
    IDirect3DDevice9* device = Device();
    if (!device) return caps;
    D3DCAPS9 native{};
    const HRESULT hr = device->GetDeviceCaps(&native);
    device->Release();
    if (FAILED(hr)) return caps;
    U::GetGFXCaps(native, caps);
    // This is the engine's bit, tested after GetGFXCaps has translated the native caps; it must
    // not be applied to the native caps2 value. Clearing it turns a caps2 of 0x50 into 0x10.
    constexpr uint32_t kEngineAutoGenMipMap = 0x40;
    if (std::strstr(adapter->identifier.description, "Intel") && (caps.caps2 & kEngineAutoGenMipMap)) {
        caps.caps2 &= ~kEngineAutoGenMipMap;
        EchoDebugMessage("Forcing Intel driver to not auto generate mip maps");
    }
    return caps;
}

// From here on the methods forward to the settings. Setters do nothing while there are none, and
// getters return a fixed fallback. A setter does not touch a running device by itself.
void CD3D9Renderer::SetBackBufferCount(uint32_t count) { if (m_settings) m_settings->SetBackBufferCount(count); }
uint32_t CD3D9Renderer::GetBackBufferCount() { return m_settings ? m_settings->GetBackBufferCount() : 0; }
int32_t CD3D9Renderer::GetBackBufferFormat() { return m_settings ? m_settings->GetBackBufferFormat() : 0; }
void CD3D9Renderer::SetSwapEffect(int32_t swapEffect) { if (m_settings) m_settings->SetSwapEffect(swapEffect); }
int32_t CD3D9Renderer::GetSwapEffect() { return m_settings ? m_settings->GetSwapEffect() : 0; }
// Without settings the answer is windowed, not the zero value most neighbours fall back to.
bool CD3D9Renderer::IsWindowed() { return m_settings ? m_settings->IsWindowed() : true; }
uint32_t CD3D9Renderer::GetAdapterOrdinal() { return m_settings ? m_settings->GetAdapterOrdinal() : 0; }
int32_t CD3D9Renderer::GetDeviceType() { return m_settings ? m_settings->GetDeviceType() : 1; }

void CD3D9Renderer::SetDisplayMode(uint32_t width, uint32_t height, uint32_t refreshRate, int32_t format)
{
    if (m_settings) m_settings->SetDisplayMode(width, height, refreshRate, format);
}

// The output is always filled when it isn't null: with the settings' mode, or with zeros if there
// are no settings.
void CD3D9Renderer::GetDisplayMode(GFXDisplayMode* out)
{
    if (!out) return;
    if (m_settings)
        m_settings->GetDisplayMode(out);
    else
        *out = {};
}

void CD3D9Renderer::SetDepthStencilFormat(int32_t format) { if (m_settings) m_settings->SetDepthStencilFormat(format); }
int32_t CD3D9Renderer::GetDepthStencilFormat() { return m_settings ? m_settings->GetDepthStencilFormat() : 0; }
void CD3D9Renderer::SetMultisampleType(int32_t type) { if (m_settings) m_settings->SetMultisampleType(type); }
// Kept apart from SetMultisampleType because the settings have a separate entry for it; which of
// the two is called decides whether their check applies.
void CD3D9Renderer::SetMultisampleTypeUnchecked(int32_t type)
{
    if (m_settings) m_settings->SetMultisampleTypeUnchecked(type);
}
int32_t CD3D9Renderer::GetMultisampleType() { return m_settings ? m_settings->GetMultisampleType() : 0; }
void CD3D9Renderer::SetMultisampleQuality(uint32_t quality) { if (m_settings) m_settings->SetMultisampleQuality(quality); }
uint32_t CD3D9Renderer::GetMultisampleQuality() { return m_settings ? m_settings->GetMultisampleQuality() : 0; }
void CD3D9Renderer::SetVertexProcessing(int32_t kind) { if (m_settings) m_settings->SetVertexProcessing(kind); }
int32_t CD3D9Renderer::GetVertexProcessing() { return m_settings ? m_settings->GetVertexProcessing() : 2; }
void CD3D9Renderer::SetPresentInterval(uint32_t interval) { if (m_settings) m_settings->SetPresentInterval(interval); }
uint32_t CD3D9Renderer::GetPresentInterval() { return m_settings ? m_settings->GetPresentInterval() : 0; }
uint32_t CD3D9Renderer::GetFullscreenRefreshRate() { return m_settings ? m_settings->GetFullscreenRefreshRate() : 0; }
void CD3D9Renderer::SetDeviceClip(bool clip) { if (m_settings) m_settings->SetDeviceClip(clip); }
bool CD3D9Renderer::GetDeviceClip() { return m_settings ? m_settings->GetDeviceClip() : false; }
void CD3D9Renderer::ClearWindowedResolutions() { if (m_settings) m_settings->ClearWindowedResolutions(); }
void CD3D9Renderer::ClearFullscreenResolutions() { if (m_settings) m_settings->ClearFullscreenResolutions(); }
void CD3D9Renderer::SetPreferredResolution(uint32_t width, uint32_t height)
{
    if (m_settings) m_settings->SetPreferredResolution(width, height);
}
void CD3D9Renderer::GetPreferredResolution(uint32_t* width, uint32_t* height)
{
    if (m_settings) {
        m_settings->GetPreferredResolution(width, height);
        return;
    }
    // In this fallback either pointer may be null, for a caller that wants only one of the two
    // sizes.
    if (width) *width = 0;
    if (height) *height = 0;
}
void CD3D9Renderer::SetPreferredAdapterFormat(int32_t format)
{
    if (m_settings) m_settings->SetPreferredAdapterFormat(format);
}
int32_t CD3D9Renderer::GetPreferredAdapterFormat() { return m_settings ? m_settings->GetModeValue() : 0; }
void CD3D9Renderer::SetPreferredDepthStencilFormat(int32_t format)
{
    if (m_settings) m_settings->SetPreferredDepthStencilFormat(format);
}
int32_t CD3D9Renderer::GetPreferredDepthStencilFormat()
{
    return m_settings ? m_settings->GetPreferredDepthStencilFormat() : 0;
}
void CD3D9Renderer::SetPreferredVertexProcessing(int32_t kind)
{
    if (m_settings) m_settings->SetPreferredVertexProcessing(kind);
}
int32_t CD3D9Renderer::GetPreferredVertexProcessing()
{
    // Falls back to the no-preference value and not to 0, so that missing settings aren't mistaken
    // for a real choice.
    return m_settings ? m_settings->GetPreferredVertexProcessing() : GFX_NO_PREFERENCE;
}
void CD3D9Renderer::SetPreferredMultisampleType(int32_t type)
{
    // The check is made here and not in the settings: this method and the unchecked one below call
    // the same setter, and only this one runs the type through ValidateMultisampleType first.
    if (m_settings) m_settings->SetPreferredMultisampleType(U::ValidateMultisampleType(type));
}
void CD3D9Renderer::SetPreferredMultisampleTypeUnchecked(int32_t type)
{
    if (m_settings) m_settings->SetPreferredMultisampleType(type);
}
int32_t CD3D9Renderer::GetPreferredMultisampleType()
{
    return m_settings ? m_settings->GetPreferredMultisampleType() : GFX_NO_PREFERENCE;
}
int32_t CD3D9Renderer::GetMaxMultisampleType()
{
    return m_settings ? m_settings->GetMaxMultisampleType() : GFX_NO_PREFERENCE;
}
void CD3D9Renderer::SetPreferredAdapter(uint32_t adapter) { if (m_settings) m_settings->SetPreferredAdapter(adapter); }
uint32_t CD3D9Renderer::GetPreferredAdapter() { return m_settings ? m_settings->GetPreferredAdapter() : 0; }
void CD3D9Renderer::SetMinimumFullscreenSize(uint32_t width, uint32_t height)
{
    if (m_settings) m_settings->SetMinimumFullscreenSize(width, height);
}
void CD3D9Renderer::SetMinimumColorBits(uint32_t colorBits, uint32_t alphaBits)
{
    if (m_settings) m_settings->SetMinimumColorBits(colorBits, alphaBits);
}
void CD3D9Renderer::SetMinimumDepthBits(uint32_t bits) { if (m_settings) m_settings->SetMinimumDepthBits(bits); }
void CD3D9Renderer::SetMinimumStencilBits(uint32_t bits) { if (m_settings) m_settings->SetMinimumStencilBits(bits); }
void CD3D9Renderer::SetUsesDepthBuffer(bool uses) { if (m_settings) m_settings->SetUsesDepthBuffer(uses); }
void CD3D9Renderer::SetUsesMixedVertexProcessing(bool uses)
{
    if (m_settings) m_settings->SetUsesMixedVertexProcessing(uses);
}
void CD3D9Renderer::SetRequiresWindowed(bool required) { if (m_settings) m_settings->SetRequiresWindowed(required); }
void CD3D9Renderer::SetRequiresFullscreen(bool required) { if (m_settings) m_settings->SetRequiresFullscreen(required); }

// The flag lives in three places: here, in the settings and in the driver. It should be changed
// only through this method, so that they stay the same, and after Create, which doesn't pass on a
// value set earlier.
void CD3D9Renderer::SetByteFlag(bool fullCapsReport)
{
    m_fullCapsReport = fullCapsReport;
    if (m_settings) m_settings->SetCapsReportCopy(fullCapsReport);
    if (m_driver) m_driver->SetCapsCheckFlag(fullCapsReport);
}

// Reads the renderer's own copy, so it works without settings or driver.
bool CD3D9Renderer::GetByteFlag() { return m_fullCapsReport != 0; }
