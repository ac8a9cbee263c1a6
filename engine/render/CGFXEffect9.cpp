// A D3DX effect behind the engine's effect interface, with lazily built technique and
// parameter lists.
#include "engine/render/CGFXEffect9.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CGFXEffectParameter9.h"
#include "engine/render/CGFXEffectPass9.h"
#include "engine/render/CGFXEffectTechnique9.h"
#include "engine/render/D3D9RendererUtility.h"

namespace U = D3D9RendererUtility;

namespace {

// Presents a D3DX effect as engine objects for techniques, passes, parameters and annotations,
// each bound to a D3DX handle. The technique and parameter lists are built on the first lookup
// that needs them and then reused, while descriptions are read from D3DX on each request. Objects
// passed in are turned back into handles through their access interfaces. The lists hold their own
// references, and lookups add one for the caller. On teardown the components are detached before
// the effect is released.
template <size_t N>
void CopyText(char (&out)[N], const char* in)
{
    // Cuts text longer than N - 1 characters and still ends it with a zero; a null source gives an
    // empty string.
    std::snprintf(out, N, "%s", in ? in : "");
}

// Null matches nothing, not even another null.
bool SameNameIgnoringCase(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

} // namespace

CGFXEffect9::~CGFXEffect9()
{
    // Comes first, while the effect that the components refer to still exists.
    ReleaseComponents();
    SafeRelease(m_effect);
}

// Just records the choice for GetCurrentTechnique; no D3DX call is made here. The new reference is
// taken first, so setting the same technique again is harmless.
void CGFXEffect9::SetCurrentTechnique(IGFXEffectTechnique* technique)
{
    if (technique) technique->AddRef();
    SafeRelease(m_currentTechnique);
    m_currentTechnique = technique;
}

// A caller may still hold a component after the list lets go of it. Each one is therefore detached
// from this effect before its reference is dropped.
void CGFXEffect9::ReleaseComponents()
{
    SafeRelease(m_currentTechnique);
    for (IGFXEffectParameter* parameter : m_parameters) {
        if (auto* access = QueryAccess<IGFXEffectParameter9>(parameter, IID_IGFXEffectParameter9)) {
            access->DetachEffect();
            access->Release();
        }
        parameter->Release();
    }
    m_parameters.clear();
    for (IGFXEffectTechnique* technique : m_techniques) {
        if (auto* access = QueryAccess<IGFXEffectTechnique9>(technique, IID_IGFXEffectTechnique9)) {
            access->DetachEffect();
            access->Release();
        }
        technique->Release();
    }
    m_techniques.clear();
}

HRESULT CGFXEffect9::GetDesc(GFXEffectDesc* out)
{
    if (!m_effect || !out) return E_FAIL;
    D3DXEFFECT_DESC desc{};
    const HRESULT hr = m_effect->GetDesc(&desc);
    if (FAILED(hr)) return hr;
    CopyText(out->creator, desc.Creator);
    out->parameters = desc.Parameters;
    out->techniques = desc.Techniques;
    out->functions = desc.Functions;
    return hr;
}

void CGFXEffect9::BuildTechniques()
{
    if (m_techniquesBuilt || !m_effect) return;
    D3DXEFFECT_DESC effectDesc{};
    // The built flag stays unset here, so a later lookup tries again.
    if (FAILED(m_effect->GetDesc(&effectDesc))) return;
    for (UINT t = 0; t < effectDesc.Techniques; ++t) {
        const D3DXHANDLE handle = m_effect->GetTechnique(t);
        // A skipped handle leaves no gap in the list, so later techniques move down one index
        // compared with D3DX.
        if (!handle) continue;
        auto* technique = new (std::nothrow) CGFXEffectTechnique9();
        if (!technique) {
            EchoDebugMessage("ERROR: (CGFXEffect9) Unable to allocate memory for a new effect technique.");
            return;
        }
        technique->AddRef();
        technique->Bind(this, handle);
        // Zeroed first: if the description cannot be read, the pass count stays 0 and the loop
        // below does not run.
        D3DXTECHNIQUE_DESC desc{};
        m_effect->GetTechniqueDesc(handle, &desc);
        technique->SetName(desc.Name);
        for (UINT p = 0; p < desc.Passes; ++p) {
            const D3DXHANDLE passHandle = m_effect->GetPass(handle, p);
            if (!passHandle) continue;
            auto* pass = new (std::nothrow) CGFXEffectPass9();
            if (!pass) {
                EchoDebugMessage("ERROR: (CGFXEffect9) Unable to allocate memory for a new effect pass.");
                // The technique is not in m_techniques yet, so ReleaseComponents would not reach
                // it; it is detached and released here instead.
                if (auto* access = QueryAccess<IGFXEffectTechnique9>(static_cast<IGFXEffectTechnique*>(technique), IID_IGFXEffectTechnique9)) {
                    access->DetachEffect();
                    access->Release();
                }
                technique->Release();
                return;
            }
            pass->AddRef();
            pass->Bind(this, passHandle);
            // Keeps the D3DX index, which can differ from the pass's place in the technique if an
            // earlier handle was skipped.
            pass->SetPassIndex(p);
            char name[512];
            // The name is composed, not read from the effect: pass 1 of a technique Glow becomes
            // "Glow - Pass #1". GetPassDesc gives the name stored in the effect.
            std::snprintf(name, sizeof name, "%s - Pass #%d", technique->GetName(), static_cast<int>(p));
            pass->SetName(name);
            technique->AddPass(pass);
        }
        m_techniques.push_back(technique);
        m_techniquesFound = true;
    }
    m_techniquesBuilt = true;
}

void CGFXEffect9::BuildParameters()
{
    if (m_parametersBuilt || !m_effect) return;
    D3DXEFFECT_DESC effectDesc{};
    if (FAILED(m_effect->GetDesc(&effectDesc))) return;
    for (UINT i = 0; i < effectDesc.Parameters; ++i) {
        // A null parent asks for top-level parameters, so members of structures do not get entries
        // of their own.
        const D3DXHANDLE handle = m_effect->GetParameter(nullptr, i);
        if (!handle) continue;
        auto* parameter = new (std::nothrow) CGFXEffectParameter9();
        if (!parameter) {
            EchoDebugMessage("ERROR: (CGFXEffect9) Unable to allocate memory for a new effect parameter.");
            return;
        }
        parameter->AddRef();
        parameter->Bind(this, handle);
        D3DXPARAMETER_DESC desc{};
        // A parameter whose description cannot be read is still listed and can be fetched by
        // index, but it gets no name or type here.
        if (SUCCEEDED(m_effect->GetParameterDesc(handle, &desc))) {
            parameter->SetName(desc.Name);
            parameter->SetParameterType(U::GetGFXParameterType(desc.Type));
        }
        m_parameters.push_back(parameter);
    }
    m_parametersBuilt = true;
}

// Picks the access interface by component kind and returns null for a null or unknown component.
// The handle belongs to the D3DX effect, so it outlives the access reference released here.
D3DXHANDLE CGFXEffect9::HandleOf(IGFXEffectComponent* component)
{
    if (!component) return nullptr;
    D3DXHANDLE handle = nullptr;
    switch (component->GetComponentKind()) {
    case 1: case GFXEC_PARAMETER:
        if (auto* access = QueryAccess<IGFXEffectParameter9>(component, IID_IGFXEffectParameter9)) {
            handle = access->GetHandle();
            access->Release();
        }
        break;
    case GFXEC_PASS:
        if (auto* access = QueryAccess<IGFXEffectPass9>(component, IID_IGFXEffectPass9)) {
            handle = access->GetHandle();
            access->Release();
        }
        break;
    case GFXEC_TECHNIQUE:
        if (auto* access = QueryAccess<IGFXEffectTechnique9>(component, IID_IGFXEffectTechnique9)) {
            handle = access->GetHandle();
            access->Release();
        }
        break;
    default:
        break;
    }
    return handle;
}

// Wraps an annotation as a parameter object. It is not added to m_parameters, so the one reference
// taken here goes to the caller.
IGFXEffectParameter* CGFXEffect9::MakeAnnotation(D3DXHANDLE handle, const char* name)
{
    auto* annotation = new (std::nothrow) CGFXEffectParameter9();
    if (!annotation) {
        EchoDebugMessage("ERROR: (CGFXEffect9) Unable to allocate memory for a new effect annotation.");
        return nullptr;
    }
    annotation->AddRef();
    annotation->Bind(this, handle);
    annotation->SetName(name);
    return annotation;
}

IGFXEffectParameter* CGFXEffect9::GetAnnotation(IGFXEffectComponent* component, uint32_t index)
{
    if (!m_effect) return nullptr;
    const D3DXHANDLE handle = m_effect->GetAnnotation(HandleOf(component), index);
    if (!handle) return nullptr;
    char name[64];
    // The object is named after its index, such as "Annotation #2", not after the annotation's
    // name in the effect; GetAnnotationByName keeps the name it was asked for.
    std::snprintf(name, sizeof name, "Annotation #%d", static_cast<int>(index));
    return MakeAnnotation(handle, name);
}

IGFXEffectParameter* CGFXEffect9::GetAnnotationByName(IGFXEffectComponent* component, const char* name)
{
    if (!m_effect || !name) return nullptr;
    const D3DXHANDLE handle = m_effect->GetAnnotationByName(HandleOf(component), name);
    if (!handle) return nullptr;
    return MakeAnnotation(handle, name);
}

IGFXEffectParameter* CGFXEffect9::GetParameter(uint32_t index)
{
    BuildParameters();
    if (index >= m_parameters.size()) return nullptr;
    m_parameters[index]->AddRef();
    return m_parameters[index];
}

// Upper and lower case are treated alike, and the first match in list order wins. The caller must
// release the result.
IGFXEffectParameter* CGFXEffect9::GetParameterByName(const char* name)
{
    BuildParameters();
    if (!name) return nullptr;
    for (IGFXEffectParameter* parameter : m_parameters)
        if (SameNameIgnoringCase(parameter->GetName(), name)) {
            parameter->AddRef();
            return parameter;
        }
    return nullptr;
}

HRESULT CGFXEffect9::GetParameterDesc(IGFXEffectParameter* parameter, GFXParameterDesc* out)
{
    if (!m_effect || !out || !parameter) return E_FAIL;
    // The handle comes from the parameter's access interface, so a parameter that does not offer
    // it is refused.
    auto* access = QueryAccess<IGFXEffectParameter9>(parameter, IID_IGFXEffectParameter9);
    if (!access) return E_FAIL;
    const D3DXHANDLE handle = access->GetHandle();
    access->Release();
    D3DXPARAMETER_DESC desc{};
    const HRESULT hr = m_effect->GetParameterDesc(handle, &desc);
    if (FAILED(hr)) return hr;
    // The fixed-size text fields may be cut short. On the failure paths above, *out is left as it
    // was.
    CopyText(out->name, desc.Name);
    CopyText(out->semantic, desc.Semantic);
    out->parameterClass = U::GetGFXParameterClass(desc.Class);
    out->parameterType = U::GetGFXParameterType(desc.Type);
    out->rows = desc.Rows;
    out->columns = desc.Columns;
    out->elements = desc.Elements;
    out->annotations = desc.Annotations;
    out->structMembers = desc.StructMembers;
    out->flags = desc.Flags;
    out->bytes = desc.Bytes;
    return hr;
}

// An index past the end gives null, as does a list that could not be built.
IGFXEffectTechnique* CGFXEffect9::GetTechnique(uint32_t index)
{
    BuildTechniques();
    if (index >= m_techniques.size()) return nullptr;
    m_techniques[index]->AddRef();
    return m_techniques[index];
}

IGFXEffectTechnique* CGFXEffect9::GetTechniqueByName(const char* name)
{
    BuildTechniques();
    if (!name) return nullptr;
    for (IGFXEffectTechnique* technique : m_techniques)
        if (SameNameIgnoringCase(technique->GetName(), name)) {
            technique->AddRef();
            return technique;
        }
    return nullptr;
}

// Walks the list in order: null gives the first technique, and the last one ends the walk with
// E_FAIL instead of wrapping round. The result is not checked against the device;
// ValidateTechnique does that.
HRESULT CGFXEffect9::FindNextTechnique(IGFXEffectTechnique* technique, IGFXEffectTechnique** out)
{
    if (!out) return E_FAIL;
    *out = nullptr;
    BuildTechniques();
    if (m_techniques.empty()) return E_FAIL;
    size_t next = 0;
    if (technique) {
        // Finds the position by name, not by pointer. With three techniques, the second stops at i
        // = 1 and gives index 2; the third stops at 2 and an unknown name at 3, and both fail the
        // check below.
        size_t i = 0;
        while (i < m_techniques.size() && !SameNameIgnoringCase(m_techniques[i]->GetName(), technique->GetName())) ++i;
        if (i + 1 >= m_techniques.size()) return E_FAIL;   // not listed, or the last
        next = i + 1;
    }
    m_techniques[next]->AddRef();
    *out = m_techniques[next];
    return S_OK;
}

// Falls back to the first technique when none was set. It does not build the list, so the fallback
// needs an earlier technique lookup; until then the result is null.
IGFXEffectTechnique* CGFXEffect9::GetCurrentTechnique()
{
    IGFXEffectTechnique* technique = m_currentTechnique;
    if (!technique && !m_techniques.empty()) technique = m_techniques.front();
    if (technique) technique->AddRef();
    return technique;
}

HRESULT CGFXEffect9::GetTechniqueDesc(IGFXEffectTechnique* technique, GFXTechniqueDesc* out)
{
    if (!m_effect || !out || !technique) return E_FAIL;
    auto* access = QueryAccess<IGFXEffectTechnique9>(technique, IID_IGFXEffectTechnique9);
    if (!access) return E_FAIL;
    const D3DXHANDLE handle = access->GetHandle();
    access->Release();
    D3DXTECHNIQUE_DESC desc{};
    const HRESULT hr = m_effect->GetTechniqueDesc(handle, &desc);
    if (FAILED(hr)) return hr;
    CopyText(out->name, desc.Name);
    out->passes = desc.Passes;
    out->annotations = desc.Annotations;
    return hr;
}

// Asks D3DX whether the device can run the technique and returns its answer unchanged.
HRESULT CGFXEffect9::ValidateTechnique(IGFXEffectTechnique* technique)
{
    if (!m_effect || !technique) return E_FAIL;
    auto* access = QueryAccess<IGFXEffectTechnique9>(technique, IID_IGFXEffectTechnique9);
    if (!access) return E_FAIL;
    const D3DXHANDLE handle = access->GetHandle();
    access->Release();
    return m_effect->ValidateTechnique(handle);
}

HRESULT CGFXEffect9::GetPassDesc(IGFXEffectPass* pass, GFXPassDesc* out)
{
    if (!m_effect || !out || !pass) return E_FAIL;
    auto* access = QueryAccess<IGFXEffectPass9>(pass, IID_IGFXEffectPass9);
    if (!access) return E_FAIL;
    const D3DXHANDLE handle = access->GetHandle();
    access->Release();
    D3DXPASS_DESC desc{};
    const HRESULT hr = m_effect->GetPassDesc(handle, &desc);
    // *out is written only on success, so a failed call leaves the caller's data alone.
    if (SUCCEEDED(hr)) CopyPassDesc(desc, *out);
    return hr;
}

void CGFXEffect9::CopyPassDesc(const D3DXPASS_DESC& in, GFXPassDesc& out)
{
    CopyText(out.name, in.Name);
    out.annotations = in.Annotations;
    // Only the pointers are copied, not the shader code, so the description does not own what they
    // point to. The cast is sound because DWORD is also an unsigned 32-bit type.
    out.vertexShaderFunction = reinterpret_cast<const uint32_t*>(in.pVertexShaderFunction);
    out.pixelShaderFunction = reinterpret_cast<const uint32_t*>(in.pPixelShaderFunction);
}
