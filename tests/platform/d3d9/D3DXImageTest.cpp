// D3DX image codecs without a device: round trips through every written format, DDS mip
// chains and DXT blocks, pixel formats, filters, and malformed files.
#include "platform/d3d9/D3DXImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace d3dx;

namespace {

// A 7x5 A8R8G8B8 test card: distinct colours, varied alpha, odd sizes to catch row padding.
Image testCard(bool alpha)
{
    Image image;
    image.width = 7;
    image.height = 5;
    image.format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    // Rows are packed without padding, 7 * 4 = 28 bytes each, so a codec that pads rows in the
    // file must strip the padding again to match.
    std::vector<BYTE> bytes(7 * 5 * 4);
    for (UINT y = 0; y < 5; ++y)
        for (UINT x = 0; x < 7; ++x) {
            BYTE* p = &bytes[(y * 7 + x) * 4];
            // The factors keep each channel inside a byte without wrapping: blue ends at 216,
            // green at 240, red falls to 135 and alpha ends at 40 + 180 + 4 = 224.
            p[0] = static_cast<BYTE>(x * 36);         // B
            p[1] = static_cast<BYTE>(y * 60);         // G
            p[2] = static_cast<BYTE>(255 - x * 20);   // R
            p[3] = alpha ? static_cast<BYTE>(40 + x * 30 + y) : 0xff;
        }
    image.surfaces.push_back(bytes);
    return image;
}

// Takes level before face, the reverse of imageColours. A failure is reported with EXPECT because
// ASSERT needs a function returning void, so the caller goes on with whatever out holds.
std::vector<Color4> colours(const Image& image, UINT level = 0, UINT face = 0)
{
    std::vector<Color4> out;
    EXPECT_TRUE(imageColours(image, face, level, out));
    return out;
}

void expectSamePixels(const std::vector<Color4>& a, const std::vector<Color4>& b, float eps, bool compareAlpha = true)
{
    // Guards the b[i] reads below. ASSERT leaves only this helper, so the calling test carries on
    // after a mismatch.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].r, b[i].r, eps) << "pixel " << i;
        EXPECT_NEAR(a[i].g, b[i].g, eps) << "pixel " << i;
        EXPECT_NEAR(a[i].b, b[i].b, eps) << "pixel " << i;
        if (compareAlpha) {
            EXPECT_NEAR(a[i].a, b[i].a, eps) << "pixel " << i;
        }
    }
}

} // namespace

TEST(D3DXImage, EveryWrittenFormatReadsBackTheSamePixels)
{
    // alpha picks the card to encode and also decides whether alpha is compared; eps is the
    // allowed difference per channel on a 0 to 1 scale.
    struct Case { D3DXIMAGE_FILEFORMAT format; bool alpha; float eps; };
    // HDR shares one exponent between the channels: where the brightest is 1.0, a mantissa step is
    // 2 / 256 = 0.0078, which the 0.01 tolerance just covers.
    const Case cases[] = {
        {D3DXIFF_PNG, true, 0.0f}, {D3DXIFF_PNG, false, 0.0f}, {D3DXIFF_BMP, true, 0.0f}, {D3DXIFF_BMP, false, 0.0f},
        {D3DXIFF_DIB, false, 0.0f}, {D3DXIFF_TGA, true, 0.0f}, {D3DXIFF_TGA, false, 0.0f}, {D3DXIFF_DDS, true, 0.0f},
        {D3DXIFF_PPM, false, 0.0f}, {D3DXIFF_PFM, false, 1e-6f}, {D3DXIFF_HDR, false, 0.01f},
        {D3DXIFF_JPG, false, 0.3f},                   // lossy: close, not equal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "file format " << c.format << (c.alpha ? " with alpha" : ""));
        const Image card = testCard(c.alpha);
        std::vector<BYTE> file;
        ASSERT_EQ(S_OK, encodeImage(card, c.format, file));
        D3DXIMAGE_INFO info;
        ASSERT_EQ(S_OK, readImageInfo(file.data(), file.size(), info));
        EXPECT_EQ(7u, info.Width);
        EXPECT_EQ(5u, info.Height);
        // A file written as DIB is reported as BMP; the other formats must report themselves.
        EXPECT_EQ(c.format == D3DXIFF_DIB ? D3DXIFF_BMP : c.format, info.ImageFileFormat);
        Image back;
        ASSERT_EQ(S_OK, decodeImage(file.data(), file.size(), back));
        // Both sides go through imageColours, so the decoder may choose another pixel layout than
        // the card's and still match.
        expectSamePixels(colours(card), colours(back), c.eps, c.alpha);
    }
}

TEST(D3DXImage, InfoReportsTheFilesPixelFormat)
{
    std::vector<BYTE> file;
    D3DXIMAGE_INFO info;
    ASSERT_EQ(S_OK, encodeImage(testCard(true), D3DXIFF_PNG, file));
    ASSERT_EQ(S_OK, readImageInfo(file.data(), file.size(), info));
    EXPECT_EQ(D3DFMT_A8R8G8B8, info.Format);
    EXPECT_EQ(1u, info.MipLevels);
    EXPECT_EQ(D3DRTYPE_TEXTURE, info.ResourceType);
    // The buffer is reused, so encodeImage has to replace its contents: with the PNG bytes still
    // in front, the reader would not see a TGA.
    ASSERT_EQ(S_OK, encodeImage(testCard(false), D3DXIFF_TGA, file));
    ASSERT_EQ(S_OK, readImageInfo(file.data(), file.size(), info));
    EXPECT_EQ(D3DFMT_R8G8B8, info.Format);
    ASSERT_EQ(S_OK, encodeImage(testCard(false), D3DXIFF_JPG, file));
    ASSERT_EQ(S_OK, readImageInfo(file.data(), file.size(), info));
    EXPECT_EQ(D3DFMT_X8R8G8B8, info.Format);
    EXPECT_EQ(D3DXIFF_JPG, info.ImageFileFormat);
}

TEST(D3DXImage, DdsKeepsMipChainsInDxtFormats)
{
    for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
        SCOPED_TRACE(format);
        // 16x8 with 5 levels: 16x8, 8x4, 4x2, 2x1, 1x1; each level a flat colour.
        Image image;
        image.format = format;
        image.width = 16;
        image.height = 8;
        image.levels = 5;
        for (UINT level = 0; level < 5; ++level) {
            // mipSize halves per level but stops at 1, so level 4 is 1x1 although 8 >> 4 is 0.
            const UINT w = mipSize(16, level), h = mipSize(8, level);
            // Red rises by 0.25 per level while green falls, so a level read from the wrong offset
            // shows up as a wrong colour.
            std::vector<Color4> flat(w * h, Color4{level / 4.0f, 1.0f - level / 4.0f, 0.5f, 1.0f});
            // Block formats are stored in whole 4x4 blocks, so even the 2x1 and 1x1 levels take a
            // full one. The 13 blocks make a file of 128 + 104 = 232 bytes for DXT1 and 128 + 208
            // = 336 for the others.
            std::vector<BYTE> bytes(surfaceBytes(format, w, h));
            ASSERT_TRUE(encodePixels(format, flat.data(), w, h, bytes.data(), rowPitch(format, w)));
            image.surfaces.push_back(bytes);
        }
        std::vector<BYTE> file;
        ASSERT_EQ(S_OK, encodeImage(image, D3DXIFF_DDS, file));
        // 8 blocks, 2 blocks, then three 1-block levels behind the 128-byte header.
        EXPECT_EQ(128u + 13 * (format == D3DFMT_DXT1 ? 8 : 16), file.size());
        D3DXIMAGE_INFO info;
        ASSERT_EQ(S_OK, readImageInfo(file.data(), file.size(), info));
        EXPECT_EQ(format, info.Format);
        EXPECT_EQ(5u, info.MipLevels);
        Image back;
        ASSERT_EQ(S_OK, decodeImage(file.data(), file.size(), back));
        ASSERT_EQ(5u, back.levels);
        for (UINT level = 0; level < 5; ++level) {
            const std::vector<Color4> px = colours(back, level);
            // The count is in texels, not padded blocks: 2 for the 2x1 level, not 16.
            ASSERT_EQ(mipSize(16, level) * mipSize(8, level), px.size());
            // Rounding red to 5 bits costs at most 1 / 62 = 0.016, so 0.02 allows for that but not
            // for a neighbouring level, 0.25 away.
            EXPECT_NEAR(level / 4.0f, px[0].r, 0.02f);
            EXPECT_NEAR(1.0f - level / 4.0f, px.back().g, 0.02f);
        }
        // A file cut short inside the last level is refused.
        file.resize(file.size() - 1);
        // The last level is a single block, so one lost byte makes it incomplete. The four whole
        // levels before it must not count as a success.
        EXPECT_EQ(D3DXERR_INVALIDDATA, decodeImage(file.data(), file.size(), back));
    }
}

TEST(D3DXImage, DdsCubeMapHasSixFaces)
{
    Image cube;
    cube.format = D3DFMT_A8R8G8B8;
    cube.width = cube.height = 4;
    cube.faces = 6;
    cube.type = D3DRTYPE_CUBETEXTURE;
    // Each face is 64 bytes of one value, from 0 for face 0 to 200 for face 5, so a lost or
    // swapped last face changes the byte checked at the end.
    for (UINT face = 0; face < 6; ++face) cube.surfaces.emplace_back(4 * 4 * 4, static_cast<BYTE>(face * 40));
    std::vector<BYTE> file;
    ASSERT_EQ(S_OK, encodeImage(cube, D3DXIFF_DDS, file));
    D3DXIMAGE_INFO info;
    ASSERT_EQ(S_OK, readImageInfo(file.data(), file.size(), info));
    EXPECT_EQ(D3DRTYPE_CUBETEXTURE, info.ResourceType);
    Image back;
    ASSERT_EQ(S_OK, decodeImage(file.data(), file.size(), back));
    ASSERT_EQ(6u, back.faces);
    EXPECT_EQ(5 * 40, back.surface(5, 0)[0]);
}

TEST(D3DXImage, DxtBlocksReproduceTwoColourBlocksAndAlpha)
{
    Color4 in[16];
    // Texels 0, 3, 6, 9, 12 and 15 are blue, the rest red. Both colours fit R5G6B5 exactly, so as
    // block endpoints they lose nothing and the tolerance can be tiny.
    for (int i = 0; i < 16; ++i) in[i] = (i % 3) ? Color4{1, 0, 0, 1} : Color4{0, 0, 1, 1};
    BYTE block[16];
    Color4 out[16];
    encodeDxtBlock(D3DFMT_DXT1, in, block);
    decodeDxtBlock(D3DFMT_DXT1, block, out);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(in[i].r, out[i].r, 1e-6f);
        EXPECT_NEAR(in[i].b, out[i].b, 1e-6f);
    }
    // DXT1 one-bit alpha: transparent texels decode as transparent black.
    in[5].a = 0.0f;
    encodeDxtBlock(D3DFMT_DXT1, in, block);
    decodeDxtBlock(D3DFMT_DXT1, block, out);
    EXPECT_EQ(0.0f, out[5].a);
    // Texel 4 is red like texel 5 but opaque, so transparency must not spread to its neighbour.
    EXPECT_EQ(1.0f, out[4].a);
    // DXT5 alpha ramp keeps its ends exactly.
    for (int i = 0; i < 16; ++i) in[i] = {0.5f, 0.5f, 0.5f, i / 15.0f};
    encodeDxtBlock(D3DFMT_DXT5, in, block);
    decodeDxtBlock(D3DFMT_DXT5, block, out);
    EXPECT_EQ(0.0f, out[0].a);
    EXPECT_EQ(1.0f, out[15].a);
    // Eight alpha values spread from 0 to 1 lie 1/7 apart, so the nearest is at most 1/14 away.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(in[i].a, out[i].a, 1.0f / 14);
}

TEST(D3DXImage, PixelFormatsRoundTrip)
{
    // Thirds are exact in 4, 8, 10 and 16 bits (5/15, 85/255, 341/1023, 21845/65535) but not in 5,
    // while 1 and 0 test both ends of the range.
    const Color4 c = {1.0f, 0.0f, 1.0f / 3, 2.0f / 3};
    // For the integer formats eps is one step of the coarsest colour channel. alpha says whether
    // alpha is compared; the single bit of A1R5G5B5 could not hold 2/3.
    struct Case { D3DFORMAT format; float eps; bool alpha; };
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 1 / 255.f, true}, {D3DFMT_X8R8G8B8, 1 / 255.f, false}, {D3DFMT_R8G8B8, 1 / 255.f, false},
        {D3DFMT_R5G6B5, 1 / 31.f, false}, {D3DFMT_A1R5G5B5, 1 / 31.f, false}, {D3DFMT_A4R4G4B4, 1 / 15.f, true},
        {D3DFMT_A8B8G8R8, 1 / 255.f, true}, {D3DFMT_A2R10G10B10, 1 / 1023.f, false},
        {D3DFMT_A16B16G16R16, 1 / 65535.f, true}, {D3DFMT_A16B16G16R16F, 1e-3f, true},
        {D3DFMT_A32B32G32R32F, 0.0f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.format);
        BYTE bytes[16] = {};
        ASSERT_TRUE(encodePixels(k.format, &c, 1, 1, bytes, 16));
        Color4 back;
        ASSERT_TRUE(decodePixels(k.format, bytes, 16, 1, 1, &back));
        EXPECT_NEAR(c.r, back.r, k.eps);
        EXPECT_NEAR(c.g, back.g, k.eps);
        EXPECT_NEAR(c.b, back.b, k.eps);
        if (k.alpha) {
            EXPECT_NEAR(c.a, back.a, k.eps);
        }
    }
    // A8R8G8B8 is B, G, R, A in memory.
    BYTE bgra[4];
    // 0.5 * 255 = 127.5 must round up to 128, so green also pins down the rounding.
    const Color4 orange = {1.0f, 0.5f, 0.0f, 1.0f};
    encodePixels(D3DFMT_A8R8G8B8, &orange, 1, 1, bgra, 4);
    EXPECT_EQ(0, bgra[0]);
    EXPECT_EQ(128, bgra[1]);
    EXPECT_EQ(255, bgra[2]);
    EXPECT_EQ(255, bgra[3]);
    // L8 takes the luminance; A8 reads back as black with alpha.
    BYTE l8 = 0;
    const Color4 green = {0, 1, 0, 1};
    encodePixels(D3DFMT_L8, &green, 1, 1, &l8, 1);
    // 0.7154 * 255 = 182.4, which rounds to 182.
    EXPECT_EQ(static_cast<BYTE>(0.7154f * 255 + 0.5f), l8);
}

TEST(D3DXImage, FiltersScaleAsTheyShould)
{
    // 4x1 black-white-black-white shrunk to 2x1: box averages, point picks.
    const Color4 src[4] = {{0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}};
    Color4 dst[2];
    resample(src, 4, 1, dst, 2, 1, D3DX_FILTER_BOX);
    EXPECT_NEAR(0.5f, dst[0].r, 1e-6f);
    EXPECT_NEAR(0.5f, dst[1].r, 1e-6f);
    // The centre of texel 0 maps to (0 + 0.5) * 4 / 2 = 1.0, hence source texel 1, which is white.
    resample(src, 4, 1, dst, 2, 1, D3DX_FILTER_POINT);
    EXPECT_EQ(1.0f, dst[0].r);           // centre of destination texel 0 lies in source texel 1
    // NONE copies without scaling; what lies outside the source is transparent black.
    Color4 wide[6];
    // Texels 0 to 3 are copied one to one; 4 and 5 have no source.
    resample(src, 4, 1, wide, 6, 1, D3DX_FILTER_NONE);
    EXPECT_EQ(1.0f, wide[3].r);
    EXPECT_EQ(0.0f, wide[5].a);
    // Linear enlargement interpolates between neighbours.
    const Color4 two[2] = {{0, 0, 0, 1}, {1, 1, 1, 1}};
    Color4 four[4];
    // Destination centres map to source positions -0.25, 0.25, 0.75 and 1.25. The outer two clamp
    // to the edge texel; wrapping around would give 0.25 and 0.75 there.
    resample(two, 2, 1, four, 4, 1, D3DX_FILTER_LINEAR);
    EXPECT_NEAR(0.0f, four[0].r, 1e-6f);
    EXPECT_NEAR(0.25f, four[1].r, 1e-6f);
    EXPECT_NEAR(0.75f, four[2].r, 1e-6f);
    EXPECT_NEAR(1.0f, four[3].r, 1e-6f);
}

TEST(D3DXImage, MalformedAndTruncatedFilesAreRefused)
{
    std::vector<std::vector<BYTE>> files;
    // BMP must stay second in this list, because files[1] is patched as a BMP further down.
    for (D3DXIMAGE_FILEFORMAT f : {D3DXIFF_PNG, D3DXIFF_BMP, D3DXIFF_TGA, D3DXIFF_DDS, D3DXIFF_JPG, D3DXIFF_PPM, D3DXIFF_HDR}) {
        std::vector<BYTE> file;
        ASSERT_EQ(S_OK, encodeImage(testCard(true), f, file));
        files.push_back(file);
    }
    Image image;
    for (const std::vector<BYTE>& file : files) {
        // (PNG and JPEG decode fully without their last trailer bytes, so cuts stop earlier.)
        for (size_t cut : {size_t(1), size_t(10), file.size() / 2, file.size() - 20}) {
            // Only failure is required, not a particular code. Each file must be at least 20 bytes
            // long, or the size_t subtraction in the last cut would wrap.
            const HRESULT hr = decodeImage(file.data(), cut, image);
            EXPECT_TRUE(FAILED(hr)) << "first bytes " << int(file[0]) << " cut at " << cut;
        }
    }
    // A BMP header claiming a huge size with no pixels behind it.
    std::vector<BYTE> bmp = files[1];
    // Bytes 18 to 21 hold the BMP width, low byte first, so it becomes 0x00ffffff = 16777215. The
    // zero top byte keeps it positive, which makes this a test of size and not of sign.
    bmp[18] = bmp[19] = bmp[20] = 0xff;
    bmp[21] = 0x00;
    EXPECT_EQ(D3DXERR_INVALIDDATA, decodeImage(bmp.data(), bmp.size(), image));
    const BYTE garbage[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(D3DXERR_INVALIDDATA, decodeImage(garbage, sizeof(garbage), image));
    D3DXIMAGE_INFO info;
    EXPECT_EQ(D3DXERR_INVALIDDATA, readImageInfo(garbage, sizeof(garbage), info));
    // A null pointer is a caller's error and has its own code, distinct from bad file contents.
    EXPECT_EQ(D3DERR_INVALIDCALL, decodeImage(nullptr, 0, image));
}

TEST(D3DXImage, TgaRunLengthAndBottomUpFiles)
{
    // A 3x2 run-length TGA, bottom-up: one run of 3 red, then 3 raw pixels.
    std::vector<BYTE> tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0,
                             0x82, 0, 0, 255,                              // 3 x red (B, G, R)
                             0x02, 255, 0, 0, 0, 255, 0, 0, 0, 0};          // blue, green, black
    Image image;
    // In a packet's first byte the top bit marks a run and the low seven bits hold the count minus
    // one: 0x82 is a run of 3, 0x02 is 3 raw pixels.
    ASSERT_EQ(S_OK, decodeImage(tga.data(), tga.size(), image));
    // Decoded pixels run from the top row down, so px[0] to px[2] come from the second row in the
    // file and px[3] to px[5] from the first.
    const std::vector<Color4> px = colours(image);
    // The first row in the file is the bottom row.
    EXPECT_EQ(1.0f, px[3].r);
    EXPECT_EQ(1.0f, px[0].b);
    EXPECT_EQ(1.0f, px[1].g);
    // A run longer than the image is refused.
    tga[18] = 0x87;
    // Byte 18 is the first packet after the 18-byte header; 0x87 asks for 8 pixels where the image
    // has 6.
    EXPECT_EQ(D3DXERR_INVALIDDATA, decodeImage(tga.data(), tga.size(), image));
}
