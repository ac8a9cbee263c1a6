// Resampling for D3DX loads and mip levels: point, bilinear and area-averaging (box and
// triangle) filters, separable, with optional sRGB decoding around the filter.
#include "platform/d3d9/D3DXImage.h"

#include <algorithm>
#include <cmath>

namespace d3dx {

namespace {

// Resizes Color4 images by precomputing, for each destination column and row, which source texels
// contribute and how much. The resampler applies the column lists first and the row lists second,
// so the cost grows with the sum of the two footprints, not their product. Optional sRGB
// conversion happens on a copy before filtering and on the result afterwards. Mip generation is a
// thin layer that adjusts the filter choice and calls the same resampler.
struct Tap {
    UINT index;
    float weight;
};

// For each destination column (or row): the source taps and weights. Edges clamp, which for
// these kernels equals the mirrored edge.
std::vector<std::vector<Tap>> weights(UINT srcSize, UINT dstSize, DWORD kind)
{
    std::vector<std::vector<Tap>> out(dstSize);
    const double scale = static_cast<double>(srcSize) / dstSize;
    for (UINT d = 0; d < dstSize; ++d) {
        std::vector<Tap>& taps = out[d];
        // Texel centres lie at half positions: shrinking 4 to 2 gives a scale of 2 and centres 1
        // and 3 in source units.
        const double centre = (d + 0.5) * scale;
        if (kind == D3DX_FILTER_POINT || srcSize == dstSize) {
            // With equal sizes this is a plain copy, as each centre d + 0.5 truncates to d. The
            // minimum guards against rounding up to srcSize.
            const UINT s = std::min<UINT>(static_cast<UINT>(centre), srcSize - 1);
            taps.push_back({s, 1.0f});
        } else if (kind == D3DX_FILTER_LINEAR || scale < 1.0) {
            // Box and triangle also land here when enlarging. Going from 2 to 4, d = 1 has centre
            // 0.75 and pos 0.25, so texel 0 weighs 0.75 and texel 1 weighs 0.25. At d = 0 pos is
            // -0.25 and both taps clamp to texel 0.
            const double pos = centre - 0.5;
            const double floorPos = std::floor(pos);
            const double frac = pos - floorPos;
            const long i0 = static_cast<long>(floorPos);
            auto clampIndex = [&](long i) { return static_cast<UINT>(std::clamp<long>(i, 0, static_cast<long>(srcSize) - 1)); };
            taps.push_back({clampIndex(i0), static_cast<float>(1.0 - frac)});
            taps.push_back({clampIndex(i0 + 1), static_cast<float>(frac)});
        } else {
            // Area average over the destination texel's footprint.
            const double lo = d * scale, hi = (d + 1) * scale;
            for (UINT s = static_cast<UINT>(lo); s < srcSize && s < hi; ++s) {
                const double overlap = std::min<double>(hi, s + 1) - std::max<double>(lo, s);
                // Dividing by the footprint width makes the weights add up to 1. Going from 3 to
                // 2, the first texel covers 0 to 1.5: source 0 gets 1 / 1.5 and source 1 gets 0.5
                // / 1.5.
                if (overlap > 0) taps.push_back({s, static_cast<float>(overlap / scale)});
            }
            // A destination texel without taps would come out as transparent black, so it gets its
            // nearest source texel.
            if (taps.empty()) taps.push_back({std::min<UINT>(static_cast<UINT>(lo), srcSize - 1), 1.0f});
        }
    }
    return out;
}

// Near black the curve is a straight line, so zero and small negative values do not reach pow;
// toSrgb is the inverse.
float toLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float toSrgb(float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f; }

} // namespace

void resample(const Color4* src, UINT sw, UINT sh, Color4* dst, UINT dw, UINT dh, DWORD filter)
{
    if (filter == D3DX_DEFAULT) filter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;
    // The low 16 bits name the filter and the higher ones carry flags. A value outside the known
    // range, zero included, becomes the triangle filter.
    DWORD kind = filter & 0xffff;
    if (kind < D3DX_FILTER_NONE || kind > D3DX_FILTER_BOX) kind = D3DX_FILTER_TRIANGLE;

    // Declared at function scope because src may point into it until the filter has finished.
    std::vector<Color4> linear;
    if (filter & D3DX_FILTER_SRGB_IN) {
        linear.assign(src, src + static_cast<size_t>(sw) * sh);
        for (Color4& c : linear) c = {toLinear(c.r), toLinear(c.g), toLinear(c.b), c.a};
        src = linear.data();
    }

    if (kind == D3DX_FILTER_NONE) {
        // No scaling: copy what overlaps; the rest is transparent black.
        for (UINT y = 0; y < dh; ++y)
            for (UINT x = 0; x < dw; ++x)
                dst[static_cast<size_t>(y) * dw + x] =
                    (x < sw && y < sh) ? src[static_cast<size_t>(y) * sw + x] : Color4{0, 0, 0, 0};
    } else {
        const auto wx = weights(sw, dw, kind), wy = weights(sh, dh, kind);
        // Holds the half-finished image, dw wide but still sh high; the second pass picks its rows
        // by source index.
        std::vector<Color4> rows(static_cast<size_t>(dw) * sh);
        for (UINT y = 0; y < sh; ++y) {
            const Color4* in = src + static_cast<size_t>(y) * sw;
            Color4* out = rows.data() + static_cast<size_t>(y) * dw;
            for (UINT x = 0; x < dw; ++x) {
                Color4 sum = {0, 0, 0, 0};
                for (const Tap& t : wx[x]) {
                    const Color4& c = in[t.index];
                    sum.r += c.r * t.weight; sum.g += c.g * t.weight; sum.b += c.b * t.weight; sum.a += c.a * t.weight;
                }
                out[x] = sum;
            }
        }
        for (UINT y = 0; y < dh; ++y) {
            Color4* out = dst + static_cast<size_t>(y) * dw;
            for (UINT x = 0; x < dw; ++x) {
                Color4 sum = {0, 0, 0, 0};
                for (const Tap& t : wy[y]) {
                    const Color4& c = rows[static_cast<size_t>(t.index) * dw + x];
                    sum.r += c.r * t.weight; sum.g += c.g * t.weight; sum.b += c.b * t.weight; sum.a += c.a * t.weight;
                }
                out[x] = sum;
            }
        }
    }

    if (filter & D3DX_FILTER_SRGB_OUT) {
        for (size_t i = 0, n = static_cast<size_t>(dw) * dh; i < n; ++i)
            dst[i] = {toSrgb(dst[i].r), toSrgb(dst[i].g), toSrgb(dst[i].b), dst[i].a};
    }
}

std::vector<Color4> nextMipLevel(const std::vector<Color4>& src, UINT sw, UINT sh, UINT dw, UINT dh, DWORD filter)
{
    if (filter == D3DX_DEFAULT) filter = D3DX_FILTER_BOX;
    // Without this, NONE would crop the top left corner of the larger level instead of shrinking
    // it. The flag bits are kept.
    if ((filter & 0xffff) == D3DX_FILTER_NONE) filter = (filter & ~0xffffu) | D3DX_FILTER_POINT;
    std::vector<Color4> out(static_cast<size_t>(dw) * dh);
    resample(src.data(), sw, sh, out.data(), dw, dh, filter);
    return out;
}

} // namespace d3dx
