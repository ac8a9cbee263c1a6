// The scene graphic: light and texture parameters, and the pass each material attribute uses.
#include "engine/scene/CSceneGraphic.h"

#include "engine/render/CEffectWrapper.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXTexture.h"

namespace {
// The order must follow the GraphicParameter enum: InitEffectParameters fills m_graphicParameters
// by index and BeginMaterial reads it by enumerator or position, so a name moved here would send a
// value to the wrong effect parameter.
const char* const kGraphicParameterNames[CSceneGraphic::kGraphicParameterCount] = {
    "LightPos0", "LightPos1", "LightDiffuse0", "LightDiffuse1", "ViewInverse", "World"};
} // namespace

CSceneGraphic::CSceneGraphic() = default;

CSceneGraphic::~CSceneGraphic()
{
    ReleaseGraphicHandles();
    for (CTextureWrapper*& texture : m_textures) {
        if (texture) texture->Release();
        texture = nullptr;
    }
}

void CSceneGraphic::ReleaseGraphicHandles()
{
    for (IGFXEffectParameter*& parameter : m_graphicParameters) {
        if (parameter) parameter->Release();
        parameter = nullptr;
    }
}

bool CSceneGraphic::QueryInterface(REFIID id, void** out)
{
    // Only the ISceneGraphic id is answered here, because that pointer needs the cast to the other
    // base. Success hands the caller one reference; a null out takes none.
    if (id == IID_ISceneGraphic) {
        if (!out) return false;
        AddRef();
        *out = static_cast<ISceneGraphic*>(this);
        return true;
    }
    return CSkinnedModelNode::QueryInterface(id, out);
}

void CSceneGraphic::SetLightPosition0(float x, float y, float z)
{
    RecursiveLockGuard guard(&m_lock);
    m_lightPosition[0] = D3DXVECTOR4(x, y, z, 1);
}

void CSceneGraphic::SetLightPosition1(float x, float y, float z)
{
    RecursiveLockGuard guard(&m_lock);
    m_lightPosition[1] = D3DXVECTOR4(x, y, z, 1);
}

void CSceneGraphic::SetLightDiffuse0(float r, float g, float b, float a)
{
    RecursiveLockGuard guard(&m_lock);
    m_lightColour[0] = D3DXVECTOR4(r, g, b, a);
}

void CSceneGraphic::SetLightDiffuse1(float r, float g, float b, float a)
{
    RecursiveLockGuard guard(&m_lock);
    m_lightColour[1] = D3DXVECTOR4(r, g, b, a);
}

void CSceneGraphic::SetDrawAttribute1(int32_t on)
{
    RecursiveLockGuard guard(&m_lock);
    m_drawAttribute1 = on;
}

void CSceneGraphic::SetDrawAttribute2(int32_t on)
{
    RecursiveLockGuard guard(&m_lock);
    m_drawAttribute2 = on;
}

void CSceneGraphic::Hold(uint32_t attributeId, CTextureWrapper* texture)
{
    RecursiveLockGuard guard(&m_lock);
    // The new texture is referenced before the old one is released, so setting the texture already
    // held cannot free it in between. A null texture just empties the slot. The id is not checked
    // here: callers must keep it below kTextureSlots, as the setters do with 3, 4, 6, 7 and 8.
    if (texture) texture->AddRef();
    if (m_textures[attributeId]) m_textures[attributeId]->Release();
    m_textures[attributeId] = texture;
}

HRESULT CSceneGraphic::InitEffectParameters()
{
    RecursiveLockGuard guard(&m_lock);
    if (m_effect && m_effect->IsLoaded()) {
        if (IGFXEffect* effect = m_effect->GetEffect(true)) {
            // Old handles go only once a loaded effect is in hand; while the effect is still
            // loading, the earlier ones stay as they are.
            ReleaseGraphicHandles();
            for (int i = 0; i < kGraphicParameterCount; ++i)
                m_graphicParameters[i] = effect->GetParameterByName(kGraphicParameterNames[i]);
            effect->Release();
        }
    }
    // The base class runs in either case, and its result alone is returned.
    return CSkinnedModelNode::InitEffectParameters();
}

bool CSceneGraphic::BindDiffuse(uint32_t attributeId)
{
    // Ids of 9 and above have no slot and count as having no texture.
    CTextureWrapper* wrapper = attributeId < kTextureSlots ? m_textures[attributeId] : nullptr;
    IGFXTexture* texture = wrapper ? wrapper->GetTexture(true) : nullptr;
    // False covers both an empty slot and a wrapper that gives no texture yet; texDiffuse then
    // keeps whatever it was last set to. An effect without that parameter still gives true.
    if (!texture) return false;
    if (Param(kTexDiffuse)) Param(kTexDiffuse)->SetTexture(texture);
    texture->Release();
    return true;
}

HRESULT CSceneGraphic::BeginMaterial(uint32_t attributeId, IGFXEffectTechnique* technique)
{
    if (!technique) return E_INVALIDARG;
    switch (attributeId) {
    case 1:
        // Both switches start at 0, so materials 1 and 2 are refused until SetDrawAttribute1 or
        // SetDrawAttribute2 turns them on.
        if (!m_drawAttribute1) return E_FAIL;
        break;
    case 2:
        if (!m_drawAttribute2) return E_FAIL;
        break;
    case 3:
        // A texture still loading counts as missing: the material waits for it.
        if (!BindDiffuse(3)) return E_FAIL;
        break;
    case 4:
    case 6:
    case 7:
    case 8:
        // Unlike id 3, the result is ignored: these materials are drawn even when their texture is
        // absent.
        BindDiffuse(attributeId);
        break;
    default:
        break;
    }
    // For example, id 3 gets pass 1, while ids 2 and 9 get pass 0.
    IGFXEffectPass* pass = technique->GetPass(PassFor(attributeId), false);
    if (!pass) return E_FAIL;
    const HRESULT hr = pass->BeginPass();
    if (FAILED(hr)) return hr;
    // Same order as the first four GraphicParameter enumerators, since the loop pairs the two
    // arrays by index. Parameters the effect lacks are null and skipped.
    const D3DXVECTOR4* vectors[4] = {&m_lightPosition[0], &m_lightPosition[1], &m_lightColour[0], &m_lightColour[1]};
    for (int i = 0; i < 4; ++i)
        if (m_graphicParameters[i]) m_graphicParameters[i]->SetVector(vectors[i]);
    if (CRenderStateManager* states = GetRenderStateManager()) {
        if (m_graphicParameters[kViewInverse]) m_graphicParameters[kViewInverse]->SetMatrix(states->GetViewInverse());
        if (m_graphicParameters[kGraphicWorld]) m_graphicParameters[kGraphicWorld]->SetMatrix(states->GetWorld());
    }
    return S_OK;
}

HRESULT CSceneGraphic::EndMaterial(uint32_t attributeId, IGFXEffectTechnique* technique)
{
    if (!technique) return E_INVALIDARG;
    // PassFor depends on the id alone, so the same id and technique lead back to the pass that
    // BeginMaterial began.
    IGFXEffectPass* pass = technique->GetPass(PassFor(attributeId), false);
    return pass ? pass->EndPass() : E_FAIL;
}
