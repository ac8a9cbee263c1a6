// Fuzz target of texture loading through the draw manager: every input is an image file handed
// over as a pack member's bytes; a load that succeeds builds the alpha map from whatever format
// the image had, and the wrapper answers IsOpaqueAt and its UV scale. Nothing may crash.
#include <cstdint>
#include <cstdlib>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CTextureWrapper.h"
#include "platform/d3d9/SdlWindow.h"

namespace {

struct Harness {
    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    Harness()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window = bx::d3d9::CreateSdlWindow("texture fuzz", 16, 16, false);
        manager = new CDrawManager;
        SetDrawManager(manager);
        int32_t windowed = 1, multisample = 0;
        if (FAILED(manager->InitializeDevice(window, 16, 16, &windowed, &multisample))) std::abort();
    }
};

Harness& TheHarness()
{
    static Harness harness;
    return harness;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& h = TheHarness();
    if (size == 0 || size > (1u << 20)) return 0;
    CTextureWrapper* texture = nullptr;
    // A source pack with the bytes given directly: no file or pack is opened.
    const HRESULT hr = h.manager->CreateTextureFromFile("fuzz.dds", &texture, false, -3, data,
                                                        static_cast<uint32_t>(size), "fuzz.kvpack");
    if (SUCCEEDED(hr) && texture) {
        const int32_t w = texture->GetWidth(), hgt = texture->GetHeight();
        int opaque = 0;
        for (int32_t y = -1; y <= hgt; y += (hgt > 8 ? hgt / 8 : 1))
            for (int32_t x = -1; x <= w; x += (w > 8 ? w / 8 : 1)) opaque += texture->IsOpaqueAt(POINT{x, y});
        if (texture->GetAlphaMap().size() != static_cast<size_t>(w) * static_cast<size_t>(hgt) &&
            !texture->GetAlphaMap().empty() && texture->GetUsage() != 3)
            DebugMessage("alpha map of %d bytes for %d x %d", static_cast<int>(texture->GetAlphaMap().size()), w, hgt);
        (void)opaque;
    }
    if (texture) texture->Release();
    return 0;
}
