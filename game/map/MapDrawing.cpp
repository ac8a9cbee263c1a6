// Drawing steps the map's graphics share.
#include "game/map/MapDrawing.h"

#include <cstdio>

#include "engine/foundation/DebugLog.h"
#include "engine/render/BatchBuffer.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "game/map/CBXEffectManager.h"
#include "game/map/VertexFormats.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"

namespace mapdraw {

namespace {

// The draw manager's game layout of the kind; a draw manager that made none (tests, tools)
// gets the same layout from the resource manager by its name.
CInputLayoutWrapper* LayoutOfKind(CDrawManager* manager, int32_t kind)
{
    // Whichever source supplies the layout, BindBuffer releases it once, so both must hand over a
    // reference.
    if (CInputLayoutWrapper* layout = manager->GetGameInputLayout(kind, true)) return layout;
    CResourceManager* resources = GetResourceManager();
    if (!resources) return nullptr;
    char name[32];
    std::snprintf(name, sizeof(name), "BX::Vertex %d", kind);
    return resources->GetVertexDeclaration(name, GetInputLayoutElements(kind), GetInputLayoutElementCount(kind), true,
                                           false);
}

} // namespace

// The kind must be 0 or 1, because the format look-ups behind the layout and the stride do no
// checking. The topology is set before the calls that can fail, so a failure from then on leaves
// it changed.
HRESULT BindBuffer(CVertexBufferWrapper* buffer, int32_t kind, int32_t topology)
{
    CDrawManager* manager = GetDrawManager();
    if (!manager || !buffer || !buffer->IsLoaded()) return E_FAIL;
    CInputLayoutWrapper* layout = LayoutOfKind(manager, kind);
    if (!layout) return E_FAIL;
    manager->SetPrimitiveTopology(topology);
    HRESULT hr = manager->SetInputLayout(layout);
    if (SUCCEEDED(hr))
        hr = manager->SetVertexBuffer(0, buffer, 0, static_cast<uint32_t>(LookupVertexFormatEntry(kind)));
    // Gives back the reference from LayoutOfKind whether or not the binding worked.
    layout->Release();
    return hr;
}

HRESULT Draw(uint32_t count, uint32_t start, const char* failureText)
{
    CDrawManager* manager = GetDrawManager();
    // A missing draw manager is a failure even for an empty draw; with a manager, zero vertices
    // succeed without a draw call.
    if (!manager) return E_FAIL;
    if (count == 0) return S_OK;
    const HRESULT hr = manager->Draw(count, start);
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    if (FAILED(hr) && failureText) EchoDebugMessage("%s", failureText);
    return hr;
}

void SetColorize(float r, float g, float b, float a)
{
    const float colour[4] = {r, g, b, a};
    if (CBXEffectManager* effect = CBXEffectManager::GetInstance())
        effect->SetParameter(0, CBXEffectManager::kColorize, colour);
}

void SetColorize(const StateColor& colour) { SetColorize(colour.r, colour.g, colour.b, colour.a); }

void SetWorld(const D3DXMATRIX& world)
{
    if (CBXEffectManager* effect = CBXEffectManager::GetInstance())
        effect->SetParameter(0, CBXEffectManager::kWorld, &world);
}

void SetViewProjection(const D3DXMATRIX& viewProjection)
{
    if (CBXEffectManager* effect = CBXEffectManager::GetInstance())
        effect->SetParameter(0, CBXEffectManager::kViewProjection, &viewProjection);
}

void SetTexture(CTextureWrapper* texture)
{
    CBXEffectManager* effect = CBXEffectManager::GetInstance();
    if (!effect) return;
    // Null is passed on deliberately: it replaces the texture of an earlier draw, which would
    // otherwise stay bound to the effect.
    IGFXTexture* native = texture && texture->IsLoaded() ? texture->GetTexture(false) : nullptr;
    effect->SetParameter(0, CBXEffectManager::kTexture, native);
}

void BeginTechnique(int32_t technique)
{
    // Opens pass 0 of the technique; EndTechnique must follow once its draws are done.
    if (CBXEffectManager* effect = CBXEffectManager::GetInstance()) effect->BeginPass(technique, 0);
}

void EndTechnique()
{
    if (CBXEffectManager* effect = CBXEffectManager::GetInstance()) effect->EndPass();
}

bool EffectReady()
{
    CBXEffectManager* effect = CBXEffectManager::GetInstance();
    return effect && effect->IsReady();
}

StateColor UnpackColor(uint32_t argb)
{
    // Takes the bytes from alpha-first packing to r, g, b, a order: 0x80FF4000 gives r 1.0, g
    // 0.251, b 0 and a 0.502.
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>((argb >> 24) & 0xFF) / 255.0f};
}

void SetAddressMode(uint32_t mode)
{
    CDrawManager* manager = GetDrawManager();
    IDirect3DDevice9* device = manager ? manager->GetNativeDevice() : nullptr;
    if (!device) return;
    // This is device state, not part of the effect: it holds for later draws until something sets
    // it again.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, mode);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, mode);
}

} // namespace mapdraw
