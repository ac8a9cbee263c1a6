// One technique of an effect with its passes.
#include "engine/render/CGFXEffectTechnique9.h"

#include "engine/foundation/DebugLog.h"
#include "engine/render/CGFXEffect9.h"
#include "engine/render/D3D9RendererUtility.h"

namespace {
// Selects a technique on the native effect, opens and closes its rendering block and hands out its
// passes. Begin comes first, then the passes, then End. The technique owns one reference to each
// pass and cuts the passes off from the effect whenever it is detached or destroyed.
void DetachPass(IGFXEffectPass* pass)
{
    if (IGFXEffectPass9* access = QueryAccess<IGFXEffectPass9>(pass, IID_IGFXEffectPass9)) {
        access->DetachEffect();
        access->Release();
    }
}
} // namespace

CGFXEffectTechnique9::~CGFXEffectTechnique9()
{
    // Someone else may still hold a pass, so it is detached before the release; its later calls
    // then return E_FAIL.
    for (IGFXEffectPass* pass : m_passes) {
        DetachPass(pass);
        pass->Release();
    }
    m_passes.clear();
}

void CGFXEffectTechnique9::DetachEffect()
{
    // The effect holds its techniques and they hold the effect, so dropping these references
    // breaks the cycle that would keep them all alive.
    CGFXEffectComponent9::DetachEffect();
    for (IGFXEffectPass* pass : m_passes) DetachPass(pass);
}

HRESULT CGFXEffectTechnique9::Begin(uint32_t flags)
{
    ID3DXEffect* native = NativeEffect();
    if (!native) return E_FAIL;
    HRESULT hr = native->SetTechnique(m_handle);
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CGFXEffectTechnique9) Unable to set technique for rendering.");
    } else if (!(flags & GFXFX_SELECT_ONLY)) {
        hr = native->Begin(nullptr, D3D9RendererUtility::GetD3DXEffectFlags(flags));
        if (FAILED(hr)) {
            EchoDebugMessage("ERROR: (CGFXEffectTechnique9) Unable to begin effect rendering block.");
        } else if (auto* effect = dynamic_cast<CGFXEffect9*>(m_effect)) {
            // Recorded only once the block is open, so a failed Begin leaves the effect's current
            // technique as it was.
            effect->SetCurrentTechnique(this);
        }
    }
    native->Release();
    return hr;
}

HRESULT CGFXEffectTechnique9::End()
{
    ID3DXEffect* native = NativeEffect();
    if (!native) return E_FAIL;
    const HRESULT hr = native->End();
    native->Release();
    if (FAILED(hr)) EchoDebugMessage("ERROR: (CGFXEffectTechnique9) Unable to end effect rendering block.");
    return hr;
}

HRESULT CGFXEffectTechnique9::GetDesc(GFXTechniqueDesc* out)
{
    return m_effect ? m_effect->GetTechniqueDesc(this, out) : E_FAIL;
}

IGFXEffectPass* CGFXEffectTechnique9::GetPass(uint32_t index, bool addRef)
{
    // Passes stay in the list after a detach but are no longer handed out. With two passes, index
    // 2 gives null.
    if (!m_effect || !m_handle || index >= m_passes.size()) return nullptr;
    IGFXEffectPass* pass = m_passes[index];
    // Without addRef the pointer is only borrowed and must not be released by the caller.
    if (addRef) pass->AddRef();
    return pass;
}
