// Effect texture parameters: their annotations, and the textures and targets made from them.
#include "engine/scene/CDXSASTexture.h"

#include <cmath>
#include <cstdio>

#include "engine/foundation/PathUtils.h"
#include "engine/render/CCubeTextureWrapper.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CGFXMeshBuffer9.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVolumeTextureWrapper.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/IGFXTexture.h"
#include "engine/render/IRenderer.h"
#include "engine/scene/CDXSASEngine.h"
#include "engine/scene/CDXSASRenderTargetSet.h"
#include "engine/scene/DXSASUtility.h"
#include "platform/d3d9/D3DXTexture.h"

namespace {

// Passed as the usage argument when cube and 2D render targets are created; textures that are only
// filled or sampled pass 0 there.
constexpr int32_t kUsageRenderTarget = 3;   // the resource manager's render-target textures
// Edge length for a function-filled texture whose annotations give no size: a missing width,
// height or depth each becomes 64.
constexpr float kProceduralSize = 64.0f;
// Upper bound applied by Pixels, so an oversized annotation is cut down before it reaches the
// device or the resource manager.
constexpr float kLargestTarget = 16384.0f;

// Drops one reference and nulls the caller's pointer. Because the pointer is cleared, calling it
// again on the same member does nothing, which lets ReleaseTextures run before every rebuild and
// once more in the destructor.
template <class T>
void SafeDrop(T*& p)
{
    if (p) p->Release();
    p = nullptr;
}

// Init uses this to decide whether a depth target can keep its annotated format. A format outside
// the list is replaced there, not rejected.
bool IsDepthFormat(uint32_t format)
{
    switch (format) {
    case 70: case 71: case 73: case 75: case 77: case 79: case 80: case 82: return true;
    default: return false;
    }
}

// A size annotation as a pixel count the device accepts.
uint32_t Pixels(float value)
{
    // The negated comparison also catches NaN, which would pass a plain "less than 1" test and
    // then be cast to an integer. Unset sizes of -1 end up here as 1 pixel.
    if (!(value >= 1.0f)) return 1;
    // The fraction is cut off, not rounded: 100.7 gives 100, while 20000 is limited to 16384.
    return static_cast<uint32_t>(std::min(value, kLargestTarget));
}

// Builds the name under which a generated resource is requested. Two effects, or two builds of one
// parameter, must not share a name, so a unique suffix is added to the formatted text.
std::string Unique(const char* format, const std::string& a, const std::string& b)
{
    char name[600];
    // Long effect paths are truncated to 599 characters. The suffix is appended afterwards to the
    // string, so truncation can't cut it off.
    std::snprintf(name, sizeof name, format, a.c_str(), b.c_str());
    std::string unique = name;
    AppendUniqueSuffix(unique);
    return unique;
}

} // namespace

CDXSASTexture::CDXSASTexture() = default;

CDXSASTexture::~CDXSASTexture()
{
    ReleaseTextures();
    SafeDrop(m_parameter);
    SafeDrop(m_effect);
}

// Only swaps the reference. Textures already made from the previous effect stay until InitTargets
// or the destructor releases them.
void CDXSASTexture::SetEffect(CEffectWrapper* effect)
{
    // The new reference is taken before the old one is dropped, so setting the effect that is
    // already held can't destroy it in between.
    if (effect) effect->AddRef();
    SafeDrop(m_effect);
    m_effect = effect;
}

void CDXSASTexture::SetParameter(IGFXEffectParameter* parameter)
{
    // Same order as in SetEffect: add first, then drop, so that passing the current parameter
    // again is harmless.
    if (parameter) parameter->AddRef();
    SafeDrop(m_parameter);
    m_parameter = parameter;
}

// Drops whatever kind of texture or surface is held and leaves all five pointers null. The
// settings read from the annotations stay, so InitTargets can build from them again.
void CDXSASTexture::ReleaseTextures()
{
    SafeDrop(m_texture);
    SafeDrop(m_renderSurface);
    SafeDrop(m_cube);
    SafeDrop(m_volume);
    SafeDrop(m_depth);
}

// The caller must release a non-null result. The pointer is null when that kind of resource was
// not made, and one obtained before a later InitTargets call still refers to the earlier resource.
#define BX_GETTER(Type, Name, member)                                                                                 \
    Type* CDXSASTexture::Name()                                                                                       \
    {                                                                                                                 \
        if (member) member->AddRef();                                                                                 \
        return member;                                                                                                \
    }
BX_GETTER(CTextureWrapper, GetTexture, m_texture)
BX_GETTER(CSurfaceWrapper, GetRenderTargetSurface, m_renderSurface)
BX_GETTER(CCubeTextureWrapper, GetCubeTexture, m_cube)
BX_GETTER(CVolumeTextureWrapper, GetVolumeTexture, m_volume)
BX_GETTER(CSurfaceWrapper, GetDepthStencilSurface, m_depth)
#undef BX_GETTER

HRESULT CDXSASTexture::Init(CDXSASEngine* engine)
{
    // SetEffect and SetParameter must both have been called with non-null objects before Init,
    // because all settings are read through them.
    if (!m_parameter || !m_effect) {
        WriteDebugLogMessage("CDXSASTexture ERROR: Texture failed to initialize in Init because parameters were invalid");
        return E_FAIL;
    }
    // The effect is fetched with false and is not released anywhere in this method, unlike the
    // textures that are fetched with true and released after use.
    IGFXEffect* effect = m_effect->IsLoaded() ? m_effect->GetEffect(false) : nullptr;
    if (!effect) {
        WriteDebugLogMessage("CDXSASTexture ERROR: Could not get the effect from the effect wrapper in Init");
        return E_FAIL;
    }
    GFXParameterDesc desc{};
    if (FAILED(effect->GetParameterDesc(m_parameter, &desc))) {
        WriteDebugLogMessage("CDXSASTexture ERROR: Could not get parameter description in Init");
        return E_FAIL;
    }
    // Kept because MakeProcedural and MakeTargets put it into the names of the resources they
    // create.
    m_name = desc.name;
    std::string text;
    // Without a format annotation the default m_format stays in place. An annotation that maps to
    // 0 is treated as an unknown format and ends initialization, so a misspelled name does not
    // quietly fall back to the default.
    if (FindAnnotationString(effect, m_parameter, "format", &text)) {
        m_format = GetDXSASTextureFormatFromString(text.c_str());
        if (m_format == 0) {
            WriteDebugLogMessage("CDXSASTexture ERROR: Could not find texture format for parameter in Init: %s", desc.name);
            return E_FAIL;
        }
    }
    // The declared parameter type counts first. Only the generic texture type is refined by
    // annotations; a parameter already declared as a specific kind ignores them.
    m_type = desc.parameterType;
    if (m_type == kDXSASTypeTexture) {
        // "resourcetype" wins: "texturetype" is looked up only when the first is missing. With
        // neither, the generic type stays and later code takes the 2D branch.
        if (FindAnnotationString(effect, m_parameter, "resourcetype", &text) ||
            FindAnnotationString(effect, m_parameter, "texturetype", &text)) {
            const char* t = text.c_str();
            if (DXSASEqualNoCase(t, "3d") || DXSASEqualNoCase(t, "volume")) m_type = kDXSASTypeTexture3D;
            else if (DXSASEqualNoCase(t, "cube")) m_type = kDXSASTypeTextureCube;
            else if (DXSASEqualNoCase(t, "1d")) m_type = kDXSASTypeTexture1D;
            else if (DXSASEqualNoCase(t, "2d")) m_type = kDXSASTypeTexture2D;
            else {
                // An annotation that is present but not recognised is an error, since guessing a
                // kind would create a texture the effect can't sample.
                WriteDebugLogMessage("CDXSASTexture ERROR: Could not determine texture type for parameter: %s", desc.name);
                return E_FAIL;
            }
        }
    }
    // The semantic alone decides whether scripts render into this parameter. With neither semantic
    // both flags stay 0 and the parameter is a plain texture.
    if (DXSASEqualNoCase(desc.semantic, "rendercolortarget")) m_isRenderTarget = 1;
    if (DXSASEqualNoCase(desc.semantic, "renderdepthstenciltarget")) {
        m_isDepthTarget = 1;
        // A colour format can't back a depth surface. For example, a depth target without a format
        // annotation still has the default 21, which IsDepthFormat rejects, so it becomes 75.
        if (!IsDepthFormat(m_format)) m_format = 75;
    }
    if (FindAnnotationString(effect, m_parameter, "resourcename", &text)) m_resourceName = text;
    if (FindAnnotationString(effect, m_parameter, "function", &text)) m_function = text;
    // Each member is also passed as its own fallback, so a size that is not annotated is meant to
    // stay at -1, the "not given" mark that InitTargets tests for.
    FindAnnotationValue(effect, m_parameter, "width", &m_width, m_width);
    FindAnnotationValue(effect, m_parameter, "height", &m_height, m_height);
    FindAnnotationValue(effect, m_parameter, "depth", &m_depthSize, m_depthSize);
    // "miplevels" is an alternative spelling, read only when "levels" is absent.
    if (!FindAnnotationValue(effect, m_parameter, "levels", &m_levels, m_levels))
        FindAnnotationValue(effect, m_parameter, "miplevels", &m_levels, m_levels);
    // Multisampling is assumed unless the annotation turns it off. MakeTargets later clears the
    // flag for plain textures and when the renderer has no multisampling, so the value set here is
    // a request, not the final state.
    m_multisampled = 1;
    float multisampled = 1.0f;
    if (FindAnnotationValue(effect, m_parameter, "multisampled", &multisampled, 1.0f))
        m_multisampled = std::fabs(multisampled) > 0.001f ? 1 : 0;
    float v[4] = {};
    const float unset[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    // Read after the single annotations, so "dimensions" overrides width, height and depth
    // together when both forms are present.
    if (FindAnnotationValue(effect, m_parameter, "dimensions", v, unset)) {
        m_width = v[0];
        m_height = v[1];
        m_depthSize = v[2];
    }
    float ratio[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (FindAnnotationValue(effect, m_parameter, "viewportratio", ratio, one)) {
        m_hasViewportRatio = 1;
        // A zero or negative component is replaced by 1, meaning the full viewport extent. A ratio
        // of (0.5, 0) is stored as 0.5 and 1.
        m_ratioX = ratio[0] > 0.0f ? ratio[0] : 1.0f;
        m_ratioY = ratio[1] > 0.0f ? ratio[1] : 1.0f;
    }
    // Must come last: InitTargets works only from the members filled in above.
    if (!InitTargets(engine)) {
        WriteDebugLogMessage("CDXSASTexture ERROR: InitTargets failed for parameter: %s", desc.name);
        return E_FAIL;
    }
    return S_OK;
}

int32_t CDXSASTexture::InitTargets(CDXSASEngine* engine)
{
    // InitTargets can be called on its own to rebuild, so it checks the effect again. Both makers
    // dereference m_effect without a check and rely on this one.
    if (!m_effect) return 0;
    // The old resources are let go before new ones are requested, so the two sets are not both
    // held by this object during a rebuild.
    ReleaseTextures();
    CDrawManager* manager = GetDrawManager();
    CResourceManager* resources = GetResourceManager();
    if (!manager || !resources) return 0;
    // Local copies, because the members must keep the annotated values until the write-back rules
    // below decide which computed sizes are stored.
    float width = m_width, height = m_height;
    const bool targets = m_isRenderTarget || m_isDepthTarget;
    D3DVIEWPORT9 viewport{};
    // A viewport ratio applies to any texture, while a missing size is filled from the viewport
    // only for colour and depth targets.
    if (m_hasViewportRatio || (targets && (width < 0.0f || height < 0.0f))) {
        // A target without a size takes the viewport's, never the largest the device allows.
        if (FAILED(manager->GetViewport(&viewport))) {
            WriteDebugLogMessage("CDXSASTexture ERROR: Failed to get the device viewport to apply viewport ratio");
            return 0;
        }
        // The ratio replaces any annotated width and height and is applied to the current viewport
        // on each call. With ratios of 0.5 and a 1920 by 1080 viewport the target becomes 960 by
        // 540.
        if (m_hasViewportRatio) {
            width = m_ratioX * static_cast<float>(viewport.Width);
            height = m_ratioY * static_cast<float>(viewport.Height);
        } else {
            // Only the missing side is taken from the viewport; a side that was annotated keeps
            // its value.
            if (width < 0.0f) width = static_cast<float>(viewport.Width);
            if (height < 0.0f) height = static_cast<float>(viewport.Height);
        }
    }
    // Without an engine the folder is empty and the resource name is used as the path unchanged.
    const std::string folder = engine ? engine->GetResourcePath() : std::string();
    // A named resource must load: failure ends the call with 0. The type chooses the loader, and
    // everything that is neither volume nor cube goes through the 2D one.
    if (!m_resourceName.empty()) {
        const std::string file = folder + m_resourceName;
        if (m_type == kDXSASTypeTexture3D) {
            m_volume = resources->GetVolumeTexture(file.c_str(), true, false);
            if (!m_volume) {
                WriteDebugLogMessage("CDXSASTexture ERROR: Failed to load volume texture specified by resource name: %s",
                                     file.c_str());
                return 0;
            }
        } else if (m_type == kDXSASTypeTextureCube) {
            m_cube = resources->GetCubeTexture(file.c_str(), true, false);
            if (!m_cube) {
                WriteDebugLogMessage("CDXSASTexture ERROR: Failed to load cube target texture specified by resource name: %s",
                                     file.c_str());
                return 0;
            }
        } else {
            m_texture = resources->GetTexture(file.c_str(), true, false, true, -1);
            if (!m_texture) {
                WriteDebugLogMessage("CDXSASTexture ERROR: Failed to load texture specified by resource name: %s",
                                     file.c_str());
                return 0;
            }
        }
    }
    // Function-filled textures need a definite size in every dimension. The depth default goes
    // straight into the member, since there is no local copy of it.
    if (!m_function.empty()) {
        if (width < 0.0f) width = kProceduralSize;
        if (height < 0.0f) height = kProceduralSize;
        if (m_depthSize < 0.0f) m_depthSize = kProceduralSize;
    }
    // Skipped when neither side is known, as for a plain texture that takes its size from its
    // file. If just one side is known, Pixels turns the other into 1.
    if (width >= 0.0f || height >= 0.0f) {
        UINT w = Pixels(width), h = Pixels(height), levels = 1;
        D3DFORMAT format = static_cast<D3DFORMAT>(m_format);
        IDirect3DDevice9* device = manager->GetNativeDevice();
        // The D3DX call corrects its arguments in place, so w and h afterwards hold sizes the
        // device accepts. They may differ from what was asked for.
        if (!device || FAILED(D3DXCheckTextureRequirements(device, &w, &h, &levels, 0, &format, D3DPOOL_DEFAULT))) {
            WriteDebugLogMessage("CDXSASTexture ERROR: Failed to get texture reqiuirements");
            return 0;
        }
        width = static_cast<float>(w);
        height = static_cast<float>(h);
    }
    // The computed width is stored for a viewport ratio or a target without a width. An annotated
    // width of 100 stays 100 here even if the check above changed w.
    m_width = m_hasViewportRatio ? width : (m_width < 0.0f && targets ? width : m_width);
    m_height = m_hasViewportRatio ? height : (m_height < 0.0f && targets ? height : m_height);
    // Function-filled textures do take the corrected size, because MakeProcedural creates them
    // from m_width and m_height.
    if (!m_function.empty()) {
        m_width = width;
        m_height = height;
    }
    // A function annotation takes precedence over the target semantics: such a parameter is filled
    // once and never reaches MakeTargets.
    const int32_t ok = !m_function.empty() ? MakeProcedural(engine) : MakeTargets(engine);
    // A maker may fail after creating part of its resources, so everything is dropped, including a
    // texture loaded from a file above.
    if (!ok) ReleaseTextures();
    return ok;
}

// Compiles the named function from the effect's own file, creates an empty texture of the right
// kind, lets the draw manager fill it with the function's output and assigns it to the parameter.
// InitTargets has already checked the effect, the draw manager and the resource manager.
int32_t CDXSASTexture::MakeProcedural(CDXSASEngine*)
{
    CDrawManager* manager = GetDrawManager();
    CResourceManager* resources = GetResourceManager();
    IGFXEffect* effect = m_effect->IsLoaded() ? m_effect->GetEffect(false) : nullptr;
    if (!effect) {
        WriteDebugLogMessage("CDXSASTexture ERROR: Could not get effect from effect wrapper in InitTargets");
        return 0;
    }
    GFXParameterDesc desc{};
    if (FAILED(effect->GetParameterDesc(m_parameter, &desc))) {
        WriteDebugLogMessage("CDXSASTexture ERROR: Could not get parameter description in InitTargets");
        return 0;
    }
    ID3DXBuffer* code = nullptr;
    // The annotation value is used as the entry point, and tx_1_0 is the D3DX profile for
    // texture-fill shaders. A call that succeeds without giving any code counts as a failure too.
    if (FAILED(manager->CompileShaderFromFile(m_effect->GetPath().c_str(), m_function.c_str(), "tx_1_0", 0, &code, true)) ||
        !code) {
        WriteDebugLogMessage("CDXSASTexture ERROR: Failed to compile shader: %s", m_function.c_str());
        // A failed compile may still have handed back a buffer, which has to be released here.
        if (code) code->Release();
        return 0;
    }
    auto* shader = new (std::nothrow) CGFXMeshBuffer9;
    if (!shader) {
        code->Release();
        WriteDebugLogMessage("CDXSASTexture ERROR: Failed to create texture shader in InitTargets");
        return 0;
    }
    // This reference belongs to the method and is matched by the Release at its end. All three
    // branches below fall through to that line instead of returning early.
    shader->AddRef();
    shader->SetNativeBuffer(code);
    // The method's own reference ends here, so the shader has to hold one itself for the fills
    // that follow.
    code->Release();
    // There is no separate render surface for a filled texture, so UsesRenderSurface must report
    // 0.
    m_multisampled = 0;
    const std::string effectName = m_effect->GetPath();
    // The level count is kept between 1 and 16 and loses its fraction: 0.5 gives 1, 3.7 gives 3
    // and 40 gives 16.
    const int32_t levels = m_levels >= 1.0f ? static_cast<int32_t>(std::min(m_levels, 16.0f)) : 1;
    const int32_t format = static_cast<int32_t>(m_format);
    const uint32_t w = Pixels(m_width), h = Pixels(m_height), d = Pixels(m_depthSize);
    // Stays 0 through each logged failure below and becomes 1 only when the texture was filled and
    // the parameter accepted it.
    int32_t ok = 0;
    if (m_type == kDXSASTypeTexture3D) {
        m_volume = resources->GetGeneratedVolumeTexture(Unique("DXSASVolumeTexture_%s_%s", effectName, m_name).c_str(),
                                                        static_cast<int32_t>(w), static_cast<int32_t>(h),
                                                        static_cast<int32_t>(d), levels, format, 0, true, false);
        // Fetching with true yields a reference that is released after the chain, whichever branch
        // of the chain ran.
        IGFXTexture* texture = m_volume ? m_volume->GetVolumeTexture(true) : nullptr;
        if (!m_volume) WriteDebugLogMessage("CDXSASTexture ERROR: Could not create volume texture for parameter: %s", desc.name);
        else if (!texture)
            WriteDebugLogMessage("CDXSASTexture ERROR: Could not get volume texture from wrapper for parameter: %s", desc.name);
        else if (FAILED(manager->FillTexture(texture, shader)))
            WriteDebugLogMessage("CDXSASTexture ERROR: Could not fill volume texture for parameter: %s  Does function have "
                                 "both POSITION and PSIZE input and return COLOR output",
                                 desc.name);
        else ok = SUCCEEDED(m_parameter->SetTexture(texture)) ? 1 : 0;
        if (texture) texture->Release();
    } else if (m_type == kDXSASTypeTextureCube) {
        // A cube has a single edge length, so only the width is used and the height is ignored.
        m_cube = resources->GetGeneratedCubeTexture(Unique("DXSASCubeTexture_%s_%s", effectName, m_name).c_str(),
                                                    static_cast<int32_t>(w), levels, format, 0, true, false);
        IGFXTexture* texture = m_cube ? m_cube->GetCubeTexture(true) : nullptr;
        if (!m_cube) WriteDebugLogMessage("CDXSASTexture ERROR: Failed to create cube texture for parameter: %s", desc.name);
        else if (!texture)
            WriteDebugLogMessage("CDXSASTexture ERROR: Could not get volume texture from texture wrapper for parameter: %s",
                                 desc.name);
        else if (FAILED(manager->FillTexture(texture, shader)))
            WriteDebugLogMessage("CDXSASTexture ERROR: Could not fill cube texture for parameter: %s Does function have "
                                 "both POSITION and PSIZE input and return COLOR output",
                                 desc.name);
        else ok = SUCCEEDED(m_parameter->SetTexture(texture)) ? 1 : 0;
        if (texture) texture->Release();
    } else {
        // Handles 1D, 2D and unrefined texture types alike; a 1D texture is simply created with
        // the width and height it has.
        m_texture = resources->GetUnmanagedTexture(Unique("DXSASTexture_%s_%s", effectName, m_name).c_str(),
                                                   static_cast<int32_t>(w), static_cast<int32_t>(h), levels, format, 0,
                                                   true, false);
        IGFXTexture* texture = m_texture ? m_texture->GetTexture(true) : nullptr;
        if (!texture)
            WriteDebugLogMessage("CDXSASTexture ERROR: Failed to get texture from texture wrapper for parameter: %s", desc.name);
        else if (FAILED(manager->FillTexture(texture, shader)))
            WriteDebugLogMessage("CDXSASTexture ERROR: Failed to fill texture for parameter: %s Does function have both "
                                 "POSITION and PSIZE input and return COLOR output?",
                                 desc.name);
        else ok = SUCCEEDED(m_parameter->SetTexture(texture)) ? 1 : 0;
        if (texture) texture->Release();
    }
    shader->Release();
    return ok;
}

// Makes the depth surface or colour target that the semantic asks for, or, for a plain texture,
// only binds what InitTargets loaded from a file. A function annotation never gets here.
int32_t CDXSASTexture::MakeTargets(CDXSASEngine*)
{
    CDrawManager* manager = GetDrawManager();
    CResourceManager* resources = GetResourceManager();
    IGFXEffect* effect = m_effect->IsLoaded() ? m_effect->GetEffect(false) : nullptr;
    if (!effect) {
        WriteDebugLogMessage("CDXSASTexture ERROR: Failed to get effect from effect wrapper in InitTargets");
        return 0;
    }
    GFXParameterDesc desc{};
    if (FAILED(effect->GetParameterDesc(m_parameter, &desc))) {
        WriteDebugLogMessage("CDXSASTexture ERROR: Failed to get parameter description in InitTargets");
        return 0;
    }
    const std::string effectName = m_effect->GetPath();
    // Pixels turns a size that is still unset into 1, so creation never receives a negative
    // number.
    const int32_t w = static_cast<int32_t>(Pixels(m_width)), h = static_cast<int32_t>(Pixels(m_height));
    if (!m_isDepthTarget && !m_isRenderTarget) m_multisampled = 0;   // only targets render through a surface
    int32_t msType = 0;
    uint32_t msQuality = 0;
    // The sample settings come from the renderer, so that a target matches what the renderer uses.
    // They stay 0 when multisampling was not requested.
    if ((m_isDepthTarget || m_isRenderTarget) && m_multisampled) {
        IRenderer* renderer = manager->GetRenderer();
        if (!renderer) {
            WriteDebugLogMessage("CDXSASTexture WARNING: Failed to get renderer when inquiring for multisample settings.  No "
                                 "multisampling is being used as default.");
            // Losing multisampling is only a warning; the target is still made without it.
            m_multisampled = 0;
        } else {
            msType = renderer->GetMultisampleType();
            msQuality = renderer->GetMultisampleQuality();
            renderer->Release();
            // Types 0 and 1 are handled as no multisampling, and both values are zeroed so the
            // surface calls below receive a consistent pair.
            if (msType <= 1) {
                m_multisampled = 0;
                msType = 0;
                msQuality = 0;
            }
        }
    }
    // A depth target is only a surface. Nothing is assigned to the parameter, so Apply later finds
    // no texture and does nothing.
    if (m_isDepthTarget) {
        m_depth = resources->GetDepthStencilSurface(Unique("DXSASDepthStencilSurface%s%s", "", "").c_str(),
                                                    static_cast<float>(w), static_cast<float>(h),
                                                    static_cast<int32_t>(m_format), msType, msQuality, false, true);
        if (!m_depth) {
            WriteDebugLogMessage("CDXSASTexture ERROR: Failed to create depth stencil surface");
            return 0;
        }
        return 1;
    }
    if (m_isRenderTarget) {
        const int32_t format = static_cast<int32_t>(m_format);
        if (m_type == kDXSASTypeTexture3D) {
            // A volume target without a depth annotation gets one slice.
            const int32_t d = static_cast<int32_t>(Pixels(m_depthSize < 0.0f ? 1.0f : m_depthSize));
            // The device renders only into surfaces: the volume is made as a plain texture, and
            // binding it as a colour target is refused.
            m_volume = resources->GetGeneratedVolumeTexture(Unique("DXSASVolumeTexture_%s_%s", effectName, m_name).c_str(),
                                                            w, h, d, 1, format, 0, true, false);
            if (!m_volume) {
                WriteDebugLogMessage("CDXSASTexture ERROR: Failed to create volume target texture");
                return 0;
            }
            // The texture reference is needed only for the assignment, so it is released before
            // the result is examined and no failure path can leak it.
            IGFXTexture* t = m_volume->GetVolumeTexture(true);
            const HRESULT hr = t ? m_parameter->SetTexture(t) : E_FAIL;
            if (t) t->Release();
            if (FAILED(hr)) {
                WriteDebugLogMessage("CDXSASTexture ERROR: Could not set texture in effect to target volume texture");
                return 0;
            }
            return 1;
        }
        if (m_type == kDXSASTypeTextureCube) {
            // One mip level and the render-target usage; the width serves as the edge length.
            m_cube = resources->GetGeneratedCubeTexture(Unique("DXSASCubeTexture_%s_%s", effectName, m_name).c_str(), w, 1,
                                                        format, kUsageRenderTarget, true, false);
            if (!m_cube) {
                WriteDebugLogMessage("CDXSASTexture ERROR: Failed to create target cube texture");
                return 0;
            }
            IGFXTexture* t = m_cube->GetCubeTexture(true);
            const HRESULT hr = t ? m_parameter->SetTexture(t) : E_FAIL;
            if (t) t->Release();
            if (FAILED(hr)) {
                WriteDebugLogMessage("CDXSASTexture ERROR: Could not set texture in effect to target cube texture");
                return 0;
            }
            return 1;
        }
        // The sampled texture is made even when multisampling is on, because the effect reads from
        // it and not from the multisampled surface.
        m_texture = resources->GetUnmanagedTexture(Unique("DXSASTexture_%s_%s", effectName, m_name).c_str(), w, h, 1,
                                                   format, kUsageRenderTarget, true, false);
        if (!m_texture) {
            WriteDebugLogMessage("CDXSASTexture ERROR: Failed to create target texture");
            return 0;
        }
        // Scripts then draw into this second surface of the same size and format, and
        // ResolveRenderSurface copies the result into the texture.
        if (m_multisampled) {
            m_renderSurface = resources->GetRenderTargetSurface(
                Unique("DXSASRenderTarget_%s_%s", effectName, m_name).c_str(), w, h, format, msType, msQuality, true);
            if (!m_renderSurface) {
                WriteDebugLogMessage("CDXSASTexture ERROR: Failed to create render target surface");
                return 0;
            }
        }
        // The parameter is bound to the texture, not the render surface, so the contents it shows
        // are those of the last resolve when multisampling is on.
        IGFXTexture* t = m_texture->GetTexture(true);
        const HRESULT hr = t ? m_parameter->SetTexture(t) : E_FAIL;
        if (t) t->Release();
        if (FAILED(hr)) {
            WriteDebugLogMessage("CDXSASTexture ERROR: Could not set texture in effect to target texture");
            return 0;
        }
        return 1;
    }
    // With no file loaded there is nothing to bind and the method still succeeds, so a plain
    // parameter without a resource name is not an error.
    if (m_texture || m_volume || m_cube) {
        if (FAILED(Apply())) {
            WriteDebugLogMessage("CDXSASTexture ERROR: Could not set texture in effect to texture");
            return 0;
        }
    }
    return 1;
}

// Copies the multisampled surface into level 0 of the texture the effect samples. It has to run
// after drawing into the surface and before the texture is read; without a separate render surface
// it returns E_FAIL.
HRESULT CDXSASTexture::ResolveRenderSurface()
{
    CDrawManager* manager = GetDrawManager();
    if (!m_renderSurface || !m_texture || !manager) return E_FAIL;
    IGFXSurface* source = m_renderSurface->GetSurface(true);
    // Starts as null because the result of GetSurfaceLevel is not examined; the null test below
    // stands in for it.
    IGFXSurface* level = nullptr;
    m_texture->GetSurfaceLevel(0, &level);
    // The null rectangles make the copy cover both surfaces completely.
    const HRESULT hr = source && level ? manager->StretchRect(source, nullptr, level, nullptr, 4) : E_FAIL;
    if (source) source->Release();
    if (level) level->Release();
    return hr;
}

// Assigns the current texture to the parameter again. Having no parameter or no texture is
// success, which lets callers apply depth targets and unfilled parameters without special cases.
HRESULT CDXSASTexture::Apply()
{
    if (!m_parameter) return S_OK;
    IGFXTexture* texture = nullptr;
    // The first kind present wins, in the order cube, volume, 2D.
    if (m_cube) texture = m_cube->GetCubeTexture(true);
    else if (m_volume) texture = m_volume->GetVolumeTexture(true);
    else if (m_texture) texture = m_texture->GetTexture(true);
    if (!texture) return S_OK;
    const HRESULT hr = m_parameter->SetTexture(texture);
    texture->Release();
    return hr;
}
