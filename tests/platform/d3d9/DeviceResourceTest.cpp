// Resources: format support, locks and their bounds, draw range checks, capabilities.
#include <cstring>

#include "tests/platform/d3d9/DeviceFixture.h"

namespace bx::d3d9::test {
namespace {

// Drives a Direct3D 9 device and its parent object through resource creation, locks, draws and
// state calls, and compares the result codes and the values read back with what callers may rely
// on. Each test gets device_ and d3d_ from the DeviceTest fixture and makes its own textures,
// buffers and declarations. Refusals are tested beside the nearest accepted call, so a limit that
// moves by one shows up. ASSERT guards the calls whose result is dereferenced later, and EXPECT
// covers the rest so that one run reports several mismatches.
TEST_F(DeviceTest, FormatsAreCreatedWhereGlHoldsThemAndRefusedOtherwise)
{
    // Each format here must pass both the query and the creation, so that CheckDeviceFormat never
    // promises a texture CreateTexture then denies.
    const D3DFORMAT creatable[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,
                                   D3DFMT_L8, D3DFMT_A8, D3DFMT_A8L8, D3DFMT_L16, D3DFMT_G16R16, D3DFMT_A16B16G16R16,
                                   D3DFMT_R16F, D3DFMT_A16B16G16R16F, D3DFMT_R32F, D3DFMT_A32B32G32R32F,
                                   D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5, D3DFMT_V8U8};
    for (D3DFORMAT format : creatable) {
        SCOPED_TRACE(format);
        EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, format), D3D_OK);
        IDirect3DTexture9* texture = nullptr;
        // A level count of 0 asks for the full mip chain: 8x8, 4x4, 2x2 and 1x1, which gives the 4
        // levels expected below.
        ASSERT_EQ(device_->CreateTexture(8, 8, 0, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        EXPECT_EQ(texture->GetLevelCount(), 4u);
        texture->Release();
    }
    // The two calls refuse with different codes: the query answers D3DERR_NOTAVAILABLE, the
    // creation D3DERR_INVALIDCALL.
    const D3DFORMAT refused[] = {D3DFMT_YUY2, D3DFMT_UYVY, D3DFMT_P8, D3DFMT_A8P8, D3DFMT_MULTI2_ARGB8, D3DFMT_A1};
    for (D3DFORMAT format : refused) {
        SCOPED_TRACE(format);
        EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, format),
                  D3DERR_NOTAVAILABLE);
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3DERR_INVALIDCALL);
        EXPECT_EQ(texture, nullptr);
    }
    // The answer depends on usage and resource type as well as format: D24S8 passes as a depth
    // surface, while a compressed format fails as a render target and a colour format fails as a
    // depth surface.
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                      D3DFMT_D24S8),
              D3D_OK);
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                      D3DFMT_DXT1),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                      D3DFMT_A8R8G8B8),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d_->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D24S8), D3D_OK);
    DWORD quality = 0;
    // Without multisampling there is exactly one quality level, so the count is 1 and not 0.
    EXPECT_EQ(d3d_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_NONE, &quality),
              D3D_OK);
    EXPECT_EQ(quality, 1u);
    // The quality pointer is optional; passing null must still give a plain answer about the
    // format.
    EXPECT_EQ(d3d_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_YUY2, TRUE, D3DMULTISAMPLE_4_SAMPLES, nullptr),
              D3DERR_NOTAVAILABLE);
}

TEST_F(DeviceTest, TextureLocksRoundTripAndRejectBadRects)
{
    IDirect3DTexture9* texture = nullptr;
    // The size is not square so that swapped width and height would show: level 1 of 16x8 is 8x4.
    ASSERT_EQ(device_->CreateTexture(16, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(1, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Height, 4u);
    // RECT is left, top, right, bottom with the last two exclusive, so this covers columns 2 to 5
    // of rows 1 and 2.
    const RECT inside = {2, 1, 6, 3};
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, &inside, 0), D3D_OK);
    // The pitch stays that of the whole level, 16 texels * 4 bytes = 64, even though the locked
    // rectangle is only 4 texels wide.
    EXPECT_EQ(locked.Pitch, 64);
    // pBits points at the corner of the rectangle, so element 0 is texel (2, 1) of the level.
    static_cast<uint32_t*>(locked.pBits)[0] = 0x12345678;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);   // already locked
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    // Lock and unlock must pair up; a second unlock has nothing to end and is refused.
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The whole level is locked now, so the same texel is found one 64-byte row down and 2 texels
    // in, at byte 72.
    EXPECT_EQ(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + 1 * 64)[2], 0x12345678u);
    texture->UnlockRect(0);
    // In order: right edge past 16, bottom edge past 8, negative left edge, zero width, and right
    // and bottom lying before left and top.
    const RECT bad[] = {{0, 0, 17, 8}, {0, 0, 16, 9}, {-1, 0, 4, 4}, {4, 4, 4, 6}, {5, 5, 2, 2}};
    for (const RECT& r : bad) EXPECT_EQ(texture->LockRect(0, &locked, &r, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->LockRect(2, &locked, nullptr, 0), D3DERR_INVALIDCALL);   // no level 2
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(1, &surface), D3D_OK);
    IDirect3DTexture9* container = nullptr;
    ASSERT_EQ(surface->GetContainer(IID_IDirect3DTexture9, reinterpret_cast<void**>(&container)), D3D_OK);
    // The container is the very texture the surface came from, not a wrapper around it.
    // GetContainer adds a reference, which is why it is released separately.
    EXPECT_EQ(container, texture);
    container->Release();
    surface->Release();
    // A count of 0 shows that neither the locks nor the surface and container calls left a
    // reference behind.
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(DeviceTest, BufferLocksAndDrawsOutOfRangeAreRefused)
{
    IDirect3DVertexBuffer9* vb = nullptr;
    // Room for three vertices, exactly one triangle, so that every draw below that needs one more
    // vertex must fail.
    ASSERT_EQ(device_->CreateVertexBuffer(3 * sizeof(ScreenVertex), 0, kScreenFvf, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    void* data = nullptr;
    // The start lies one byte past the end. The size of 0 does not excuse that.
    EXPECT_EQ(vb->Lock(3 * sizeof(ScreenVertex) + 1, 0, &data, 0), D3DERR_INVALIDCALL);
    // The full size is fine from offset 0, but starting at 4 it ends 4 bytes past the buffer.
    EXPECT_EQ(vb->Lock(4, 3 * sizeof(ScreenVertex), &data, 0), D3DERR_INVALIDCALL);
    // The sum is 0x100000010, which becomes 0x10 in 32 bits and would then look like a range
    // inside the buffer.
    EXPECT_EQ(vb->Lock(0xFFFFFFF0u, 0x20, &data, 0), D3DERR_INVALIDCALL);   // wraps around 32 bits
    // Offset 0 with size 0 locks the whole buffer, which the memset then fills.
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    std::memset(data, 0, 3 * sizeof(ScreenVertex));
    vb->Unlock();
    D3DVERTEXBUFFER_DESC desc{};
    vb->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 3 * sizeof(ScreenVertex));
    EXPECT_EQ(desc.FVF, kScreenFvf);

    device_->SetFVF(kScreenFvf);
    device_->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    // Two list triangles need 6 vertices and the stream has 3; the next call needs only 3 but
    // starts at vertex 1 and so reaches vertex 3.
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL);
    // A strip needs count + 2 vertices. In 32 bits 0xFFFFFFFF + 2 wraps to 1, which would appear
    // to fit.
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 0xFFFFFFFFu), D3DERR_INVALIDCALL);
    device_->SetStreamSource(0, vb, sizeof(ScreenVertex), sizeof(ScreenVertex));   // offset shortens the stream
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    // Puts the full three vertices back, so the indexed draws below fail for their indices and not
    // for the stream offset.
    device_->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));

    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(device_->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
    ib->Lock(0, 0, &data, 0);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 7};   // the second triangle names vertex 7
    std::memcpy(data, indices, sizeof(indices));
    ib->Unlock();
    device_->SetIndices(ib);
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3D_OK);
    // Starting at index 3 reads 0, 2, 7. The index count fits the buffer, so only a look at the
    // index values finds vertex 7 outside the stream.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 3, 1), D3DERR_INVALIDCALL);
    // Three triangles need 9 indices and the buffer holds 6.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 3), D3DERR_INVALIDCALL);
    // The base is added to each index: with 1, indices 0, 1, 2 become 1, 2, 3 and pass the end;
    // with -1 below, index 0 becomes -1.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 3, 0, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 3, 0, 1), D3DERR_INVALIDCALL);
    const uint16_t badIndex[3] = {0, 1, 9};
    const ScreenVertex three[3] = {};
    // The user-memory draw has no buffer size to go by, so index 9 is judged against the vertex
    // count of 3 passed in the call.
    EXPECT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, badIndex, D3DFMT_INDEX16, three,
                                              sizeof(ScreenVertex)),
              D3DERR_INVALIDCALL);
    // Stream 0 is still bound here, so the refusal is due to the missing index buffer alone.
    device_->SetIndices(nullptr);
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL);
    device_->SetStreamSource(0, nullptr, 0, 0);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    ib->Release();
    vb->Release();
}

// A DISCARD lock of a range gives the buffer fresh storage with that range in it; NOOVERWRITE
// locks after it add their ranges; what the draws read is what was written since the discard.
TEST_F(DeviceTest, DynamicBufferDiscardAndNoOverwriteRanges)
{
    IDirect3DVertexBuffer9* vb = nullptr;
    const UINT quads = 16;
    ASSERT_EQ(device_->CreateVertexBuffer(quads * 6 * sizeof(ScreenVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                          kScreenFvf, D3DPOOL_DEFAULT, &vb, nullptr),
              D3D_OK);
    // Fills one slot of 6 vertices with two triangles covering columns left to right over rows 0
    // to 32. An ASSERT in here leaves only the lambda, not the test.
    auto writeQuad = [&](UINT slot, float left, float right, D3DCOLOR color, DWORD flags) {
        void* data = nullptr;
        ASSERT_EQ(vb->Lock(slot * 6 * sizeof(ScreenVertex), 6 * sizeof(ScreenVertex), &data, flags), D3D_OK);
        const ScreenVertex v[6] = {{left, 0, .5f, 1, color},  {right, 0, .5f, 1, color},  {left, 32, .5f, 1, color},
                                   {left, 32, .5f, 1, color}, {right, 0, .5f, 1, color}, {right, 32, .5f, 1, color}};
        std::memcpy(data, v, sizeof v);
        ASSERT_EQ(vb->Unlock(), D3D_OK);
    };
    device_->SetFVF(kScreenFvf);
    device_->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
    // Only the colour target is cleared below, so a depth test could reject quads by whatever the
    // depth buffer holds.
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.f, 0);
    device_->BeginScene();
    // The first write after creation starts at slot 3, so the draw must find its data at vertex 18
    // and not at the start of the storage.
    writeQuad(3, 0, 8, 0xFFFF0000, D3DLOCK_DISCARD);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 3 * 6, 2), D3D_OK);
    // Discards right after a draw from the same buffer. The red quad must still reach the screen
    // although its storage has been given up.
    writeQuad(9, 8, 16, 0xFF00FF00, D3DLOCK_DISCARD);
    writeQuad(10, 16, 24, 0xFF0000FF, D3DLOCK_NOOVERWRITE);
    // One draw spans both writes, vertices 54 to 65, so the discarded range and the range added
    // after it must both be in place.
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 9 * 6, 4), D3D_OK);
    // Adds slot 11 after the buffer was drawn from, which the next draw has to pick up without
    // another discard.
    writeQuad(11, 24, 32, 0xFFFFFF00, D3DLOCK_NOOVERWRITE);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 11 * 6, 2), D3D_OK);
    device_->EndScene();
    device_->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
    // Samples the middle of each 8-pixel column, so every write is checked by its own colour: red,
    // green, blue, yellow from left to right.
    EXPECT_EQ(Pixel(4, 16), 0xFF0000u);
    EXPECT_EQ(Pixel(12, 16), 0x00FF00u);
    EXPECT_EQ(Pixel(20, 16), 0x0000FFu);
    EXPECT_EQ(Pixel(28, 16), 0xFFFF00u);
}

// The device may hold the last reference to a texture; unbinding it then frees it safely.
TEST_F(DeviceTest, UnbindingTheLastReferenceOfATextureFreesIt)
{
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, tex), D3D_OK);
    EXPECT_EQ(tex->Release(), 1u);  // the device's reference
    // This drops the last reference, so tex must not be used from here on.
    EXPECT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    // Starts from a non-null value so that the null check below proves GetTexture wrote its
    // result.
    IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
    EXPECT_EQ(device_->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr);
}

TEST_F(DeviceTest, DeclarationsAreCheckedAndReturned)
{
    // Offsets follow from the sizes: a FLOAT3 takes 12 bytes, so the normal starts at 12 and the
    // texture coordinate at 24.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                                          {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}, D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    D3DVERTEXELEMENT9 out[MAXD3DDECLLENGTH + 1];
    UINT count = 0;
    ASSERT_EQ(declaration->GetDeclaration(out, &count), D3D_OK);
    // The count includes the end marker, 3 elements + 1, and the marker itself comes back as
    // stream 0xFF.
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(out[2].Offset, 24);
    EXPECT_EQ(out[3].Stream, 0xFF);
    declaration->Release();
    // Offsets are valid here; what is refused is the same usage and usage index appearing twice.
    const D3DVERTEXELEMENT9 repeated[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    EXPECT_EQ(device_->CreateVertexDeclaration(repeated, &declaration), D3DERR_INVALIDCALL);
    const D3DVERTEXELEMENT9 badType[] = {{0, 0, 42, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    EXPECT_EQ(device_->CreateVertexDeclaration(badType, &declaration), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, CapabilitiesComeFromTheContext)
{
    D3DCAPS9 caps{};
    // Device and parent object must report the same capabilities, since applications read them
    // from the parent before a device exists.
    ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_GE(caps.VertexShaderVersion, D3DVS_VERSION(3, 0));
    EXPECT_GE(caps.PixelShaderVersion, D3DPS_VERSION(3, 0));
    EXPECT_GE(caps.MaxTextureWidth, 2048u);
    EXPECT_GE(caps.NumSimultaneousRTs, 1u);
    EXPECT_LE(caps.NumSimultaneousRTs, 4u);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_EQ(caps.MaxStreams, 16u);
    D3DCAPS9 fromObject{};
    ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &fromObject), D3D_OK);
    // Compares every byte. Both structures start zeroed, so a field neither call writes still
    // matches.
    EXPECT_EQ(std::memcmp(&caps, &fromObject, sizeof(caps)), 0);
    D3DADAPTER_IDENTIFIER9 id{};
    ASSERT_EQ(d3d_->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_GT(std::strlen(id.Description), 0u);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_GT(mode.Width, 0u);
    // Modes are numbered from 0 to modes - 1, so asking for index modes below is the first refused
    // one.
    const UINT modes = d3d_->GetAdapterModeCount(0, mode.Format);
    EXPECT_GE(modes, 1u);
    D3DDISPLAYMODE first{};
    EXPECT_EQ(d3d_->EnumAdapterModes(0, mode.Format, 0, &first), D3D_OK);
    EXPECT_EQ(d3d_->EnumAdapterModes(0, mode.Format, modes, &first), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, StatesReadBackAndRejectBadIndices)
{
    DWORD value = 0;
    // This test has set neither state yet, so these are the values the fixture hands over.
    EXPECT_EQ(device_->GetRenderState(D3DRS_CULLMODE, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(device_->GetRenderState(D3DRS_ZFUNC, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCMP_LESSEQUAL));
    EXPECT_EQ(device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR), D3D_OK);
    EXPECT_EQ(device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_MIRROR));
    // Vertex texture samplers have their own index range well above the pixel samplers, so valid
    // indices are not contiguous and 40 falls in the gap.
    EXPECT_EQ(device_->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
    EXPECT_EQ(device_->SetSamplerState(40, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->GetTextureStageState(0, D3DTSS_COLOROP, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
    // Texture stages run from 0 to 7, which makes 8 the first invalid one.
    EXPECT_EQ(device_->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD), D3DERR_INVALIDCALL);
    D3DVIEWPORT9 viewport = {4, 4, 16, 16, 0.f, 1.f};
    EXPECT_EQ(device_->SetViewport(&viewport), D3D_OK);
    D3DVIEWPORT9 read{};
    device_->GetViewport(&read);
    EXPECT_EQ(read.Width, 16u);
    // With X at 4 the right edge moves to 44, past the render target, so the whole viewport is
    // refused.
    viewport.Width = 40;
    EXPECT_EQ(device_->SetViewport(&viewport), D3DERR_INVALIDCALL);
    UINT frequency = 0;
    EXPECT_EQ(device_->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1), D3D_OK);
    EXPECT_EQ(device_->GetStreamSourceFreq(1, &frequency), D3D_OK);
    EXPECT_EQ(frequency, D3DSTREAMSOURCE_INSTANCEDATA | 1);
    // Stream 0 has to carry the per-vertex data in Direct3D 9, so it cannot be the instance
    // stream.
    EXPECT_EQ(device_->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INSTANCEDATA | 1), D3DERR_INVALIDCALL);
    D3DLIGHT9 light{};
    EXPECT_EQ(device_->LightEnable(3, TRUE), D3D_OK);   // a light never set is the default one
    EXPECT_EQ(device_->GetLight(3, &light), D3D_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // There are 256 constant registers: two vectors from 254 end at 255, while two from 255 would
    // need register 256.
    EXPECT_EQ(device_->SetVertexShaderConstantF(254, constants, 2), D3D_OK);
    EXPECT_EQ(device_->SetVertexShaderConstantF(255, constants, 2), D3DERR_INVALIDCALL);
    float back[4] = {};
    EXPECT_EQ(device_->GetVertexShaderConstantF(255, back, 1), D3D_OK);
    // Register 255 got the second vector, 5 to 8. A refused call that still wrote its first vector
    // would leave 4 here.
    EXPECT_EQ(back[3], 8.f);
}

} // namespace
} // namespace bx::d3d9::test
