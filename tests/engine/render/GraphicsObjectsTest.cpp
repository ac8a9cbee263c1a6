// The graphics object layer on an offscreen device: the three views and one count of every
// object, buffers mapped with their mode's flags, textures offering only their kind's
// operations, and texels written through a texture read back through its level's surface.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/CGFXBuffer9.h"
#include "engine/render/CGFXInputLayout9.h"
#include "engine/render/CGFXMeshBuffer9.h"
#include "engine/render/CGFXSurface9.h"
#include "engine/render/CGFXTexture9.h"
#include "engine/render/D3D9RendererUtility.h"
#include "platform/d3d9/D3DX9.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/platform/d3d9/DeviceFixture.h"

namespace {

using bx::d3d9::test::DeviceTest;

// The native object's count, read without changing it.
template <class T>
ULONG NativeCount(T* object)
{
    // Release returns the count after its own decrement, which is the value from before the
    // AddRef. The object must be alive on entry, or the pair would destroy it.
    object->AddRef();
    return object->Release();
}

// Adds two helpers to the device fixture. Objects of this layer start at a count of zero, so a
// test that takes one from Made or MakeTexture owns exactly one reference and ends with a Release.
class GraphicsObjectsTest : public DeviceTest {
protected:
    template <class Object>
    static Object* Made()
    {
        auto* object = new Object();
        object->AddRef();   // the creator's reference for the receiver
        return object;
    }

    // SetTexture takes the base interface, and the object finds out by itself which kind it was
    // given; the tests check this through GetTextureKind.
    CGFXTexture9* MakeTexture(IDirect3DBaseTexture9* native)
    {
        CGFXTexture9* texture = Made<CGFXTexture9>();
        texture->SetTexture(native);
        return texture;
    }
};

// The only interface a buffer hands out by query is its own access view. Even the base
// ICoreUnknown is refused, and a refused query must clear the output and leave the count as it
// was.
TEST_F(GraphicsObjectsTest, QueryInterfaceAnswersOnlyTheAccessView)
{
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    CGFXBuffer9* buffer = Made<CGFXBuffer9>();
    buffer->SetVertexBuffer(vb, 64);
    IGFXBuffer* engine = buffer;
    EXPECT_EQ(engine->GetRefCount(), 1);

    // The output starts as a non-null marker, so the check for null proves that the failed query
    // wrote to it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_FALSE(engine->QueryInterface(IID_ICoreUnknown, &out));
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<void*>(1);
    EXPECT_FALSE(engine->QueryInterface(IID_IGFXTexture9, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(engine->GetRefCount(), 1);

    ASSERT_TRUE(engine->QueryInterface(IID_IGFXBuffer9, &out));
    auto* access = static_cast<IGFXBuffer9*>(out);
    EXPECT_EQ(engine->GetRefCount(), 2);
    EXPECT_EQ(access->GetRefCount(), 2);
    EXPECT_EQ(access->GetNativeIndexBuffer(), nullptr);
    // Native getters return an added reference, which the caller has to release.
    IDirect3DVertexBuffer9* native = access->GetNativeVertexBuffer();
    EXPECT_EQ(native, vb);
    native->Release();
    // Releasing through either view counts down the one count; the native buffer goes with the last.
    EXPECT_EQ(access->Release(), 1);
    // The extra reference keeps the native buffer alive past the wrapper. The Release after it
    // returns 0, which shows that the wrapper had taken over the creator's reference and dropped
    // it when it was destroyed.
    vb->AddRef();
    EXPECT_EQ(engine->Release(), 0);
    EXPECT_EQ(vb->Release(), 0u);
}

// Maps a vertex buffer and an index buffer with several modes and reads back what was written,
// then tries an object that never got a native buffer.
TEST_F(GraphicsObjectsTest, BuffersMapWithTheirModesFlags)
{
    IDirect3DVertexBuffer9* vb = nullptr;
    // The discard mode needs a dynamic buffer, and Direct3D 9 does not allow dynamic buffers in
    // the managed pool, hence the default pool here.
    ASSERT_EQ(device_->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
    CGFXBuffer9* buffer = Made<CGFXBuffer9>();
    buffer->SetVertexBuffer(vb, 100);   // a stale size: Unmap takes the native one
    EXPECT_EQ(buffer->GetBufferKind(), 0);
    EXPECT_EQ(buffer->GetIndexSize(), 0u);

    void* data = nullptr;
    ASSERT_EQ(buffer->Map(GFXMAP_WRITE_DISCARD, &data, false), D3D_OK);
    // Sixteen values of 4 bytes fill the 64 bytes exactly. The last is 0x1000 + 15 = 0x100F, the
    // one read back below.
    for (int i = 0; i < 16; ++i) static_cast<uint32_t*>(data)[i] = 0x1000u + i;
    buffer->Unmap();
    EXPECT_EQ(buffer->GetByteSize(), 64u);
    ASSERT_EQ(buffer->Map(GFXMAP_READ, &data, true), D3D_OK);
    EXPECT_EQ(static_cast<uint32_t*>(data)[15], 0x100Fu);
    buffer->Unmap();
    buffer->Release();

    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
    CGFXBuffer9* indices = Made<CGFXBuffer9>();
    // Twelve bytes at 2 bytes an index make six indices, so element 5, written below, is the last
    // one.
    indices->SetIndexBuffer(ib, 12, 2);
    EXPECT_EQ(indices->GetBufferKind(), 1);
    EXPECT_EQ(indices->GetIndexSize(), 2u);
    EXPECT_EQ(indices->GetNativeVertexBuffer(), nullptr);
    ASSERT_EQ(indices->Map(GFXMAP_WRITE, &data, true), D3D_OK);
    static_cast<uint16_t*>(data)[5] = 7;
    indices->Unmap();
    ASSERT_EQ(indices->Map(GFXMAP_READ_WRITE, &data, true), D3D_OK);
    EXPECT_EQ(static_cast<uint16_t*>(data)[5], 7);
    indices->Unmap();
    indices->Release();

    // An empty buffer answers its failure values.
    CGFXBuffer9* empty = Made<CGFXBuffer9>();
    EXPECT_EQ(empty->Map(GFXMAP_READ, &data, true), E_FAIL);
    // Unmapping without a native buffer must be harmless, as the Map before it failed.
    empty->Unmap();
    EXPECT_EQ(empty->GetNativeVertexBuffer(), nullptr);
    empty->Release();
}

// Follows texels from a locked texture level to the surface object of the same level, and watches
// the native count to see that the surface gives back what it took.
TEST_F(GraphicsObjectsTest, TexelsWrittenThroughLockRectReadBackThroughTheLevelSurface)
{
    IDirect3DTexture9* native = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &native, nullptr), D3D_OK);
    CGFXTexture9* texture = MakeTexture(native);
    EXPECT_EQ(texture->GetTextureKind(), GFXRT_TEXTURE);
    EXPECT_EQ(texture->GetLevelCount(), 2u);
    EXPECT_EQ(texture->GetPriority(), 2);

    GFXLockedRect locked{};
    ASSERT_EQ(texture->LockRect(GFXMAP_WRITE, 0, &locked, nullptr), D3D_OK);
    // Each texel carries its own position, x in red and y in green, so a swapped or shifted row
    // would show: x = 3, y = 2 gives 0xFF03025A. Rows are reached through the pitch, which can be
    // larger than the 32 bytes of the texels.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch)[x] =
                0xFF000000u | (x << 16) | (y << 8) | 0x5A;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(texture->LockRect(GFXMAP_READ, 0, nullptr, nullptr), E_FAIL);

    GFXSurfaceDesc desc{};
    ASSERT_EQ(texture->GetLevelDesc(1, &desc), D3D_OK);
    // Each level halves the one above, so 8 x 4 becomes 4 x 2.
    EXPECT_EQ(desc.width, 4u);
    EXPECT_EQ(desc.height, 2u);
    // Format and pool pass through as the native numbers, here those of D3DFMT_A8R8G8B8 and
    // D3DPOOL_MANAGED from the creation call.
    EXPECT_EQ(desc.format, 21);
    EXPECT_EQ(desc.pool, 1);

    // In Direct3D 9 a level's surface shares the reference count of its texture, so a surface that
    // is not given back shows up as a higher count on the texture.
    const ULONG before = NativeCount(native);
    IGFXSurface* surface = texture->GetTextureSurfaceLevel(0);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetRefCount(), 1);
    ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.width, 8u);
    EXPECT_EQ(desc.type, GFXRT_SURFACE);
    GFXLockedRect read{};
    ASSERT_EQ(surface->LockRect(&read, nullptr, GFXMAP_READ), D3D_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(read.bits) + y * read.pitch)[x],
                      0xFF000000u | (x << 16) | (y << 8) | 0x5A);
    EXPECT_EQ(surface->UnlockRect(), D3D_OK);
    EXPECT_EQ(surface->LockRect(nullptr, nullptr, GFXMAP_READ), E_FAIL);
    EXPECT_EQ(surface->GetDesc(nullptr), E_FAIL);
    EXPECT_EQ(surface->Release(), 0);
    EXPECT_EQ(NativeCount(native), before);

    // A level that does not exist: nothing handed out, and the texture's count is unchanged.
    bxtest::LogCapture log;
    EXPECT_EQ(texture->GetTextureSurfaceLevel(5), nullptr);
    EXPECT_EQ(NativeCount(native), before);
    EXPECT_EQ(bxtest::CountOf(log.Read(), "ERROR: (CGFXTexture9) Unable to retrieve surface pointer from a 2D texture object."), 1u);

    // Volume and cube operations are refused on a two-dimensional texture.
    GFXVolumeDesc volume{};
    EXPECT_EQ(texture->GetVolumeLevelDesc(0, &volume), E_FAIL);
    EXPECT_EQ(texture->GetCubeMapSurface(0, 0), nullptr);
    EXPECT_EQ(texture->UnlockCubeRect(0, 0), E_FAIL);
    EXPECT_EQ(texture->GetNativeCubeTexture(), nullptr);

    texture->SetPriority(4);
    EXPECT_EQ(texture->GetPriority(), 4);
    // The object reports the engine's priority 4 as it was set, while the native texture receives
    // the Direct3D value that it maps to.
    EXPECT_EQ(native->GetPriority(), 0xC8000000u);
    EXPECT_EQ(texture->Release(), 0);
}

TEST_F(GraphicsObjectsTest, CubeTexturesOfferOnlyCubeOperations)
{
    IDirect3DCubeTexture9* native = nullptr;
    ASSERT_EQ(device_->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &native, nullptr), D3D_OK);
    CGFXTexture9* texture = MakeTexture(native);
    EXPECT_EQ(texture->GetTextureKind(), GFXRT_CUBETEXTURE);

    GFXLockedRect locked{};
    GFXSurfaceDesc desc{};
    EXPECT_EQ(texture->LockRect(GFXMAP_WRITE, 0, &locked, nullptr), E_FAIL);
    EXPECT_EQ(texture->UnlockRect(0), E_FAIL);
    EXPECT_EQ(texture->GetLevelDesc(0, &desc), E_FAIL);
    EXPECT_EQ(texture->GetTextureSurfaceLevel(0), nullptr);
    EXPECT_EQ(texture->LockCubeRect(GFXMAP_WRITE, 0, 0, &locked, nullptr), E_FAIL);
    EXPECT_EQ(texture->GetVolumeLevel(0), nullptr);
    EXPECT_EQ(texture->GetNativeVolumeTexture(), nullptr);
    // Asking for the wrong kind gives null and adds no reference, so there is nothing to release.
    // The matching getter further down does add one.
    IDirect3DTexture9* as2d = texture->GetNativeTexture();
    EXPECT_EQ(as2d, nullptr);
    IDirect3DCubeTexture9* cube = texture->GetNativeCubeTexture();
    ASSERT_EQ(cube, native);
    cube->Release();

    const ULONG before = NativeCount(native);
    // The face comes first and the level second; the texture has a single level, so the 3 can only
    // be a face. As with a flat texture, the surface must leave the native count as it found it.
    IGFXSurface* face = texture->GetCubeMapSurface(3, 0);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetRefCount(), 1);
    ASSERT_EQ(face->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.width, 4u);
    EXPECT_EQ(face->Release(), 0);
    EXPECT_EQ(NativeCount(native), before);
    EXPECT_EQ(texture->Release(), 0);
}

TEST_F(GraphicsObjectsTest, VolumeTexturesLockBoxes)
{
    IDirect3DVolumeTexture9* native = nullptr;
    ASSERT_EQ(device_->CreateVolumeTexture(4, 4, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &native, nullptr), D3D_OK);
    CGFXTexture9* texture = MakeTexture(native);
    EXPECT_EQ(texture->GetTextureKind(), GFXRT_VOLUMETEXTURE);
    GFXVolumeDesc desc{};
    ASSERT_EQ(texture->GetVolumeLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.depth, 2u);
    EXPECT_EQ(desc.type, GFXRT_VOLUME);
    GFXLockedBox locked{};
    // A volume lock needs an explicit box; null is refused and does not stand for the whole level.
    EXPECT_EQ(texture->LockBox(GFXMAP_WRITE, 0, &locked, nullptr), E_FAIL);
    // The last two numbers are front and back, with back exclusive, so the box covers the whole
    // width and height of the second slice only.
    const GFXBox box{0, 0, 4, 4, 1, 2};
    ASSERT_EQ(texture->LockBox(GFXMAP_WRITE, 0, &locked, &box), D3D_OK);
    // A row is 4 texels x 4 bytes = 16 bytes, and a slice is 4 rows x 16 = 64 bytes. The pitches
    // describe the level and do not depend on the depth of the box.
    EXPECT_EQ(locked.rowPitch, 16);
    EXPECT_EQ(locked.slicePitch, 64);
    static_cast<uint32_t*>(locked.bits)[0] = 0xAABBCCDDu;
    EXPECT_EQ(texture->UnlockBox(0), D3D_OK);
    EXPECT_EQ(texture->GetVolumeLevel(0), nullptr);
    EXPECT_EQ(texture->GetTextureSurfaceLevel(0), nullptr);
    EXPECT_EQ(texture->Release(), 0);
}

TEST_F(GraphicsObjectsTest, LayoutsAndDataBuffers)
{
    // The array is static because the layout keeps the pointer and does not copy the elements, as
    // the GetElements check shows, so they must outlive it. The texture coordinate starts at byte
    // 12, after the three 4-byte floats of the position.
    static const GFXInputElement elements[] = {{GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0, 0, 0, 0},
                                               {GFXDU_TEXCOORD, 0, GFXEF_FLOAT2, 0, 12, 0, 0, 0},
                                               GFX_INPUT_ELEMENT_END};
    D3DVERTEXELEMENT9* decl = nullptr;
    // With -1 the length is found from the end marker, which is not counted, so the result is 2.
    // The converted array belongs to the caller and is freed with delete[] once the device has
    // made its declaration from it.
    ASSERT_EQ(D3D9RendererUtility::GetD3DVertexDeclaration(elements, -1, &decl), 2);
    IDirect3DVertexDeclaration9* native = nullptr;
    ASSERT_EQ(device_->CreateVertexDeclaration(decl, &native), D3D_OK);
    delete[] decl;
    CGFXInputLayout9* layout = Made<CGFXInputLayout9>();
    layout->SetLayout(elements, 2, native);
    EXPECT_EQ(layout->GetElements(), elements);
    EXPECT_EQ(layout->GetElementCount(), 2);
    void* view = nullptr;
    ASSERT_TRUE(static_cast<IGFXInputLayout*>(layout)->QueryInterface(IID_IGFXInputLayout9, &view));
    IDirect3DVertexDeclaration9* back = static_cast<IGFXInputLayout9*>(view)->GetNativeDeclaration();
    EXPECT_EQ(back, native);
    back->Release();
    static_cast<IGFXInputLayout9*>(view)->Release();
    EXPECT_EQ(layout->Release(), 0);

    ID3DXBuffer* data = nullptr;
    ASSERT_EQ(D3DXCreateBuffer(24, &data), D3D_OK);
    CGFXMeshBuffer9* buffer = Made<CGFXMeshBuffer9>();
    // Before a native buffer is set, the object answers null and size 0, so callers need no
    // separate check for an empty one.
    EXPECT_EQ(buffer->GetBufferPointer(), nullptr);
    EXPECT_EQ(buffer->GetBufferSize(), 0u);
    buffer->SetNativeBuffer(data);
    EXPECT_EQ(data->Release(), 1u);   // the object holds its own reference
    EXPECT_EQ(buffer->GetBufferSize(), 24u);
    // The test gave up its reference above, so data is valid here only because the object still
    // holds it. It must not be used after the object's Release.
    EXPECT_EQ(buffer->GetBufferPointer(), data->GetBufferPointer());
    EXPECT_EQ(buffer->Release(), 0);
}

} // namespace
