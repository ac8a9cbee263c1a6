// The effect-script engine's device work: the render-target stack, colour and depth targets,
// clears, and drawing the scene or the full-screen quad.
#include <cmath>

#include "engine/render/CCubeTextureWrapper.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVolumeTextureWrapper.h"
#include "engine/render/DXSASManager.h"
#include "engine/scene/DXSASFactories.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/IGFXTexture.h"
#include "engine/scene/CDXSASDrawManagerNode.h"
#include "engine/scene/CDXSASEngine.h"
#include "engine/scene/CDXSASRenderTargetSet.h"
#include "engine/scene/CDXSASTexture.h"
#include "engine/scene/DXSASUtility.h"

namespace {

// RenderBufferQuad hands this state to RenderStatePush and again to RenderStatePop; both calls
// have to name the same state, or the pushed fill mode stays in force after the quad.
constexpr int32_t kStateFillMode = 1;
constexpr uint32_t kFillSolid = 5;

// The byte of a clear colour component: the low 8 bits of the truncated product.
uint32_t ColourByte(float component)
{
    // Values outside 0 to 1 wrap instead of clamping: 0.5 gives 127.5 and so 127, 1.0 gives 255,
    // but 2.0 gives 510 (0x1FE) and so 254, and -1.0 gives -255 and so 1.
    const double scaled = std::trunc(static_cast<double>(component) * 255.0);
    // NaN is the one value that differs from itself, so the first test catches it. The two bounds
    // keep the value, infinities included, within what int64_t can hold, since converting a
    // floating value outside that range is undefined.
    if (!(scaled == scaled) || scaled >= 9.2e18 || scaled <= -9.2e18) return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(scaled)) & 0xFFu;
}

// On a null surface or a failed GetDesc, width and height are left as the caller set them, so
// callers load them with a fallback first or test the result.
bool SurfaceSize(IGFXSurface* surface, float* width, float* height)
{
    GFXSurfaceDesc desc{};
    if (!surface || FAILED(surface->GetDesc(&desc))) return false;
    *width = static_cast<float>(desc.width);
    *height = static_cast<float>(desc.height);
    return true;
}

} // namespace

CDXSASRenderTargetSet* CDXSASEngine::GetCurrentRenderTargetSet()
{
    // An empty stack gives null. Otherwise the caller owns the added reference and has to release
    // it, even if the set is popped in the meantime.
    if (m_targetSets.empty()) return nullptr;
    m_targetSets.back()->AddRef();
    return m_targetSets.back();
}

// Starts a new level that takes over the targets of the level below. Nothing is bound on the
// device here; later target commands write to the new top set and leave the one beneath unchanged.
// Each push that succeeds needs one PopRenderTargetSet.
void CDXSASEngine::PushRenderTargetSet()
{
    if (m_targetSets.empty()) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Failed to get current render target set in PushRenderTargetSet");
        return;
    }
    CDXSASRenderTargetSet* set = CreateDXSASRenderTargetSet();
    if (!set) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Failed to allocate render target set - out of memory");
        return;
    }
    // The copy is taken before push_back, while back() is still the set to copy from. The
    // reference from the factory then belongs to the stack until PopRenderTargetSet releases it.
    set->CopyFrom(m_targetSets.back());
    m_targetSets.push_back(set);
}

// Drops the top set, then brings the device back to the set beneath by sending that set's own
// entries through the two target commands again. Their results are not looked at, so one slot that
// fails does not stop the others or the depth target from being restored.
void CDXSASEngine::PopRenderTargetSet()
{
    // The bottom set stays on the stack: with one set left there would be nothing to restore, and
    // the target commands need a current set.
    if (m_targetSets.size() < 2) {
        WriteDebugLogMessage("CDXSASEngine ERROR: PopRenderTargetSet failed becuase there are no targets to pop");
        return;
    }
    CDXSASRenderTargetSet* top = m_targetSets.back();
    // The pop has to come before the rebinding below, because ScriptCommandSetColorTarget and
    // ScriptCommandSetDepthTarget work on whichever set is at the back.
    m_targetSets.pop_back();
    // Someone may still hold this set through GetCurrentRenderTargetSet, so Release need not
    // destroy it. Letting its targets go explicitly does not depend on that last reference.
    top->ReleaseTargets();
    top->Release();
    CDXSASRenderTargetSet* current = m_targetSets.back();
    for (uint32_t i = 0; i < current->GetSlotCount(); ++i) {
        CDXSASTexture* target = current->GetTextureTarget(i);
        // A null target is passed on as it is and means "inherit or use the default". When only
        // the bottom set is left, colour slot 0 thus returns to the back buffer and higher slots
        // are cleared. The reference held in target keeps the texture alive while its own slot is
        // rewritten.
        ScriptCommandSetColorTarget(i, target);
        if (target) target->Release();
    }
    CSurfaceWrapper* depth = current->GetDepthTarget();
    ScriptCommandSetDepthTarget(depth);
    if (depth) depth->Release();
}

// Returns 1 on success and 0 on failure. The draw manager and the top set are used without a test,
// so a caller must have checked both, as ScriptCommandSetColorTarget does before it comes here.
int32_t CDXSASEngine::BindDefaultColorTarget(uint32_t slot)
{
    CDrawManager* manager = GetDrawManager();
    CDXSASRenderTargetSet* current = m_targetSets.back();
    // Slots above 0 may be empty on a Direct3D 9 device, so their default is no target at all.
    // Failures here are only logged, and the result is still 1.
    if (slot > 0) {
        if (FAILED(manager->SetRenderTarget(slot, nullptr)))
            WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetColorTarget failed to set render target %ld in the device",
                                 static_cast<long>(slot));
        if (!current->SetTextureTarget(slot, nullptr))
            WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetColorTarget failed to set texture target in render target set");
        return 1;
    }
    if (!m_backBuffer) {
        WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetColorTarget failed to set target to back buffer because back buffer was NULL");
        return 0;
    }
    IGFXSurface* surface = m_backBuffer->GetSurface(true);
    const HRESULT hr = surface ? manager->SetRenderTarget(0, surface) : E_FAIL;
    // The present viewport size is the fallback for a back buffer whose description cannot be
    // read.
    float width = m_viewportWidth, height = m_viewportHeight;
    SurfaceSize(surface, &width, &height);
    if (surface) surface->Release();
    if (FAILED(hr)) {
        WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetColorTarget failed to set render target %ld in the device to the back buffer",
                             0L);
        return 0;
    }
    // The null entry is what marks the slot as the frame's own target: DrawsIntoFrame and
    // RenderScene both test for it.
    current->SetTextureTarget(0, nullptr);
    const D3DVIEWPORT9 viewport = FrameViewport(width, height);
    manager->SetViewport(&viewport);
    // The size kept is the viewport's, not the back buffer's. With a 1920 by 1080 back buffer and
    // a frame viewport 960 wide and 1080 high, the members become 960 and 1080.
    m_viewportWidth = static_cast<float>(viewport.Width);
    m_viewportHeight = static_cast<float>(viewport.Height);
    return 1;
}

// GetTextureTarget hands out a reference even for this simple test, so it is released before
// returning. An empty stack counts as drawing into the frame.
bool CDXSASEngine::DrawsIntoFrame() const
{
    if (m_targetSets.empty()) return true;
    CDXSASTexture* target = m_targetSets.back()->GetTextureTarget(0);
    if (!target) return true;
    target->Release();
    return false;
}

D3DVIEWPORT9 CDXSASEngine::FrameViewport(float width, float height) const
{
    // A viewport recorded for the run wins outright, and width and height are then ignored.
    if (m_hasFrameViewport) return m_frameViewport;
    // Sizes are cut to whole pixels and kept from going negative before the unsigned cast: 1279.9
    // gives 1279 and -3 gives 0. With 0.0f as the first argument, std::max also turns NaN into 0.
    return D3DVIEWPORT9{0, 0, static_cast<DWORD>(std::max(0.0f, std::trunc(width))),
                        static_cast<DWORD>(std::max(0.0f, std::trunc(height))), 0.0f, 1.0f};
}

// Binds a texture to a colour slot, on the device first and in the top set afterwards, so a
// refused device call leaves the set's entry as it was. A null texture means the one in the set
// below, or the slot's default if that has none. Returns 1 on success and 0 on failure.
int32_t CDXSASEngine::ScriptCommandSetColorTarget(uint32_t slot, CDXSASTexture* texture)
{
    CDrawManager* manager = GetDrawManager();
    if (!manager) {
        WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetColorTarget failed because draw manager was NULL");
        return 0;
    }
    if (m_targetSets.empty()) {
        WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetColorTarget failed because there is no current render target set");
        return 0;
    }
    CDXSASRenderTargetSet* current = m_targetSets.back();
    if (slot >= current->GetSlotCount()) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Invalid color render target index: %ld", static_cast<long>(slot));
        return 0;
    }
    // What was rendered into a separate multisampled surface reaches its texture now.
    if (CDXSASTexture* old = current->GetTextureTarget(slot)) {
        // This has to happen while the set still names the old texture, because the entry is
        // overwritten further down. It also runs when the same texture is bound again, and before
        // the new texture has been checked.
        if (old->IsRenderTarget() && old->UsesRenderSurface()) old->ResolveRenderSurface();
        old->Release();
    }
    CDXSASTexture* held = nullptr;   // a reference from the walk down the stack
    if (!texture) {
        // The decrement inside the test skips the top set: with three sets the first index visited
        // is 1, and with one set the body never runs. The first set present settles the matter; if
        // its slot is empty, the slot gets its default and deeper sets are not asked.
        for (size_t i = m_targetSets.size() - 1; i-- > 0 && !held;)
            if (m_targetSets[i]) {
                held = m_targetSets[i]->GetTextureTarget(slot);
                break;
            }
        if (!held) return BindDefaultColorTarget(slot);
        texture = held;
    }
    // Releases the inherited texture on every return below. For a texture passed in by the caller
    // held is null, so the caller's reference is left alone.
    struct Drop {
        CDXSASTexture* t;
        ~Drop()
        {
            if (t) t->Release();
        }
    } drop{held};
    if (!texture->IsRenderTarget()) {
        WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetColorTarget failed because target texture is not a render target");
        return 0;
    }
    IGFXSurface* surface = nullptr;
    bool bindNothing = false;
    const int32_t type = texture->GetTextureType();
    if (type == kDXSASTypeTexture || type == kDXSASTypeTexture2D) {
        // A texture with a separate render surface is drawn into through that surface, and its
        // contents reach the texture only at the resolve above. Other textures are bound directly
        // through mip level 0.
        if (texture->UsesRenderSurface()) {
            CSurfaceWrapper* wrapper = texture->GetRenderTargetSurface();
            if (!wrapper) {
                WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetColorTarget failed to get target surface wrapper from target DXSAS texture");
                return 0;
            }
            surface = wrapper->GetSurface(true);
            // Each wrapper is released as soon as the object inside it has been fetched; the
            // surface carries its own reference, which is released after SetRenderTarget.
            wrapper->Release();
            if (!surface) {
                WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetColorTarget failed to get surface level from target surface");
                return 0;
            }
        } else {
            CTextureWrapper* wrapper = texture->GetTexture();
            if (!wrapper) {
                WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetColorTarget failed to get target texture wrapper from target DXSAS texture");
                return 0;
            }
            IGFXTexture* t = wrapper->GetTexture(true);
            wrapper->Release();
            if (!t) {
                WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetColorTarget failed to get texture from wrapper");
                return 0;
            }
            surface = t->GetTextureSurfaceLevel(0);
            t->Release();
            if (!surface) {
                WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetColorTarget failed to get surface level from target texture");
                return 0;
            }
        }
    } else if (type == kDXSASTypeTextureCube) {
        // A cube texture is kept in the set, but no face of it is bound: the slot is cleared.
        CCubeTextureWrapper* wrapper = texture->GetCubeTexture();
        if (!wrapper) {
            WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetColorTarget failed to get target texture wrapper from target DXSAS texture");
            return 0;
        }
        // The cube texture is fetched only to prove that it exists, and is released again at once.
        // In slots above 0 the surface stays null, so the SetRenderTarget call below empties the
        // slot.
        IGFXTexture* t = wrapper->GetCubeTexture(true);
        wrapper->Release();
        if (!t) {
            WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetColorTarget failed to get cube texture from wrapper");
            return 0;
        }
        t->Release();
        bindNothing = true;
    } else {
        // Volume textures included: the device renders only into surfaces.
        WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetColorTarget failed because target texture is an unknown type");
        return 0;
    }
    if (bindNothing && slot == 0) {
        // Slot 0 cannot be empty on the device: the cube's set entry is kept, the target stays.
        if (!current->SetTextureTarget(slot, texture)) return 0;
        return 1;
    }
    const HRESULT hr = manager->SetRenderTarget(slot, surface);
    float width = 0.0f, height = 0.0f;
    // The size has to be read before the surface is released on the next line. A null surface, as
    // for a cube, gives false.
    const bool sized = SurfaceSize(surface, &width, &height);
    if (surface) surface->Release();
    if (FAILED(hr)) {
        WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetColorTarget failed to set render target %ld in the device",
                             static_cast<long>(slot));
        return 0;
    }
    // Only slot 0 decides the size that RenderBufferQuad draws at: binding a 256 by 256 texture
    // there makes the quad's viewport 256 by 256, while other slots leave it alone.
    if (slot == 0 && sized) {
        m_viewportWidth = width;
        m_viewportHeight = height;
    }
    if (!current->SetTextureTarget(slot, texture)) {
        WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetColorTarget failed to set texture target in render target set");
        return 0;
    }
    return 1;
}

// Binds a depth surface on the device and records it in the top set. Null means the nearest depth
// target further down the stack, and the device's default depth buffer if no set there holds one.
int32_t CDXSASEngine::ScriptCommandSetDepthTarget(CSurfaceWrapper* depth)
{
    CDrawManager* manager = GetDrawManager();
    if (!manager) return 0;
    CSurfaceWrapper* held = nullptr;
    if (!depth) {
        if (m_targetSets.size() >= 2) {
            // Unlike the colour walk, this one goes on past sets without a depth target until it
            // finds one. With three sets it looks at index 1 and then at index 0.
            for (size_t i = m_targetSets.size() - 1; i-- > 0;) {
                if (!m_targetSets[i]) {
                    WriteDebugLogMessage("CDXASEngine ERROR: ScriptCommandSetDepthTarget failed to find render target set");
                    return 0;
                }
                if ((held = m_targetSets[i]->GetDepthTarget())) break;
            }
        }
        if (!held) {
            // No set below holds one: the device's own depth buffer, as at the bottom.
            IGFXSurface* surface = m_defaultDepth ? m_defaultDepth->GetSurface(true) : nullptr;
            const HRESULT hr = manager->SetDepthStencilSurface(surface);
            if (surface) surface->Release();
            // After the release the pointer is only compared with null. Without a default depth
            // buffer the device has been given null, so depth is unbound, and the call still
            // counts as failed.
            if (FAILED(hr) || !surface) {
                WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetDepthTarget failed to set depth stencil to default depth buffer in device");
                return 0;
            }
            // Only the bottom set records the default buffer itself, where later walks from higher
            // sets can find it. Higher sets record null, which keeps meaning "inherit".
            if (!m_targetSets.empty()) m_targetSets.back()->SetDepthTarget(m_targetSets.size() < 2 ? m_defaultDepth : nullptr);
            return 1;
        }
        depth = held;
    }
    IGFXSurface* surface = depth->GetSurface(true);
    const HRESULT hr = surface ? manager->SetDepthStencilSurface(surface) : E_FAIL;
    if (surface) surface->Release();
    int32_t result = 1;
    if (FAILED(hr)) {
        WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetDepthTarget failed to set depth stencil in the device");
        result = 0;
    } else if (m_targetSets.empty()) {
        WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandSetDepthTarget failed because there is no current render target set");
        result = 0;
    } else {
        // An inherited surface is recorded here as well, so the top set then names it directly.
        m_targetSets.back()->SetDepthTarget(depth);
    }
    // depth may be the same pointer as held, so this reference can go only after the set has been
    // given the surface.
    if (held) held->Release();
    return result;
}

// Puts the top set and the device back to the defaults: back buffer in slot 0, nothing in the
// other slots, default depth buffer. Sets below are neither changed nor consulted, unlike with a
// null target command. The conditions are all tested before the first change, but a device call
// that fails midway returns 0 with the earlier changes left in place.
int32_t CDXSASEngine::ResetTargets()
{
    CDrawManager* manager = GetDrawManager();
    if (!m_backBuffer) {
        WriteDebugLogMessage("CDXSASEngine ERROR: ResetTargets failed because there is no back buffer");
        return 0;
    }
    if (!m_defaultDepth) {
        WriteDebugLogMessage("CDXSASEngine ERROR: ResetTargets failed because there is no depth buffer");
        return 0;
    }
    if (m_targetSets.empty()) {
        WriteDebugLogMessage("CDXSASEngine ERROR: ResetTargets failed because there is no current render target set");
        return 0;
    }
    if (!manager) return 0;
    CDXSASRenderTargetSet* current = m_targetSets.back();
    current->SetDepthTarget(nullptr);
    for (uint32_t i = 0; i < current->GetSlotCount(); ++i) {
        current->SetTextureTarget(i, nullptr);
        if (i > 0) {
            if (FAILED(manager->SetRenderTarget(i, nullptr))) {
                WriteDebugLogMessage("CDXSASEngine ERROR: ResetTargets failed to set render target %ld in the device",
                                     static_cast<long>(i));
                return 0;
            }
        } else {
            IGFXSurface* surface = m_backBuffer->GetSurface(true);
            const HRESULT hr = surface ? manager->SetRenderTarget(0, surface) : E_FAIL;
            if (surface) surface->Release();
            if (FAILED(hr)) {
                WriteDebugLogMessage("CDXSASEngine ERROR: ResetTargets failed to set render target 0 to back buffer in the device");
                return 0;
            }
            // This has to follow the binding of target 0, which in Direct3D 9 sets the viewport to
            // the whole target and would undo an earlier call.
            if (m_hasFrameViewport) manager->SetViewport(&m_frameViewport);
        }
    }
    IGFXSurface* depth = m_defaultDepth->GetSurface(true);
    const HRESULT hr = depth ? manager->SetDepthStencilSurface(depth) : E_FAIL;
    if (depth) depth->Release();
    if (FAILED(hr)) {
        WriteDebugLogMessage("CDXSASEngine ERROR: ResetTargets failed to set depth stencil surface in device");
        return 0;
    }
    return 1;
}

int32_t CDXSASEngine::ScriptCommandClearColor(const float colour[4])
{
    CDrawManager* manager = GetDrawManager();
    if (!manager) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Could not clear target because draw manager was NULL");
        return 0;
    }
    // The input order is red, green, blue, alpha, while the packed value has alpha on top: {1,
    // 0.5, 0, 1} becomes 0xFFFF7F00. The colour pointer is read without a null test.
    const uint32_t argb = (ColourByte(colour[3]) << 24) | (ColourByte(colour[0]) << 16) | (ColourByte(colour[1]) << 8) |
                          ColourByte(colour[2]);
    if (FAILED(manager->ClearTarget(argb))) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Failed to clear target");
        return 0;
    }
    return 1;
}

int32_t CDXSASEngine::ScriptCommandClearDepth(float depth)
{
    CDrawManager* manager = GetDrawManager();
    if (!manager) {
        WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandClearDepth failed because draw manager was NULL");
        return 0;
    }
    if (m_targetSets.empty()) {
        WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandClearDepth failed because there is no current render target set");
        return 0;
    }
    CSurfaceWrapper* target = m_targetSets.back()->GetDepthTarget();
    // When the top set names a depth target but the engine has no default depth buffer, the clear
    // is left out and 1 is still returned. A set without a depth target of its own does not stop
    // the clear.
    const bool skip = target && !m_defaultDepth;
    if (target) target->Release();
    if (skip) return 1;
    if (FAILED(manager->ClearDepth(depth))) {
        WriteDebugLogMessage("CDXSASEngine ERROR: ScriptCommandClearDepth failed to clear depth buffer");
        return 0;
    }
    return 1;
}

int32_t CDXSASEngine::ScriptCommandClearStencil(int32_t stencil)
{
    CDrawManager* manager = GetDrawManager();
    if (!manager) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Could not clear stencil because draw manager was NULL");
        return 0;
    }
    // The cast keeps the bit pattern, so -1 is passed on as 0xFFFFFFFF.
    if (FAILED(manager->ClearStencil(static_cast<uint32_t>(stencil)))) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Failed to clear stencil");
        return 0;
    }
    return 1;
}

// Sets a viewport that fits the current colour target, then has the node of the running Execute
// draw its contents. Outside Execute there is no node and the call fails.
HRESULT CDXSASEngine::RenderScene()
{
    if (!m_node) {
        WriteDebugLogMessage("CDXSASEngine ERROR: RenderScene failed because draw manager node was NULL");
        return E_FAIL;
    }
    CDrawManager* manager = GetDrawManager();
    if (!m_targetSets.empty()) {
        int32_t width = 0, height = 0;
        // The size is worked out afresh from the first source available: the texture in slot 0,
        // then the back buffer, then the draw manager's screen size. After its release, target is
        // used only as a flag that a texture is bound.
        CDXSASTexture* target = m_targetSets.back()->GetTextureTarget(0);
        if (target) {
            width = static_cast<int32_t>(target->GetWidth());
            height = static_cast<int32_t>(target->GetHeight());
            target->Release();
        } else if (IGFXSurface* surface = m_backBuffer ? m_backBuffer->GetSurface(true) : nullptr) {
            float w = 0.0f, h = 0.0f;
            SurfaceSize(surface, &w, &h);
            surface->Release();
            width = static_cast<int32_t>(w);
            height = static_cast<int32_t>(h);
        } else if (manager) {
            manager->GetScreenSize(&width, &height);
        } else {
            WriteDebugLogMessage("CDXSASEngine ERROR: RenderScene failed to get viewport size because draw manager is invalid");
            return E_FAIL;
        }
        if (!manager) {
            WriteDebugLogMessage("CDXSASEngine ERROR: RenderScene failed because draw manager is invalid");
            return E_FAIL;
        }
        D3DVIEWPORT9 viewport{0, 0, static_cast<DWORD>(std::max(width, 0)), static_cast<DWORD>(std::max(height, 0)), 0.0f,
                              1.0f};
        // Into the frame the scene keeps to its view's rectangle.
        if (!target) viewport = FrameViewport(static_cast<float>(width), static_cast<float>(height));
        manager->SetViewport(&viewport);
    } else {
        // An empty stack is logged but does not end the call: the scene is still drawn, with
        // whatever viewport the device has.
        WriteDebugLogMessage("CDXSASEngine ERROR: RenderScene failed because there is no current render target set");
    }
    return m_node->DrawContents(m_scene);
}

HRESULT CDXSASEngine::RenderBufferQuad()
{
    CDrawManager* manager = GetDrawManager();
    if (!manager || !manager->GetNativeDevice()) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Could not get device from draw manager");
        return E_FAIL;
    }
    if (!GetRenderStateManager()) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Failed to get the global render state manager.");
        return E_FAIL;
    }
    RenderStatePush(kStateFillMode, kFillSolid);
    // The destructor restores the fill mode on every way out, so the early returns below need no
    // pop of their own.
    struct Pop {
        ~Pop() { RenderStatePop(kStateFillMode); }
    } pop;
    if (!m_quadLayout) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Failed to get vertex declaration from wrapper in RenderBufferQuad");
        return E_FAIL;
    }
    HRESULT hr = manager->SetInputLayout(m_quadLayout);
    if (FAILED(hr)) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Failed to set vertex declaration in RenderBufferQuad");
        // A layout the device refuses is given up for good: later calls stop at the null test
        // above until something sets the member again.
        m_quadLayout->Release();
        m_quadLayout = nullptr;
        return hr;
    }
    if (!m_quadBuffer) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Failed to get vertex buffer in RenderBufferQuad");
        return E_FAIL;
    }
    D3DVIEWPORT9 saved{};
    // From here on each exit has to put this viewport back, since the quad uses one of its own.
    manager->GetViewport(&saved);
    // Into the frame the quad covers the view's rectangle, not the whole screen.
    D3DVIEWPORT9 viewport{0, 0, static_cast<DWORD>(std::max(0.0f, std::trunc(m_viewportWidth))),
                          static_cast<DWORD>(std::max(0.0f, std::trunc(m_viewportHeight))), 0.0f, 1.0f};
    if (DrawsIntoFrame()) viewport = FrameViewport(m_viewportWidth, m_viewportHeight);
    manager->SetViewport(&viewport);
    // The layout and the stream are unbound again after each draw, so both have to be set on every
    // call.
    hr = manager->SetVertexBuffer(0, m_quadBuffer, 0, 20);
    if (FAILED(hr)) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Failed to set steam source in RenderBufferQuad");
        manager->SetViewport(&saved);
        return hr;
    }
    manager->SetPrimitiveTopology(5);
    hr = manager->Draw(4, 0);
    // A bound stream holds its buffer and the buffer its device: the quad is let go after its
    // draw so that neither keeps the other alive once the engine is cleared.
    if (IDirect3DDevice9* device = manager->GetNativeDevice()) {
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetVertexDeclaration(nullptr);
    }
    // The draw's result is looked at only after the unbinding and this restore, so a failed draw
    // leaves the device in the same state as a successful one.
    manager->SetViewport(&saved);
    if (FAILED(hr)) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Failed to render quad in RenderBufferQuad");
        return hr;
    }
    return S_OK;
}
