// The device: context, implicit surfaces, presentation, loss and reset, resource creation.
#include "platform/d3d9/Device9.h"
#include "platform/d3d9/DeviceLog.h"

#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/WinUser.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"

namespace bx::d3d9 {

namespace {

// The context current on this thread. A thread that ends gives its context up, so that a device
// created on a render thread can be used and released by another thread afterwards (EGL refuses
// a context still current elsewhere).
struct CurrentContext {
    // Null means this thread has no context on record, and both the destructor and
    // ReleaseDeviceThread rely on that meaning.
    SDL_GLContext context = nullptr;
    ~CurrentContext()
    {
        // Threads that never took a context leave here, so SDL's per-thread cleanup runs only
        // where this code made SDL keep a record.
        if (!context) return;
        SDL_GL_MakeCurrent(nullptr, nullptr);
        // SDL keeps per-thread records (the current window and context) that it frees only
        // for its own threads; this thread was not made by SDL.
        SDL_TLSCleanup();
    }
    // Only updates the record. The actual switch is made through SDL beforehand, so assigning here
    // without that call would leave the record and the driver in disagreement.
    CurrentContext& operator=(SDL_GLContext value)
    {
        context = value;
        return *this;
    }
    // Lets MakeCurrent and ReleaseDeviceThread compare the record directly with a device's context
    // handle.
    bool operator==(SDL_GLContext value) const { return context == value; }
};
// One record per thread; being thread_local, its destructor runs as the thread ends, which is what
// frees the context for other threads.
thread_local CurrentContext t_currentContext;

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds keep the GL driver's libraries loaded to the end: the driver unloads them
// at exit, and the leak checker then cannot name them to apply the driver suppressions.
void PinDriverLibraries()
{
    // Walks every library loaded into the process. The callback returns 0 because any other value
    // would stop the walk at that entry.
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            // The match is by substring of the library's path. RTLD_NOLOAD keeps dlopen from
            // loading anything new, and RTLD_NODELETE marks the library already present so that
            // later closes do not unmap it. The returned handle is not needed.
            if (name && (std::strstr(name, "dri") || std::strstr(name, "gallium") || std::strstr(name, "LLVM") ||
                         std::strstr(name, "EGL") || std::strstr(name, "GLX") || std::strstr(name, "glapi")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
void PinDriverLibraries() {}
#endif

} // namespace

// Gives up the device's context on the calling thread so that another thread's MakeCurrent can
// succeed. Nothing happens for a null device or when this thread's record names a different
// context. Clearing the record also makes a later MakeCurrent on this thread bind the context
// again.
void ReleaseDeviceThread(IDirect3DDevice9* device)
{
    if (device && t_currentContext == DeviceImpl(device)->Context()) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        t_currentContext = nullptr;
    }
}

// An unchecked downcast: the pointer must come from this implementation, since a foreign
// IDirect3DDevice9 would not be detected.
Device9* DeviceImpl(IDirect3DDevice9* device) { return static_cast<Device9*>(device); }

void SimulateDeviceLoss(IDirect3DDevice9* device)
{
    if (device) DeviceImpl(device)->ForceLoss();
}

// Stores the creation arguments and takes a reference on the Direct3D9 object, which the
// destructor gives back as its last step. There is no window or context until Init has succeeded.
Device9::Device9(Direct3D9* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior)
    : d3d_(d3d), adapter_(adapter), deviceType_(type), focusWindow_(focus), behavior_(behavior)
{
    d3d_->AddRef();
}

// Every method that touches GL calls this first, because the device may be used from more than one
// thread. It returns false when Init never created a context, or when SDL refuses the switch, for
// example because the context is still current on another thread. On refusal the record is left
// unchanged.
bool Device9::MakeCurrent()
{
    if (!context_) return false;
    // SDL's own record, not a cache of ours: other code on this thread may switch contexts.
    if (t_currentContext == context_ && SDL_GL_GetCurrentContext() == context_) return true;
    if (SDL_GL_MakeCurrent(window_, context_) != 0) return false;
    t_currentContext = context_;
    return true;
}

// Checks the parameters before creating anything, then builds the context, the GL objects, the
// implicit surfaces and the default states, in that order because each step uses the one before. A
// failure returns without undoing earlier steps; the destructor deletes what exists by then. The
// caller's params are written back only on success, with the zeros filled in.
HRESULT Device9::Init(D3DPRESENT_PARAMETERS* params)
{
    // The device window takes precedence; the focus window is used only when none was given.
    HWND windowHandle = params->hDeviceWindow ? params->hDeviceWindow : focusWindow_;
    window_ = SdlWindowFromHandle(windowHandle);
    if (!window_) return D3DERR_INVALIDCALL;
    // A zero size is acceptable only in windowed mode, where CreateImplicitSurfaces replaces it
    // with the window's drawable size.
    if (!params->Windowed && (params->BackBufferWidth == 0 || params->BackBufferHeight == 0)) return D3DERR_INVALIDCALL;
    if (params->BackBufferCount > D3DPRESENT_BACK_BUFFERS_MAX) return D3DERR_INVALIDCALL;
    if (params->SwapEffect < D3DSWAPEFFECT_DISCARD || params->SwapEffect > D3DSWAPEFFECT_COPY) return D3DERR_INVALIDCALL;
    // Direct3D allows multisampling only with the discard swap effect; Reset applies the same
    // rule.
    if (params->MultiSampleType != D3DMULTISAMPLE_NONE && params->SwapEffect != D3DSWAPEFFECT_DISCARD)
        return D3DERR_INVALIDCALL;

    // SDL reads these attributes at the moment a context is created, so they have to be set before
    // SDL_GL_CreateContext.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        DeviceLog("no OpenGL 3.3 core context: %s", SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    // SDL_GL_CreateContext leaves the new context current on this thread, so only the record needs
    // updating.
    t_currentContext = context_;
    // Has to follow context creation: the pinning finds only libraries that are already loaded,
    // and creating the context is what brings the driver in.
    PinDriverLibraries();
    FillCaps(ProbeGl(), adapter_, deviceType_, &caps_);
    // The usable attribute count is the smaller of what the driver offers and what this code has
    // slots for.
    maxAttributes_ = std::min(ProbeGl().maxVertexAttribs, static_cast<int>(kAttribCount));

    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);   // flat shading takes the first vertex's colour
    // A core profile context has no default vertex array, and drawing without one bound is an
    // error, so this one is bound from the start.
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenFramebuffers(1, &drawFbo_);
    glGenFramebuffers(1, &readFbo_);
    glGenFramebuffers(1, &blitFbo_);
    glGenSamplers(kMaxSamplers, samplers_);
    glGenBuffers(1, &upBuffer_);
    glGenBuffers(1, &upIndexBuffer_);
    shaders_ = std::make_unique<ShaderCache>();
    // Registers have four components each and are stored flat, so register n begins at element n *
    // 4. The boolean registers below hold a single value each.
    vsFloat_.assign(kVertexFloatRegisters * 4, 0.f);
    psFloat_.assign(kPixelFloatRegisters * 4, 0.f);
    vsInt_.assign(kIntRegisters * 4, 0);
    psInt_.assign(kIntRegisters * 4, 0);
    vsBool_.assign(kBoolRegisters, 0);
    psBool_.assign(kBoolRegisters, 0);
    // Identity ramp. Multiplying by 257 spreads 0..255 over the full 16-bit range: 0 stays 0, 128
    // becomes 32896 and 255 becomes 65535.
    for (int i = 0; i < 256; ++i) gamma_.red[i] = gamma_.green[i] = gamma_.blue[i] = static_cast<WORD>(i * 257);

    // CreateImplicitSurfaces works on the member copy and fills in its defaults there, so the copy
    // has to be made first.
    params_ = *params;
    HRESULT hr = CreateImplicitSurfaces();
    if (FAILED(hr)) return hr;
    *params = params_;
    SetDefaultStates();
    // Records whether the window starts with focus. CheckFocus reports a loss only for a window
    // that has had focus, so one not yet activated does not count as lost.
    hadFocus_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    return D3D_OK;
}

// Shared by Init and Reset. It reads params_ and replaces zero or unknown values with the ones
// used. The context must be current and the surface pointers must already be null, because they
// are overwritten without being released.
HRESULT Device9::CreateImplicitSurfaces()
{
    if (params_.Windowed) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        // The lower bound of 1 keeps a window that reports no drawable area from asking for an
        // empty image.
        if (params_.BackBufferWidth == 0) params_.BackBufferWidth = static_cast<UINT>(std::max(w, 1));
        if (params_.BackBufferHeight == 0) params_.BackBufferHeight = static_cast<UINT>(std::max(h, 1));
        if (params_.BackBufferFormat == D3DFMT_UNKNOWN) params_.BackBufferFormat = D3DFMT_X8R8G8B8;
    } else {
        // Starts from the window's present display mode so that fields not set below, such as the
        // pixel format, keep usable values. The refresh rate is replaced only when the caller
        // asked for one.
        SDL_DisplayMode mode{};
        SDL_GetWindowDisplayMode(window_, &mode);
        mode.w = static_cast<int>(params_.BackBufferWidth);
        mode.h = static_cast<int>(params_.BackBufferHeight);
        if (params_.FullScreen_RefreshRateInHz) mode.refresh_rate = static_cast<int>(params_.FullScreen_RefreshRateInHz);
        SDL_SetWindowDisplayMode(window_, &mode);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN);
    }
    // Checked after the windowed branch, which has by then turned D3DFMT_UNKNOWN into a real
    // format. In full-screen mode an unknown format is not replaced and is tested as it stands.
    if (!IsDisplayFormat(params_.BackBufferFormat)) return D3DERR_INVALIDCALL;
    // Zero is taken to mean one. GetBackBuffer checks its index against this count, so the stored
    // value must be at least 1.
    if (params_.BackBufferCount == 0) params_.BackBufferCount = 1;
    // Only the immediate interval turns waiting off; every other value asks SDL to synchronise
    // with one vertical refresh.
    SDL_GL_SetSwapInterval(params_.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);

    // For the non-maskable type the quality level picks the count: 0 gives 2 samples, 1 gives 4, 2
    // gives 8, and 3 or more gives 16. Other types are numbered by their sample count, so a
    // 4-sample type gives 4 and D3DMULTISAMPLE_NONE gives 0, which is treated as single-sampled.
    const uint32_t samples = params_.MultiSampleType == D3DMULTISAMPLE_NONMASKABLE
                                 ? 2u << std::min<DWORD>(params_.MultiSampleQuality, 3)
                                 : static_cast<uint32_t>(params_.MultiSampleType);
    if (samples > 1 && static_cast<int>(samples) > ProbeGl().maxSamples) return D3DERR_INVALIDCALL;
    auto color = std::make_unique<TextureStorage9>();
    // Multisampled images are kept in renderbuffers, which is why ResolvedBackBuffer has to copy
    // them before they can be presented. Single-sampled ones are 2D textures and can be read
    // directly.
    HRESULT hr = color->Create(samples > 1 ? TextureStorage9::Kind::Renderbuffer : TextureStorage9::Kind::Texture2D,
                               params_.BackBufferFormat, params_.BackBufferWidth, params_.BackBufferHeight, 1, 1,
                               D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, samples);
    if (FAILED(hr)) return hr;
    backBuffer_ = new Surface9(this, std::move(color), params_.MultiSampleQuality, true);
    if (params_.EnableAutoDepthStencil) {
        const FormatInfo* info = FindFormat(params_.AutoDepthStencilFormat);
        // A failure from here on leaves backBuffer_ set. It is freed by ReleaseImplicitSurfaces,
        // called from the next Reset or from the destructor.
        if (!info || !info->depth) return D3DERR_INVALIDCALL;
        auto depth = std::make_unique<TextureStorage9>();
        // The depth surface copies the back buffer's size and sample count, since attachments of
        // one framebuffer must agree on the number of samples.
        hr = depth->Create(samples > 1 ? TextureStorage9::Kind::Renderbuffer : TextureStorage9::Kind::Texture2D,
                           params_.AutoDepthStencilFormat, params_.BackBufferWidth, params_.BackBufferHeight, 1, 1,
                           D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, samples);
        if (FAILED(hr)) return hr;
        autoDepthStencil_ = new Surface9(this, std::move(depth), params_.MultiSampleQuality, true);
    }
    // The render target slot holds its own reference beside the one in backBuffer_.
    // ReleaseImplicitSurfaces gives both back, so dropping either AddRef or Release would
    // unbalance the count.
    renderTargets_[0] = backBuffer_;
    backBuffer_->AddRef();
    if (autoDepthStencil_) {
        depthStencil_ = autoDepthStencil_;
        depthStencil_->AddRef();
    }
    // The attachments have changed, so the draw framebuffer has to be set up again before it is
    // next used.
    dirty_ |= kDirtyFramebuffer;
    return D3D_OK;
}

// Drops the bindings first and then the device's own references to the back buffer and the
// automatic depth surface. Each pointer is nulled after its release, so a second call, or a call
// after a partly failed creation, does nothing harmful.
void Device9::ReleaseImplicitSurfaces()
{
    for (auto& target : renderTargets_) {
        if (target) target->Release();
        target = nullptr;
    }
    if (depthStencil_) depthStencil_->Release();
    depthStencil_ = nullptr;
    if (backBuffer_) {
        backBuffer_->Detach();
        backBuffer_->Release();
        backBuffer_ = nullptr;
    }
    if (autoDepthStencil_) {
        autoDepthStencil_->Detach();
        autoDepthStencil_->Release();
        autoDepthStencil_ = nullptr;
    }
}

// Unbinds everything the device holds a reference to (textures, buffers, declarations, shaders).
void Device9::ReleaseBindings()
{
    for (auto& texture : textures_) {
        if (texture) texture->Release();
        texture = nullptr;
    }
    textureStorage_.fill(nullptr);
    for (auto& stream : streams_) {
        if (stream.buffer) stream.buffer->Release();
        // Resets the whole stream record, not just its buffer pointer, so no setting of the old
        // binding carries over to the next buffer.
        stream = Stream{};
    }
    if (indices_) indices_->Release();
    indices_ = nullptr;
    if (declaration_) declaration_->Release();
    declaration_ = nullptr;
    // Cleared along with the declaration, so that no vertex format code is left describing a
    // layout that is no longer bound.
    fvf_ = 0;
    if (vertexShader_) vertexShader_->Release();
    vertexShader_ = nullptr;
    if (pixelShader_) pixelShader_->Release();
    pixelShader_ = nullptr;
}

Device9::~Device9()
{
    // When another thread still holds the context, GL objects are left to the context's own
    // deletion rather than deleted in whatever context is current here.
    const bool current = MakeCurrent();
    // Logged only when a context exists. If Init failed before creating one, MakeCurrent also
    // returns false, but there is nothing to report.
    if (!current && context_)
        DeviceLog("device released while its context is current on another thread");
    // Bindings and surfaces go while the context still exists, because dropping the last reference
    // to a resource may delete GL objects.
    ReleaseBindings();
    ReleaseImplicitSurfaces();
    // The map owns one reference to each declaration it keeps per vertex format code.
    for (auto& [fvf, declaration] : fvfDeclarations_) declaration->Release();
    fvfDeclarations_.clear();
    if (!current) shaders_.release();   // leaks the small cache object rather than touch GL
    if (context_ && current) {
        // The cache is destroyed by hand because it has to go before SDL_GL_DeleteContext; left to
        // the member's own destruction it would run after the context was gone.
        shaders_.reset();
        glDeleteVertexArrays(1, &vao_);
        glDeleteFramebuffers(1, &drawFbo_);
        glDeleteFramebuffers(1, &readFbo_);
        glDeleteFramebuffers(1, &blitFbo_);
        glDeleteSamplers(kMaxSamplers, samplers_);
        glDeleteBuffers(1, &upBuffer_);
        glDeleteBuffers(1, &upIndexBuffer_);
        // Created only once a multisampled back buffer has been resolved, so it is often still 0.
        if (resolveTexture_) glDeleteTextures(1, &resolveTexture_);
        // Unbinds the context before deleting it and clears the record, so the thread's record
        // does not keep a handle to a deleted context.
        if (t_currentContext == context_) {
            SDL_GL_MakeCurrent(window_, nullptr);
            t_currentContext = nullptr;
        }
        SDL_GL_DeleteContext(context_);
    } else if (context_) {
        SDL_GL_DeleteContext(context_);   // EGL deletes it once the other thread lets it go
    }
    // The member holds the cursor as an untyped pointer, hence the cast. It does not depend on the
    // GL context, so it is freed in either case.
    if (sdlCursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(sdlCursor_));
    d3d_->Release();
}

HRESULT Device9::QueryInterface(REFIID riid, void** ppv)
{
    // A null output pointer is the only case that gives E_POINTER; for an unsupported interface
    // the output is set to null and no reference is added.
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DDevice9) {
        AddRef();
        *ppv = static_cast<IDirect3DDevice9*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// The count is copied to a local because the object, refs_ included, no longer exists after the
// delete.
ULONG Device9::Release()
{
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

// Called by Init and Reset after CreateImplicitSurfaces, and it depends on that order: the depth
// test default follows params_, and the viewport and scissor take their size from render target 0.
// It changes only stored values; the dirty flags at the end cause them to be sent to GL later.
void Device9::SetDefaultStates()
{
    // States not listed below start at 0, which is also FALSE, so only the others need a line.
    renderStates_.fill(0);
    auto rs = [this](D3DRENDERSTATETYPE state, DWORD value) { renderStates_[state] = value; };
    // Render states are DWORDs, so float values are stored by bit pattern and not converted: 1.0
    // is kept as 0x3F800000, where a cast would have stored 1.
    auto asDword = [](float value) { DWORD bits; std::memcpy(&bits, &value, 4); return bits; };
    // Depth testing starts enabled only if the device made its own depth surface.
    rs(D3DRS_ZENABLE, params_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE);
    rs(D3DRS_FILLMODE, D3DFILL_SOLID);
    rs(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    rs(D3DRS_ZWRITEENABLE, TRUE);
    rs(D3DRS_LASTPIXEL, TRUE);
    rs(D3DRS_SRCBLEND, D3DBLEND_ONE);
    rs(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    rs(D3DRS_CULLMODE, D3DCULL_CCW);
    rs(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    rs(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
    rs(D3DRS_FOGEND, asDword(1.f));
    rs(D3DRS_FOGDENSITY, asDword(1.f));
    rs(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    rs(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    rs(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    rs(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    rs(D3DRS_STENCILMASK, 0xFFFFFFFFu);
    rs(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
    rs(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
    rs(D3DRS_CLIPPING, TRUE);
    rs(D3DRS_LIGHTING, TRUE);
    rs(D3DRS_COLORVERTEX, TRUE);
    rs(D3DRS_LOCALVIEWER, TRUE);
    rs(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    rs(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
    rs(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    rs(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
    rs(D3DRS_POINTSIZE, asDword(1.f));
    rs(D3DRS_POINTSIZE_MIN, asDword(1.f));
    rs(D3DRS_POINTSCALE_A, asDword(1.f));
    rs(D3DRS_POINTSIZE_MAX, asDword(64.f));
    rs(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
    rs(D3DRS_MULTISAMPLEMASK, 0xFFFFFFFFu);
    // The low four bits enable writing of red, green, blue and alpha.
    rs(D3DRS_COLORWRITEENABLE, 0xF);
    rs(D3DRS_COLORWRITEENABLE1, 0xF);
    rs(D3DRS_COLORWRITEENABLE2, 0xF);
    rs(D3DRS_COLORWRITEENABLE3, 0xF);
    rs(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    rs(D3DRS_POSITIONDEGREE, D3DDEGREE_CUBIC);
    rs(D3DRS_NORMALDEGREE, D3DDEGREE_LINEAR);
    rs(D3DRS_MINTESSELLATIONLEVEL, asDword(1.f));
    rs(D3DRS_MAXTESSELLATIONLEVEL, asDword(1.f));
    rs(D3DRS_ADAPTIVETESS_W, asDword(1.f));
    rs(D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP);
    rs(D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP);
    rs(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP);
    rs(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
    rs(D3DRS_BLENDFACTOR, 0xFFFFFFFFu);
    rs(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
    rs(D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO);
    rs(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD);
    rs(D3DRS_DEBUGMONITORTOKEN, D3DDMT_ENABLE);

    for (auto& sampler : samplerStates_) {
        sampler.fill(0);
        // Array slots are indexed by the D3DSAMP_ values themselves, as with the render and stage
        // states.
        sampler[D3DSAMP_ADDRESSU] = sampler[D3DSAMP_ADDRESSV] = sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        sampler[D3DSAMP_MAXANISOTROPY] = 1;
    }
    for (unsigned stage = 0; stage < kMaxTextureStages; ++stage) {
        auto& s = stageStates_[stage];
        s.fill(0);
        // Only stage 0 starts active, multiplying its texture with the current colour. A disabled
        // colour operation ends the chain, so stage 1 stops it and the later stages have no effect
        // until it is enabled.
        s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the coordinate set with its own number: stage 2 uses set 2.
        s[D3DTSS_TEXCOORDINDEX] = stage;
        s[D3DTSS_COLORARG0] = s[D3DTSS_ALPHAARG0] = s[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.f;
    for (auto& m : world_) m = identity;
    view_ = projection_ = identity;
    for (auto& m : textureMatrix_) m = identity;
    material_ = D3DMATERIAL9{};
    lights_.clear();
    clipPlanes_ = {};
    const Surface9* target = renderTargets_[0];
    // Covers the whole render target with depth range 0 to 1. With no target the size is 0 by 0.
    // The scissor below is derived from it, so a 640 by 480 target gives the rectangle 0, 0, 640,
    // 480.
    viewport_ = {0, 0, target ? target->Width() : 0, target ? target->Height() : 0, 0.f, 1.f};
    scissor_ = {0, 0, static_cast<LONG>(viewport_.Width), static_cast<LONG>(viewport_.Height)};
    std::fill(vsFloat_.begin(), vsFloat_.end(), 0.f);
    std::fill(psFloat_.begin(), psFloat_.end(), 0.f);
    // Marks everything as changed, so nothing GL still holds from earlier is taken to match the
    // values just set.
    dirty_ = kDirtyAll;
    dirtySamplers_ = 0xFFFFFFFFu;
    // Versions are counted up and not zeroed, so a number remembered from before this call differs
    // from the current one.
    for (auto& version : versions_) ++version;
    inputValid_ = false;
}

// ---- Cooperative level, reset, present -------------------------------------------------------

HRESULT Device9::TestCooperativeLevel()
{
    // Focus is polled here as well as in Present, so a loss is noticed by a program that has
    // stopped presenting.
    CheckFocus();
    if (!lost_) return D3D_OK;
    // After a loss the first call answers D3DERR_DEVICELOST, and only later calls may answer
    // D3DERR_DEVICENOTRESET, so a program sees the lost state at least once. A failed Reset sets
    // lossReported_ itself, and the next call can then ask for another Reset at once.
    if (lossReported_) return CanReset() ? D3DERR_DEVICENOTRESET : D3DERR_DEVICELOST;
    lossReported_ = true;
    return D3DERR_DEVICELOST;
}

void Device9::CheckFocus()
{
    // A full-screen device is lost when its window loses focus or is minimised, as on Windows;
    // windowed devices are not.
    if (params_.Windowed || !window_) return;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    const bool focused = (flags & SDL_WINDOW_INPUT_FOCUS) && !(flags & SDL_WINDOW_MINIMIZED);
    // Reacts to the change from focused to unfocused, once per loss. Clearing lossReported_
    // restarts the sequence in TestCooperativeLevel.
    if (hadFocus_ && !focused && !lost_) {
        lost_ = true;
        lossReported_ = false;
    }
    // Focus coming back does not clear lost_; only a successful Reset does.
    if (focused) hadFocus_ = true;
}

// A full-screen device can be reset once its window is no longer minimised, even without focus. A
// windowed one can be reset at any time.
bool Device9::CanReset() const
{
    if (params_.Windowed || !window_) return true;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    return !(flags & SDL_WINDOW_MINIMIZED);
}

// Rebuilds the implicit surfaces with new parameters and returns every state to its default. All
// refusals come before the first release, so a rejected call leaves the bindings, surfaces and
// states as they were. Once the release has happened, a failure leaves the device lost until a
// later Reset succeeds.
HRESULT Device9::Reset(D3DPRESENT_PARAMETERS* params)
{
    CallGuard guard(this);
    if (!params) return D3DERR_INVALIDCALL;
    if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
    // Direct3D requires the program to release its default-pool resources before a reset. The
    // count is logged because a forgotten resource is otherwise hard to find.
    if (defaultPoolResources_ > 0) {
        DeviceLog("Reset refused: %ld D3DPOOL_DEFAULT resources are still alive",
                     defaultPoolResources_);
        return D3DERR_INVALIDCALL;
    }
    if (params->BackBufferCount > D3DPRESENT_BACK_BUFFERS_MAX ||
        (params->MultiSampleType != D3DMULTISAMPLE_NONE && params->SwapEffect != D3DSWAPEFFECT_DISCARD) ||
        (!params->Windowed && (params->BackBufferWidth == 0 || params->BackBufferHeight == 0)))
        return D3DERR_INVALIDCALL;
    // The device's own references are dropped for the program; it has to bind its textures,
    // buffers and shaders again afterwards.
    ReleaseBindings();
    ReleaseImplicitSurfaces();
    // Compares the new mode with the old one, so it must come before params_ is overwritten. It
    // also comes before CreateImplicitSurfaces, which measures the window and does not leave
    // full-screen mode itself.
    if (params->Windowed && !params_.Windowed) SDL_SetWindowFullscreen(window_, 0);
    params_ = *params;
    HRESULT hr = CreateImplicitSurfaces();
    if (FAILED(hr)) {
        lost_ = true;   // Direct3D leaves the device lost when a reset fails
        lossReported_ = true;
        return hr;
    }
    *params = params_;
    SetDefaultStates();
    inScene_ = false;
    dialogBoxMode_ = false;
    lost_ = false;
    lossReported_ = false;
    // Taken afresh, as in Init, because switching modes can change the focus.
    hadFocus_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    return D3D_OK;
}

// BX_QUIT_AFTER_FRAMES=N: after the Nth successful Present of the process, SDL_QUIT is queued,
// so a program can be run headless for a fixed number of frames (it gets WM_CLOSE).
static void CountPresentForQuitHook()
{
    // Read once, on the first successful Present; later changes to the environment have no effect.
    // An unset or non-numeric value gives 0, which turns the hook off.
    static const long limit = [] {
        const char* text = std::getenv("BX_QUIT_AFTER_FRAMES");
        return text ? std::strtol(text, nullptr, 10) : 0L;
    }();
    // Shared by all devices in the process, and atomic because they may present from different
    // threads.
    static std::atomic<long> presented{0};
    if (limit <= 0) return;
    // fetch_add returns the count before this call. With a limit of 3 the third call gets 2, and 2
    // + 1 matches; the fourth gets 3 and does not, so the event is queued only once.
    if (presented.fetch_add(1) + 1 == limit) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

// Copies the back buffer to the window's own framebuffer and swaps. The back buffer image itself
// is not exchanged, so its contents survive the call. The last parameter, the dirty region, is
// ignored and the full source rectangle is copied.
HRESULT Device9::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride, const void*)
{
    CallGuard guard(this);
    CheckFocus();
    // Returns before any GL work. lossReported_ is left alone, so TestCooperativeLevel still makes
    // its first report of the loss.
    if (lost_) return D3DERR_DEVICELOST;
    if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
    SDL_Window* target = hDestWindowOverride ? SdlWindowFromHandle(hDestWindowOverride) : window_;
    if (!target) return D3DERR_INVALIDCALL;
    // The same context is pointed at the override window just for the copy and the swap, then
    // returned to window_ below. The thread's record stays valid because the context does not
    // change.
    if (target != window_) SDL_GL_MakeCurrent(target, context_);
    int drawableW = 0, drawableH = 0;
    SDL_GL_GetDrawableSize(target, &drawableW, &drawableH);
    RECT source = {0, 0, static_cast<LONG>(backBuffer_->Width()), static_cast<LONG>(backBuffer_->Height())};
    if (pSourceRect) source = *pSourceRect;
    // Kept in Direct3D's top-down coordinates and flipped in the copy below. In a window 600 high,
    // a destination from 100 to 300 becomes 500 to 300 in GL, which counts rows from the bottom.
    RECT dest = {0, 0, drawableW, drawableH};
    if (pDestRect) dest = *pDestRect;

    // Must come before the draw binding is set to the window, since ResolvedBackBuffer changes
    // both framebuffer bindings.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ResolvedBackBuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor test clips framebuffer copies too, so a rectangle left by the program would cut
    // the image. kDirtyScissor below has it restored before further drawing.
    glDisable(GL_SCISSOR_TEST);
    // Our images hold the top row first; the window's first row is its bottom one.
    glBlitFramebuffer(source.left, source.top, source.right, source.bottom, dest.left, drawableH - dest.top,
                      dest.right, drawableH - dest.bottom, GL_COLOR_BUFFER_BIT,
                      (source.right - source.left == dest.right - dest.left &&
                       source.bottom - source.top == dest.bottom - dest.top)
                          ? GL_NEAREST
                          : GL_LINEAR);
    SDL_GL_SwapWindow(target);
    if (target != window_) SDL_GL_MakeCurrent(window_, context_);
    // Rebinds the framebuffer used for drawing, so that later draws and clears do not land in the
    // window.
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    dirty_ |= kDirtyScissor;
    presentedOnce_ = true;
    // Reached only on success, so lost or failed presents are not counted.
    CountPresentForQuitHook();
    return D3D_OK;
}

// A framebuffer holding the back buffer's image, single-sampled (a multisampled back buffer
// is resolved into a texture of the same size first). Leaves GL_FRAMEBUFFER bound to it.
GLuint Device9::ResolvedBackBuffer()
{
    // A single-sampled back buffer needs no copy, and its framebuffer is returned as it is.
    GLuint framebuffer = FramebufferFor(backBuffer_, readFbo_);
    if (backBuffer_->Storage().Samples() <= 1) return framebuffer;
    const GLsizei w = static_cast<GLsizei>(backBuffer_->Width()), h = static_cast<GLsizei>(backBuffer_->Height());
    // The texture name is made once and reused; only its storage is allocated again when the back
    // buffer's size changes, for example after a Reset.
    if (!resolveTexture_ || resolveWidth_ != w || resolveHeight_ != h) {
        if (!resolveTexture_) glGenTextures(1, &resolveTexture_);
        // Binding on a unit set aside for such work leaves the textures bound for drawing
        // undisturbed.
        glActiveTexture(GL_TEXTURE0 + kScratchTextureUnit);
        glBindTexture(GL_TEXTURE_2D, resolveTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        resolveWidth_ = w;
        resolveHeight_ = h;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blitFbo_);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveTexture_, 0);
    // Removes a depth attachment that an earlier use of blitFbo_ may have left, which could make
    // the framebuffer incomplete beside this colour texture.
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glDisable(GL_SCISSOR_TEST);
    dirty_ |= kDirtyScissor;
    // GL requires equal source and destination sizes when reading a multisampled framebuffer. That
    // is why the samples are resolved at full size here and any scaling is left to Present.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, blitFbo_);
    return blitFbo_;
}

HRESULT Device9::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                               IDirect3DSurface9** ppBackBuffer)
{
    if (!ppBackBuffer) return D3DERR_INVALIDCALL;
    *ppBackBuffer = nullptr;
    // The index is checked against the requested count although one image backs them all. With a
    // count of 2, indices 0 and 1 return the same surface and index 2 is refused.
    if (iSwapChain != 0 || iBackBuffer >= params_.BackBufferCount || Type != D3DBACKBUFFER_TYPE_MONO || !backBuffer_)
        return D3DERR_INVALIDCALL;
    // The chain is emulated with one image: every back-buffer index names it.
    backBuffer_->AddRef();
    *ppBackBuffer = backBuffer_;
    return D3D_OK;
}

HRESULT Device9::GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus)
{
    if (iSwapChain != 0 || !pRasterStatus) return D3DERR_INVALIDCALL;
    // No scan-line information exists here (D3DCAPS_READ_SCANLINE is not claimed).
    pRasterStatus->InVBlank = FALSE;
    pRasterStatus->ScanLine = 0;
    return D3D_OK;
}

HRESULT Device9::SetDialogBoxMode(BOOL bEnableDialogs)
{
    // Turning the mode on is refused with multisampling, and in full-screen mode without a
    // lockable back buffer. Turning it off always succeeds.
    if (bEnableDialogs && params_.MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
    if (bEnableDialogs && !(params_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) && !params_.Windowed)
        return D3DERR_INVALIDCALL;
    dialogBoxMode_ = bEnableDialogs != FALSE;
    return D3D_OK;
}

void Device9::SetGammaRamp(UINT iSwapChain, DWORD, const D3DGAMMARAMP* pRamp)
{
    if (iSwapChain != 0 || !pRamp) return;
    // The ramp is stored in windowed mode too, so GetGammaRamp returns what was set even when the
    // screen is left unchanged.
    gamma_ = *pRamp;
    // Gamma applies to full-screen devices, as on Windows; the display may refuse it.
    if (!params_.Windowed && window_) SDL_SetWindowGammaRamp(window_, gamma_.red, gamma_.green, gamma_.blue);
}

void Device9::GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp)
{
    if (iSwapChain == 0 && pRamp) *pRamp = gamma_;
}

// ---- Device information ----------------------------------------------------------------------

UINT Device9::GetAvailableTextureMem()
{
    // No portable GL query exists; report half the system memory (Direct3D rounds to megabytes).
    const int megabytes = std::min(SDL_GetSystemRAM() / 2, 4095);
    // The cap of 4095 keeps the byte count within 32 bits: 4095 MB is 4293918720, while 4096 MB
    // would wrap to 0.
    return static_cast<UINT>(megabytes) * 1024u * 1024u;
}

HRESULT Device9::GetDirect3D(IDirect3D9** ppD3D9)
{
    if (!ppD3D9) return D3DERR_INVALIDCALL;
    // The caller receives its own reference and has to release it.
    d3d_->AddRef();
    *ppD3D9 = d3d_;
    return D3D_OK;
}

HRESULT Device9::GetDeviceCaps(D3DCAPS9* pCaps)
{
    if (!pCaps) return D3DERR_INVALIDCALL;
    *pCaps = caps_;
    return D3D_OK;
}

HRESULT Device9::GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode)
{
    if (iSwapChain != 0 || !pMode) return D3DERR_INVALIDCALL;
    return d3d_->GetAdapterDisplayMode(adapter_, pMode);
}

HRESULT Device9::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters)
{
    if (!pParameters) return D3DERR_INVALIDCALL;
    *pParameters = {adapter_, deviceType_, focusWindow_, behavior_};
    return D3D_OK;
}

// ---- Device cursor ---------------------------------------------------------------------------

HRESULT Device9::SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap)
{
    Surface9* surface = SurfaceImpl(pCursorBitmap);
    // Only this format is accepted because its layout matches SDL_PIXELFORMAT_ARGB8888, so the
    // pixels can be passed on without conversion.
    if (!surface || surface->Storage().Format() != D3DFMT_A8R8G8B8) return D3DERR_INVALIDCALL;
    const UINT w = surface->Width(), h = surface->Height();
    // The hot spot has to lie inside the image, so for a 32 by 32 cursor the largest coordinate is
    // 31.
    if (XHotSpot >= w || YHotSpot >= h || w > 256 || h > 256) return D3DERR_INVALIDCALL;
    MakeCurrent();
    const std::vector<uint8_t>& pixels = surface->Img().Memory();
    // Copied because the SDL surface made below only points at the memory it is given. The vector
    // must not be resized while that surface exists.
    cursorPixels_.assign(pixels.begin(), pixels.end());
    cursorWidth_ = w;
    cursorHeight_ = h;
    cursorHotX_ = XHotSpot;
    cursorHotY_ = YHotSpot;
    // The row length is w * 4 bytes, 128 for a cursor 32 wide, which takes the rows to be stored
    // without padding.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(cursorPixels_.data(), static_cast<int>(w),
                                                            static_cast<int>(h), 32, static_cast<int>(w * 4),
                                                            SDL_PIXELFORMAT_ARGB8888);
    if (!image) return D3DERR_INVALIDCALL;
    SDL_Cursor* cursor = SDL_CreateColorCursor(image, static_cast<int>(XHotSpot), static_cast<int>(YHotSpot));
    SDL_FreeSurface(image);
    // The old cursor is replaced only once the new one exists; if SDL cannot make it, the old one
    // stays in use and the call still reports success. A cursor set while hidden is passed to SDL
    // later by ShowCursor.
    if (cursor) {
        if (sdlCursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(sdlCursor_));
        sdlCursor_ = cursor;
        if (cursorVisible_) SDL_SetCursor(cursor);
    }
    return D3D_OK;
}

void Device9::SetCursorPosition(int X, int Y, DWORD)
{
    cursorX_ = X;
    cursorY_ = Y;
}

BOOL Device9::ShowCursor(BOOL bShow)
{
    const BOOL previous = cursorVisible_ ? TRUE : FALSE;
    cursorVisible_ = bShow != FALSE;
    // Needed for a cursor that was created while hidden, since SetCursorProperties did not
    // activate it then.
    if (cursorVisible_ && sdlCursor_) SDL_SetCursor(static_cast<SDL_Cursor*>(sdlCursor_));
    SDL_ShowCursor(cursorVisible_ ? SDL_ENABLE : SDL_DISABLE);
    bx::win32::SetDeviceCursorShown(cursorVisible_);
    // The result is the visibility before this call, so a caller can restore it.
    return previous;
}

// ---- Resource creation -----------------------------------------------------------------------

template <class Object, class Interface>
static HRESULT Finish(Object* object, HRESULT hr, Interface** out)
{
    // On failure the reference that came with the new object is dropped, which destroys it, and
    // the output keeps the null its caller stored. On success that same reference passes to the
    // program, so no AddRef is needed.
    if (FAILED(hr)) {
        object->Release();
        return hr;
    }
    *out = object;
    return D3D_OK;
}

// The other creation methods follow the same pattern: refuse a shared handle, null the output so
// that every later failure leaves it null, make the context current, then construct, initialise
// and hand over through Finish.
HRESULT Device9::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                               IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle)
{
    CallGuard guard(this);
    if (!ppTexture || pSharedHandle) return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
    auto* texture = new Texture9(this);
    return Finish(texture, texture->Init(Width, Height, Levels, Usage, Format, Pool), ppTexture);
}

HRESULT Device9::CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                     D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE* pSharedHandle)
{
    if (!ppVolumeTexture || pSharedHandle) return D3DERR_INVALIDCALL;
    *ppVolumeTexture = nullptr;
    if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
    auto* texture = new VolumeTexture9(this);
    return Finish(texture, texture->Init(Width, Height, Depth, Levels, Usage, Format, Pool), ppVolumeTexture);
}

HRESULT Device9::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                   IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle)
{
    if (!ppCubeTexture || pSharedHandle) return D3DERR_INVALIDCALL;
    *ppCubeTexture = nullptr;
    if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
    auto* texture = new CubeTexture9(this);
    return Finish(texture, texture->Init(EdgeLength, Levels, Usage, Format, Pool), ppCubeTexture);
}

HRESULT Device9::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                    IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle)
{
    CallGuard guard(this);
    if (!ppVertexBuffer || pSharedHandle) return D3DERR_INVALIDCALL;
    *ppVertexBuffer = nullptr;
    if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
    // A code of 0 means that no vertex format was given and is allowed; a non-zero code must
    // describe a vertex with a size.
    if (FVF && FvfStride(FVF) == 0) return D3DERR_INVALIDCALL;
    auto* buffer = new VertexBuffer9(this, FVF);
    return Finish(buffer, buffer->Init(Length, Usage, Pool), ppVertexBuffer);
}

HRESULT Device9::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                   IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle)
{
    CallGuard guard(this);
    if (!ppIndexBuffer || pSharedHandle) return D3DERR_INVALIDCALL;
    *ppIndexBuffer = nullptr;
    if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
    auto* buffer = new IndexBuffer9(this, Format);
    return Finish(buffer, buffer->Init(Length, Usage, Pool), ppIndexBuffer);
}

// Common path for render targets, depth surfaces and plain surfaces; the callers check the format
// and choose the usage and pool. The final false given to Surface9 sets these apart from the
// device's implicit surfaces, which pass true.
HRESULT Device9::CreateStandaloneSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                         DWORD Quality, DWORD usage, D3DPOOL pool, IDirect3DSurface9** ppSurface)
{
    if (!ppSurface) return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
    // Same mapping as for the back buffer, so a surface made with equal type and quality gets an
    // equal sample count and can be used together with it.
    uint32_t samples = MultiSample == D3DMULTISAMPLE_NONMASKABLE ? 2u << std::min<DWORD>(Quality, 3)
                                                                 : static_cast<uint32_t>(MultiSample);
    if (MultiSample > D3DMULTISAMPLE_16_SAMPLES || (samples > 1 && static_cast<int>(samples) > ProbeGl().maxSamples))
        return D3DERR_NOTAVAILABLE;
    // Quality levels have a meaning only for the non-maskable type. A 4-sample type with quality 1
    // is refused, while the non-maskable type with quality 1 gives 4 samples.
    if (MultiSample != D3DMULTISAMPLE_NONMASKABLE && MultiSample != D3DMULTISAMPLE_NONE && Quality > 0)
        return D3DERR_INVALIDCALL;
    auto storage = std::make_unique<TextureStorage9>();
    HRESULT hr = storage->Create(samples > 1 ? TextureStorage9::Kind::Renderbuffer : TextureStorage9::Kind::Texture2D,
                                 Format, Width, Height, 1, 1, usage, pool, samples);
    if (FAILED(hr)) return hr;
    *ppSurface = new Surface9(this, std::move(storage), Quality, false);
    return D3D_OK;
}

HRESULT Device9::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                    DWORD MultisampleQuality, BOOL, IDirect3DSurface9** ppSurface,
                                    HANDLE* pSharedHandle)
{
    // The format is checked here because the shared helper does not know which use is intended.
    // The lockable flag is unnamed and has no effect.
    const FormatInfo* info = FindFormat(Format);
    if (pSharedHandle || !info || !info->renderable) return D3DERR_INVALIDCALL;
    return CreateStandaloneSurface(Width, Height, Format, MultiSample, MultisampleQuality, D3DUSAGE_RENDERTARGET,
                                   D3DPOOL_DEFAULT, ppSurface);
}

HRESULT Device9::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                           DWORD MultisampleQuality, BOOL, IDirect3DSurface9** ppSurface,
                                           HANDLE* pSharedHandle)
{
    const FormatInfo* info = FindFormat(Format);
    if (pSharedHandle || !info || !info->depth) return D3DERR_INVALIDCALL;
    return CreateStandaloneSurface(Width, Height, Format, MultiSample, MultisampleQuality, D3DUSAGE_DEPTHSTENCIL,
                                   D3DPOOL_DEFAULT, ppSurface);
}

HRESULT Device9::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                             IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    // Plain surfaces may not be in the managed pool, and values beyond the scratch pool are not
    // valid pools.
    if (pSharedHandle || Pool == D3DPOOL_MANAGED || Pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
    const FormatInfo* info = FindFormat(Format);
    if (!info || info->depth) return D3DERR_INVALIDCALL;
    return CreateStandaloneSurface(Width, Height, Format, D3DMULTISAMPLE_NONE, 0, 0, Pool, ppSurface);
}

HRESULT Device9::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                         IDirect3DVertexDeclaration9** ppDecl)
{
    if (!ppDecl) return D3DERR_INVALIDCALL;
    *ppDecl = nullptr;
    std::vector<D3DVERTEXELEMENT9> elements;
    // The elements are parsed into a local list and then moved into the declaration, so the
    // program's array is not needed after the call.
    if (!ParseDeclaration(pVertexElements, &elements)) return D3DERR_INVALIDCALL;
    *ppDecl = new VertexDeclaration9(this, std::move(elements));
    return D3D_OK;
}

HRESULT Device9::CreateVertexShader(const DWORD*, IDirect3DVertexShader9** ppShader)
{
    // Direct3D byte code cannot run here; shaders come from GLSL (CreateVertexShaderFromGlsl).
    if (ppShader) *ppShader = nullptr;
    return D3DERR_INVALIDCALL;
}

HRESULT Device9::CreatePixelShader(const DWORD*, IDirect3DPixelShader9** ppShader)
{
    // Byte code is refused for the same reason as in CreateVertexShader, with the output set to
    // null.
    if (ppShader) *ppShader = nullptr;
    return D3DERR_INVALIDCALL;
}

// Makes the cache drop the stage and forgets the selected program, which may have been linked from
// it. The dirty flag has a program chosen again before the next draw. It uses shaders_, so the
// cache must still exist; the destructor releases the bound shaders before it gives the cache up.
void Device9::ShaderDestroyed(GLuint shader)
{
    shaders_->ForgetStage(shader);
    program_ = nullptr;
    dirty_ |= kDirtyProgram;
}

} // namespace bx::d3d9
