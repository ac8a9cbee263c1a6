// The device's render targets and depth surface, clears, and copies between surfaces.
#include "platform/d3d9/Device9.h"
#include "platform/d3d9/Direct3D9.h"

#include <algorithm>
#include <cstring>

namespace bx::d3d9 {

// Binds the device's colour targets and depth surface to GL framebuffer objects, and clears, fills
// and copies surfaces through them or through CPU memory. The setters only store a referenced
// surface and set kDirtyFramebuffer; ApplyFramebuffer later rebuilds drawFbo_ from those fields,
// as Clear has it do before clearing. Blits and fills attach their surfaces to the scratch
// framebuffers readFbo_ and blitFbo_ through FramebufferFor, then bind drawFbo_ again. Code that
// changes GL masks or the scissor sets the matching dirty_ bits, and GPU writes are reported to
// the surface's storage through GpuWrote.
void Device9::AttachTo(GLenum fboTarget, GLenum attachment, Surface9* surface)
{
    // A null surface empties the attachment point; attaching renderbuffer 0 detaches a texture
    // just as well.
    if (!surface) {
        glFramebufferRenderbuffer(fboTarget, attachment, GL_RENDERBUFFER, 0);
        return;
    }
    Image9& image = surface->Img();
    // The flush comes before the target and name are read, so what gets attached is the object as
    // it stands afterwards.
    image.Flush();
    // A renderbuffer has no mip levels, while a texture attachment must name its level, or a
    // surface for level 2 would be drawn into level 0.
    if (image.ImageTarget() == GL_RENDERBUFFER)
        glFramebufferRenderbuffer(fboTarget, attachment, GL_RENDERBUFFER, image.Name());
    else
        glFramebufferTexture2D(fboTarget, attachment, image.ImageTarget(), image.Name(), image.Level());
}

// Binds `fbo` with the surface as its only attachment (colour or depth) and returns it.
GLuint Device9::FramebufferFor(Surface9* surface, GLuint fbo)
{
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    const FormatInfo& info = surface->Storage().Info();
    // The framebuffer serves one surface after another, so a depth surface has to empty the colour
    // slot too, or the colour surface of an earlier call would stay attached.
    AttachTo(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, info.depth ? nullptr : surface);
    // This point covers depth and stencil together, so a stencil left by an earlier surface goes
    // away even when the new one has depth only.
    AttachTo(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, nullptr);
    if (info.depth)
        AttachTo(GL_FRAMEBUFFER, info.stencilBits ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, surface);
    // GL_FRAMEBUFFER no longer names drawFbo_ after this call, so the draw framebuffer is marked
    // for another ApplyFramebuffer.
    dirty_ |= kDirtyFramebuffer;
    return fbo;
}

// Rebuilds all attachments of drawFbo_ from renderTargets_ and depthStencil_. It leaves
// kDirtyFramebuffer set; the caller clears the bit, as Clear does.
void Device9::ApplyFramebuffer()
{
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    GLenum buffers[kMaxRenderTargets];
    for (unsigned i = 0; i < kMaxRenderTargets; ++i) {
        AttachTo(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, renderTargets_[i]);
        // Slot i always maps to attachment i, and an empty slot gets GL_NONE, so a gap between
        // targets does not shift the later shader outputs.
        buffers[i] = renderTargets_[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    glDrawBuffers(kMaxRenderTargets, buffers);
    // Both depth and stencil are detached first; going from a depth-stencil surface to a
    // depth-only one would otherwise keep the old stencil attached.
    AttachTo(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, nullptr);
    if (depthStencil_) {
        const bool stencil = depthStencil_->Storage().Info().stencilBits != 0;
        AttachTo(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, depthStencil_);
    }
    // Slot 0 alone decides the target size, whatever the other slots hold.
    targetWidth_ = renderTargets_[0] ? renderTargets_[0]->Width() : 0;
    targetHeight_ = renderTargets_[0] ? renderTargets_[0]->Height() : 0;
    Bump(kGroupFixup);
}

// Reports every bound target as written by the GPU, for operations that may touch them all. Clear
// does its own reporting, since its flags may leave out the colour or the depth side.
void Device9::TargetsWritten()
{
    for (Surface9* target : renderTargets_)
        if (target) target->Storage().GpuWrote(target->Face(), target->Level());
    if (depthStencil_) depthStencil_->Storage().GpuWrote(0, 0);
}

// Puts a surface in a colour slot and holds a reference to it. No GL call is made here; the
// attachment waits for ApplyFramebuffer.
HRESULT Device9::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget)
{
    CallGuard guard(this);
    if (RenderTargetIndex >= caps_.NumSimultaneousRTs) return D3DERR_INVALIDCALL;
    Surface9* surface = SurfaceImpl(pRenderTarget);
    // Slot 0 must hold a surface at all times, which lets the viewport reset below use it without
    // a test; the other slots accept null to unbind.
    if (RenderTargetIndex == 0 && !surface) return D3DERR_INVALIDCALL;
    if (surface && !(surface->Storage().Usage() & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
    // The new reference is taken before the old one is dropped: if the same surface is set again
    // and the device holds the last reference, the reverse order would destroy it.
    if (surface) surface->AddRef();
    if (renderTargets_[RenderTargetIndex]) renderTargets_[RenderTargetIndex]->Release();
    renderTargets_[RenderTargetIndex] = surface;
    dirty_ |= kDirtyFramebuffer;
    if (RenderTargetIndex == 0) {
        // Setting target 0 resets the viewport and scissor rectangle to the whole target.
        viewport_ = {0, 0, surface->Width(), surface->Height(), 0.f, 1.f};
        // A RECT stores edges, not a size, so a 640 x 480 target gives {0, 0, 640, 480}.
        scissor_ = {0, 0, static_cast<LONG>(surface->Width()), static_cast<LONG>(surface->Height())};
        dirty_ |= kDirtyViewport | kDirtyScissor;
        Bump(kGroupFixup);
    }
    return D3D_OK;
}

// Hands out the surface with a reference the caller must release. An empty slot writes null and
// returns D3DERR_NOTFOUND, while a bad argument leaves the output untouched.
HRESULT Device9::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget)
{
    if (!ppRenderTarget || RenderTargetIndex >= caps_.NumSimultaneousRTs) return D3DERR_INVALIDCALL;
    *ppRenderTarget = renderTargets_[RenderTargetIndex];
    if (!*ppRenderTarget) return D3DERR_NOTFOUND;
    (*ppRenderTarget)->AddRef();
    return D3D_OK;
}

// Null is accepted and unbinds the depth surface, after which Clear refuses the depth and stencil
// flags. Viewport and scissor stay as they are, unlike with target 0.
HRESULT Device9::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil)
{
    Surface9* surface = SurfaceImpl(pNewZStencil);
    if (surface && !(surface->Storage().Usage() & D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
    // Same order as in SetRenderTarget, so setting the current surface again cannot free it.
    if (surface) surface->AddRef();
    if (depthStencil_) depthStencil_->Release();
    depthStencil_ = surface;
    dirty_ |= kDirtyFramebuffer;
    return D3D_OK;
}

// The caller owns the reference it receives; with no depth surface bound the output becomes null
// and the result is D3DERR_NOTFOUND.
HRESULT Device9::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface)
{
    if (!ppZStencilSurface) return D3DERR_INVALIDCALL;
    *ppZStencilSurface = depthStencil_;
    if (!depthStencil_) return D3DERR_NOTFOUND;
    depthStencil_->AddRef();
    return D3D_OK;
}

// Only tracks the pairing of scenes: a second BeginScene without an EndScene between them fails,
// and no GL work happens.
HRESULT Device9::BeginScene()
{
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT Device9::EndScene()
{
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    // The scene counts as ended even if the context cannot be made current; only the flush is
    // skipped then.
    if (MakeCurrent()) glFlush();
    return D3D_OK;
}

// Clears the chosen buffers inside the viewport, once per rectangle, or once for the whole area
// when Count is 0. All arguments are checked before the lost-device test, so a bad call fails on a
// lost device too.
HRESULT Device9::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil)
{
    CallGuard guard(this);
    if ((Count && !pRects) || (Flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) || Flags == 0)
        return D3DERR_INVALIDCALL;
    // The stencil check on the next line and the GpuWrote call at the end dereference
    // depthStencil_ on the strength of this test.
    if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil_) return D3DERR_INVALIDCALL;
    if ((Flags & D3DCLEAR_STENCIL) && depthStencil_->Storage().Info().stencilBits == 0) return D3DERR_INVALIDCALL;
    if ((Flags & D3DCLEAR_ZBUFFER) && (Z < 0.f || Z > 1.f)) return D3DERR_INVALIDCALL;
    if (lost_) return D3D_OK;
    if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
    // Target changes are still pending until here; without this step the clear would hit the
    // surfaces that were attached before.
    if (dirty_ & kDirtyFramebuffer) {
        ApplyFramebuffer();
        dirty_ &= ~kDirtyFramebuffer;
    }
    // A clear ignores the write masks and covers the viewport (and the scissor rectangle when
    // the scissor test is on), as Direct3D's does.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    for (unsigned i = 0; i < kMaxRenderTargets; ++i) glColorMaski(i, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    // The masks and the scissor now differ from what the render states ask for, so they are marked
    // for reapplying.
    dirty_ |= kDirtyColorMask | kDirtyDepthStencil | kDirtyScissor;
    // D3DCOLOR packs alpha, red, green and blue from the top byte down: 0x80FF4000 gives red 1.0,
    // green 64/255, blue 0 and alpha 128/255.
    glClearColor(((Color >> 16) & 0xFF) / 255.f, ((Color >> 8) & 0xFF) / 255.f, (Color & 0xFF) / 255.f,
                 ((Color >> 24) & 0xFF) / 255.f);
    glClearDepth(Z);
    glClearStencil(static_cast<GLint>(Stencil & 0xFF));
    GLbitfield mask = 0;
    if (Flags & D3DCLEAR_TARGET) mask |= GL_COLOR_BUFFER_BIT;
    if (Flags & D3DCLEAR_ZBUFFER) mask |= GL_DEPTH_BUFFER_BIT;
    if (Flags & D3DCLEAR_STENCIL) mask |= GL_STENCIL_BUFFER_BIT;

    // The bounds are signed so that they can be compared with the LONG edges of scissor_ and the
    // caller's rectangles, which may be negative.
    LONG left = static_cast<LONG>(viewport_.X), top = static_cast<LONG>(viewport_.Y);
    LONG right = left + static_cast<LONG>(viewport_.Width), bottom = top + static_cast<LONG>(viewport_.Height);
    // The area becomes the overlap of both: a 640 x 480 viewport at the origin with scissor {100,
    // 50, 800, 300} leaves {100, 50, 640, 300}.
    if (renderStates_[D3DRS_SCISSORTESTENABLE]) {
        left = std::max(left, scissor_.left);
        top = std::max(top, scissor_.top);
        right = std::min(right, scissor_.right);
        bottom = std::min(bottom, scissor_.bottom);
    }
    // glClear ignores the GL viewport but obeys the scissor test, so the scissor is what confines
    // the clear.
    glEnable(GL_SCISSOR_TEST);
    auto clearRect = [&](LONG l, LONG t, LONG r, LONG b) {
        l = std::max(l, left);
        t = std::max(t, top);
        r = std::min(r, right);
        b = std::min(b, bottom);
        // A rectangle wholly outside the area ends up with crossed edges, and glScissor rejects a
        // negative size.
        if (l >= r || t >= b) return;
        // The top edge is passed as y without flipping, so row 0 of a surface is row 0 of its
        // framebuffer. Rectangle {600, 400, 700, 500} in a 640 x 480 area becomes glScissor(600,
        // 400, 40, 80).
        glScissor(l, t, r - l, b - t);
        glClear(mask);
    };
    if (Count == 0) {
        clearRect(left, top, right, bottom);
    } else {
        for (DWORD i = 0; i < Count; ++i) clearRect(pRects[i].x1, pRects[i].y1, pRects[i].x2, pRects[i].y2);
    }
    if (Flags & D3DCLEAR_TARGET)
        for (Surface9* target : renderTargets_)
            if (target) target->Storage().GpuWrote(target->Face(), target->Level());
    if (Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) depthStencil_->Storage().GpuWrote(0, 0);
    return D3D_OK;
}

// ---- Copies between surfaces -----------------------------------------------------------------

static bool ValidRect(const RECT& r, uint32_t width, uint32_t height)
{
    // Right and bottom are exclusive, so they may equal the size, and empty rectangles fail. The
    // order matters: once left >= 0 and left < right hold, right is positive and its unsigned cast
    // cannot wrap.
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           static_cast<uint32_t>(r.right) <= width && static_cast<uint32_t>(r.bottom) <= height;
}

// Copies, scales or resolves one surface into another with glBlitFramebuffer; a null rectangle
// means the whole surface. The caller must have made the context current. Returns false for a bad
// rectangle or when the temporary target cannot be created.
bool Device9::BlitSurface(Surface9* source, const RECT* sourceRect, Surface9* dest, const RECT* destRect,
                          GLenum filter)
{
    RECT s = {0, 0, static_cast<LONG>(source->Width()), static_cast<LONG>(source->Height())};
    RECT d = {0, 0, static_cast<LONG>(dest->Width()), static_cast<LONG>(dest->Height())};
    if (sourceRect) s = *sourceRect;
    if (destRect) d = *destRect;
    if (!ValidRect(s, source->Width(), source->Height()) || !ValidRect(d, dest->Width(), dest->Height())) return false;
    const FormatInfo& info = source->Storage().Info();
    const GLbitfield mask = info.depth ? (GL_DEPTH_BUFFER_BIT | (info.stencilBits ? GL_STENCIL_BUFFER_BIT : 0))
                                       : GL_COLOR_BUFFER_BIT;
    // GL refuses to blit depth or stencil with a linear filter.
    if (info.depth) filter = GL_NEAREST;
    FramebufferFor(source, readFbo_);
    FramebufferFor(dest, blitFbo_);
    // FramebufferFor binds for reading and drawing at once, so the two roles are split only after
    // both framebuffers have been set up.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blitFbo_);
    // The scissor test would clip the blit's destination.
    glDisable(GL_SCISSOR_TEST);
    dirty_ |= kDirtyScissor;
    const bool sameSize = s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top;
    // GL cannot scale while it resolves. Equal sizes resolve straight into the destination; 4
    // samples at 800 x 600 going to 400 x 300 take two steps.
    if (source->Storage().Samples() > 1 && !sameSize) {
        // A multisampled source resolves at its own size first, into a temporary target.
        TextureStorage9 resolved;
        if (FAILED(resolved.Create(TextureStorage9::Kind::Texture2D, source->Storage().Format(), source->Width(),
                                   source->Height(), 1, 1, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, 0)))
            return false;
        Image9* image = resolved.Image(0, 0);
        GLuint temp = 0;
        glGenFramebuffers(1, &temp);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, temp);
        if (info.depth)
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, info.stencilBits ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                   GL_TEXTURE_2D, image->Name(), 0);
        else
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image->Name(), 0);
        // The whole source is resolved, not just the source rectangle, so the coordinates in s
        // stay valid for the second blit.
        const GLint w = static_cast<GLint>(source->Width()), h = static_cast<GLint>(source->Height());
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, mask, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, temp);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blitFbo_);
        // The requested filter applies only to this scaling step, which reads the single-sample
        // copy; resolved has to stay alive until it is done.
        glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, mask, filter);
        glDeleteFramebuffers(1, &temp);
    } else {
        glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, mask, filter);
    }
    // Binds both the read and the draw side, which also replaces the binding to 0 that deleting
    // the bound temporary framebuffer left behind.
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    dest->Storage().GpuWrote(dest->Face(), dest->Level());
    return true;
}

// Checks the pair of surfaces and the filter, then leaves the rectangles and the copy to
// BlitSurface.
HRESULT Device9::StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                             IDirect3DSurface9* pDestSurface, const RECT* pDestRect, D3DTEXTUREFILTERTYPE Filter)
{
    CallGuard guard(this);
    Surface9* source = SurfaceImpl(pSourceSurface);
    Surface9* dest = SurfaceImpl(pDestSurface);
    if (!source || !dest || source == dest) return D3DERR_INVALIDCALL;
    if (source->Storage().MemoryOnly() || dest->Storage().MemoryOnly()) return D3DERR_INVALIDCALL;
    // A texture level is a valid destination only if its texture was created as a render target or
    // depth surface; a surface outside a texture needs neither usage.
    if (!(dest->Storage().Usage() & D3DUSAGE_RENDERTARGET) && !(dest->Storage().Usage() & D3DUSAGE_DEPTHSTENCIL) &&
        dest->IsTextureLevel())
        return D3DERR_INVALIDCALL;
    const FormatInfo& sourceInfo = source->Storage().Info();
    const FormatInfo& destInfo = dest->Storage().Info();
    if (sourceInfo.depth != destInfo.depth || sourceInfo.compressed || destInfo.compressed) return D3DERR_INVALIDCALL;
    // Depth is copied only as a whole and between equal formats.
    if (sourceInfo.depth && (pSourceRect || pDestRect || sourceInfo.format != destInfo.format)) return D3DERR_INVALIDCALL;
    // A multisampled destination takes only a source with the same sample count; resolving goes
    // from many samples to one.
    if (dest->Storage().Samples() > 1 && source->Storage().Samples() != dest->Storage().Samples())
        return D3DERR_INVALIDCALL;
    // Point (and none) keep texels; linear filtering is asked for with D3DTEXF_LINEAR and also,
    // by some callers, with the value 4 of the image-filter numbering.
    GLenum filter;
    // A blit has no anisotropic mode, so that filter falls back to linear. Values not listed are
    // refused.
    switch (static_cast<DWORD>(Filter)) {
    case D3DTEXF_NONE:
    case D3DTEXF_POINT: filter = GL_NEAREST; break;
    case D3DTEXF_LINEAR:
    case D3DTEXF_ANISOTROPIC:
    case 4: filter = GL_LINEAR; break;
    default: return D3DERR_INVALIDCALL;
    }
    if (lost_) return D3D_OK;
    if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
    return BlitSurface(source, pSourceRect, dest, pDestRect, filter) ? D3D_OK : D3DERR_INVALIDCALL;
}

// Fills a rectangle of a colour surface by clearing it through blitFbo_, without touching the
// bound render targets.
HRESULT Device9::ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color)
{
    CallGuard guard(this);
    Surface9* surface = SurfaceImpl(pSurface);
    if (!surface || surface->Storage().Pool() != D3DPOOL_DEFAULT || surface->Storage().Info().depth ||
        surface->Storage().Info().compressed)
        return D3DERR_INVALIDCALL;
    RECT r = {0, 0, static_cast<LONG>(surface->Width()), static_cast<LONG>(surface->Height())};
    if (pRect) r = *pRect;
    if (!ValidRect(r, surface->Width(), surface->Height())) return D3DERR_INVALIDCALL;
    if (lost_) return D3D_OK;
    if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
    FramebufferFor(surface, blitFbo_);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // The scissor limits the clear to the rectangle, and the colour mask below must be fully open,
    // since glClear obeys both.
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(((color >> 16) & 0xFF) / 255.f, ((color >> 8) & 0xFF) / 255.f, (color & 0xFF) / 255.f,
                 ((color >> 24) & 0xFF) / 255.f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Only the binding returns here; FramebufferFor has already flagged the attachments for a
    // rebuild.
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    dirty_ |= kDirtyScissor | kDirtyColorMask;
    surface->Storage().GpuWrote(surface->Face(), surface->Level());
    return D3D_OK;
}

// Copies a rectangle from system memory to a default-pool surface of the same format, row by row
// through two locks, without scaling or conversion.
HRESULT Device9::UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                               IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint)
{
    Surface9* source = SurfaceImpl(pSourceSurface);
    Surface9* dest = SurfaceImpl(pDestinationSurface);
    if (!source || !dest || source->Storage().Pool() != D3DPOOL_SYSTEMMEM || dest->Storage().Pool() != D3DPOOL_DEFAULT ||
        source->Storage().Format() != dest->Storage().Format())
        return D3DERR_INVALIDCALL;
    RECT s = {0, 0, static_cast<LONG>(source->Width()), static_cast<LONG>(source->Height())};
    if (pSourceRect) s = *pSourceRect;
    if (!ValidRect(s, source->Width(), source->Height())) return D3DERR_INVALIDCALL;
    const POINT p = pDestPoint ? *pDestPoint : POINT{0, 0};
    // The destination takes its size from the source: {16, 16, 48, 32} copied to point (100, 8)
    // lands on {100, 8, 132, 24}. A negative point is caught by ValidRect.
    const RECT d = {p.x, p.y, p.x + (s.right - s.left), p.y + (s.bottom - s.top)};
    if (!ValidRect(d, dest->Width(), dest->Height())) return D3DERR_INVALIDCALL;
    if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
    const FormatInfo& info = source->Storage().Info();
    // Compressed blocks are 4 x 4 texels, so copies must start on multiples of 4. One OR tests all
    // four: 8, 4, 0 and 6 combine to 14, and 14 & 3 is 2, so the call fails.
    if (info.compressed && ((s.left | s.top | d.left | d.top) & 3)) return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT from{}, to{};
    if (FAILED(source->Img().LockRect(&from, &s, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
    if (FAILED(dest->Img().LockRect(&to, &d, 0))) {
        // The source is already locked at this point and must not stay so after the failure.
        source->Img().Unlock();
        return D3DERR_INVALIDCALL;
    }
    // The pitch can span a whole surface row while the rectangle is narrower, so the loop steps by
    // each side's Pitch but copies only rowBytes.
    const uint32_t rowBytes = RowPitch(info, static_cast<uint32_t>(s.right - s.left));
    const uint32_t rows = RowCount(info, static_cast<uint32_t>(s.bottom - s.top));
    for (uint32_t row = 0; row < rows; ++row)
        std::memcpy(static_cast<uint8_t*>(to.pBits) + static_cast<size_t>(row) * to.Pitch,
                    static_cast<const uint8_t*>(from.pBits) + static_cast<size_t>(row) * from.Pitch, rowBytes);
    source->Img().Unlock();
    dest->Img().Unlock();
    return D3D_OK;
}

// Copies a system-memory texture into a default-pool one of the same kind and format, whole levels
// at a time.
HRESULT Device9::UpdateTexture(IDirect3DBaseTexture9* pSourceTexture, IDirect3DBaseTexture9* pDestinationTexture)
{
    TextureStorage9* source = TextureStorageOf(pSourceTexture);
    TextureStorage9* dest = TextureStorageOf(pDestinationTexture);
    if (!source || !dest || source->Pool() != D3DPOOL_SYSTEMMEM || dest->Pool() != D3DPOOL_DEFAULT ||
        source->GetKind() != dest->GetKind() || source->Format() != dest->Format())
        return D3DERR_INVALIDCALL;
    // The destination's levels take the source levels of the same size.
    const Image9* top = dest->Image(0, 0);
    // Skips source levels wider than the destination's top level: a 256-wide source and a 64-wide
    // destination give first = 2.
    uint32_t first = 0;
    while (first < source->LevelCount() && source->Image(0, first)->Width() > top->Width()) ++first;
    // The search stops at the first level that is not wider, which may still be smaller or differ
    // in height, so both sizes are compared.
    if (first >= source->LevelCount() || source->Image(0, first)->Width() != top->Width() ||
        source->Image(0, first)->Height() != top->Height())
        return D3DERR_INVALIDCALL;
    if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
    for (uint32_t face = 0; face < dest->FaceCount(); ++face) {
        // Ends with the shorter chain; destination levels with no source counterpart are left
        // alone.
        for (uint32_t level = 0; level < dest->LevelCount() && first + level < source->LevelCount(); ++level) {
            Image9* from = source->Image(face, first + level);
            Image9* to = dest->Image(face, level);
            to->Write(from->Memory().data());
        }
    }
    // Flushed once, after every face and level has been written.
    if (dest->Usage() & D3DUSAGE_AUTOGENMIPMAP) dest->Flush();
    return D3D_OK;
}

// Copies a whole render target into a system-memory surface of equal size and format. There is no
// scaling or resolving, so a multisampled source is refused.
HRESULT Device9::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface)
{
    Surface9* source = SurfaceImpl(pRenderTarget);
    Surface9* dest = SurfaceImpl(pDestSurface);
    if (!source || !dest || dest->Storage().Pool() != D3DPOOL_SYSTEMMEM ||
        source->Storage().Format() != dest->Storage().Format() || source->Width() != dest->Width() ||
        source->Height() != dest->Height() || source->Storage().Samples() > 1)
        return D3DERR_INVALIDCALL;
    if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
    dest->Img().Write(source->Img().Memory().data());
    return D3D_OK;
}

// Reads the image into an A8R8G8B8 system-memory surface that must match the back buffer's size,
// since nothing is scaled.
HRESULT Device9::GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface)
{
    Surface9* dest = SurfaceImpl(pDestSurface);
    if (iSwapChain != 0 || !dest || dest->Storage().Format() != D3DFMT_A8R8G8B8 ||
        dest->Storage().Pool() != D3DPOOL_SYSTEMMEM || dest->Width() != backBuffer_->Width() ||
        dest->Height() != backBuffer_->Height())
        return D3DERR_INVALIDCALL;
    if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
    // The last presented image is the back buffer as it was presented (the swap discards nothing here).
    std::vector<uint8_t> pixels(static_cast<size_t>(dest->Width()) * dest->Height() * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ResolvedBackBuffer());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // This format and type pair packs each pixel as a 32-bit word with alpha on top, the layout of
    // A8R8G8B8, so no conversion is needed.
    glReadPixels(0, 0, static_cast<GLsizei>(dest->Width()), static_cast<GLsizei>(dest->Height()), GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    // Alpha is the fourth byte of each pixel in little-endian memory; it is set to opaque whatever
    // the back buffer held.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    dest->Img().Write(pixels.data());
    return D3D_OK;
}

} // namespace bx::d3d9
