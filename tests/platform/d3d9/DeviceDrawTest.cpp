// Drawing through the device: clears, primitive kinds, indices, textures, blending, depth,
// pixel placement, instancing and rendering into a texture, each checked by read-back.
#include <cstring>

#include "platform/d3d9/ShaderContract.h"
#include "tests/platform/d3d9/DeviceFixture.h"

namespace bx::d3d9::test {
namespace {

// D3DCOLOR packs 0xAARRGGBB, so these are opaque. Read-backs that still carry alpha are masked
// with 0xFFFFFF before comparing, which turns kRed into 0xFF0000.
constexpr D3DCOLOR kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                   kBlack = 0xFF000000;

// The whole target is cleared first, then a rect in another colour. Probes on both sides of the
// rect's edges show whether it landed in the right rows and kept to its half-open bounds.
TEST_F(DeviceTest, ClearFillsTargetAndHonoursRects)
{
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1.f, 0), D3D_OK);
    EXPECT_EQ(Pixel(0, 0), 0x336699u);
    EXPECT_EQ(Pixel(31, 31), 0x336699u);
    // The order is x1, y1, x2, y2, with the right and bottom edges excluded, so this covers
    // columns 4 to 11 and rows 8 to 15.
    const D3DRECT rect = {4, 8, 12, 16};
    ASSERT_EQ(device_->Clear(1, &rect, D3DCLEAR_TARGET, kRed, 1.f, 0), D3D_OK);
    // One read-back serves the four probes. Pixels lie row by row, so (x, y) is at y * 32 + x; the
    // rect's first pixel is 8 * 32 + 4 = 260.
    const auto pixels = ReadTarget();
    EXPECT_EQ(pixels[8 * 32 + 4] & 0xFFFFFF, 0xFF0000u);     // top-left corner of the rect
    EXPECT_EQ(pixels[15 * 32 + 11] & 0xFFFFFF, 0xFF0000u);   // bottom-right corner inside
    EXPECT_EQ(pixels[16 * 32 + 11] & 0xFFFFFF, 0x336699u);   // just below
    EXPECT_EQ(pixels[7 * 32 + 4] & 0xFFFFFF, 0x336699u);     // just above: rows count from the top
    // A depth clear value must lie in 0..1, so 2.0 is refused.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 2.f, 0), D3DERR_INVALIDCALL);
}

// Each primitive kind drawn from a vertex buffer fills the expected pixels with vertex colours.
TEST_F(DeviceTest, PrimitiveKindsDrawWithVertexColours)
{
    // The count is in primitives, not vertices: two list triangles take 6 vertices, while a strip
    // or fan of two takes 2 + 2 = 4.
    struct Case {
        D3DPRIMITIVETYPE type;
        UINT primitives;
        std::vector<ScreenVertex> vertices;
    };
    // The list paints part of each half, red left and green right; the strip and fan cover only
    // columns 0 to 15. The strip zigzags between the sides while the fan walks round the outline.
    // The green triangle is wound opposite to the red one, so this case relies on a cull mode that
    // keeps both windings.
    const std::vector<Case> cases = {
        {D3DPT_TRIANGLELIST, 2, {{0, 0, .5f, 1, kRed}, {16, 0, .5f, 1, kRed}, {0, 32, .5f, 1, kRed},
                                 {16, 0, .5f, 1, kGreen}, {32, 32, .5f, 1, kGreen}, {32, 0, .5f, 1, kGreen}}},
        {D3DPT_TRIANGLESTRIP, 2, {{0, 0, .5f, 1, kRed}, {16, 0, .5f, 1, kRed}, {0, 32, .5f, 1, kRed},
                                  {16, 32, .5f, 1, kRed}}},
        {D3DPT_TRIANGLEFAN, 2, {{0, 0, .5f, 1, kRed}, {16, 0, .5f, 1, kRed}, {16, 32, .5f, 1, kRed},
                                {0, 32, .5f, 1, kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        IDirect3DVertexBuffer9* vb = nullptr;
        const UINT bytes = static_cast<UINT>(c.vertices.size() * sizeof(ScreenVertex));
        ASSERT_EQ(device_->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, kScreenFvf, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
        void* data = nullptr;
        // An offset and size of 0 lock the whole buffer.
        ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, c.vertices.data(), bytes);
        vb->Unlock();
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
        device_->SetFVF(kScreenFvf);
        device_->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
        ASSERT_EQ(device_->DrawPrimitive(c.type, 0, c.primitives), D3D_OK);
        const auto pixels = ReadTarget();
        // At (4, 16) the red list triangle still reaches x = 8, so the same probe holds for the
        // three kinds.
        EXPECT_EQ(pixels[16 * 32 + 4] & 0xFFFFFF, 0xFF0000u);   // left half: the red triangles
        // On row 4 the green triangle's slanted edge is at x = 16 + 4 / 2 = 18, so column 28 is
        // well inside it. The strip and fan have no vertex beyond x = 16 and must leave that side
        // black.
        if (c.type == D3DPT_TRIANGLELIST) EXPECT_EQ(pixels[4 * 32 + 28] & 0xFFFFFF, 0x00FF00u);
        else EXPECT_EQ(pixels[16 * 32 + 28] & 0xFFFFFF, 0u);     // right half untouched
        // The buffer is unbound before it is released, so the device no longer refers to it when
        // the next case starts.
        device_->SetStreamSource(0, nullptr, 0, 0);
        vb->Release();
    }
}

// A list takes a separate pair of vertices for each line, a strip joins each vertex to the one
// before. The probes sit in the middle of segments, away from the end points, where coverage
// depends on the last-pixel rule.
TEST_F(DeviceTest, LinesCoverTheirPixels)
{
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
    device_->SetFVF(kScreenFvf);
    const ScreenVertex list[4] = {{2, 5, .5f, 1, kRed}, {20, 5, .5f, 1, kRed}, {5, 10, .5f, 1, kGreen}, {5, 30, .5f, 1, kGreen}};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_LINELIST, 2, list, sizeof(ScreenVertex)), D3D_OK);
    // Three vertices make two joined segments: down column 25, then right along row 20. The probes
    // at (25, 10) and (28, 20) check one each.
    const ScreenVertex strip[3] = {{25, 2, .5f, 1, kBlue}, {25, 20, .5f, 1, kBlue}, {30, 20, .5f, 1, kBlue}};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_LINESTRIP, 2, strip, sizeof(ScreenVertex)), D3D_OK);
    const auto pixels = ReadTarget();
    EXPECT_EQ(pixels[5 * 32 + 10] & 0xFFFFFF, 0xFF0000u);
    // The row below the red line must stay black, which shows that the line is one pixel thick and
    // not shifted down.
    EXPECT_EQ(pixels[6 * 32 + 10] & 0xFFFFFF, 0u);
    EXPECT_EQ(pixels[20 * 32 + 5] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixels[10 * 32 + 25] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixels[20 * 32 + 28] & 0xFFFFFF, 0x0000FFu);
}

// Vertex colours interpolate across a triangle as Direct3D's Gouraud shading does.
TEST_F(DeviceTest, VertexColoursInterpolate)
{
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
    // Red along the top and blue along the bottom make the colour depend on the row alone, so one
    // column is enough to check the gradient.
    const ScreenVertex v[4] = {{0, 0, .5f, 1, kRed}, {32, 0, .5f, 1, kRed}, {0, 32, .5f, 1, kBlue}, {32, 32, .5f, 1, kBlue}};
    device_->SetFVF(kScreenFvf);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
    EXPECT_TRUE(NearColor(Pixel(16, 0), 0xFF0000, 8));
    // Row 31 is 31/32 of the way down, which leaves about 255 / 32 = 8 of red and 247 of blue. The
    // tolerance of 8 is just wide enough for that.
    EXPECT_TRUE(NearColor(Pixel(16, 31), 0x0000FF, 8));
    // Half way down, red and blue are both near 127, which the tolerance accepts around 0x7C and
    // 0x83.
    EXPECT_TRUE(NearColor(Pixel(16, 16), 0x7C0083, 8));
}

// Direct3D gives a flat triangle the colour of its first vertex, while OpenGL's default convention
// takes the last one. The three probes lie near the red, blue and green corners in turn, and each
// must read red.
TEST_F(DeviceTest, FlatShadingTakesTheFirstVertexColour)
{
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
    device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    const ScreenVertex v[3] = {{0, 0, .5f, 1, kRed}, {32, 0, .5f, 1, kGreen}, {0, 32, .5f, 1, kBlue}};
    device_->SetFVF(kScreenFvf);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(ScreenVertex)), D3D_OK);
    EXPECT_EQ(Pixel(2, 2), 0xFF0000u);
    EXPECT_EQ(Pixel(2, 26), 0xFF0000u);
    EXPECT_EQ(Pixel(26, 2), 0xFF0000u);
}

// 16- and 32-bit index buffers draw the same quad; the base vertex index applies.
TEST_F(DeviceTest, IndexedDrawsWith16And32BitIndices)
{
    // The green quad starts at element 2 and white vertices surround it. If the base vertex were
    // dropped, indices 0 to 3 would reach the white padding and the green quad would not come out
    // whole.
    const ScreenVertex vertices[8] = {{0, 0, .5f, 1, kWhite},   {0, 0, .5f, 1, kWhite},   // padding for the base vertex
                                      {8, 8, .5f, 1, kGreen},   {24, 8, .5f, 1, kGreen},
                                      {8, 24, .5f, 1, kGreen},  {24, 24, .5f, 1, kGreen},
                                      {0, 0, .5f, 1, kWhite},   {0, 0, .5f, 1, kWhite}};
    IDirect3DVertexBuffer9* vb = nullptr;
    // The buffer is created with an FVF of 0, so it carries no vertex format itself; SetFVF and
    // the stream stride supply the layout at draw time.
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof(vertices), 0, 0, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
    void* data = nullptr;
    vb->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices, sizeof(vertices));
    vb->Unlock();
    for (D3DFORMAT format : {D3DFMT_INDEX16, D3DFMT_INDEX32}) {
        SCOPED_TRACE(format);
        // Bytes per index; it sizes the buffer and picks the width of the writes below.
        const UINT size = format == D3DFMT_INDEX16 ? 2 : 4;
        IDirect3DIndexBuffer9* ib = nullptr;
        ASSERT_EQ(device_->CreateIndexBuffer(6 * size, 0, format, D3DPOOL_DEFAULT, &ib, nullptr), D3D_OK);
        const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
        ib->Lock(0, 0, &data, 0);
        for (int i = 0; i < 6; ++i) {
            // The indices are written one by one because their width must match the buffer's
            // format; a plain memcpy of the 32-bit array would give a 16-bit buffer zeros between
            // the values.
            if (size == 2) static_cast<uint16_t*>(data)[i] = static_cast<uint16_t>(indices[i]);
            else static_cast<uint32_t*>(data)[i] = indices[i];
        }
        ib->Unlock();
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
        device_->SetFVF(kScreenFvf);
        device_->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
        device_->SetIndices(ib);
        // The arguments after the type are base vertex 2, lowest index 0, 4 vertices, first index
        // 0 and 2 triangles. The lowest index counts before the base is added, so indices 0 to 3
        // fetch vertices 2 to 5.
        ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 2, 0, 4, 0, 2), D3D_OK);
        const auto pixels = ReadTarget();
        EXPECT_EQ(pixels[16 * 32 + 16] & 0xFFFFFF, 0x00FF00u);
        // The quad from 8 to 24 includes pixel 8 and leaves out pixel 24, so these two probes pin
        // both of its corners.
        EXPECT_EQ(pixels[8 * 32 + 8] & 0xFFFFFF, 0x00FF00u);
        EXPECT_EQ(pixels[24 * 32 + 24] & 0xFFFFFF, 0u);
        EXPECT_EQ(pixels[4 * 32 + 4] & 0xFFFFFF, 0u);
        device_->SetIndices(nullptr);
        ib->Release();
    }
    device_->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
}

// A 2x2 texture (red, green / blue, white) over a quad with u running 0..2.
void FillTexture(IDirect3DTexture9* texture, D3DFORMAT format)
{
    // The function returns void because ASSERT_EQ needs that. A failed lock leaves only this
    // helper, and the calling test goes on.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    if (format == D3DFMT_A8R8G8B8) {
        auto* row0 = static_cast<uint32_t*>(locked.pBits);
        // Rows are Pitch bytes apart, which may be more than the width of two texels, so the step
        // is made on a byte pointer.
        auto* row1 = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + locked.Pitch);
        row0[0] = kRed; row0[1] = kGreen; row1[0] = kBlue; row1[1] = kWhite;
    } else {
        // DXT1 8x8: one solid block per quadrant (colour0 = the colour, colour1 = 0, indices 0).
        const uint16_t colors[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
        // Blocks go in the same order as the 2x2 texels: red and green on top, blue and white
        // below. Both formats therefore show the same picture at the same texture coordinates.
        for (int by = 0; by < 2; ++by)
            for (int bx = 0; bx < 2; ++bx) {
                // For a block format Pitch is the size of one row of blocks, so a single step
                // moves down four texel rows. Each DXT1 block takes 8 bytes.
                uint8_t* block = static_cast<uint8_t*>(locked.pBits) + by * locked.Pitch + bx * 8;
                const uint16_t c = colors[by * 2 + bx];
                // The colour is RGB 5:6:5 stored low byte first: red 0xF800 becomes the bytes
                // 0x00, 0xF8.
                block[0] = static_cast<uint8_t>(c); block[1] = static_cast<uint8_t>(c >> 8);
                block[2] = block[3] = 0;
                // Two index bits per texel, all zero, make each of the 16 texels use colour0.
                block[4] = block[5] = block[6] = block[7] = 0;
            }
    }
    texture->UnlockRect(0);
}

// The same quad is drawn for each pairing of two formats and three address modes, with u running
// past 1 so that the modes give different bands.
TEST_F(DeviceTest, TexturedQuadForEachFormatAndAddressMode)
{
    struct Mode {
        D3DTEXTUREADDRESS address;
        uint32_t expected[4];   // colours at u bands 0..0.5, 0.5..1, 1..1.5, 1.5..2 on the top row
    };
    // Beyond u = 1, wrap starts again at red, clamp stays on the last column (green), and mirror
    // runs backwards: green first, then red.
    const Mode modes[] = {
        {D3DTADDRESS_WRAP, {0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00}},
        {D3DTADDRESS_CLAMP, {0xFF0000, 0x00FF00, 0x00FF00, 0x00FF00}},
        {D3DTADDRESS_MIRROR, {0xFF0000, 0x00FF00, 0x00FF00, 0xFF0000}},
    };
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_DXT1}) {
        IDirect3DTexture9* texture = nullptr;
        // DXT1 stores 4x4 blocks, so four solid quadrants need 8x8 texels; the plain format does
        // it with 2x2.
        const UINT size = format == D3DFMT_DXT1 ? 8 : 2;
        ASSERT_EQ(device_->CreateTexture(size, size, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        FillTexture(texture, format);
        device_->SetTexture(0, texture);
        // Point sampling keeps each band a pure colour. Linear filtering would mix neighbouring
        // texels and break the exact comparisons.
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        // SELECTARG1 passes the first argument, by default the texture, straight through instead
        // of modulating it with the diffuse colour.
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        for (const Mode& mode : modes) {
            SCOPED_TRACE(::testing::Message() << "format " << format << " address " << mode.address);
            device_->SetSamplerState(0, D3DSAMP_ADDRESSU, mode.address);
            device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
            device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
            // Corners at -0.5 map texel edges onto pixel edges.
            const ScreenTexVertex quad[4] = {{-0.5f, -0.5f, .5f, 1, 0, 0}, {31.5f, -0.5f, .5f, 1, 2, 0},
                                             {-0.5f, 31.5f, .5f, 1, 0, 1}, {31.5f, 31.5f, .5f, 1, 2, 1}};
            device_->SetFVF(kScreenTexFvf);
            ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexVertex)), D3D_OK);
            const auto pixels = ReadTarget();
            // The probes are at x = 4, 12, 20 and 28, one in each 8-pixel band. With the quad
            // starting at -0.5, x = 20 samples u = 20.5 / 16 = 1.28, inside the third band.
            for (int band = 0; band < 4; ++band)
                EXPECT_EQ(pixels[4 * 32 + 4 + band * 8] & 0xFFFFFF, mode.expected[band]) << "band " << band;
            EXPECT_EQ(pixels[28 * 32 + 4] & 0xFFFFFF, 0x0000FFu);   // bottom-left texel is blue
        }
        device_->SetTexture(0, nullptr);
        texture->Release();
    }
}

// Two textures filled before any draw: the first draw binds only one of them, yet the second,
// bound later, still shows what was written into it.
TEST_F(DeviceTest, TextureFilledWhileUnboundShowsWhenBoundLater)
{
    // Both textures are written while nothing is bound, so the second one's contents must survive
    // a draw that does not use it.
    IDirect3DTexture9* first = nullptr;
    IDirect3DTexture9* second = nullptr;
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &first, nullptr), D3D_OK);
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &second, nullptr), D3D_OK);
    FillTexture(first, D3DFMT_A8R8G8B8);
    FillTexture(second, D3DFMT_A8R8G8B8);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetFVF(kScreenTexFvf);
    // The left half from the first texture, the right half from the second, read back at the end.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
    for (int half = 0; half < 2; ++half) {
        // The halves span -0.5 to 15.5 and 15.5 to 31.5, so they meet between pixel columns 15 and
        // 16 without overlap.
        const float x0 = half * 16.0f - 0.5f, x1 = x0 + 16.0f;
        const ScreenTexVertex quad[4] = {{x0, -0.5f, .5f, 1, 0, 0}, {x1, -0.5f, .5f, 1, 1, 0},
                                         {x0, 31.5f, .5f, 1, 0, 1}, {x1, 31.5f, .5f, 1, 1, 1}};
        device_->SetTexture(0, half == 0 ? first : second);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexVertex)), D3D_OK);
    }
    EXPECT_EQ(Pixel(4, 4), 0xFF0000u);
    // Column 20 is covered only by the second quad. Its u is (20 + 0.5 - 16) / 16 = 0.28, so the
    // red there must come from the second texture.
    EXPECT_EQ(Pixel(20, 4), 0xFF0000u);
    // Here u = 0.78 and v = 0.89, the white bottom-right texel, so more than the first row was
    // kept.
    EXPECT_EQ(Pixel(28, 28), 0xFFFFFFu);
    device_->SetTexture(0, nullptr);
    first->Release();
    second->Release();
}

// Two blend operations are compared over one blue background, using the same half-transparent red.
TEST_F(DeviceTest, AlphaBlendingMixesWithTheTarget)
{
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlue, 1.f, 0);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Source alpha is 0x80 / 255, about 0.502. Red becomes 255 * 0.502 = 0x80 and blue keeps 255 *
    // 0.498 = 0x7F.
    DrawRect(0, 0, 16, 32, 0x80FF0000);
    // MAX ignores the blend factors set above and takes the larger value per channel, so red stays
    // 0xFF instead of being scaled by alpha, and the result is 0xFF00FF.
    device_->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_MAX);
    DrawRect(16, 0, 32, 32, 0x80FF0000);
    EXPECT_TRUE(NearColor(Pixel(8, 8), 0x80007F));
    EXPECT_TRUE(NearColor(Pixel(24, 8), 0xFF00FF));
}

// The steps build on each other: the depths left by one draw decide whether the next one passes,
// so their order matters.
TEST_F(DeviceTest, DepthTestKeepsTheNearerSurface)
{
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
    DrawRect(0, 0, 32, 32, kRed, 0.2f);
    DrawRect(0, 0, 16, 32, kGreen, 0.8f);    // behind: rejected
    DrawRect(16, 0, 32, 32, kBlue, 0.1f);    // in front: drawn
    EXPECT_EQ(Pixel(8, 8), 0xFF0000u);
    EXPECT_EQ(Pixel(24, 8), 0x0000FFu);
    // With depth testing off, the green rect at 0.8 covers the red at 0.2 that rejected it before.
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    DrawRect(0, 0, 16, 32, kGreen, 0.8f);
    EXPECT_EQ(Pixel(8, 8), 0x00FF00u);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // Clear must reset depth even though depth writes are off; in OpenGL a clear obeys the depth
    // mask. If the old 0.2 stayed, both rects below would be rejected and pixel (8, 8) would still
    // be green.
    device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    DrawRect(0, 0, 32, 32, kRed, 0.5f);      // drawn, depth not written
    // Had the red rect written its 0.5, this one at 0.9 would fail. Blue at the end shows that
    // nothing was written.
    DrawRect(0, 0, 32, 32, kBlue, 0.9f);     // so this passes too
    EXPECT_EQ(Pixel(8, 8), 0x0000FFu);
}

// Direct3D 9 puts pixel centres on integer coordinates: a rectangle from 10 to 20 covers
// pixels 10..19, a point at (5, 7) lights pixel (5, 7).
TEST_F(DeviceTest, PretransformedVerticesLandOnExactPixels)
{
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
    DrawRect(10, 10, 20, 20, kWhite);
    auto pixels = ReadTarget();
    // The lambda holds pixels by reference, so after the second read-back below it looks at the
    // new image.
    auto at = [&](int x, int y) { return pixels[y * 32 + x] & 0xFFFFFF; };
    EXPECT_EQ(at(10, 10), 0xFFFFFFu);
    EXPECT_EQ(at(19, 19), 0xFFFFFFu);
    // One probe just outside each of the four sides catches a shift of a single pixel in any
    // direction.
    EXPECT_EQ(at(9, 10), 0u);
    EXPECT_EQ(at(20, 10), 0u);
    EXPECT_EQ(at(10, 9), 0u);
    EXPECT_EQ(at(10, 20), 0u);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
    const ScreenVertex point = {5, 7, .5f, 1, kGreen};
    device_->SetFVF(kScreenFvf);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(point)), D3D_OK);
    pixels = ReadTarget();
    EXPECT_EQ(at(5, 7), 0x00FF00u);
    EXPECT_EQ(at(6, 7), 0u);
    EXPECT_EQ(at(5, 8), 0u);
}

// Transformed vertices follow Direct3D's clip space: +Y is up, depth runs 0..1, and triangles
// wound clockwise on screen are front faces.
TEST_F(DeviceTest, TransformedGeometryUsesDirect3DConventions)
{
    struct Vertex { float x, y, z; D3DCOLOR color; };
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    D3DMATRIX identity{};
    // The diagonal is set by hand, since a zeroed matrix would collapse the geometry to a point.
    identity._11 = identity._22 = identity._33 = identity._44 = 1.f;
    device_->SetTransform(D3DTS_WORLD, &identity);
    D3DMATRIX shift = identity;   // moves everything right by half the target: x + 1 in clip space
    // Direct3D multiplies row vectors, so the x translation is in the fourth row. Adding 1 moves x
    // from -1..0 to 0..1, which is pixel columns 16 to 31.
    shift._41 = 1.f;
    device_->SetTransform(D3DTS_VIEW, &shift);
    // This culls triangles that run counter-clockwise on screen. A vertical flip on the way to the
    // target would reverse the windings and swap which of the two quads appears.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
    // Top-left quadrant before the shift, clockwise on screen; depth 0.9 lies inside 0..1.
    const Vertex clockwise[4] = {{-1, 1, .9f, kRed}, {0, 1, .9f, kRed}, {-1, 0, .9f, kRed}, {0, 0, .9f, kRed}};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, clockwise, sizeof(Vertex)), D3D_OK);
    // The same quadrant below, wound the other way: culled.
    const Vertex counter[4] = {{-1, 0, .5f, kGreen}, {-1, -1, .5f, kGreen}, {0, 0, .5f, kGreen}, {0, -1, .5f, kGreen}};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, counter, sizeof(Vertex)), D3D_OK);
    const auto pixels = ReadTarget();
    EXPECT_EQ(pixels[8 * 32 + 24] & 0xFFFFFF, 0xFF0000u);   // top right after the shift
    // This is where the red quad would appear if the view matrix were ignored.
    EXPECT_EQ(pixels[8 * 32 + 8] & 0xFFFFFF, 0u);
    EXPECT_EQ(pixels[24 * 32 + 24] & 0xFFFFFF, 0u);         // culled
}

// User clip planes: world space for fixed-function vertices (here through a moved view).
TEST_F(DeviceTest, ClipPlanesCutFixedFunctionGeometry)
{
    // The view is shifted so that world space and clip space differ. A plane applied in the wrong
    // space would then cut at another column.
    struct Vertex { float x, y, z; D3DCOLOR color; };
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    D3DMATRIX view{};
    view._11 = view._22 = view._33 = view._44 = 1.f;
    view._41 = 0.5f;
    device_->SetTransform(D3DTS_VIEW, &view);
    // A point is kept where a*x + b*y + c*z + d >= 0, here -x >= 0.
    const float keepLeftOfOrigin[4] = {-1.f, 0.f, 0.f, 0.f};   // keeps world x <= 0
    ASSERT_EQ(device_->SetClipPlane(0, keepLeftOfOrigin), D3D_OK);
    // SetClipPlane only stores the plane; it takes effect once its bit is set in this mask.
    device_->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
    const Vertex quad[4] = {{-2, 1, .5f, kRed}, {1, 1, .5f, kRed}, {-2, -1, .5f, kRed}, {1, -1, .5f, kRed}};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    // Pixel 20 is near clip x 0.25, which is world x -0.25 and is kept. Tested in clip space, 0.25
    // would be on the wrong side and the pixel would be black.
    EXPECT_EQ(Pixel(20, 16), 0xFF0000u);   // world x < 0 lands left of clip x 0.5 (pixel 24)
    EXPECT_EQ(Pixel(28, 16), 0u);
    device_->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
    // With the mask at 0 the same quad covers both probes, so the black pixel above was due to the
    // plane and not to the geometry.
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    EXPECT_EQ(Pixel(20, 16), 0xFF0000u);
    EXPECT_EQ(Pixel(28, 16), 0xFF0000u);
}

TEST_F(DeviceTest, FixedFunctionLightingUsesMaterialAndLight)
{
    struct Vertex { float x, y, z, nx, ny, nz; };
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    // With ambient at 0 and no emissive colour in the material, the directional light is the sole
    // source of brightness.
    device_->SetRenderState(D3DRS_AMBIENT, 0);
    D3DMATERIAL9 material{};
    // The vertices carry no colour, so the lighting takes its diffuse colour from the material.
    material.Diffuse = {1.f, 0.5f, 0.f, 1.f};
    device_->SetMaterial(&material);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.f, 1.f, 1.f, 1.f};
    light.Direction = {0.f, 0.f, 1.f};   // shining away from the viewer, onto surfaces facing -z
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
    const Vertex quad[4] = {{-1, 1, .5f, 0, 0, -1}, {1, 1, .5f, 0, 0, -1}, {-1, -1, .5f, 0, 0, -1}, {1, -1, .5f, 0, 0, -1}};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    // The normal -z faces straight into the light, so N·L is 1 and the result is the material's
    // diffuse colour: 1, 0.5, 0 gives about 0xFF7F00.
    EXPECT_TRUE(NearColor(Pixel(16, 16), 0xFF7F00));
    device_->LightEnable(0, FALSE);
    // There is no clear in between. The unlit quad has the same depth as the lit one, so it
    // replaces it only because equal depth passes the test.
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    EXPECT_EQ(Pixel(16, 16), 0u);
}

// Hardware instancing: stream 0 holds one quad, stream 1 an offset and a colour per instance.
TEST_F(DeviceTest, InstancedDrawRepeatsGeometryPerInstance)
{
    // The attribute locations go with the declaration further down: 0 is the position, 9 is
    // TEXCOORD1 with the offset, and 4 is COLOR0.
    ShaderSource vs;
    vs.glsl = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 9) in vec2 a_offset;
layout(location = 4) in vec4 a_color;
out vec4 v_COLOR0;
void main() { gl_Position = vec4(a_position.xy + a_offset, 0.5, 1.0); v_COLOR0 = a_color; }
)";
    ShaderSource ps;
    ps.glsl = R"(#version 330 core
in vec4 v_COLOR0;
out vec4 color;
void main() { color = v_COLOR0; }
)";
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    std::string errors;
    ASSERT_EQ(CreateVertexShaderFromGlsl(device_, vs, &vertexShader, &errors), D3D_OK) << errors;
    ASSERT_EQ(CreatePixelShaderFromGlsl(device_, ps, &pixelShader, &errors), D3D_OK) << errors;
    // Both shaders must exist before they can be linked as a pair.
    ASSERT_EQ(LinkShaderPair(device_, vertexShader, pixelShader, &errors), D3D_OK) << errors;

    // Stream 0 supplies the position and stream 1 the other two. The colour starts at byte 8,
    // after the two floats of the offset, which matches the layout of Instance.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                          {1, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
                                          {1, 8, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    // A quad covering the top-left eighth; instances move it right by a quarter of the target.
    const float quad[12] = {-1.f, 1.f, 0.f, -0.5f, 1.f, 0.f, -1.f, 0.5f, 0.f, -0.5f, 0.5f, 0.f};
    struct Instance { float dx, dy; D3DCOLOR color; };
    // Half a clip unit is 8 pixels. Red stays at columns 0 to 7, green moves to 8 to 15, and blue
    // moves to columns 16 to 23 and down to rows 8 to 15.
    const Instance instances[3] = {{0.f, 0.f, kRed}, {0.5f, 0.f, kGreen}, {1.0f, -0.5f, kBlue}};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    IDirect3DVertexBuffer9 *geometry = nullptr, *perInstance = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    void* data = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof(quad), 0, 0, D3DPOOL_MANAGED, &geometry, nullptr), D3D_OK);
    geometry->Lock(0, 0, &data, 0); std::memcpy(data, quad, sizeof(quad)); geometry->Unlock();
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof(instances), 0, 0, D3DPOOL_MANAGED, &perInstance, nullptr), D3D_OK);
    perInstance->Lock(0, 0, &data, 0); std::memcpy(data, instances, sizeof(instances)); perInstance->Unlock();
    ASSERT_EQ(device_->CreateIndexBuffer(sizeof(indices), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
    ib->Lock(0, 0, &data, 0); std::memcpy(data, indices, sizeof(indices)); ib->Unlock();

    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
    device_->SetVertexShader(vertexShader);
    device_->SetPixelShader(pixelShader);
    device_->SetVertexDeclaration(declaration);
    device_->SetStreamSource(0, geometry, 0, 12);
    device_->SetStreamSource(1, perInstance, 0, sizeof(Instance));
    // The low bits on the indexed stream give the number of instances, 3. On stream 1 the value 1
    // moves to the next element after each instance.
    device_->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 3);
    device_->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1);
    device_->SetIndices(ib);
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    // Four instances would read past the per-instance buffer.
    device_->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 4);
    // Three instances of 12 bytes fill the 36-byte buffer; a fourth would need 48. The call is
    // refused and the picture from the draw before it remains for the probes.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    const auto pixels = ReadTarget();
    EXPECT_EQ(pixels[4 * 32 + 4] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[4 * 32 + 12] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixels[12 * 32 + 20] & 0xFFFFFF, 0x0000FFu);
    // The blue instance would be here if its vertical offset were ignored.
    EXPECT_EQ(pixels[4 * 32 + 20] & 0xFFFFFF, 0u);

    // Stream frequencies are device state. Left as they are, later draws would still be treated as
    // instanced.
    device_->SetStreamSourceFreq(0, 1);
    device_->SetStreamSourceFreq(1, 1);
    device_->SetStreamSource(0, nullptr, 0, 0);
    device_->SetStreamSource(1, nullptr, 0, 0);
    device_->SetIndices(nullptr);
    device_->SetVertexDeclaration(nullptr);
    device_->SetVertexShader(nullptr);
    device_->SetPixelShader(nullptr);
    ib->Release();
    geometry->Release();
    perInstance->Release();
    declaration->Release();
    vertexShader->Release();
    pixelShader->Release();
}

// The alpha test of the pixel epilogue applies to compiled shaders as well as fixed function.
TEST_F(DeviceTest, AlphaTestDiscardsPixels)
{
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // The comparison is strict, so an alpha equal to the reference 0x80 would be discarded as
    // well.
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device_->SetRenderState(D3DRS_ALPHAREF, 0x80);
    DrawRect(0, 0, 16, 32, 0x40FF0000);   // alpha 0x40: discarded
    DrawRect(16, 0, 32, 32, 0xC000FF00);  // alpha 0xC0: kept
    EXPECT_EQ(Pixel(8, 8), 0u);
    EXPECT_EQ(Pixel(24, 8), 0x00FF00u);
}

// A pixel shader is drawn without the alpha test and fog while both are off: switching either
// on or off between two draws of one shader applies from the next draw.
TEST_F(DeviceTest, AlphaTestAndFogSwitchedBetweenDrawsOfOnePixelShader)
{
    // Four bands are drawn with one shader and one colour, and just the enable states change
    // between them. A variant kept over from the draw before would show up in the next band.
    ShaderSource ps;
    ps.glsl = R"(#version 330 core
in vec4 v_COLOR0;
out vec4 color;
void main() { color = v_COLOR0; }
)";
    IDirect3DPixelShader9* pixelShader = nullptr;
    std::string errors;
    ASSERT_EQ(CreatePixelShaderFromGlsl(device_, ps, &pixelShader, &errors), D3D_OK) << errors;
    // Render states are DWORDs, and the fog distances are passed as the bit pattern of a float.
    // The memcpy copies those bits without converting the value.
    auto asDword = [](float value) { DWORD bits; std::memcpy(&bits, &value, 4); return bits; };
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
    device_->SetPixelShader(pixelShader);
    // The test's function and reference and the fog settings are all in place before the first
    // draw, so that band also shows that they do nothing while the enables are off.
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device_->SetRenderState(D3DRS_ALPHAREF, 0x80);
    device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device_->SetRenderState(D3DRS_FOGCOLOR, kBlue);
    device_->SetRenderState(D3DRS_FOGSTART, asDword(0.f));
    device_->SetRenderState(D3DRS_FOGEND, asDword(1.f));
    const D3DCOLOR faint = 0x40FF0000;   // alpha 0x40: fails the test
    DrawRect(0, 0, 32, 8, faint);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    DrawRect(0, 8, 32, 16, faint);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
    DrawRect(0, 16, 32, 24, faint, 0.5f);
    device_->SetRenderState(D3DRS_FOGENABLE, FALSE);
    // The depth is the same as in the fogged band, so plain red here can only mean that fog is off
    // again.
    DrawRect(0, 24, 32, 32, faint, 0.5f);
    const std::vector<uint32_t> pixels = ReadTarget();
    // Column 16 is read in the middle of each 8-row band, at rows 4, 12, 20 and 28.
    auto at = [&](int y) { return pixels[static_cast<size_t>(y) * width_ + 16] & 0x00FFFFFFu; };
    EXPECT_EQ(at(4), 0xFF0000u);
    EXPECT_EQ(at(12), 0u);
    // At depth 0.5 the fog factor is (1 - 0.5) / (1 - 0) = 0.5, half red and half blue.
    EXPECT_TRUE(NearColor(at(20), 0x800080, 3));
    EXPECT_EQ(at(28), 0xFF0000u);
    device_->SetPixelShader(nullptr);
    pixelShader->Release();
}

// Rendering into a texture, then drawing with it, keeps the image upright.
TEST_F(DeviceTest, RenderToTextureThenDrawIt)
{
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device_->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    IDirect3DSurface9 *level = nullptr, *backBuffer = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
    // GetRenderTarget adds a reference. The pointer is kept to restore the back buffer later and
    // has to be released at the end.
    ASSERT_EQ(device_->GetRenderTarget(0, &backBuffer), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, level), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlue, 1.f, 0);
    DrawRect(0, 0, 32, 8, kRed);     // a red band along the top
    // The texture is read before it is drawn with. Two vertical flips, one when rendering and one
    // when sampling, would cancel out in the final picture, and this check tells them apart.
    auto inTexture = ReadTarget(level);
    EXPECT_EQ(inTexture[2 * 32 + 2] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(inTexture[20 * 32 + 2] & 0xFFFFFF, 0x0000FFu);
    // The texture has to stop being the render target before it is sampled, since reading and
    // writing one surface in a single draw is undefined.
    ASSERT_EQ(device_->SetRenderTarget(0, backBuffer), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
    device_->SetTexture(0, target);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    const ScreenTexVertex quad[4] = {{-0.5f, -0.5f, .5f, 1, 0, 0}, {31.5f, -0.5f, .5f, 1, 1, 0},
                                     {-0.5f, 31.5f, .5f, 1, 0, 1}, {31.5f, 31.5f, .5f, 1, 1, 1}};
    device_->SetFVF(kScreenTexFvf);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexVertex)), D3D_OK);
    // The band fills the top quarter of the texture. Row 2 samples v = 2.5 / 32 = 0.08, inside it,
    // and row 20 samples v = 0.64, in the blue part.
    EXPECT_EQ(Pixel(16, 2), 0xFF0000u);
    EXPECT_EQ(Pixel(16, 20), 0x0000FFu);
    device_->SetTexture(0, nullptr);
    level->Release();
    backBuffer->Release();
    target->Release();
}

TEST_F(DeviceTest, MultipleRenderTargetsClearTogether)
{
    D3DCAPS9 caps{};
    device_->GetDeviceCaps(&caps);
    ASSERT_GE(caps.NumSimultaneousRTs, 2u);
    IDirect3DSurface9* second = nullptr;
    ASSERT_EQ(device_->CreateRenderTarget(32, 32, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &second, nullptr), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(1, second), D3D_OK);
    // A single clear has to fill both bound targets.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.f, 0);
    EXPECT_EQ(ReadTarget(second)[5] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(Pixel(5, 0), 0x00FF00u);
    // Slot 0 must always hold a target, so null is refused there; the other slots accept null as a
    // way to unbind, as the next line does.
    EXPECT_EQ(device_->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    device_->SetRenderTarget(1, nullptr);
    second->Release();
}

// A black and a white texel are stretched to eight pixels, so the transition shows which filter
// was used.
TEST_F(DeviceTest, StretchRectFiltersPointAndLinear)
{
    IDirect3DSurface9 *source = nullptr, *dest = nullptr;
    ASSERT_EQ(device_->CreateRenderTarget(2, 1, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &source, nullptr), D3D_OK);
    ASSERT_EQ(device_->CreateRenderTarget(8, 1, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &dest, nullptr), D3D_OK);
    const RECT left = {0, 0, 1, 1}, right = {1, 0, 2, 1};
    ASSERT_EQ(device_->ColorFill(source, &left, 0xFF000000), D3D_OK);
    ASSERT_EQ(device_->ColorFill(source, &right, 0xFFFFFFFF), D3D_OK);
    ASSERT_EQ(device_->StretchRect(source, nullptr, dest, nullptr, D3DTEXF_POINT), D3D_OK);
    auto pixels = ReadTarget(dest);
    // Point filtering maps pixel 3 to 3.5 * 2 / 8 = 0.875, in the black texel, and pixel 4 to
    // 1.125, in the white one, so the edge is sharp.
    EXPECT_EQ(pixels[3] & 0xFFFFFF, 0u);
    EXPECT_EQ(pixels[4] & 0xFFFFFF, 0xFFFFFFu);
    // 4 is how some callers ask for linear filtering; so is D3DTEXF_LINEAR.
    for (DWORD filter : {DWORD{D3DTEXF_LINEAR}, DWORD{4}}) {
        ASSERT_EQ(device_->StretchRect(source, nullptr, dest, nullptr, static_cast<D3DTEXTUREFILTERTYPE>(filter)), D3D_OK);
        pixels = ReadTarget(dest);
        // Linear filtering puts pixel 3 at 0.875 - 0.5 = 0.375 between the texel centres, about
        // 0x60. The wide limits accept a blend but neither pure colour.
        const uint32_t middle = pixels[3] & 0xFF;
        EXPECT_GT(middle, 0x10u);
        EXPECT_LT(middle, 0xF0u);
        // The outer pixels sample beyond the texel centres, where the edge texel is held, so they
        // stay pure black and white.
        EXPECT_EQ(pixels[0] & 0xFFFFFF, 0u);
        EXPECT_EQ(pixels[7] & 0xFFFFFF, 0xFFFFFFu);
    }
    // The source is two pixels wide, so a right edge of 3 reaches outside it and the copy is
    // refused.
    const RECT outside = {0, 0, 3, 1};
    EXPECT_EQ(device_->StretchRect(source, &outside, dest, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
    source->Release();
    dest->Release();
}

// Pixel (table) fog blends towards the fog colour by depth after the pixel stage.
TEST_F(DeviceTest, TableFogBlendsByDepth)
{
    auto asDword = [](float value) { DWORD bits; std::memcpy(&bits, &value, 4); return bits; };
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
    device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device_->SetRenderState(D3DRS_FOGCOLOR, kBlue);
    device_->SetRenderState(D3DRS_FOGSTART, asDword(0.f));
    device_->SetRenderState(D3DRS_FOGEND, asDword(1.f));
    // The linear factor is (end - depth) / (end - start): 1 at depth 0, which leaves red
    // untouched, and 0.5 at depth 0.5, which mixes red and blue equally.
    DrawRect(0, 0, 16, 32, kRed, 0.f);      // no fog at depth 0
    DrawRect(16, 0, 32, 32, kRed, 0.5f);    // half fogged
    EXPECT_TRUE(NearColor(Pixel(8, 8), 0xFF0000));
    EXPECT_TRUE(NearColor(Pixel(24, 8), 0x800080, 3));
}

// Each face of a cube texture is sampled by direction.
TEST_F(DeviceTest, CubeTextureSamplesItsFaces)
{
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device_->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    // One distinct colour per face, in the order of D3DCUBEMAP_FACES: +X, -X, +Y, -Y, +Z, -Z. The
    // directions below follow the same order, so one index serves both arrays.
    const D3DCOLOR colors[6] = {kRed, kGreen, kBlue, kWhite, 0xFFFFFF00, 0xFF00FFFF};
    for (int face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = colors[face];
        cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
    }
    struct Vertex { float x, y, z, rhw, u, v, w; };
    // TEXCOORDSIZE3(0) gives the first coordinate set three floats instead of two, which matches
    // u, v, w in Vertex; a cube lookup needs the full direction.
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0));
    device_->SetTexture(0, cube);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    const float directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        const float* d = directions[face];
        // The four corners share one direction, so the whole quad samples the centre of a single
        // face and any pixel will do as the probe.
        const Vertex quad[4] = {{0, 0, .5f, 1, d[0], d[1], d[2]}, {32, 0, .5f, 1, d[0], d[1], d[2]},
                                {0, 32, .5f, 1, d[0], d[1], d[2]}, {32, 32, .5f, 1, d[0], d[1], d[2]}};
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
        EXPECT_EQ(Pixel(16, 16), colors[face] & 0xFFFFFFu);
    }
    device_->SetTexture(0, nullptr);
    cube->Release();
}

// SetLOD on a managed texture makes its smaller levels the ones sampled.
TEST_F(DeviceTest, TextureLevelOfDetailHidesLargerLevels)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    for (UINT level = 0; level < 2; ++level) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
        // Level 0 is 4x4 texels and level 1 is 2x2; the shift halves the size per level.
        const UINT size = 4 >> level;
        for (UINT y = 0; y < size; ++y)
            for (UINT x = 0; x < size; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                    level == 0 ? kRed : kGreen;
        texture->UnlockRect(level);
    }
    device_->SetTexture(0, texture);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // With a mip filter set, sampling may choose between levels, so red in the first draw shows
    // that level 0 was picked and not that it was the only one on offer.
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    const ScreenTexVertex quad[4] = {{0, 0, .5f, 1, 0, 0}, {32, 0, .5f, 1, 1, 0}, {0, 32, .5f, 1, 0, 1},
                                     {32, 32, .5f, 1, 1, 1}};
    device_->SetFVF(kScreenTexFvf);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexVertex)), D3D_OK);
    EXPECT_EQ(Pixel(16, 16), 0xFF0000u);   // magnified: level 0
    // SetLOD returns the previous value, 0 for a new texture. Direct3D honours it for managed
    // textures only, hence the pool chosen above.
    EXPECT_EQ(texture->SetLOD(1), 0u);
    EXPECT_EQ(texture->GetLOD(), 1u);
    // The quad is still magnified, so level 0 would be chosen again and stay red; green shows that
    // the limit set by SetLOD reached the sampler.
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexVertex)), D3D_OK);
    EXPECT_EQ(Pixel(16, 16), 0x00FF00u);
    device_->SetTexture(0, nullptr);
    texture->Release();
}

} // namespace
} // namespace bx::d3d9::test
