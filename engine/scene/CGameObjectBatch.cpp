// The game-object batch: per-material colours, texture 2 and the two lights as effect parameters.
#include "engine/scene/CGameObjectBatch.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/render/CEffectWrapper.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXTexture.h"

// Feeds a model batch's effect with per-material colours, the texture of slot 2 and two lights.
// InitEffectParameters looks the parameters up by these names and keeps a reference to each one
// found; BeginGeometrySet writes the stored values through those handles, commits them and begins
// a pass, which EndGeometrySet ends. The setters only store values, so a change shows from the
// next BeginGeometrySet on. The names must stand in the order of the Handle enum, because the enum
// value is the index into both the names and the handles.
const char* const CGameObjectBatch::kHandleNames[kHandleCount] = {
    "fMaterialColor", "bUseDiffuseTex", "LightPos0",  "LightPos1",   "LightDiffuse0", "LightDiffuse1", "LightIntensity",
    "SpecularExponent", "vTexScale",    "texClamped", "bTexFlipped", "vTexOffset",    "ViewInverse"};

// The w component becomes the top byte, then x, y and z as red, green and blue. For (1, 0.5, 0, 1)
// the bytes are 255, 255, 128 (127.5 rounds away from zero) and 0, which gives 0xFFFF8000.
uint32_t PackColor(const D3DXVECTOR4& c)
{
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(c.w) << 24 | byte(c.x) << 16 | byte(c.y) << 8 | byte(c.z);
}

CGameObjectBatch::CGameObjectBatch(uint32_t flags) : m_objectFlags(flags)
{
    // White is what a slot keeps when CreateGameObjectBatch gets a null colour for it.
    for (D3DXVECTOR4& c : m_colours) c = D3DXVECTOR4(1, 1, 1, 1);
}

CGameObjectBatch::~CGameObjectBatch()
{
    DropHandles();
    for (CTextureWrapper*& t : m_textures) {
        if (t) t->Release();
        t = nullptr;
    }
}

// Nulling each handle lets this run again before a new lookup and makes BeginGeometrySet skip the
// parameter meanwhile.
void CGameObjectBatch::DropHandles()
{
    for (IGFXEffectParameter*& h : m_handles) {
        if (h) h->Release();
        h = nullptr;
    }
}

CGameObjectBatch* CreateGameObjectBatch(uint32_t flags, const char* effectFile, const D3DXVECTOR4* a,
                                        const D3DXVECTOR4* b, CTextureWrapper* texture)
{
    auto* batch = new (std::nothrow) CGameObjectBatch(flags);
    if (!batch) return nullptr;
    // This is the reference the caller receives and has to release.
    batch->AddRef();
    batch->SetEffectFile(effectFile);
    if (a) {
        batch->SetColor(0, a->x, a->y, a->z, a->w);
        batch->SetColor(2, a->x, a->y, a->z, a->w);
    }
    if (b) batch->SetColor(1, b->x, b->y, b->z, b->w);
    // The batch takes its own reference, so the caller still owns the one it came with; a null
    // texture leaves the slot empty.
    batch->SetTexture(2, texture);
    return batch;
}

bool CGameObjectBatch::QueryInterface(REFIID id, void** out)
{
    if (out && id == IID_IGameObjectBatch) {
        *out = static_cast<IGameObjectBatch*>(this);
        AddRef();
        return true;
    }
    return CModelBatch::QueryInterface(id, out);
}

// The copy comes from the same factory, so it starts with one reference for the caller and shares
// the texture of slot 2. Effect handles are not copied; the copy gets its own when
// InitEffectParameters runs on it.
CModelBatch* CGameObjectBatch::Clone()
{
    CGameObjectBatch* copy =
        CreateGameObjectBatch(m_objectFlags, GetEffectFile().c_str(), &m_colours[0], &m_colours[1], m_textures[2]);
    if (!copy) return nullptr;
    // The overflow draws the same objects: it takes the lights too, or its copies would be lit apart.
    copy->m_lightPosition0 = m_lightPosition0;
    // The lights are copied as whole vectors because the setters would turn the w of 0 of an unset
    // light into 1.
    copy->m_lightPosition1 = m_lightPosition1;
    copy->m_lightDiffuse0 = m_lightDiffuse0;
    copy->m_lightDiffuse1 = m_lightDiffuse1;
    return copy;
}

void CGameObjectBatch::SetColor(int32_t index, float r, float g, float b, float a)
{
    if (index >= 0 && index < kSlots) m_colours[index] = D3DXVECTOR4(r, g, b, a);
}

// The new texture gains its reference before the old one loses its own, so setting the same
// texture again cannot destroy it. Null empties the slot.
void CGameObjectBatch::SetTexture(int32_t index, CTextureWrapper* texture)
{
    if (index < 0 || index >= kSlots) return;
    if (texture) texture->AddRef();
    if (m_textures[index]) m_textures[index]->Release();
    m_textures[index] = texture;
}

// Stores w as 1, whereas a light that was not set keeps w at 0. A null pointer leaves the old
// value, as in the three setters below.
void CGameObjectBatch::SetLightPosition0(const D3DXVECTOR3* p)
{
    if (p) m_lightPosition0 = D3DXVECTOR4(p->x, p->y, p->z, 1);
}
void CGameObjectBatch::SetLightPosition1(const D3DXVECTOR3* p)
{
    if (p) m_lightPosition1 = D3DXVECTOR4(p->x, p->y, p->z, 1);
}
void CGameObjectBatch::SetLightDiffuse0(const D3DXVECTOR3* c)
{
    if (c) m_lightDiffuse0 = D3DXVECTOR4(c->x, c->y, c->z, 1);
}
void CGameObjectBatch::SetLightDiffuse1(const D3DXVECTOR3* c)
{
    if (c) m_lightDiffuse1 = D3DXVECTOR4(c->x, c->y, c->z, 1);
}

// Runs the base lookup first and returns its result whatever happens here. If the effect is not
// loaded yet, the handles stay as they were, so the method has to run again once it is.
HRESULT CGameObjectBatch::InitEffectParameters()
{
    const HRESULT hr = CModelBatch::InitEffectParameters();
    CEffectWrapper* wrapper = GetEffectWrapper();
    IGFXEffect* effect = wrapper && wrapper->IsLoaded() ? wrapper->GetEffect(true) : nullptr;
    if (!effect) return hr;
    DropHandles();
    // An outline batch looks up only the first name, the material colour; its other handles stay
    // null and their writes are skipped.
    const int32_t count = IsOutline() ? 1 : kHandleCount;
    for (int32_t i = 0; i < count; ++i) m_handles[i] = effect->GetParameterByName(kHandleNames[i]);
    effect->Release();
    return hr;
}

bool CGameObjectBatch::BindsOwnDiffuse(int32_t attributeId)
{
    return !IsOutline() && attributeId == 2 && m_textures[2] && Param(kTexDiffuse);
}

// Writes the parameters, commits them and only then begins a pass, since the pass must see the new
// values. Attribute 2 can sample the batch's own texture and attribute 8 has its own choice of
// pass. Each handle is tested first, so an effect may lack some of these parameters.
HRESULT CGameObjectBatch::BeginGeometrySet(IGFXEffectTechnique* technique, uint32_t set, int32_t attributeId)
{
    if (!technique) return E_FAIL;
    // A set without a picture of its own samples none: the texture left bound by the previous set
    // would otherwise colour it.
    const MeshGeometrySet* geometry = GetMerger().GetGeometrySet(set);
    const bool ownPicture = geometry && geometry->diffuse;
    // Attribute ids outside 0..8 have no slot and take white instead of reading beyond the array.
    const D3DXVECTOR4 colour = attributeId >= 0 && attributeId < kSlots ? m_colours[attributeId] : D3DXVECTOR4(1, 1, 1, 1);
    IGFXEffectParameter* const* h = m_handles;
    if (IsOutline()) {
        if (h[kMaterialColor]) h[kMaterialColor]->SetVector(&colour);
        if (h[kUseDiffuseTex]) h[kUseDiffuseTex]->SetBool(FALSE);
    } else {
        if (h[kLightPos0]) h[kLightPos0]->SetVector(&m_lightPosition0);
        if (h[kLightPos1]) h[kLightPos1]->SetVector(&m_lightPosition1);
        if (h[kLightDiffuse0]) h[kLightDiffuse0]->SetVector(&m_lightDiffuse0);
        if (h[kLightDiffuse1]) h[kLightDiffuse1]->SetVector(&m_lightDiffuse1);
        if (h[kLightIntensity]) h[kLightIntensity]->SetFloat(m_lightIntensity);
        if (h[kSpecularExponent]) h[kSpecularExponent]->SetFloat(m_specularExponent);
        if (h[kViewInverse]) {
            D3DXMATRIX rotation;
            D3DXMatrixIdentity(&rotation);
            if (CRenderStateManager* states = GetRenderStateManager()) rotation = *states->GetViewInverse();
            // Clearing the translation row leaves only the camera's orientation; without a state
            // manager the effect gets the identity.
            rotation._41 = rotation._42 = rotation._43 = 0;
            h[kViewInverse]->SetMatrix(&rotation);
        }
        if (h[kMaterialColor]) h[kMaterialColor]->SetVector(&colour);
        if (h[kUseDiffuseTex]) h[kUseDiffuseTex]->SetBool(ownPicture ? TRUE : FALSE);
        if (attributeId == 2) {
            if (Param(kTexDiffuse) && m_textures[2]) {
                // GetTexture(true) hands out a reference, which is given back once the parameter
                // is set.
                if (IGFXTexture* texture = m_textures[2]->GetTexture(true)) {
                    Param(kTexDiffuse)->SetTexture(texture);
                    texture->Release();
                }
            }
            // A colour that packs to 0 switches the picture off even when a texture is present.
            // Black with alpha 1 packs to 0xFF000000 and keeps it on, while (0, 0, 0, 0.001)
            // rounds to 0 and turns it off. This overrides the flag written above.
            const bool picture = (m_textures[2] || ownPicture) && PackColor(m_colours[2]) != 0;
            if (h[kUseDiffuseTex]) h[kUseDiffuseTex]->SetBool(picture ? TRUE : FALSE);
        }
    }
    technique->CommitChanges();
    if (attributeId == 8) {
        // With a second pass, attribute 8 is drawn by that pass alone and in white, whatever its
        // slot holds. The colour has changed since the last commit, so it is committed again.
        if (IGFXEffectPass* second = technique->GetPass(1, false)) {
            const D3DXVECTOR4 white(1, 1, 1, 1);
            if (h[kMaterialColor]) h[kMaterialColor]->SetVector(&white);
            technique->CommitChanges();
            return second->BeginPass();
        }
        // A technique with a single pass draws attribute 8 in black through pass 0.
        const D3DXVECTOR4 black(0, 0, 0, 1);
        if (h[kMaterialColor]) h[kMaterialColor]->SetVector(&black);
        technique->CommitChanges();
        IGFXEffectPass* first = technique->GetPass(0, false);
        return first ? first->BeginPass() : S_OK;
    }
    IGFXEffectPass* first = technique->GetPass(0, false);
    return first ? first->BeginPass() : E_FAIL;
}

// Asks for pass 1 exactly as BeginGeometrySet does, so the pass that is ended is the one that was
// begun. Attribute 8 without a second pass goes to the base class like the other attributes.
HRESULT CGameObjectBatch::EndGeometrySet(IGFXEffectTechnique* technique, uint32_t set, int32_t attributeId)
{
    if (attributeId == 8 && technique)
        if (IGFXEffectPass* second = technique->GetPass(1, false)) return second->EndPass();
    return CModelBatch::EndGeometrySet(technique, set, attributeId);
}
