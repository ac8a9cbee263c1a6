// What the particle drawing tests share: a whole back buffer read at once, and the coin burst's
// pixels found in it.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d9/D3D9Interfaces.h"

namespace bxtest {

// The back buffer as 0xRRGGBB values, row by row (empty when it cannot be read).
struct PixelFrame {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    static int Red(uint32_t c) { return (c >> 16) & 0xff; }
    static int Green(uint32_t c) { return (c >> 8) & 0xff; }
    static int Blue(uint32_t c) { return c & 0xff; }
    // The coin's gold, full or faded: red over green over blue, blue near none.
    static bool IsCoin(uint32_t c) { return Red(c) > 24 && Green(c) > Red(c) / 2 && Green(c) < Red(c) && Blue(c) < 16; }
};

inline PixelFrame ReadFrame(IDirect3DDevice9* device)
{
    PixelFrame frame;
    IDirect3DSurface9* target = nullptr;
    if (device->GetRenderTarget(0, &target) != D3D_OK) return frame;
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) ==
            D3D_OK &&
        device->GetRenderTargetData(target, copy) == D3D_OK) {
        D3DLOCKED_RECT locked{};
        if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            frame.width = static_cast<int>(desc.Width);
            frame.height = static_cast<int>(desc.Height);
            frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
            for (int y = 0; y < frame.height; ++y)
                for (int x = 0; x < frame.width; ++x) {
                    uint32_t p = 0;
                    std::memcpy(&p, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                    frame.pixels[static_cast<size_t>(y) * frame.width + x] = p & 0x00ffffffu;
                }
            copy->UnlockRect();
        }
    }
    if (copy) copy->Release();
    target->Release();
    return frame;
}

// Where the coin pixels of a frame lie.
struct CoinPixels {
    int count = 0;
    int minY = 1 << 30, maxY = -1;
    int brightest = 0;   // the largest red value among them
    double meanRed = 0.0;
};

inline CoinPixels FindCoins(const PixelFrame& frame)
{
    CoinPixels coins;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const uint32_t c = frame.At(x, y);
            if (!PixelFrame::IsCoin(c)) continue;
            ++coins.count;
            if (y < coins.minY) coins.minY = y;
            if (y > coins.maxY) coins.maxY = y;
            if (PixelFrame::Red(c) > coins.brightest) coins.brightest = PixelFrame::Red(c);
            coins.meanRed += PixelFrame::Red(c);
        }
    if (coins.count) coins.meanRed /= coins.count;
    return coins;
}

inline int NonBlack(const PixelFrame& frame)
{
    int n = 0;
    for (uint32_t p : frame.pixels) n += p != 0;
    return n;
}

} // namespace bxtest
