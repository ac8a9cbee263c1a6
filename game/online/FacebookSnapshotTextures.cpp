// The social-network snapshot's textures and the render-thread capture that fills them.
#include "game/online/FacebookSnapshotTextures.h"

#include <atomic>
#include <string>

#include "engine/render/CDrawManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/GFXTypes.h"
#include "engine/render/IGFXSurface.h"
#include "engine/ui/LayoutExpressions.h"
#include "game/candidate/CCandidateGenerateAvatarTask.h"
#include "game/candidate/CSnapshotPopupTask.h"
#include "platform/d3d9/D3D9Types.h"

namespace {

// Every layout is authored at this size; the toolkit stretches it to the display.
constexpr SIZE kLayoutSize{1024, 768};
// Stands in when there is no manager, no back buffer or a description with a zero side, so the
// avatar surface is still asked for at a real size.
constexpr SIZE kFallbackSurface{1024, 768};

// Size and multisample type are set to defaults before anything can fail, so the caller gets a
// usable pair on each path. The two are replaced together, and only from a description whose width
// and height are both non-zero.
SIZE BackBufferSize(CDrawManager* manager, int32_t* multiSample)
{
    SIZE size = kFallbackSurface;
    *multiSample = 0;
    IGFXSurface* back = nullptr;
    // A successful call hands over a reference to the surface, which the Release below gives back
    // whether or not the description could be read.
    if (manager && SUCCEEDED(manager->GetBackBuffer(&back)) && back) {
        GFXSurfaceDesc desc{};
        if (SUCCEEDED(back->GetDesc(&desc)) && desc.width && desc.height) {
            size = SIZE{static_cast<LONG>(desc.width), static_cast<LONG>(desc.height)};
            *multiSample = desc.multiSampleType;
        }
        back->Release();
    }
    return size;
}

} // namespace

RECT FacebookSnapshotSourceRect(int32_t left, int32_t top, int32_t right, int32_t bottom, SIZE display, SIZE layout)
{
    // A zero side would divide by zero below, so the rectangle comes back unscaled, still in
    // layout units.
    if (display.cx <= 0 || display.cy <= 0 || layout.cx <= 0 || layout.cy <= 0)
        return RECT{left, top, right, bottom};
    const double sx = static_cast<double>(display.cx) / layout.cx;
    const double sy = static_cast<double>(display.cy) / layout.cy;
    double l = left * sx, r = right * sx, t = top * sy, b = bottom * sy;
    // The toolkit keeps the layout's shape inside a wider display (and a taller one), so the
    // stretched rectangle is narrowed back by the ratio of the two aspects, half on each side.
    const double displayAspect = static_cast<double>(display.cx) / display.cy;
    const double layoutAspect = static_cast<double>(layout.cx) / layout.cy;
    // Layout 1024x768 on a 1920x1080 display: x 256..768 stretches by 1.875 to 480..1440. The
    // aspect ratio quotient is 0.75, so the width 960 should be 720; 120 goes from each side,
    // giving 600..1320.
    if (displayAspect > layoutAspect) {
        const double w = r - l, cut = (w - w * (layoutAspect / displayAspect)) / 2;
        l += cut;
        r -= cut;
    } else if (displayAspect < layoutAspect) {
        // On 1280x1024 the quotient is 0.9375: the full height 0..1024 shrinks to 960, so 32 goes
        // from top and bottom, giving 32..992.
        const double h = b - t, cut = (h - h * (displayAspect / layoutAspect)) / 2;
        t += cut;
        b -= cut;
    }
    // The casts drop the fractions, so each edge is a whole pixel at or before the computed one
    // for positive coordinates.
    return RECT{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b)};
}

HRESULT CreateFacebookSnapshotTextures(CScene* scene, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                       CTextureWrapper** made)
{
    // Cleared first, so each early return below leaves the caller with nulls and nothing to
    // release.
    if (made)
        for (int i = 0; i < 4; ++i) made[i] = nullptr;
    CDrawManager* manager = GetDrawManager();
    CResourceManager* resources = GetResourceManager();
    if (!manager || !resources)
        return E_FAIL;
    int32_t multiSample = 0;
    const SIZE back = BackBufferSize(manager, &multiSample);
    SIZE display = GetLayoutScreenSize();
    // The stretch follows the layout toolkit's screen size; the back buffer's size is used only
    // when that is not positive.
    if (display.cx <= 0 || display.cy <= 0)
        display = back;
    const RECT source = FacebookSnapshotSourceRect(left, top, right, bottom, display, kLayoutSize);
    const LONG width = source.right - source.left, height = source.bottom - source.top;
    // Refuses an empty or inverted rectangle, and keeps the division for the height below away
    // from zero.
    if (width <= 0 || height <= 0)
        return E_FAIL;
    // Height that keeps the source's shape at a width of 1024, multiplied in 64 bits so it cannot
    // overflow. A 400x300 source gives 768, and the Min picture then gets 256x192.
    const int32_t tall = static_cast<int32_t>(1024LL * height / width);
    // Min takes a quarter of this height, which would come out as zero below 4.
    if (tall < 4)
        return E_FAIL;

    // Fresh names: a posting window still showing the previous snapshot keeps its own pictures.
    static std::atomic<uint32_t> serial{0};
    // One number serves all four names of a call; the atomic increment keeps two simultaneous
    // calls from getting the same one.
    const std::string suffix = "_" + std::to_string(++serial);
    struct Shape {
        const char* name;
        int32_t width, height;
    };
    const Shape shapes[4] = {{"FB_Texture_Min", 256, tall / 4},
                             {"FB_Texture_Mid", 8, 8},
                             {"FB_Texture_Max", 1024, tall},
                             {"FB_Texture_Icon", 8, 8}};
    // The resource manager's own number for a render-target texture: the device's flag would give
    // a plain texture that no copy may target, and every picture would stay empty.
    constexpr int32_t kRenderTargetTexture = 3;
    CTextureWrapper* textures[4] = {};
    bool all = true;
    // A failure does not stop the loop; it clears the flag, and the null entry is passed over by
    // the release loop at the end.
    for (int i = 0; i < 4; ++i) {
        const std::string name = shapes[i].name + suffix;
        textures[i] = resources->GetUnmanagedTexture(name.c_str(), shapes[i].width, shapes[i].height, 1, D3DFMT_A8R8G8B8,
                                                     kRenderTargetTexture, true, false);
        all = all && textures[i];
    }
    HRESULT result = E_FAIL;
    if (all) {
        // Takes the back buffer's size and multisample type, not the source rectangle's, because
        // the capture rectangle is given in display pixels.
        CRenderTargetSurfaceWrapper* surface = resources->GetRenderTargetSurface(
            "CandidateWnd_Avatar_Surface", back.cx, back.cy, D3DFMT_A8R8G8B8, multiSample, 0, true);
        if (surface) {
            auto* avatar = new CCandidateGenerateAvatarTask(textures[0], textures[1], textures[2], textures[3], surface,
                                                            scene, source.left, source.top, source.right, source.bottom);
            auto* popup = new FacebookSnapshotPopupTask(textures[0], textures[1], textures[2], textures[3]);
            // The local references keep both tasks alive while they are being linked and queued;
            // each is given back once its task has been handed on.
            avatar->AddRef();
            popup->AddRef();
            // Chained before the avatar task is queued, since the render thread may run that task
            // as soon as it is in the queue.
            avatar->AddFollowUpTask(popup);
            popup->Release();
            manager->QueueTask(avatar);
            avatar->Release();
            surface->Release();
            result = S_OK;
        }
    }
    // Each texture made above still carries one reference here. It passes to the caller only on
    // success with an output array; otherwise it is released, so no path leaks it.
    for (int i = 0; i < 4; ++i) {
        if (!textures[i])
            continue;
        if (made && result == S_OK)
            made[i] = textures[i];
        else
            textures[i]->Release();
    }
    return result;
}
