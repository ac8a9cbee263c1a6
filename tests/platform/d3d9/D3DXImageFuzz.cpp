// Fuzz target: every image reader behind D3DX (PNG, JPEG, BMP, TGA, DDS, PPM/PFM, HDR) on
// arbitrary bytes, header only and full decode, then the conversions a texture load would do.
#include "platform/d3d9/D3DXImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    D3DXIMAGE_INFO info;
    d3dx::readImageInfo(data, size, info);
    d3dx::Image image;
    if (FAILED(d3dx::decodeImage(data, size, image))) return 0;
    std::vector<d3dx::Color4> pixels;
    for (UINT face = 0; face < image.faces; ++face)
        for (UINT level = 0; level < image.levels; ++level) d3dx::imageColours(image, face, level, pixels);
    if (d3dx::imageColours(image, 0, 0, pixels) && image.width <= 256 && image.height <= 256) {
        std::vector<d3dx::Color4> half(static_cast<size_t>((image.width + 1) / 2) * ((image.height + 1) / 2));
        d3dx::resample(pixels.data(), image.width, image.height, half.data(), (image.width + 1) / 2,
                       (image.height + 1) / 2, D3DX_DEFAULT);
    }
    return 0;
}
