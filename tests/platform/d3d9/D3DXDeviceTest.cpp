// D3DX on a real device (headless llvmpipe): textures from files with their mip chains, saving,
// surface-to-surface copies, sprites and drawn text checked pixel by pixel.
#include "tests/platform/d3d9/DeviceFixture.h"

#include "platform/d3d9/D3DX9.h"
#include "platform/d3d9/D3DXImage.h"

#include "support/TempDir.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

using bx::d3d9::test::DeviceTest;

namespace {

// The font tests copy this file and are skipped where it is not installed.
const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// An A8R8G8B8 image whose pixel (x, y) is 0xFF000000 | x*16 << 16 | y*16 << 8 | 0x40.
std::vector<BYTE> gradientFile(UINT w, UINT h, D3DXIMAGE_FILEFORMAT format)
{
    d3dx::Image image;
    image.width = w;
    image.height = h;
    image.format = D3DFMT_A8R8G8B8;
    std::vector<BYTE> px(static_cast<size_t>(w) * h * 4);
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x) {
            // A8R8G8B8 lies in memory as blue, green, red, alpha. The products fit in a byte for
            // coordinates up to 15, so images may be at most 16 pixels each way.
            BYTE* p = &px[(y * w + x) * 4];
            p[0] = 0x40;
            p[1] = static_cast<BYTE>(y * 16);
            p[2] = static_cast<BYTE>(x * 16);
            p[3] = 0xff;
        }
    image.surfaces.push_back(px);
    std::vector<BYTE> file;
    // A failed encode is recorded here, but the test goes on with whatever the file then holds.
    EXPECT_EQ(S_OK, d3dx::encodeImage(image, format, file));
    return file;
}

// Reads one pixel of a 32-bit texture as 0xAARRGGBB. A failed lock gives 0xdeadbeef, which shows
// up in the comparison's message. The level is unlocked before returning, so it can be locked
// again for the next pixel.
uint32_t texel(IDirect3DTexture9* texture, UINT level, UINT x, UINT y)
{
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY))) return 0xdeadbeef;
    uint32_t value;
    // Rows are Pitch bytes apart, which can be more than width * 4.
    std::memcpy(&value, static_cast<const BYTE*>(locked.pBits) + static_cast<size_t>(locked.Pitch) * y + x * 4, 4);
    texture->UnlockRect(level);
    return value;
}

// Adds to the base fixture a 256 x 96 black target, helpers that read it back, and a temporary
// directory for files.
class D3DXDeviceTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below could use a device that does not exist.
        if (HasFatalFailure()) return;
        // A wider back buffer than the fixture's, for text.
        params_.BackBufferWidth = width_ = kTargetWidth;
        params_.BackBufferHeight = height_ = kTargetHeight;
        // The new size takes effect only with the Reset. It also puts render states back to their
        // defaults, so the two states below have to be set after it.
        ASSERT_EQ(D3D_OK, device_->Reset(&params_));
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    }
    std::vector<uint32_t> Read() { return ReadTarget(); }
    // Returns the pixel without its alpha. The index assumes rows of kTargetWidth pixels and is
    // not checked against the size.
    uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[static_cast<size_t>(y) * kTargetWidth + x] & 0xffffff; }
    // The box of pixels brighter than the threshold (green channel); empty when none.
    RECT Lit(const std::vector<uint32_t>& px, int threshold = 0x40)
    {
        // The box starts inside out, so the first lit pixel sets all four sides. If none is lit,
        // right stays -1, which is what callers test. Right and bottom lie one past the last lit
        // pixel.
        RECT r = {kTargetWidth, kTargetHeight, -1, -1};
        for (int y = 0; y < static_cast<int>(kTargetHeight); ++y)
            for (int x = 0; x < static_cast<int>(kTargetWidth); ++x)
                if (static_cast<int>((px[static_cast<size_t>(y) * kTargetWidth + x] >> 8) & 0xff) > threshold) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }

    static constexpr UINT kTargetWidth = 256;
    static constexpr UINT kTargetHeight = 96;
    bxtest::TempDir dir_;
};

} // namespace

TEST_F(D3DXDeviceTest, PngFileLoadsWithFullMipChain)
{
    dir_.write("Gfx/Card.png", [] { auto f = gradientFile(16, 8, D3DXIFF_PNG); return std::string(f.begin(), f.end()); }());
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
    // The caller's path in another case and with backslashes.
    const std::string path = dir_.str() + "\\gfx\\CARD.PNG";
    // The NONPOW2 sizes keep the file's 16 x 8, and the default level count asks for mips down to
    // 1 x 1.
    ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileExA(device_, path.c_str(), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2,
                                                   D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                   D3DX_DEFAULT, 0, &info, nullptr, &texture));
    EXPECT_EQ(16u, info.Width);
    EXPECT_EQ(8u, info.Height);
    EXPECT_EQ(D3DXIFF_PNG, info.ImageFileFormat);
    EXPECT_EQ(5u, texture->GetLevelCount());                  // 16x8, 8x4, 4x2, 2x1, 1x1
    // Pixel (3, 5) has red 3 * 16 = 48 and green 5 * 16 = 80.
    EXPECT_EQ(0xff000000u | (3 * 16) << 16 | (5 * 16) << 8 | 0x40, texel(texture, 0, 3, 5));
    // Level 1 averages 2x2 blocks: x 2..3 -> 40, y 4..5 -> 72.
    EXPECT_EQ(0xff000000u | 40 << 16 | 72 << 8 | 0x40, texel(texture, 1, 1, 2));
    texture->Release();

    // D3DX_DEFAULT sizes round up to powers of two; the image is stretched over them.
    dir_.write("odd.bmp", [] { auto f = gradientFile(5, 3, D3DXIFF_BMP); return std::string(f.begin(), f.end()); }());
    // The 5 x 3 image is asked for with plain default sizes, which gives 8 x 4. The info structure
    // still reports the file's own width of 5.
    ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileExA(device_, (dir_.str() + "/odd.bmp").c_str(), D3DX_DEFAULT, D3DX_DEFAULT,
                                                   1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_POINT,
                                                   D3DX_DEFAULT, 0, &info, nullptr, &texture));
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(8u, desc.Width);
    EXPECT_EQ(4u, desc.Height);
    EXPECT_EQ(5u, info.Width);
    texture->Release();

    // A missing file gives the same error as one that cannot be decoded.
    EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXCreateTextureFromFileA(device_, (dir_.str() + "/missing.png").c_str(), &texture));
}

TEST_F(D3DXDeviceTest, DdsWithDxtMipsLoadsItsOwnChain)
{
    d3dx::Image image;
    image.format = D3DFMT_DXT5;
    image.width = image.height = 8;
    image.levels = 4;
    // Each level gets its own red: 0, 1/3, 2/3 and 1 for sizes 8, 4, 2 and 1. The colour read back
    // therefore tells which level it came from.
    for (UINT level = 0; level < 4; ++level) {
        const UINT s = d3dx::mipSize(8, level);
        std::vector<d3dx::Color4> flat(s * s, d3dx::Color4{level / 3.0f, 0.0f, 1.0f, 1.0f});
        // DXT5 stores whole 4 x 4 blocks of 16 bytes, so the 2 x 2 and 1 x 1 levels still take a
        // full block each. The size has to come from the format, not from the pixel count.
        std::vector<BYTE> bytes(d3dx::surfaceBytes(D3DFMT_DXT5, s, s));
        d3dx::encodePixels(D3DFMT_DXT5, flat.data(), s, s, bytes.data(), d3dx::rowPitch(D3DFMT_DXT5, s));
        image.surfaces.push_back(bytes);
    }
    std::vector<BYTE> file;
    ASSERT_EQ(S_OK, d3dx::encodeImage(image, D3DXIFF_DDS, file));
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileInMemoryEx(device_, file.data(), static_cast<UINT>(file.size()),
                                                          D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, D3DX_FROM_FILE, 0,
                                                          D3DFMT_FROM_FILE, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                          &info, nullptr, &texture));
    EXPECT_EQ(D3DFMT_DXT5, info.Format);
    EXPECT_EQ(4u, info.MipLevels);
    EXPECT_EQ(4u, texture->GetLevelCount());
    // The file's own level 3 (red 1.0), not one generated from level 0 (red 0).
    IDirect3DSurface9* level3 = nullptr;
    ASSERT_EQ(D3D_OK, texture->GetSurfaceLevel(3, &level3));
    std::vector<d3dx::Color4> px;
    UINT w = 0, h = 0;
    // The texel helper cannot be used on compressed data, so the surface is read through the D3DX
    // decoder as float colours.
    ASSERT_EQ(S_OK, d3dx::readSurface(level3, nullptr, px, w, h));
    EXPECT_NEAR(1.0f, px[0].r, 0.01f);
    level3->Release();
    texture->Release();

    // A truncated file is an error, not a crash.
    EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXCreateTextureFromFileInMemoryEx(device_, file.data(), 200, D3DX_DEFAULT,
                                                                       D3DX_DEFAULT, D3DX_FROM_FILE, 0, D3DFMT_UNKNOWN,
                                                                       D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                                       nullptr, nullptr, &texture));
}

TEST_F(D3DXDeviceTest, SavedTexturesReadBackEqual)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK, D3DXCreateTexture(device_, 8, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
    // Zero levels asks for the full chain: 8x4, 4x2, 2x1 and 1x1.
    EXPECT_EQ(4u, texture->GetLevelCount());
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    // Alpha, red and green all vary with the position and stay within a byte (at most 0x87, 210
    // and 180), so a lost alpha channel or swapped rows and columns would show.
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 8; ++x)
            reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + locked.Pitch * y)[x] =
                D3DCOLOR_ARGB(0x80 + x, x * 30, y * 60, 0x11);
    texture->UnlockRect(0);
    // Fills levels 1 to 3 from level 0. The DDS comparison of level 2 below needs them to hold
    // defined pixels.
    ASSERT_EQ(D3D_OK, D3DXFilterTexture(texture, nullptr, 0, D3DX_FILTER_BOX));

    for (D3DXIMAGE_FILEFORMAT format : {D3DXIFF_PNG, D3DXIFF_BMP, D3DXIFF_TGA, D3DXIFF_DDS}) {
        SCOPED_TRACE(format);
        // The suffix is the format's number, not a usual extension, so the loader has to recognise
        // the file by its contents.
        const std::string path = dir_.str() + "/saved." + std::to_string(format);
        ASSERT_EQ(D3D_OK, D3DXSaveTextureToFileA(path.c_str(), format, texture, nullptr));
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(D3D_OK, D3DXGetImageInfoFromFileA(path.c_str(), &info));
        EXPECT_EQ(8u, info.Width);
        // Of these four formats only DDS carries the mip chain.
        EXPECT_EQ(format == D3DXIFF_DDS ? 4u : 1u, info.MipLevels);
        IDirect3DTexture9* back = nullptr;
        // No filter and the same size and format, so the pixels can be compared exactly.
        ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileExA(device_, path.c_str(), D3DX_DEFAULT_NONPOW2,
                                                       D3DX_DEFAULT_NONPOW2, D3DX_FROM_FILE, 0, D3DFMT_A8R8G8B8,
                                                       D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr,
                                                       nullptr, &back));
        for (UINT y = 0; y < 4; ++y)
            for (UINT x = 0; x < 8; ++x) EXPECT_EQ(texel(texture, 0, x, y), texel(back, 0, x, y)) << x << "," << y;
        if (format == D3DXIFF_DDS) {
            // Level 2 is 2 x 1, so this is its last pixel.
            EXPECT_EQ(texel(texture, 2, 1, 0), texel(back, 2, 1, 0));
        }
        back->Release();
    }
    texture->Release();
}

TEST_F(D3DXDeviceTest, RenderTargetTextureSavesWhatWasDrawn)
{
    // The thumbnail path: draw into a default-pool render-target texture, save it as PNG.
    IDirect3DTexture9* thumbnail = nullptr;
    ASSERT_EQ(D3D_OK, D3DXCreateTexture(device_, 16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                        &thumbnail));
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(D3D_OK, thumbnail->GetSurfaceLevel(0, &surface));
    // The current target is fetched so it can be put back after the clear. Both this call and
    // GetSurfaceLevel add a reference, which is released below.
    ASSERT_EQ(D3D_OK, device_->GetRenderTarget(0, &back));
    ASSERT_EQ(D3D_OK, device_->SetRenderTarget(0, surface));
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff3366cc, 1.0f, 0);
    device_->SetRenderTarget(0, back);
    back->Release();
    surface->Release();
    ID3DXBuffer* png = nullptr;
    // A render-target texture in the default pool cannot be locked, so saving has to fetch its
    // pixels another way.
    ASSERT_EQ(D3D_OK, D3DXSaveTextureToFileInMemory(&png, D3DXIFF_PNG, thumbnail, nullptr));
    d3dx::Image image;
    ASSERT_EQ(S_OK, d3dx::decodeImage(png->GetBufferPointer(), png->GetBufferSize(), image));
    ASSERT_EQ(16u, image.width);
    uint32_t first;
    // The first four bytes read as one number must equal the clear colour, alpha included.
    std::memcpy(&first, image.surfaces[0].data(), 4);
    EXPECT_EQ(0xff3366ccu, first);
    png->Release();
    thumbnail->Release();
}

TEST_F(D3DXDeviceTest, SurfaceToSurfaceCopiesRectanglesWithFilters)
{
    // A 128x4 cursor strip of four 32-pixel frames, frame n filled with grey n*60.
    IDirect3DSurface9* strip = nullptr;
    IDirect3DSurface9* cursor = nullptr;
    ASSERT_EQ(D3D_OK, device_->CreateOffscreenPlainSurface(128, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &strip, nullptr));
    ASSERT_EQ(D3D_OK, device_->CreateOffscreenPlainSurface(32, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &cursor, nullptr));
    std::vector<d3dx::Color4> px(128 * 4);
    for (UINT i = 0; i < px.size(); ++i) {
        // The integer division comes first and gives the frame number 0 to 3, so the greys are 0,
        // 60, 120 and 180.
        const float g = ((i % 128) / 32) * 60 / 255.0f;
        px[i] = {g, g, g, 1.0f};
    }
    ASSERT_EQ(S_OK, d3dx::writeSurface(strip, nullptr, px.data(), 128, 4));
    // Columns 64 to 95 are the third frame, n = 2, so its grey is 2 * 60 = 120. Source and target
    // are both 32 x 4, as a copy without a filter wants.
    const RECT frame3 = {64, 0, 96, 4};
    ASSERT_EQ(D3D_OK, D3DXLoadSurfaceFromSurface(cursor, nullptr, nullptr, strip, nullptr, &frame3, D3DX_FILTER_NONE, 0));
    std::vector<d3dx::Color4> out;
    UINT w = 0, h = 0;
    ASSERT_EQ(S_OK, d3dx::readSurface(cursor, nullptr, out, w, h));
    EXPECT_NEAR(120 / 255.0f, out[0].g, 1e-3f);
    EXPECT_NEAR(120 / 255.0f, out.back().g, 1e-3f);

    // Triangle filter shrinking frames 1 and 2 (grey 60 and 120) side by side into 32 pixels.
    const RECT twoFrames = {32, 0, 96, 4};
    ASSERT_EQ(D3D_OK, D3DXLoadSurfaceFromSurface(cursor, nullptr, nullptr, strip, nullptr, &twoFrames,
                                                 D3DX_FILTER_TRIANGLE, 0));
    ASSERT_EQ(S_OK, d3dx::readSurface(cursor, nullptr, out, w, h));
    // 64 columns shrink to 32, so the two greys meet in the middle of the result. Its outer
    // columns lie far from that border and must keep 60 and 120 unmixed.
    EXPECT_NEAR(60 / 255.0f, out[0].g, 2e-3f);
    EXPECT_NEAR(120 / 255.0f, out[31].g, 2e-3f);
    // A source rectangle outside the surface is refused.
    const RECT outside = {100, 0, 140, 4};
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXLoadSurfaceFromSurface(cursor, nullptr, nullptr, strip, nullptr, &outside,
                                                             D3DX_FILTER_NONE, 0));
    // Saving a surface, then loading the file into another (PNG in memory).
    ID3DXBuffer* saved = nullptr;
    ASSERT_EQ(D3D_OK, D3DXSaveSurfaceToFileInMemory(&saved, D3DXIFF_PNG, cursor, nullptr, nullptr));
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3D_OK, D3DXGetImageInfoFromFileInMemory(saved->GetBufferPointer(), saved->GetBufferSize(), &info));
    EXPECT_EQ(32u, info.Width);
    // The saved cursor is 32 x 4, which fits the frame rectangle of the strip without scaling.
    ASSERT_EQ(D3D_OK, D3DXLoadSurfaceFromFileInMemory(strip, nullptr, &frame3, saved->GetBufferPointer(),
                                                      saved->GetBufferSize(), nullptr, D3DX_FILTER_NONE, 0, nullptr));
    saved->Release();
    strip->Release();
    cursor->Release();
}

TEST_F(D3DXDeviceTest, AMultisampledTargetSavesAsItsResolvedImage)
{
    // (an anti-aliased back buffer saved as a screenshot)
    IDirect3DSurface9* target = nullptr;
    // The target has four samples per pixel and is created as not lockable, so it can be saved
    // only after its samples are resolved into one image.
    ASSERT_EQ(D3D_OK, device_->CreateRenderTarget(16, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, 0, FALSE, &target,
                                                  nullptr));
    ASSERT_EQ(D3D_OK, device_->ColorFill(target, nullptr, D3DCOLOR_XRGB(0x20, 0x80, 0xC0)));
    ID3DXBuffer* saved = nullptr;
    ASSERT_EQ(D3D_OK, D3DXSaveSurfaceToFileInMemory(&saved, D3DXIFF_PNG, target, nullptr, nullptr));
    d3dx::Image image;
    ASSERT_EQ(S_OK, d3dx::decodeImage(saved->GetBufferPointer(), saved->GetBufferSize(), image));
    EXPECT_EQ(16u, image.width);
    EXPECT_EQ(8u, image.height);
    std::vector<d3dx::Color4> colours(16 * 8);
    // The pixels are decoded by the format the PNG reader reports, so the test does not depend on
    // which one that is.
    ASSERT_TRUE(d3dx::decodePixels(image.format, image.surface(0, 0).data(), d3dx::rowPitch(image.format, 16), 16, 8,
                                   colours.data()));
    // Checks a pixel inside the image, column 7 of row 5. One step of an 8-bit channel is about
    // 0.0039, so the tolerance of 0.002 does not let a value be off by one.
    EXPECT_NEAR(0x20 / 255.0f, colours[5 * 16 + 7].r, 2e-3f);
    EXPECT_NEAR(0x80 / 255.0f, colours[5 * 16 + 7].g, 2e-3f);
    EXPECT_NEAR(0xC0 / 255.0f, colours[5 * 16 + 7].b, 2e-3f);
    saved->Release();
    target->Release();
}

TEST_F(D3DXDeviceTest, SpriteDrawsTexelsOnPixels)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK, D3DXCreateTexture(device_, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + locked.Pitch * y)[x] =
                x < 2 ? 0xffff0000u : 0xff00ff00u;   // left half red, right half green
    texture->UnlockRect(0);
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3D_OK, D3DXCreateSprite(device_, &sprite));
    ASSERT_EQ(D3D_OK, device_->BeginScene());
    ASSERT_EQ(D3D_OK, sprite->Begin(D3DXSPRITE_ALPHABLEND));
    const D3DXVECTOR3 at(10, 20, 0);
    // No rectangle means the whole texture, and no centre means that the position is its top left
    // corner. It must cover columns 10 to 13 and rows 20 to 23.
    ASSERT_EQ(D3D_OK, sprite->Draw(texture, nullptr, nullptr, &at, 0xffffffff));
    const RECT rightHalf = {2, 0, 4, 4};
    const D3DXVECTOR3 second(40, 20, 0);
    // Green 0xff times grey 0x80 gives 0x80, so the two columns from 40 on must come out as
    // 0x008000.
    ASSERT_EQ(D3D_OK, sprite->Draw(texture, &rightHalf, nullptr, &second, 0xff808080));   // modulated by grey
    ASSERT_EQ(D3D_OK, sprite->End());
    device_->EndScene();
    // The target is read only after the sprite's End and the scene's end, when the batched quads
    // have been drawn.
    const std::vector<uint32_t> px = Read();
    EXPECT_TRUE(bx::d3d9::test::NearColor(At(px, 10, 20), 0xff0000));
    EXPECT_TRUE(bx::d3d9::test::NearColor(At(px, 11, 23), 0xff0000));
    EXPECT_TRUE(bx::d3d9::test::NearColor(At(px, 12, 20), 0x00ff00));
    EXPECT_TRUE(bx::d3d9::test::NearColor(At(px, 13, 23), 0x00ff00));
    // The pixels just left, right and below must stay black. An offset of half a pixel or more in
    // placing the quad would show here or at the colour border between columns 11 and 12.
    EXPECT_TRUE(bx::d3d9::test::NearColor(At(px, 9, 20), 0x000000));
    EXPECT_TRUE(bx::d3d9::test::NearColor(At(px, 14, 20), 0x000000));
    EXPECT_TRUE(bx::d3d9::test::NearColor(At(px, 10, 24), 0x000000));
    // Prints the row around the second sprite to help with a failure; no check depends on it.
    for (int x = 36; x < 46; ++x) printf("%d:%06x ", x, At(px, x, 21));
    printf("\n");
    EXPECT_TRUE(bx::d3d9::test::NearColor(At(px, 40, 20), 0x008000, 3));
    EXPECT_TRUE(bx::d3d9::test::NearColor(At(px, 42, 20), 0x000000));
    // Lost and reset pass through; the sprite works afterwards.
    EXPECT_EQ(D3D_OK, sprite->OnLostDevice());
    EXPECT_EQ(D3D_OK, sprite->OnResetDevice());
    EXPECT_EQ(D3DERR_INVALIDCALL, sprite->End());           // not begun
    sprite->Release();
    texture->Release();
}

// Adds a registered font file and a 20-pixel font on top of the device fixture.
class D3DXFontDeviceTest : public D3DXDeviceTest {
protected:
    void SetUp() override
    {
        // Skipping returns before anything is created. TearDown still runs, which is why it tests
        // the font and the path first.
        if (!std::filesystem::exists(kSystemFont)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        D3DXDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        std::filesystem::copy_file(kSystemFont, dir_.path() / "Free.ttf");
        fontPath_ = (dir_.path() / "Free.ttf").string();
        // The call returns the number of faces added, so 0 means that the file was not accepted.
        ASSERT_GT(AddFontResourceA(fontPath_.c_str()), 0);
        // A negative height asks for the size of the characters themselves; a positive one would
        // mean the line cell, with its extra space.
        D3DXFONT_DESCA desc = {-20, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                               VARIABLE_PITCH, "DejaVu Sans"};
        ASSERT_EQ(D3D_OK, D3DXCreateFontIndirect(device_, &desc, &font_));
    }
    void TearDown() override
    {
        // The font is released before its file is unregistered. The registration belongs to the
        // process, not the test, so leaving it would affect the tests that follow.
        if (font_) font_->Release();
        if (!fontPath_.empty()) RemoveFontResourceA(fontPath_.c_str());
        D3DXDeviceTest::TearDown();
    }
    // Draws white text on a cleared target and returns the pixels. The rectangle is taken by
    // value, so whatever DrawText writes to it does not reach the caller. The optional height
    // receives DrawText's own result.
    std::vector<uint32_t> Draw(const char* text, RECT rect, DWORD format, int* height = nullptr)
    {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        device_->BeginScene();
        const int h = font_->DrawTextA(nullptr, text, -1, &rect, format, 0xffffffff);
        if (height) *height = h;
        device_->EndScene();
        return Read();
    }
    // Shared edges count as inside. The inverted box that Lit gives for a black target passes too,
    // so a test also needs a check that something was drawn.
    static bool Inside(const RECT& inner, const RECT& outer)
    {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    }

    ID3DXFont* font_ = nullptr;
    std::string fontPath_;
};

TEST_F(D3DXFontDeviceTest, CentredWordLandsInTheMeasuredRectangle)
{
    RECT measured = {0, 0, static_cast<LONG>(kTargetWidth), static_cast<LONG>(kTargetHeight)};
    const DWORD format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // With DT_CALCRECT nothing is drawn; the rectangle is replaced by the one the text would take
    // up.
    const int measuredHeight = font_->DrawTextA(nullptr, "Ballot", -1, &measured, format | DT_CALCRECT, 0);
    EXPECT_GT(measuredHeight, 20);
    EXPECT_GT(measured.right - measured.left, 40);
    int drawnHeight = 0;
    const RECT box = {0, 0, static_cast<LONG>(kTargetWidth), static_cast<LONG>(kTargetHeight)};
    const std::vector<uint32_t> px = Draw("Ballot", box, format, &drawnHeight);
    const RECT lit = Lit(px);
    ASSERT_GE(lit.right, 0) << "nothing was drawn";
    EXPECT_TRUE(Inside(lit, measured)) << "lit " << lit.left << "," << lit.top << "-" << lit.right << "," << lit.bottom
                                       << " measured " << measured.left << "," << measured.top << "-" << measured.right
                                       << "," << measured.bottom;
    // Centred: the ink's middle is within a few pixels of the box's middle.
    EXPECT_NEAR(kTargetWidth / 2.0, (lit.left + lit.right) / 2.0, 4.0);
    // Uses the measured box vertically, not the ink: this word has no descenders, so its ink sits
    // above the middle of the line.
    EXPECT_NEAR(kTargetHeight / 2.0, (measured.top + measured.bottom) / 2.0, 1.0);
    EXPECT_EQ((measured.bottom - box.top), drawnHeight);     // DT_VCENTER: from the top to the text's bottom
    D3DXFONT_DESCA desc;
    ASSERT_EQ(D3D_OK, font_->GetDesc(&desc));
    // The description comes back as it was given, with the height still negative.
    EXPECT_EQ(-20, desc.Height);
    EXPECT_STREQ("DejaVu Sans", desc.FaceName);
}

TEST_F(D3DXFontDeviceTest, WordBreakStacksLinesAndClippingHoldsTextInside)
{
    RECT narrow = {8, 4, 90, static_cast<LONG>(kTargetHeight)};
    // Measuring overwrites its rectangle, so it works on a copy and the original is kept for
    // drawing.
    RECT measured = narrow;
    const int height = font_->DrawTextA(nullptr, "one two three", -1, &measured, DT_WORDBREAK | DT_CALCRECT, 0);
    TEXTMETRICA tm;
    ASSERT_TRUE(font_->GetTextMetrics(&tm));
    // Text aligned to the top returns its plain height, unlike the centred case above.
    EXPECT_EQ(height, measured.bottom - measured.top);
    // The three words do not fit in the 82 pixels from 8 to 90, so at least two lines are needed.
    EXPECT_GE(height, 2 * tm.tmHeight);
    EXPECT_LE(measured.right, 90);
    const std::vector<uint32_t> px = Draw("one two three", narrow, DT_WORDBREAK);
    const RECT lit = Lit(px);
    EXPECT_TRUE(Inside(lit, measured));
    EXPECT_GT(lit.bottom - lit.top, tm.tmHeight);              // more than one line of ink

    // A box smaller than the word: clipped to it, or spilling out with DT_NOCLIP.
    const RECT tiny = {20, 20, 40, 30};
    RECT full = tiny;
    font_->DrawTextA(nullptr, "Clipped", -1, &full, DT_NOCLIP | DT_CALCRECT, 0);
    const RECT clipped = Lit(Draw("Clipped", tiny, 0));
    ASSERT_GE(clipped.right, 0);
    EXPECT_TRUE(Inside(clipped, tiny));
    const RECT spilled = Lit(Draw("Clipped", tiny, DT_NOCLIP));
    // Checked before the containment below, which an empty picture would pass.
    EXPECT_GT(spilled.right, tiny.right);
    EXPECT_TRUE(Inside(spilled, full));
}

TEST_F(D3DXFontDeviceTest, SurvivesLostAndResetAndUsesTheCallersSprite)
{
    ASSERT_EQ(D3D_OK, font_->OnLostDevice());
    ASSERT_EQ(D3D_OK, font_->OnResetDevice());
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3D_OK, D3DXCreateSprite(device_, &sprite));
    device_->BeginScene();
    ASSERT_EQ(D3D_OK, sprite->Begin(D3DXSPRITE_ALPHABLEND));
    RECT box = {0, 0, 100, 40};
    // The text goes into the caller's open batch, so it is drawn by the sprite's End and not by
    // the font. It is green because Lit looks only at the green channel.
    EXPECT_GT(font_->DrawTextA(sprite, "Vote", 4, &box, DT_NOCLIP, 0xff00ff00), 0);
    ASSERT_EQ(D3D_OK, sprite->End());
    device_->EndScene();
    const RECT lit = Lit(Read());
    EXPECT_GE(lit.right, 0);
    EXPECT_LE(lit.right, 100);
    sprite->Release();
    // Only the byte count given is drawn.
    RECT one = {0, 0, 0, 0}, four = {0, 0, 0, 0};
    // Both rectangles start empty and are widened by measuring, so the comparison depends only on
    // the character count.
    font_->DrawTextA(nullptr, "Vote", 1, &one, DT_CALCRECT, 0);
    font_->DrawTextA(nullptr, "Vote", 4, &four, DT_CALCRECT, 0);
    EXPECT_LT(one.right, four.right);
    // Null text draws nothing and returns 0.
    EXPECT_EQ(0, font_->DrawTextA(nullptr, nullptr, 0, &one, 0, 0));
}
