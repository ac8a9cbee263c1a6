// The device's state setters and getters: render, sampler and stage states, transforms,
// viewport, lights, streams, declarations, shaders and constants.
#include "platform/d3d9/Device9.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3d9/DeviceLog.h"

#include <algorithm>
#include <cstring>

namespace bx::d3d9 {

namespace {

// Row-by-column product a * b. The result is built in a local, so a caller can assign it over one
// of the operands, as MultiplyTransform does. With Direct3D's row vectors, a acts on a vertex
// before b.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// Samplers 0..15 and D3DVERTEXTEXTURESAMPLER0..3 (slots 16..19); -1 for any other number.
int SamplerSlot(DWORD sampler)
{
    if (sampler < kPixelSamplers) return static_cast<int>(sampler);
    // D3DVERTEXTEXTURESAMPLER0 is 257, so sampler 258 gives 16 + 258 - 257 = slot 17.
    // D3DDMAPSAMPLER is 256 and falls through to -1, which is why the texture and sampler setters
    // test for it before they call this.
    if (sampler >= D3DVERTEXTEXTURESAMPLER0 && sampler <= D3DVERTEXTEXTURESAMPLER3)
        return static_cast<int>(kPixelSamplers + sampler - D3DVERTEXTEXTURESAMPLER0);
    return -1;
}

// Render states the device stores and returns but does not apply, with the value at which
// that makes no difference (their defaults). Setting one to another value is logged once.
struct NotAppliedState {
    D3DRENDERSTATETYPE state;
    const char* name;
    // Compared bit for bit with the incoming DWORD, also for states that carry a float, so -0.0f
    // (0x80000000) does not count as equal to 0.
    DWORD harmless;
};
constexpr DWORD kOneF = 0x3F800000u;  // 1.0f
// Searched from the top by FindNotApplied. None of these states has a case in the SetRenderState
// switch, so setting one dirties nothing. A state that gains real handling there should leave this
// table, or it will still be logged as not applied.
constexpr NotAppliedState kNotApplied[] = {
    {D3DRS_LASTPIXEL, "LASTPIXEL", TRUE},
    {D3DRS_WRAP0, "WRAP0", 0}, {D3DRS_WRAP1, "WRAP1", 0}, {D3DRS_WRAP2, "WRAP2", 0}, {D3DRS_WRAP3, "WRAP3", 0},
    {D3DRS_WRAP4, "WRAP4", 0}, {D3DRS_WRAP5, "WRAP5", 0}, {D3DRS_WRAP6, "WRAP6", 0}, {D3DRS_WRAP7, "WRAP7", 0},
    {D3DRS_WRAP8, "WRAP8", 0}, {D3DRS_WRAP9, "WRAP9", 0}, {D3DRS_WRAP10, "WRAP10", 0}, {D3DRS_WRAP11, "WRAP11", 0},
    {D3DRS_WRAP12, "WRAP12", 0}, {D3DRS_WRAP13, "WRAP13", 0}, {D3DRS_WRAP14, "WRAP14", 0}, {D3DRS_WRAP15, "WRAP15", 0},
    {D3DRS_VERTEXBLEND, "VERTEXBLEND", 0},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, "INDEXEDVERTEXBLENDENABLE", 0},
    {D3DRS_TWEENFACTOR, "TWEENFACTOR", 0},
    {D3DRS_POINTSPRITEENABLE, "POINTSPRITEENABLE", 0},
    {D3DRS_POINTSCALEENABLE, "POINTSCALEENABLE", 0},
    {D3DRS_POINTSCALE_A, "POINTSCALE_A", kOneF}, {D3DRS_POINTSCALE_B, "POINTSCALE_B", 0},
    {D3DRS_POINTSCALE_C, "POINTSCALE_C", 0},
    {D3DRS_PATCHEDGESTYLE, "PATCHEDGESTYLE", 0},
    {D3DRS_POSITIONDEGREE, "POSITIONDEGREE", D3DDEGREE_CUBIC},
    {D3DRS_NORMALDEGREE, "NORMALDEGREE", D3DDEGREE_LINEAR},
    {D3DRS_MINTESSELLATIONLEVEL, "MINTESSELLATIONLEVEL", kOneF},
    {D3DRS_MAXTESSELLATIONLEVEL, "MAXTESSELLATIONLEVEL", kOneF},
    {D3DRS_ADAPTIVETESS_X, "ADAPTIVETESS_X", 0}, {D3DRS_ADAPTIVETESS_Y, "ADAPTIVETESS_Y", 0},
    {D3DRS_ADAPTIVETESS_Z, "ADAPTIVETESS_Z", 0}, {D3DRS_ADAPTIVETESS_W, "ADAPTIVETESS_W", kOneF},
    {D3DRS_ENABLEADAPTIVETESSELLATION, "ENABLEADAPTIVETESSELLATION", 0},
    {D3DRS_SRGBWRITEENABLE, "SRGBWRITEENABLE", 0},
};

// Returns a pointer into the static table, valid for the whole run, or null when the state is not
// listed.
const NotAppliedState* FindNotApplied(DWORD state)
{
    for (const auto& n : kNotApplied)
        if (n.state == state) return &n;
    return nullptr;
}

} // namespace

// Maps a transform state to the member matrix that holds it, so the set, get and multiply calls
// agree on which states exist. The pointer refers to live device state, so whoever writes through
// it must call TransformChanged afterwards. Null means the state is not supported.
D3DMATRIX* Device9::TransformSlot(D3DTRANSFORMSTATETYPE state)
{
    if (state == D3DTS_VIEW) return &view_;
    if (state == D3DTS_PROJECTION) return &projection_;
    if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) return &textureMatrix_[state - D3DTS_TEXTURE0];
    // D3DTS_WORLD is 256, so the four world matrices are states 256 to 259; state 258 is
    // world_[2].
    if (state >= 256 && state < 260) return &world_[state - 256];
    // States 260 to 511 all share this one matrix, so reading any of them returns whatever was
    // last written to any other.
    if (state > 259 && state < 512) return &spareWorld_;   // accepted, unused: no vertex blending
    return nullptr;
}

// Bumps the groups that depend on the matrix just written. Texture matrices touch only their own
// group and return early; every other accepted state bumps the transform group. Clip planes are
// skipped while none is enabled, and nothing is lost by that, because SetRenderState bumps their
// group itself when D3DRS_CLIPPLANEENABLE changes.
void Device9::TransformChanged(D3DTRANSFORMSTATETYPE state)
{
    if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) {
        Bump(kGroupTexMatrix);
        return;
    }
    Bump(kGroupTransforms);
    // The light group depends on the view as well, so moving the camera must bump it even though
    // no light was set.
    if (state == D3DTS_VIEW) Bump(kGroupLights);
    // Fixed-function clip planes live in world space: they follow the view and projection.
    if ((state == D3DTS_VIEW || state == D3DTS_PROJECTION) && renderStates_[D3DRS_CLIPPLANEENABLE])
        Bump(kGroupClipPlanes);
}

HRESULT Device9::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    CallGuard guard(this);
    D3DMATRIX* slot = TransformSlot(State);
    // Rejected before anything is written, so a failed call leaves the old matrix and the groups
    // as they were.
    if (!slot || !pMatrix) return D3DERR_INVALIDCALL;
    *slot = *pMatrix;
    TransformChanged(State);
    return D3D_OK;
}

HRESULT Device9::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix)
{
    D3DMATRIX* slot = TransformSlot(State);
    if (!slot || !pMatrix) return D3DERR_INVALIDCALL;
    *pMatrix = *slot;
    return D3D_OK;
}

// Stores given * current, not current * given. If the slot holds a translation and a scale is
// passed in, vertices are scaled first and then moved by the unscaled translation.
HRESULT Device9::MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    D3DMATRIX* slot = TransformSlot(State);
    if (!slot || !pMatrix) return D3DERR_INVALIDCALL;
    *slot = Multiply(*pMatrix, *slot);
    TransformChanged(State);
    return D3D_OK;
}

HRESULT Device9::SetViewport(const D3DVIEWPORT9* pViewport)
{
    // An empty viewport is refused, but MinZ equal to MaxZ is allowed and puts all depth at one
    // value.
    if (!pViewport || pViewport->Width == 0 || pViewport->Height == 0 || pViewport->MinZ < 0.f ||
        pViewport->MaxZ > 1.f || pViewport->MinZ > pViewport->MaxZ)
        return D3DERR_INVALIDCALL;
    const Surface9* target = renderTargets_[0];
    // The sums are made in 64 bits because X and Width are 32-bit: X = 0xFFFFFFFF with Width = 2
    // would wrap to 1 and pass, while here it is 4294967297 and fails. An edge that lands exactly
    // on the target's border is accepted. With no render target 0 there is nothing to measure
    // against and the test is skipped.
    if (target && (static_cast<uint64_t>(pViewport->X) + pViewport->Width > target->Width() ||
                   static_cast<uint64_t>(pViewport->Y) + pViewport->Height > target->Height()))
        return D3DERR_INVALIDCALL;
    viewport_ = *pViewport;
    dirty_ |= kDirtyViewport;
    // The fixup group depends on the viewport too, so it is bumped along with the dirty flag.
    Bump(kGroupFixup);
    return D3D_OK;
}

HRESULT Device9::GetViewport(D3DVIEWPORT9* pViewport)
{
    if (!pViewport) return D3DERR_INVALIDCALL;
    *pViewport = viewport_;
    return D3D_OK;
}

HRESULT Device9::SetMaterial(const D3DMATERIAL9* pMaterial)
{
    if (!pMaterial) return D3DERR_INVALIDCALL;
    material_ = *pMaterial;
    // D3DRS_AMBIENT bumps this same group in SetRenderState.
    Bump(kGroupMaterial);
    return D3D_OK;
}

HRESULT Device9::GetMaterial(D3DMATERIAL9* pMaterial)
{
    if (!pMaterial) return D3DERR_INVALIDCALL;
    *pMaterial = material_;
    return D3D_OK;
}

HRESULT Device9::SetLight(DWORD Index, const D3DLIGHT9* pLight)
{
    // The light types run from 1 (point) to 3 (directional), so a zero-filled structure is
    // refused.
    if (!pLight || pLight->Type < D3DLIGHT_POINT || pLight->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
    // A directional light has no range, so whatever its Range field holds is accepted.
    if (pLight->Type != D3DLIGHT_DIRECTIONAL && pLight->Range < 0.f) return D3DERR_INVALIDCALL;
    // A new index is stored switched off and needs LightEnable. An existing one keeps its enabled
    // flag, so a light can be changed while it is lit.
    auto it = lights_.find(Index);
    if (it == lights_.end())
        lights_[Index] = {*pLight, false};
    else
        it->second.light = *pLight;
    Bump(kGroupLights);
    dirty_ |= kDirtyProgram;
    return D3D_OK;
}

HRESULT Device9::GetLight(DWORD Index, D3DLIGHT9* pLight)
{
    auto it = lights_.find(Index);
    // Looking up an unknown index fails and does not create an entry; only SetLight and
    // LightEnable do that.
    if (!pLight || it == lights_.end()) return D3DERR_INVALIDCALL;
    *pLight = it->second.light;
    return D3D_OK;
}

HRESULT Device9::LightEnable(DWORD Index, BOOL Enable)
{
    auto it = lights_.find(Index);
    // This happens for Enable == FALSE as well, so after disabling an unknown index GetLight finds
    // the default light there.
    if (it == lights_.end()) {
        // Enabling a light never set gives the default white directional light, as Direct3D does.
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1.f, 1.f, 1.f, 0.f};
        light.Direction = {0.f, 0.f, 1.f};
        it = lights_.emplace(Index, LightSlot{light, false}).first;
    }
    if (Enable) {
        size_t enabled = 0;
        // The light being switched on is left out of the count, so enabling it twice is harmless.
        // With kMaxLights lights on, enabling one of them again counts kMaxLights - 1 and
        // succeeds, while one more counts kMaxLights and is refused.
        for (const auto& [index, slot] : lights_) enabled += slot.enabled && index != Index;
        if (enabled >= kMaxLights) return D3DERR_INVALIDCALL;
    }
    it->second.enabled = Enable != FALSE;
    Bump(kGroupLights);
    // Lights affect the choice of program as well as its values, so both are marked.
    dirty_ |= kDirtyProgram;
    return D3D_OK;
}

HRESULT Device9::GetLightEnable(DWORD Index, BOOL* pEnable)
{
    auto it = lights_.find(Index);
    if (!pEnable || it == lights_.end()) return D3DERR_INVALIDCALL;
    *pEnable = it->second.enabled ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT Device9::SetClipPlane(DWORD Index, const float* pPlane)
{
    if (Index >= kMaxClipPlanes || !pPlane) return D3DERR_INVALIDCALL;
    // Exactly four floats are read, the plane's A, B, C and D, so the caller's array must hold at
    // least that many.
    std::copy(pPlane, pPlane + 4, clipPlanes_[Index].begin());
    Bump(kGroupClipPlanes);
    return D3D_OK;
}

HRESULT Device9::GetClipPlane(DWORD Index, float* pPlane)
{
    if (Index >= kMaxClipPlanes || !pPlane) return D3DERR_INVALIDCALL;
    std::copy(clipPlanes_[Index].begin(), clipPlanes_[Index].end(), pPlane);
    return D3D_OK;
}

// Stores the value, then marks only what depends on it: a dirty flag for pipeline state, a group
// bump for values, or kDirtyProgram where the shader itself depends on the state. A state newly
// put to use elsewhere needs a case in the switch, or changes to it will go unnoticed.
HRESULT Device9::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value)
{
    CallGuard guard(this);
    if (State >= renderStates_.size()) return D3DERR_INVALIDCALL;
    // Setting a state to the value it already has returns here, so redundant calls cause no
    // rework.
    if (renderStates_[State] == Value) return D3D_OK;
    renderStates_[State] = Value;
    // loggedStates_ has one bit per state, so a second, different value for the same state is not
    // logged again.
    if (const NotAppliedState* n = FindNotApplied(State); n && Value != n->harmless && !loggedStates_.test(State)) {
        loggedStates_.set(State);
        DeviceLog("render state D3DRS_%s (%u) set to 0x%08x: this layer stores it but does not apply it", n->name,
                  static_cast<unsigned>(State), static_cast<unsigned>(Value));
    }
    switch (State) {
    case D3DRS_ALPHABLENDENABLE: case D3DRS_SRCBLEND: case D3DRS_DESTBLEND: case D3DRS_BLENDOP:
    case D3DRS_SEPARATEALPHABLENDENABLE: case D3DRS_SRCBLENDALPHA: case D3DRS_DESTBLENDALPHA:
    case D3DRS_BLENDOPALPHA: case D3DRS_BLENDFACTOR:
        dirty_ |= kDirtyBlend;
        break;
    case D3DRS_ZENABLE: case D3DRS_ZWRITEENABLE: case D3DRS_ZFUNC: case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL: case D3DRS_STENCILZFAIL: case D3DRS_STENCILPASS: case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF: case D3DRS_STENCILMASK: case D3DRS_STENCILWRITEMASK: case D3DRS_TWOSIDEDSTENCILMODE:
    case D3DRS_CCW_STENCILFAIL: case D3DRS_CCW_STENCILZFAIL: case D3DRS_CCW_STENCILPASS:
    case D3DRS_CCW_STENCILFUNC:
        dirty_ |= kDirtyDepthStencil;
        break;
    case D3DRS_FILLMODE: case D3DRS_CULLMODE: case D3DRS_DEPTHBIAS: case D3DRS_SLOPESCALEDEPTHBIAS:
    case D3DRS_POINTSIZE: case D3DRS_POINTSIZE_MIN: case D3DRS_POINTSIZE_MAX: case D3DRS_MULTISAMPLEANTIALIAS:
    case D3DRS_MULTISAMPLEMASK: case D3DRS_DITHERENABLE: case D3DRS_ANTIALIASEDLINEENABLE:
        dirty_ |= kDirtyRaster;
        break;
    // The mask of enabled planes affects both the plane values and the program, so both are
    // marked.
    case D3DRS_CLIPPLANEENABLE:
        Bump(kGroupClipPlanes);
        dirty_ |= kDirtyProgram;
        break;
    case D3DRS_SCISSORTESTENABLE:
        dirty_ |= kDirtyScissor;
        break;
    case D3DRS_COLORWRITEENABLE: case D3DRS_COLORWRITEENABLE1: case D3DRS_COLORWRITEENABLE2:
    case D3DRS_COLORWRITEENABLE3:
        dirty_ |= kDirtyColorMask;
        break;
    // These are plain values and need only the group bump. The next case lists the switches and
    // modes of the same features, which also call for another program.
    case D3DRS_ALPHAREF: case D3DRS_ALPHAFUNC: case D3DRS_FOGCOLOR:
    case D3DRS_FOGSTART: case D3DRS_FOGEND: case D3DRS_FOGDENSITY:
        Bump(kGroupAlphaFog);
        break;
    case D3DRS_ALPHATESTENABLE: case D3DRS_FOGENABLE: case D3DRS_FOGTABLEMODE: case D3DRS_FOGVERTEXMODE:
    case D3DRS_RANGEFOGENABLE:
        Bump(kGroupAlphaFog);
        dirty_ |= kDirtyProgram;
        break;
    case D3DRS_SHADEMODE: case D3DRS_LIGHTING: case D3DRS_SPECULARENABLE: case D3DRS_LOCALVIEWER: case D3DRS_NORMALIZENORMALS:
    case D3DRS_COLORVERTEX: case D3DRS_DIFFUSEMATERIALSOURCE: case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE: case D3DRS_EMISSIVEMATERIALSOURCE:
        dirty_ |= kDirtyProgram;
        break;
    case D3DRS_AMBIENT:
        Bump(kGroupMaterial);
        break;
    // The texture factor shares a group with the per-stage D3DTSS_CONSTANT, which
    // SetTextureStageState bumps.
    case D3DRS_TEXTUREFACTOR:
        Bump(kGroupStages);
        break;
    // Other states are only stored for GetRenderState and for code that reads renderStates_
    // directly.
    default:
        break;
    }
    return D3D_OK;
}

HRESULT Device9::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue)
{
    if (State >= renderStates_.size() || !pValue) return D3DERR_INVALIDCALL;
    *pValue = renderStates_[State];
    return D3D_OK;
}

HRESULT Device9::SetClipStatus(const D3DCLIPSTATUS9* pClipStatus)
{
    if (!pClipStatus) return D3DERR_INVALIDCALL;
    clipStatus_ = *pClipStatus;
    return D3D_OK;
}

HRESULT Device9::GetClipStatus(D3DCLIPSTATUS9* pClipStatus)
{
    if (!pClipStatus) return D3DERR_INVALIDCALL;
    *pClipStatus = clipStatus_;
    return D3D_OK;
}

HRESULT Device9::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture)
{
    const int slot = SamplerSlot(Stage);
    // D3DDMAPSAMPLER fails here although SetTexture accepts it, since nothing was stored for it.
    if (slot < 0 || !ppTexture) return D3DERR_INVALIDCALL;
    *ppTexture = textures_[slot];
    // The caller receives its own reference and must release it. An empty slot returns null with
    // success.
    if (*ppTexture) (*ppTexture)->AddRef();
    return D3D_OK;
}

HRESULT Device9::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture)
{
    CallGuard guard(this);
    if (Stage == D3DDMAPSAMPLER) return D3D_OK;   // displacement maps are not sampled here
    const int slot = SamplerSlot(Stage);
    if (slot < 0) return D3DERR_INVALIDCALL;
    // Rebinding the same texture leaves the reference counts and dirty flags alone.
    if (textures_[slot] == pTexture) return D3D_OK;
    TextureStorage9* storage = TextureStorageOf(pTexture);
    // Checked before any reference changes, so a refused texture leaves the current binding
    // intact. Null is allowed and unbinds the slot.
    if (pTexture && (!storage || storage->MemoryOnly())) return D3DERR_INVALIDCALL;
    // Read the old texture's target first: releasing it may delete it (and its storage).
    const GLenum previousTarget = textureStorage_[slot] ? textureStorage_[slot]->Target() : 0;
    // The new texture is referenced before the old one is released, so no release can destroy the
    // object about to be stored.
    if (pTexture) pTexture->AddRef();
    if (textures_[slot]) textures_[slot]->Release();
    textures_[slot] = pTexture;
    // The storage pointer holds no reference of its own; it relies on the one taken on the
    // texture, so the two arrays must change together.
    textureStorage_[slot] = storage;
    dirty_ |= kDirtyTextures;
    // One bit per slot: slot 17, the second vertex sampler, sets 0x20000.
    dirtyTextureUnits_ |= 1u << slot;
    // For the texture stages, the program depends on the kind of texture bound, with 0 standing
    // for none. Swapping one 2D texture for another keeps the program; going from 2D to cube, or
    // from none to 2D, marks it dirty.
    if (slot < static_cast<int>(kMaxTextureStages) && previousTarget != (storage ? storage->Target() : 0))
        dirty_ |= kDirtyProgram;
    return D3D_OK;
}

HRESULT Device9::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue)
{
    if (Stage >= kMaxTextureStages || Type >= stageStates_[0].size() || !pValue) return D3DERR_INVALIDCALL;
    *pValue = stageStates_[Stage][Type];
    return D3D_OK;
}

HRESULT Device9::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value)
{
    if (Stage >= kMaxTextureStages || Type >= stageStates_[0].size()) return D3DERR_INVALIDCALL;
    if (stageStates_[Stage][Type] == Value) return D3D_OK;
    stageStates_[Stage][Type] = Value;
    // The constant colour is only a value for the program, while the stage states in the final
    // branch can change the program itself.
    if (Type == D3DTSS_CONSTANT)
        Bump(kGroupStages);
    else if (Type >= D3DTSS_BUMPENVMAT00 && Type <= D3DTSS_BUMPENVMAT11)
        ;   // bump mapping is not emulated
    else
        dirty_ |= kDirtyProgram;
    return D3D_OK;
}

HRESULT Device9::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue)
{
    const int slot = SamplerSlot(Sampler);
    if (slot < 0 || Type < D3DSAMP_ADDRESSU || Type > D3DSAMP_DMAPOFFSET || !pValue) return D3DERR_INVALIDCALL;
    *pValue = samplerStates_[slot][Type];
    return D3D_OK;
}

HRESULT Device9::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value)
{
    // Reports success without storing anything, so GetSamplerState still refuses this sampler.
    if (Sampler == D3DDMAPSAMPLER) return D3D_OK;
    const int slot = SamplerSlot(Sampler);
    if (slot < 0 || Type < D3DSAMP_ADDRESSU || Type > D3DSAMP_DMAPOFFSET) return D3DERR_INVALIDCALL;
    if (samplerStates_[slot][Type] == Value) return D3D_OK;
    samplerStates_[slot][Type] = Value;
    // The bit names the sampler that changed, and kDirtyTextures marks texture state as a whole as
    // needing work; both are set together.
    dirtySamplers_ |= 1u << slot;
    dirty_ |= kDirtyTextures;
    return D3D_OK;
}

HRESULT Device9::ValidateDevice(DWORD* pNumPasses)
{
    // Written before the checks, so the caller gets 1 even when validation fails.
    if (pNumPasses) *pNumPasses = 1;
    for (unsigned stage = 0; stage < kMaxTextureStages; ++stage) {
        const DWORD op = stageStates_[stage][D3DTSS_COLOROP];
        // Direct3D ends the stage cascade at the first disabled stage, so later ones are not
        // judged: with stage 1 disabled, a bump operation in stage 2 still passes.
        if (op == D3DTOP_DISABLE) break;
        // These two, 22 and 23, lie inside the range tested below (1 to 26), so they need a test
        // of their own.
        if (op == D3DTOP_BUMPENVMAP || op == D3DTOP_BUMPENVMAPLUMINANCE) return D3DERR_UNSUPPORTEDCOLOROPERATION;
        if (op < D3DTOP_DISABLE || op > D3DTOP_LERP) return D3DERR_UNSUPPORTEDCOLOROPERATION;
    }
    return D3D_OK;
}

HRESULT Device9::SetScissorRect(const RECT* pRect)
{
    // Equal edges are accepted and give an empty rectangle.
    if (!pRect || pRect->left > pRect->right || pRect->top > pRect->bottom) return D3DERR_INVALIDCALL;
    scissor_ = *pRect;
    dirty_ |= kDirtyScissor;
    return D3D_OK;
}

HRESULT Device9::GetScissorRect(RECT* pRect)
{
    if (!pRect) return D3DERR_INVALIDCALL;
    *pRect = scissor_;
    return D3D_OK;
}

HRESULT Device9::SetSoftwareVertexProcessing(BOOL bSoftware)
{
    // Switching is allowed only on a device created with mixed vertex processing.
    if (!(behavior_ & D3DCREATE_MIXED_VERTEXPROCESSING)) return D3DERR_INVALIDCALL;
    softwareVertexProcessing_ = bSoftware;
    return D3D_OK;
}

HRESULT Device9::SetNPatchMode(float nSegments)
{
    if (nSegments < 0.f) return D3DERR_INVALIDCALL;
    nPatchSegments_ = nSegments;
    return D3D_OK;
}

// ---- Vertex input ----------------------------------------------------------------------------

HRESULT Device9::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl)
{
    auto* declaration = static_cast<VertexDeclaration9*>(pDecl);
    if (declaration == declaration_) return D3D_OK;
    if (declaration) declaration->AddRef();
    if (declaration_) declaration_->Release();
    declaration_ = declaration;
    // The FVF code is taken from the declaration and becomes 0 when none is bound.
    fvf_ = declaration ? declaration->Fvf() : 0;
    // The declaration decides both how the streams are read and which inputs the program gets.
    dirty_ |= kDirtyVertexInput | kDirtyProgram;
    return D3D_OK;
}

HRESULT Device9::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl)
{
    if (!ppDecl) return D3DERR_INVALIDCALL;
    *ppDecl = declaration_;
    if (declaration_) declaration_->AddRef();
    return D3D_OK;
}

HRESULT Device9::SetFVF(DWORD FVF)
{
    if (FVF == 0) {
        fvf_ = 0;
        return D3D_OK;
    }
    // One declaration is built per FVF code and kept in the map, so repeated calls with the same
    // code bind the same object instead of allocating another.
    auto it = fvfDeclarations_.find(FVF);
    if (it == fvfDeclarations_.end()) {
        std::vector<D3DVERTEXELEMENT9> elements;
        // An FVF that cannot be converted fails here, before the map or the current binding is
        // touched.
        if (!DeclarationFromFvf(FVF, &elements)) return D3DERR_INVALIDCALL;
        // The device keeps its own FVF declarations; they must not keep the device alive.
        auto* declaration = new VertexDeclaration9(this, std::move(elements), FVF, false);
        it = fvfDeclarations_.emplace(FVF, declaration).first;
    }
    // Binding goes through the public setter, which handles the references and the dirty flags.
    SetVertexDeclaration(it->second);
    return D3D_OK;
}

HRESULT Device9::GetFVF(DWORD* pFVF)
{
    if (!pFVF) return D3DERR_INVALIDCALL;
    *pFVF = fvf_;
    return D3D_OK;
}

HRESULT Device9::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                 UINT Stride)
{
    if (StreamNumber >= kMaxStreams || Stride > caps_.MaxStreamStride) return D3DERR_INVALIDCALL;
    auto* buffer = static_cast<VertexBuffer9*>(pStreamData);
    Stream& stream = streams_[StreamNumber];
    // References move only when the buffer itself changes. Offset and stride are stored in every
    // case, because callers often step through one buffer by offset alone.
    if (buffer != stream.buffer) {
        if (buffer) buffer->AddRef();
        if (stream.buffer) stream.buffer->Release();
        stream.buffer = buffer;
    }
    stream.offset = OffsetInBytes;
    stream.stride = Stride;
    dirty_ |= kDirtyVertexInput;
    return D3D_OK;
}

HRESULT Device9::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                                 UINT* pStride)
{
    // All three outputs are required, even when the caller wants only one of them.
    if (StreamNumber >= kMaxStreams || !ppStreamData || !pOffsetInBytes || !pStride) return D3DERR_INVALIDCALL;
    const Stream& stream = streams_[StreamNumber];
    *ppStreamData = stream.buffer;
    if (stream.buffer) stream.buffer->AddRef();
    *pOffsetInBytes = stream.offset;
    *pStride = stream.stride;
    return D3D_OK;
}

HRESULT Device9::SetStreamSourceFreq(UINT StreamNumber, UINT Setting)
{
    if (StreamNumber >= kMaxStreams) return D3DERR_INVALIDCALL;
    const bool indexed = Setting & D3DSTREAMSOURCE_INDEXEDDATA;
    const bool instance = Setting & D3DSTREAMSOURCE_INSTANCEDATA;
    // The top two bits are the indexed and instance flags; the low 30 hold the instance count or
    // the divider and may not be 0. So 0x40000064 (indexed, 100 instances) passes, 0x80000001
    // (instance data, step 1) passes on stream 1 but not on stream 0, and a plain 1 is ordinary
    // drawing.
    if ((indexed && instance) || (instance && StreamNumber == 0) || (Setting & 0x3FFFFFFFu) == 0)
        return D3DERR_INVALIDCALL;
    streams_[StreamNumber].frequency = Setting;
    dirty_ |= kDirtyVertexInput;
    return D3D_OK;
}

HRESULT Device9::GetStreamSourceFreq(UINT StreamNumber, UINT* pSetting)
{
    if (StreamNumber >= kMaxStreams || !pSetting) return D3DERR_INVALIDCALL;
    *pSetting = streams_[StreamNumber].frequency;
    return D3D_OK;
}

HRESULT Device9::SetIndices(IDirect3DIndexBuffer9* pIndexData)
{
    auto* buffer = static_cast<IndexBuffer9*>(pIndexData);
    // Unlike the stream setters, this one marks no dirty flag; only the stored pointer changes.
    if (buffer == indices_) return D3D_OK;
    if (buffer) buffer->AddRef();
    if (indices_) indices_->Release();
    indices_ = buffer;
    return D3D_OK;
}

HRESULT Device9::GetIndices(IDirect3DIndexBuffer9** ppIndexData)
{
    if (!ppIndexData) return D3DERR_INVALIDCALL;
    *ppIndexData = indices_;
    if (indices_) indices_->AddRef();
    return D3D_OK;
}

// ---- Shaders and constants -------------------------------------------------------------------

HRESULT Device9::SetVertexShader(IDirect3DVertexShader9* pShader)
{
    auto* shader = static_cast<VertexShader9*>(pShader);
    if (shader == vertexShader_) return D3D_OK;
    // Null is accepted and leaves no vertex shader bound. As with textures, the new object is
    // referenced before the old one is released.
    if (shader) shader->AddRef();
    if (vertexShader_) vertexShader_->Release();
    vertexShader_ = shader;
    dirty_ |= kDirtyProgram;
    return D3D_OK;
}

HRESULT Device9::GetVertexShader(IDirect3DVertexShader9** ppShader)
{
    if (!ppShader) return D3DERR_INVALIDCALL;
    *ppShader = vertexShader_;
    if (vertexShader_) vertexShader_->AddRef();
    return D3D_OK;
}

HRESULT Device9::SetPixelShader(IDirect3DPixelShader9* pShader)
{
    auto* shader = static_cast<PixelShader9*>(pShader);
    if (shader == pixelShader_) return D3D_OK;
    if (shader) shader->AddRef();
    if (pixelShader_) pixelShader_->Release();
    pixelShader_ = shader;
    // Both shader setters mark the same flag, since the program depends on the pair.
    dirty_ |= kDirtyProgram;
    return D3D_OK;
}

HRESULT Device9::GetPixelShader(IDirect3DPixelShader9** ppShader)
{
    if (!ppShader) return D3DERR_INVALIDCALL;
    *ppShader = pixelShader_;
    if (pixelShader_) pixelShader_->AddRef();
    return D3D_OK;
}

namespace {

// Shared by the six constant setters. A register file is one flat array with width elements per
// register: with width 4, start 10 and count 2, elements 40 to 47 are overwritten. The vector must
// already hold registers * width elements, and data must supply count * width.
template <class T>
HRESULT SetRegisters(std::vector<T>& file, UINT registers, UINT width, UINT start, const T* data, UINT count)
{
    // The count is compared with the room left rather than added to start, because that sum could
    // wrap: 250 + 0xFFFFFFFF is 249 in 32 bits. With 256 registers and start 250, a count of 6
    // passes and 7 fails. Start 256 with count 0 passes and copies nothing.
    if (!data || start > registers || count > registers - start) return D3DERR_INVALIDCALL;
    std::memcpy(file.data() + static_cast<size_t>(start) * width, data, sizeof(T) * count * width);
    return D3D_OK;
}

// The reverse copy with the same limits, so any range that can be set can also be read back.
template <class T>
HRESULT GetRegisters(const std::vector<T>& file, UINT registers, UINT width, UINT start, T* data, UINT count)
{
    if (!data || start > registers || count > registers - start) return D3DERR_INVALIDCALL;
    std::memcpy(data, file.data() + static_cast<size_t>(start) * width, sizeof(T) * count * width);
    return D3D_OK;
}

} // namespace

HRESULT Device9::SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount)
{
    HRESULT hr = SetRegisters(vsFloat_, kVertexFloatRegisters, 4, StartRegister, pConstantData, Vector4fCount);
    // Bumped only when the copy took place; a refused call leaves the registers and the group
    // unchanged. The float, int and bool files of the vertex shader share this one group.
    if (SUCCEEDED(hr)) Bump(kGroupVsConst);
    return hr;
}
HRESULT Device9::GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount)
{
    return GetRegisters(vsFloat_, kVertexFloatRegisters, 4, StartRegister, pConstantData, Vector4fCount);
}
HRESULT Device9::SetVertexShaderConstantI(UINT StartRegister, const int* pConstantData, UINT Vector4iCount)
{
    HRESULT hr = SetRegisters(vsInt_, kIntRegisters, 4, StartRegister, pConstantData, Vector4iCount);
    if (SUCCEEDED(hr)) Bump(kGroupVsConst);
    return hr;
}
HRESULT Device9::GetVertexShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount)
{
    return GetRegisters(vsInt_, kIntRegisters, 4, StartRegister, pConstantData, Vector4iCount);
}
HRESULT Device9::SetVertexShaderConstantB(UINT StartRegister, const BOOL* pConstantData, UINT BoolCount)
{
    // Bool registers are one element wide, so BoolCount counts single values. They are stored as
    // given, and a nonzero value other than TRUE reads back unchanged.
    HRESULT hr = SetRegisters(vsBool_, kBoolRegisters, 1, StartRegister, pConstantData, BoolCount);
    if (SUCCEEDED(hr)) Bump(kGroupVsConst);
    return hr;
}
HRESULT Device9::GetVertexShaderConstantB(UINT StartRegister, BOOL* pConstantData, UINT BoolCount)
{
    return GetRegisters(vsBool_, kBoolRegisters, 1, StartRegister, pConstantData, BoolCount);
}
HRESULT Device9::SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount)
{
    // The pixel float file has its own register limit, while the int and bool limits are the same
    // for both shader types.
    HRESULT hr = SetRegisters(psFloat_, kPixelFloatRegisters, 4, StartRegister, pConstantData, Vector4fCount);
    if (SUCCEEDED(hr)) Bump(kGroupPsConst);
    return hr;
}
HRESULT Device9::GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount)
{
    return GetRegisters(psFloat_, kPixelFloatRegisters, 4, StartRegister, pConstantData, Vector4fCount);
}
HRESULT Device9::SetPixelShaderConstantI(UINT StartRegister, const int* pConstantData, UINT Vector4iCount)
{
    HRESULT hr = SetRegisters(psInt_, kIntRegisters, 4, StartRegister, pConstantData, Vector4iCount);
    if (SUCCEEDED(hr)) Bump(kGroupPsConst);
    return hr;
}
HRESULT Device9::GetPixelShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount)
{
    return GetRegisters(psInt_, kIntRegisters, 4, StartRegister, pConstantData, Vector4iCount);
}
HRESULT Device9::SetPixelShaderConstantB(UINT StartRegister, const BOOL* pConstantData, UINT BoolCount)
{
    HRESULT hr = SetRegisters(psBool_, kBoolRegisters, 1, StartRegister, pConstantData, BoolCount);
    // All three pixel register files share a group separate from the vertex one, so changing
    // constants for one shader type leaves the other's group alone.
    if (SUCCEEDED(hr)) Bump(kGroupPsConst);
    return hr;
}
HRESULT Device9::GetPixelShaderConstantB(UINT StartRegister, BOOL* pConstantData, UINT BoolCount)
{
    return GetRegisters(psBool_, kBoolRegisters, 1, StartRegister, pConstantData, BoolCount);
}

} // namespace bx::d3d9
