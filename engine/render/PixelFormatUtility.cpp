// Pixel-format and material utilities.
#include "engine/render/PixelFormatUtility.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/render/GFXTypes.h"
#include "engine/render/D3D9RendererUtility.h"
#include "engine/render/IGFXTexture.h"
#include "platform/d3d9/FormatTable.h"

namespace {

std::atomic<uint32_t> g_redBits{5};
std::atomic<uint32_t> g_greenBits{5};

// The width of a channel mask: 6 when bit 5 of the mask (shifted down) is set, else 5.
uint32_t ChannelWidth(uint32_t mask)
{
    // Counts the zero bits below the mask. For 0x07E0 the shift is 5 and the rest, 0x3F, has bit 5
    // set, giving 6; 0xF800 shifts by 11 to 0x1F, giving 5. An 8-bit channel also answers 6.
    uint32_t shift = 0;
    while (shift < 32 && !(mask & (1u << shift))) ++shift;
    // A mask of 0 ends the loop at 32; the test comes first because shifting a 32-bit value by 32
    // is undefined.
    return shift < 32 && ((mask >> shift) & 0x20u) ? 6 : 5;
}

} // namespace

HRESULT GetChannelMasks(uint32_t* red, uint32_t* green, uint32_t* blue, int32_t backBufferFormat)
{
    uint32_t r = 0xFF0000, g = 0xFF00, b = 0xFF;
    if (backBufferFormat == 23) {
        r = 0xF800;
        g = 0x07E0;
        b = 0x001F;
    } else if (backBufferFormat == 24 || backBufferFormat == 25) {
        r = 0x7C00;
        g = 0x03E0;
        b = 0x001F;
    }
    // Each output may be null, so a caller can ask for a single channel.
    if (red) *red = r;
    if (green) *green = g;
    if (blue) *blue = b;
    return S_OK;
}

void SetPixelFormatMasks(uint32_t red, uint32_t green, uint32_t blue)
{
    // One missing mask rejects all three, so the recorded widths stay as they were.
    if (!red || !green || !blue) return;
    // The blue width goes only into the log line; it is not recorded.
    const uint32_t redBits = ChannelWidth(red), greenBits = ChannelWidth(green), blueBits = ChannelWidth(blue);
    g_redBits = redBits;
    g_greenBits = greenBits;
    DebugMessage("RGB in format %d:%d:%d, Masks reported as %x:%x:%x", static_cast<int>(redBits),
                 static_cast<int>(greenBits), static_cast<int>(blueBits), red, green, blue);
}

uint32_t GetPixelFormatRedBits() { return g_redBits; }
uint32_t GetPixelFormatGreenBits() { return g_greenBits; }

HRESULT FillTexture(IGFXTexture* texture, uint32_t, uint32_t width, uint32_t height, uint32_t value)
{
    if (!texture) return E_FAIL;
    // This reference keeps the texture alive through the lock; both ways out below have to release
    // it.
    texture->AddRef();
    GFXLockedRect locked{};
    const HRESULT hr = texture->LockRect(GFXMAP_WRITE, 0, &locked, nullptr);
    if (SUCCEEDED(hr)) {
        // The level bounds what is written, whatever size the caller names.
        GFXSurfaceDesc desc{};
        uint32_t texelBytes = 4;
        if (SUCCEEDED(texture->GetLevelDesc(0, &desc))) {
            width = std::min(width, desc.width);
            height = std::min(height, desc.height);
            // The value's low bytes, as many as a texel of the level's format holds.
            if (const auto* info = bx::d3d9::FindFormat(static_cast<D3DFORMAT>(D3D9RendererUtility::GetD3DFormat(desc.format))))
                texelBytes = info->compressed ? 0 : info->bytesPerBlock;
        }
        if (texelBytes == 1 || texelBytes == 2 || texelBytes == 4) {
            auto* row = static_cast<uint8_t*>(locked.bits);
            // Rows advance by the pitch, since a locked row can be longer than its texels. On this
            // little-endian platform a value of 0xF800 goes into a 2-byte texel as 00 F8.
            for (uint32_t y = 0; y < height; ++y, row += locked.pitch)
                for (uint32_t x = 0; x < width; ++x) std::memcpy(row + size_t(x) * texelBytes, &value, texelBytes);
        }
        // Unlocks before the format is refused, so the E_INVALIDARG exit does not leave the level
        // locked.
        texture->UnlockRect(0);
        // Block-compressed and wider texels have no one value to repeat.
        if (texelBytes != 1 && texelBytes != 2 && texelBytes != 4) {
            texture->Release();
            return E_INVALIDARG;
        }
    }
    texture->Release();
    return hr;
}

void InitDefaultMaterial(D3DMATERIAL9* material)
{
    if (!material) return;
    std::memset(material, 0, sizeof(*material));
    material->Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material->Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
}
