// DXT1-DXT5 (S3TC) blocks: decoding, and an encoder that fits endpoints along the colours'
// principal axis. DXT2 and DXT4 hold premultiplied colour; decoding divides it out again.
#include "platform/d3d9/D3DXImage.h"

#include <algorithm>
#include <cmath>

namespace d3dx {

namespace {

// Converts between one compressed 4x4 block and sixteen float colours. Colour takes 8 bytes: two
// 565 endpoints and a 2-bit palette index per texel. DXT1 has only that part; the other formats
// put 8 bytes of alpha in front of it. The encoder calls the decoder's own palette code to choose
// indices, so a change to the decoding of palettes also changes what the encoder writes.
struct Rgb {
    float r, g, b;
};

Rgb expand565(uint16_t c)
{
    return {static_cast<float>((c >> 11) & 31) / 31.0f, static_cast<float>((c >> 5) & 63) / 63.0f,
            static_cast<float>(c & 31) / 31.0f};
}

uint16_t pack565(const Rgb& c)
{
    // Rounds to the nearest step: 0.5 in green gives 0.5 * 63 + 0.5 = 32. The test v > 0 is false
    // for NaN, so NaN becomes 0 before the cast to int.
    auto q = [](float v, int max) {
        const float clamped = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
        return static_cast<int>(clamped * static_cast<float>(max) + 0.5f);
    };
    return static_cast<uint16_t>((q(c.r, 31) << 11) | (q(c.g, 63) << 5) | q(c.b, 31));
}

uint16_t read16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void write16(BYTE* p, uint16_t v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}

// Decodes the 8-byte colour part; with threeColour allowed (DXT1), c0 <= c1 selects the mode
// with a transparent fourth entry.
void decodeColourBlock(const BYTE* block, bool allowThreeColour, Color4 out[16])
{
    const uint16_t c0 = read16(block), c1 = read16(block + 2);
    const Rgb e0 = expand565(c0), e1 = expand565(c1);
    Color4 palette[4];
    palette[0] = {e0.r, e0.g, e0.b, 1.0f};
    palette[1] = {e1.r, e1.g, e1.b, 1.0f};
    // The order of the endpoints is itself the mode flag. In four-colour mode entries 2 and 3 lie
    // one third and two thirds of the way from c0 to c1; in the other mode entry 2 is the
    // midpoint.
    if (c0 > c1 || !allowThreeColour) {
        palette[2] = {(2 * e0.r + e1.r) / 3, (2 * e0.g + e1.g) / 3, (2 * e0.b + e1.b) / 3, 1.0f};
        palette[3] = {(e0.r + 2 * e1.r) / 3, (e0.g + 2 * e1.g) / 3, (e0.b + 2 * e1.b) / 3, 1.0f};
    } else {
        palette[2] = {(e0.r + e1.r) / 2, (e0.g + e1.g) / 2, (e0.b + e1.b) / 2, 1.0f};
        palette[3] = {0.0f, 0.0f, 0.0f, 0.0f};
    }
    const uint32_t indices = static_cast<uint32_t>(block[4]) | (static_cast<uint32_t>(block[5]) << 8) |
                             (static_cast<uint32_t>(block[6]) << 16) | (static_cast<uint32_t>(block[7]) << 24);
    // Two bits per texel, lowest bits first: texel 5 uses bits 10 and 11, the second pair of
    // block[5].
    for (int i = 0; i < 16; ++i) out[i] = palette[(indices >> (2 * i)) & 3];
}

// As with colour, the order selects the mode. 210 and 0 give seven steps, so entry 2 is (6 * 210 +
// 0) / 7 = 180, over 255. 0 and 100 give five steps, so entry 2 is (4 * 0 + 100) / 5 = 20, over
// 255, and entries 6 and 7 are fixed at 0 and 1.
void alphaPalette(BYTE a0, BYTE a1, float palette[8])
{
    palette[0] = a0 / 255.0f;
    palette[1] = a1 / 255.0f;
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i) palette[i + 1] = ((7 - i) * a0 + i * a1) / 7.0f / 255.0f;
    } else {
        for (int i = 1; i < 5; ++i) palette[i + 1] = ((5 - i) * a0 + i * a1) / 5.0f / 255.0f;
        palette[6] = 0.0f;
        palette[7] = 1.0f;
    }
}

// Fits a line through the opaque colours, takes its two extreme points as endpoints, then gives
// each texel the nearest palette entry.
void encodeColourBlock(const Color4 in[16], bool dxt1, BYTE* block)
{
    bool transparent[16] = {};
    bool anyTransparent = false;
    if (dxt1) {
        for (int i = 0; i < 16; ++i) {
            transparent[i] = in[i].a < 0.5f;
            anyTransparent = anyTransparent || transparent[i];
        }
    }
    // Mean and principal axis (power iteration on the covariance) of the opaque colours.
    float mean[3] = {0, 0, 0};
    int count = 0;
    for (int i = 0; i < 16; ++i) {
        if (transparent[i]) continue;
        mean[0] += in[i].r;
        mean[1] += in[i].g;
        mean[2] += in[i].b;
        ++count;
    }
    // Leaving here also keeps count above zero for the division that follows.
    if (count == 0) {
        // Every texel transparent: three-colour mode, all index 3.
        write16(block, 0);
        write16(block + 2, 0);
        block[4] = block[5] = block[6] = block[7] = 0xff;
        return;
    }
    for (float& m : mean) m /= static_cast<float>(count);
    // Upper triangle of the symmetric 3x3 matrix, in the order rr, rg, rb, gg, gb, bb. It is not
    // divided by count, because only its direction matters.
    float cov[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        if (transparent[i]) continue;
        const float d[3] = {in[i].r - mean[0], in[i].g - mean[1], in[i].b - mean[2]};
        cov[0] += d[0] * d[0]; cov[1] += d[0] * d[1]; cov[2] += d[0] * d[2];
        cov[3] += d[1] * d[1]; cov[4] += d[1] * d[2]; cov[5] += d[2] * d[2];
    }
    // Start from the covariance row of the widest channel: never orthogonal to the main axis.
    float axis[3] = {cov[0], cov[1], cov[2]};
    if (cov[3] >= cov[0] && cov[3] >= cov[5]) {
        axis[0] = cov[1]; axis[1] = cov[3]; axis[2] = cov[4];
    } else if (cov[5] >= cov[0] && cov[5] >= cov[3]) {
        axis[0] = cov[2]; axis[1] = cov[4]; axis[2] = cov[5];
    }
    // A block of one flat colour has no spread, so the covariance is near zero. The axis then only
    // needs to be finite: the projections are about zero and both endpoints land on the mean.
    if (std::fabs(axis[0]) + std::fabs(axis[1]) + std::fabs(axis[2]) < 1e-12f) axis[0] = axis[1] = axis[2] = 1.0f;
    // Each multiplication by the matrix turns the vector towards the direction of greatest spread;
    // normalising keeps it from shrinking or growing. The length test avoids dividing by zero.
    for (int iteration = 0; iteration < 8; ++iteration) {
        const float x = cov[0] * axis[0] + cov[1] * axis[1] + cov[2] * axis[2];
        const float y = cov[1] * axis[0] + cov[3] * axis[1] + cov[4] * axis[2];
        const float z = cov[2] * axis[0] + cov[4] * axis[1] + cov[5] * axis[2];
        const float len = std::sqrt(x * x + y * y + z * z);
        if (len < 1e-12f) break;
        axis[0] = x / len; axis[1] = y / len; axis[2] = z / len;
    }
    float lo = 1e30f, hi = -1e30f;
    for (int i = 0; i < 16; ++i) {
        if (transparent[i]) continue;
        // Signed distance from the mean along the axis; the smallest and largest become the
        // endpoints.
        const float t = (in[i].r - mean[0]) * axis[0] + (in[i].g - mean[1]) * axis[1] + (in[i].b - mean[2]) * axis[2];
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    const Rgb end0 = {mean[0] + axis[0] * hi, mean[1] + axis[1] * hi, mean[2] + axis[2] * hi};
    const Rgb end1 = {mean[0] + axis[0] * lo, mean[1] + axis[1] * lo, mean[2] + axis[2] * lo};
    uint16_t c0 = pack565(end0), c1 = pack565(end1);
    const bool threeColour = anyTransparent;
    // Transparent texels need c0 <= c1 so that index 3 means transparent; otherwise the larger
    // value goes first to get four colours. The swap must come before the palette is built, since
    // the indices refer to the final order.
    if (threeColour ? c0 > c1 : c0 < c1) std::swap(c0, c1);
    write16(block, c0);
    write16(block + 2, c1);

    Color4 palette[16];
    Color4 entries[4];
    {
        // Decoding a probe block with these endpoints puts palette entries 0 to 3 in its first
        // four texels, already quantised to 565 as a reader will see them.
        BYTE probe[8] = {block[0], block[1], block[2], block[3], 0xe4, 0, 0, 0};  // indices 0,1,2,3
        decodeColourBlock(probe, dxt1, palette);
        for (int k = 0; k < 4; ++k) entries[k] = palette[k];
    }
    // An opaque DXT1 block whose endpoints pack to the same value still decodes in three-colour
    // mode, so entry 3 is kept out of the search or opaque texels could turn transparent.
    const int usable = (threeColour || (dxt1 && c0 <= c1)) ? 3 : 4;
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0;
        if (transparent[i]) {
            best = 3;
        } else {
            float bestDistance = 1e30f;
            for (int k = 0; k < usable; ++k) {
                const float dr = in[i].r - entries[k].r, dg = in[i].g - entries[k].g, db = in[i].b - entries[k].b;
                const float d = dr * dr + dg * dg + db * db;
                if (d < bestDistance) {
                    bestDistance = d;
                    best = k;
                }
            }
        }
        indices |= static_cast<uint32_t>(best) << (2 * i);
    }
    block[4] = static_cast<BYTE>(indices);
    block[5] = static_cast<BYTE>(indices >> 8);
    block[6] = static_cast<BYTE>(indices >> 16);
    block[7] = static_cast<BYTE>(indices >> 24);
}

BYTE toByte(float f)
{
    const float clamped = f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;
    return static_cast<BYTE>(clamped * 255.0f + 0.5f);
}

} // namespace

void decodeDxtBlock(D3DFORMAT format, const BYTE* block, Color4 out[16])
{
    if (format == D3DFMT_DXT1) {
        decodeColourBlock(block, true, out);
        return;
    }
    // The colour half follows the 8 alpha bytes and ignores endpoint order, so it has four colours
    // whatever c0 and c1 are.
    decodeColourBlock(block + 8, false, out);
    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
        // Four bits per texel, low nibble first: texel 5 is the high nibble of block[2]. 15 maps
        // to exactly 1.
        for (int i = 0; i < 16; ++i) out[i].a = static_cast<float>((block[i / 2] >> (4 * (i & 1))) & 15) / 15.0f;
    } else {
        float palette[8];
        alphaPalette(block[0], block[1], palette);
        uint64_t bits = 0;
        // Sixteen 3-bit indices fill 48 bits and cross byte borders, so the six bytes are joined
        // before they are split.
        for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
        for (int i = 0; i < 16; ++i) out[i].a = palette[(bits >> (3 * i)) & 7];
    }
    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT4) {
        for (int i = 0; i < 16; ++i) {
            // Zero alpha cannot be divided out, so such texels keep their stored colour. The cap
            // at 1 is needed because colour and alpha are quantised separately and the colour can
            // come out larger than the alpha.
            if (out[i].a > 0.0f) {
                out[i].r = std::min(1.0f, out[i].r / out[i].a);
                out[i].g = std::min(1.0f, out[i].g / out[i].a);
                out[i].b = std::min(1.0f, out[i].b / out[i].a);
            }
        }
    }
}

void encodeDxtBlock(D3DFORMAT format, const Color4 in[16], BYTE* block)
{
    if (format == D3DFMT_DXT1) {
        encodeColourBlock(in, true, block);
        return;
    }
    Color4 colours[16];
    for (int i = 0; i < 16; ++i) {
        colours[i] = in[i];
        // Alpha is stored in its own half, so the colour fit sees opaque texels only.
        // Premultiplying uses the alpha from the input, since the copy's has just been set to 1.
        colours[i].a = 1.0f;
        if (format == D3DFMT_DXT2 || format == D3DFMT_DXT4) {
            colours[i].r *= in[i].a;
            colours[i].g *= in[i].a;
            colours[i].b *= in[i].a;
        }
    }
    encodeColourBlock(colours, false, block + 8);
    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
        // The nibbles are merged in with |=, so the bytes must start at zero.
        for (int i = 0; i < 8; ++i) block[i] = 0;
        for (int i = 0; i < 16; ++i) {
            const float a = in[i].a > 0.0f ? (in[i].a < 1.0f ? in[i].a : 1.0f) : 0.0f;
            const BYTE q = static_cast<BYTE>(a * 15.0f + 0.5f);
            block[i / 2] |= static_cast<BYTE>(q << (4 * (i & 1)));
        }
        return;
    }
    BYTE lo = 255, hi = 0;
    for (int i = 0; i < 16; ++i) {
        const BYTE a = toByte(in[i].a);
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    // Larger value first selects the seven-step palette, which includes both extremes exactly.
    block[0] = hi;
    block[1] = lo;
    uint64_t bits = 0;
    // With equal alphas the indices stay 0 and each texel reads block[0]. This also avoids the
    // other palette mode, which equal endpoints would select.
    if (hi != lo) {
        float palette[8];
        alphaPalette(hi, lo, palette);
        for (int i = 0; i < 16; ++i) {
            int best = 0;
            float bestDistance = 2.0f;
            for (int k = 0; k < 8; ++k) {
                const float d = std::fabs(palette[k] - in[i].a);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = k;
                }
            }
            bits |= static_cast<uint64_t>(best) << (3 * i);
        }
    }
    for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<BYTE>(bits >> (8 * i));
}

} // namespace d3dx
