// The draw manager's thin forwarders to the renderer and the device, and the screen-space effect.
#include "engine/render/CDrawManager.h"

#include "engine/foundation/DebugLog.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IRenderer.h"

// Passes drawing calls on to m_renderer, or straight to m_device for the viewport and the
// single-buffer clears, and returns a fallback value when the pointer needed is null. The
// screen-space part works in two stages. InitializeScreenSpaceEffect looks up the techniques and
// parameters once and caches them in members. RenderScreenSpace then uses that cache to run a
// callback once per pass, and the two RenderTextureQuad methods supply the draw call as that
// callback. An effect must therefore have been initialised before a quad is rendered; until then
// those calls return E_FAIL.
HRESULT CDrawManager::Clear(float red, float green, float blue, float alpha, float depth, uint32_t stencil,
                            bool clearTarget, bool clearDepth, bool clearStencil)
{
    BX_ASSERT_DEVICE_THREAD(this, "Clear");
    return m_renderer ? m_renderer->Clear(red, green, blue, alpha, depth, stencil, clearTarget, clearDepth, clearStencil)
                      : E_FAIL;
}

HRESULT CDrawManager::SetRenderState(int32_t state, uint32_t value)
{
    BX_ASSERT_DEVICE_THREAD(this, "SetRenderState");
    return m_renderer ? m_renderer->SetRenderState(state, value) : E_FAIL;
}

HRESULT CDrawManager::GetRenderState(int32_t state, uint32_t* value)
{
    return m_renderer ? m_renderer->GetRenderState(state, value) : E_FAIL;
}

HRESULT CDrawManager::SetPrimitiveTopology(int32_t topology)
{
    // Without a renderer this returns 0, which is S_OK, so the result does not tell a caller
    // whether the topology was set.
    return m_renderer ? m_renderer->SetPrimitiveTopology(topology) : 0;
}

HRESULT CDrawManager::Draw(uint32_t vertexCount, uint32_t startVertex)
{
    BX_ASSERT_DEVICE_THREAD(this, "Draw");
    return m_renderer ? m_renderer->Draw(vertexCount, startVertex) : E_FAIL;
}

HRESULT CDrawManager::DrawIndexed(int32_t baseVertex, uint32_t startIndex, uint32_t vertexCount, uint32_t primitiveCount)
{
    BX_ASSERT_DEVICE_THREAD(this, "DrawIndexed");
    return m_renderer ? m_renderer->DrawIndexed(baseVertex, startIndex, vertexCount, primitiveCount) : E_FAIL;
}

HRESULT CDrawManager::DrawSubset(IGFXMesh* mesh, uint32_t subset)
{
    BX_ASSERT_DEVICE_THREAD(this, "DrawSubset");
    return m_renderer ? m_renderer->DrawSubset(mesh, subset) : E_FAIL;
}

HRESULT CDrawManager::IntersectMesh(IGFXMesh* mesh, const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection,
                                    BOOL* hit, uint32_t* faceIndex, float* u, float* v, float* distance,
                                    IGFXMeshBuffer** allHits, uint32_t* hitCount)
{
    return m_renderer ? m_renderer->IntersectMesh(mesh, rayPosition, rayDirection, hit, faceIndex, u, v, distance,
                                                  allHits, hitCount)
                      : E_FAIL;
}

HRESULT CDrawManager::SetStreamSourceFreq(uint32_t stream, uint32_t setting)
{
    return m_renderer ? m_renderer->SetStreamSourceFreq(stream, setting) : E_FAIL;
}

HRESULT CDrawManager::GetStreamSourceFreq(uint32_t stream, uint32_t* setting)
{
    return m_renderer ? m_renderer->GetStreamSourceFreq(stream, setting) : E_FAIL;
}

HRESULT CDrawManager::StretchRect(IGFXSurface* source, const RECT* sourceRect, IGFXSurface* destination,
                                  const RECT* destRect, uint32_t filter)
{
    BX_ASSERT_DEVICE_THREAD(this, "StretchRect");
    return m_renderer ? m_renderer->StretchRect(source, sourceRect, destination, destRect, filter) : E_FAIL;
}

HRESULT CDrawManager::FillTexture(IGFXTexture* texture, IGFXMeshBuffer* textureShader)
{
    return m_renderer ? m_renderer->FillTexture(texture, textureShader) : E_FAIL;
}

// The destination comes first here, the reverse of StretchRect. Both are plain surface pointers,
// so swapped arguments would still compile.
HRESULT CDrawManager::LoadSurfaceFromSurface(IGFXSurface* destination, const RECT* destRect, IGFXSurface* source,
                                             const RECT* sourceRect, uint32_t filter, uint32_t colorKey)
{
    (void)colorKey;   // the renderer keys no colour out of surface copies
    return m_renderer ? m_renderer->LoadSurfaceFromSurface(destination, destRect, source, sourceRect, filter) : E_FAIL;
}

HRESULT CDrawManager::SetCursorProperties(IGFXSurface* cursor, uint32_t hotSpotX, uint32_t hotSpotY)
{
    return m_renderer ? m_renderer->SetCursorProperties(cursor, hotSpotX, hotSpotY) : E_FAIL;
}

HRESULT CDrawManager::SetDepthStencilSurface(IGFXSurface* surface)
{
    BX_ASSERT_DEVICE_THREAD(this, "SetDepthStencilSurface");
    return m_renderer ? m_renderer->SetDepthStencilSurface(surface) : E_FAIL;
}

HRESULT CDrawManager::SetRenderTarget(uint32_t index, IGFXSurface* surface)
{
    BX_ASSERT_DEVICE_THREAD(this, "SetRenderTarget");
    return m_renderer ? m_renderer->SetRenderTarget(index, surface) : E_FAIL;
}

HRESULT CDrawManager::GetBackBuffer(IGFXSurface** out)
{
    // Checked before the renderer because the failure path below writes through out.
    if (!out) return E_INVALIDARG;
    // The caller's pointer is nulled on this path, so a stale value is not mistaken for a surface
    // that needs releasing.
    if (!m_renderer) {
        *out = nullptr;
        return E_FAIL;
    }
    return m_renderer->GetBackBuffer(out, 0, 0);
}

HRESULT CDrawManager::EvictManagedResources()
{
    return m_renderer ? m_renderer->EvictManagedResources() : E_FAIL;
}

int32_t CDrawManager::GetMaxMultisampleType() { return m_renderer ? m_renderer->GetMaxMultisampleType() : 0; }

HRESULT CDrawManager::GetViewport(D3DVIEWPORT9* viewport)
{
    // The viewport goes to the device, not the renderer, so these two methods depend on m_device
    // alone.
    return m_device ? m_device->GetViewport(viewport) : E_FAIL;
}

HRESULT CDrawManager::SetViewport(const D3DVIEWPORT9* viewport)
{
    BX_ASSERT_DEVICE_THREAD(this, "SetViewport");
    return m_device ? m_device->SetViewport(viewport) : E_FAIL;
}

HRESULT CDrawManager::ClearTarget(uint32_t color)
{
    BX_ASSERT_DEVICE_THREAD(this, "ClearTarget");
    // No rectangles are given, so Direct3D clears the current viewport, which may be smaller than
    // the target. The depth and stencil arguments are ignored because only D3DCLEAR_TARGET is set.
    return m_device ? m_device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0) : E_FAIL;
}

HRESULT CDrawManager::ClearDepth(float depth)
{
    BX_ASSERT_DEVICE_THREAD(this, "ClearDepth");
    // Direct3D 9 expects depth from 0 to 1, and the call fails if no depth buffer is attached.
    return m_device ? m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, depth, 0) : E_FAIL;
}

HRESULT CDrawManager::ClearStencil(uint32_t value)
{
    BX_ASSERT_DEVICE_THREAD(this, "ClearStencil");
    // Fails in Direct3D 9 when the attached depth buffer has no stencil bits.
    return m_device ? m_device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, value) : E_FAIL;
}

// ---- Screen-space effect ------------------------------------------------------------------

HRESULT CDrawManager::InitializeScreenSpaceEffect(IGFXEffect* effect)
{
    // Refused before anything is touched, so an effect set up earlier stays in use.
    if (!effect) return E_FAIL;
    // The new reference is taken before the old one is dropped. If the same effect is passed again
    // while only this class holds it, the count goes 1, 2, 1 and never reaches zero.
    effect->AddRef();
    // The looked-up pointers are stored without AddRef and released when replaced, so each lookup
    // is treated as handing over a reference. A null result is stored too; RenderScreenSpace tests
    // for it.
    IGFXEffectTechnique* plain = effect->GetTechniqueByName("ScreenSpaceShader");
    IGFXEffectTechnique* textured = effect->GetTechniqueByName("ScreenSpaceShaderTextured");
    IGFXEffectParameter* halfWidth = effect->GetParameterByName("fHalfViewportWidth");
    IGFXEffectParameter* halfHeight = effect->GetParameterByName("fHalfViewportHeight");
    IGFXEffectParameter* texture = effect->GetParameterByName("texTexture0");
    // Releases what the slot held and takes over the new pointer without adding a reference.
    // Either may be null.
    auto replace = [](auto*& slot, auto* value) {
        if (slot) slot->Release();
        slot = value;
    };
    replace(m_techniquePlain, plain);
    replace(m_techniqueTextured, textured);
    replace(m_halfWidthParameter, halfWidth);
    replace(m_halfHeightParameter, halfHeight);
    replace(m_textureParameter, texture);
    // Replaced last, so the old techniques and parameters are released while their effect is still
    // held.
    replace(m_screenSpaceEffect, effect);
    return S_OK;
}

HRESULT CDrawManager::InitializeScreenSpaceEffect(CEffectWrapper* wrapper)
{
    if (!wrapper || !wrapper->IsLoaded()) return E_FAIL;
    // Passing the wrapper already held adds no second reference, but the effect below is still
    // fetched and cached afresh.
    if (wrapper != m_screenSpaceWrapper) {
        wrapper->AddRef();
        if (m_screenSpaceWrapper) m_screenSpaceWrapper->Release();
        m_screenSpaceWrapper = wrapper;
    }
    IGFXEffect* effect = wrapper->GetEffect(true);
    if (!effect) return S_OK;
    const HRESULT hr = InitializeScreenSpaceEffect(effect);
    // Balances the reference from GetEffect; the overload above has taken its own.
    effect->Release();
    return hr;
}

HRESULT CDrawManager::RenderScreenSpace(IGFXTexture* texture, const std::function<HRESULT()>& draw)
{
    if (!m_renderer || !m_screenSpaceEffect) return E_FAIL;
    // Converted to float before halving, so odd sizes keep their half: a width of 1365 gives
    // 682.5, while 1280 gives 640.
    if (m_halfWidthParameter) m_halfWidthParameter->SetFloat(static_cast<float>(m_screenWidth) * 0.5f);
    if (m_halfHeightParameter) m_halfHeightParameter->SetFloat(static_cast<float>(m_screenHeight) * 0.5f);
    // A texture selects the textured technique. If that one is missing the call fails below and
    // does not fall back to the plain one.
    IGFXEffectTechnique* technique = texture ? m_techniqueTextured : m_techniquePlain;
    if (texture && m_textureParameter) m_textureParameter->SetTexture(texture);
    if (!technique) return E_FAIL;
    // End is not called after a failed Begin.
    if (FAILED(technique->Begin(0))) {
        EchoDebugMessage("ERROR: (CDrawManager) Failed to begin the rendering passes for screen-space rendering.");
        return E_FAIL;
    }
    for (uint32_t i = 0; i < technique->GetPassCount(); ++i) {
        IGFXEffectPass* pass = technique->GetPass(i, true);
        // A missing pass is skipped and the remaining ones still run.
        if (!pass) continue;
        // EndPass is paired with a successful BeginPass only; the pass itself is released either
        // way.
        if (SUCCEEDED(pass->BeginPass())) {
            draw();
            pass->EndPass();
        }
        pass->Release();
    }
    // The result comes from End; the HRESULT of the callback is not passed on.
    return technique->End();
}

HRESULT CDrawManager::RenderTextureQuad(uint32_t vertexCount, uint32_t startVertex, IGFXTexture* texture)
{
    // Capturing by reference works because the callback runs before RenderScreenSpace returns, and
    // m_renderer has been checked there by then. No vertex source or topology is set here, so
    // whatever is bound gets drawn.
    return RenderScreenSpace(texture, [&] { return m_renderer->Draw(vertexCount, startVertex); });
}

HRESULT CDrawManager::RenderTextureQuadIndexed(int32_t baseVertex, uint32_t startIndex, uint32_t vertexCount,
                                               uint32_t primitiveCount, IGFXTexture* texture)
{
    return RenderScreenSpace(texture, [&] { return m_renderer->DrawIndexed(baseVertex, startIndex, vertexCount, primitiveCount); });
}
