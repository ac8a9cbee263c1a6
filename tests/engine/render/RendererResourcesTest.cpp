// Resource creation through the renderer: buffer kinds and pools, input layouts, effects with a
// technique that does not validate, textures of every kind from files, resources and memory
// (with the mip-level rule and its retry lines), surfaces, copies and saves.
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/render/CGFXMeshBuffer9.h"
#include "engine/render/IGFXBuffer.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXInputLayout.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/IGFXTexture.h"
#include "tests/engine/render/RendererFixture.h"
#include "tests/support/TestPaths.h"

namespace {

using bxtest::CountOf;
using bxtest::LogCapture;
using bxtest::RendererTest;

// Drives the renderer's creation calls on a live device and checks each result through the
// returned interface, the native Direct3D object or the captured log text. SetUp builds the
// device, so a test starts with renderer_ ready to create things and dir_ for its image files. The
// objects are reference counted, and a test gives back what it is handed, including views, native
// pointers and surface levels. Plain numbers stand for kinds, pools and formats, and they must
// agree with what the renderer reports back.
class RendererResourcesTest : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        MakeDevice();
    }
    // A PNG of the size, written through D3DX into the test's folder.
    std::string WriteImage(const char* name, UINT width, UINT height)
    {
        // NativeDevice hands out a counted reference, so the device is released again before
        // returning.
        IDirect3DDevice9* device = NativeDevice();
        IDirect3DTexture9* texture = nullptr;
        // These checks use EXPECT because gtest's ASSERT macros cannot be used in a function that
        // returns a value. The texels are not filled in, since the tests that load these images
        // look at size, format and kind only.
        EXPECT_EQ(D3DXCreateTexture(device, width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        const std::string path = (dir_ / name).string();
        EXPECT_EQ(D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_PNG, texture, nullptr), D3D_OK);
        texture->Release();
        device->Release();
        return path;
    }
    bxtest::TempDir dir_;
};

// The argument after the size, or after the index width, decides usage and pool. For vertex
// buffers 2 gives a dynamic, write-only buffer in the default pool and 0 a managed one without
// usage flags; for index buffers 1 gives dynamic alone.
TEST_F(RendererResourcesTest, BufferKindsAndPools)
{
    IGFXBuffer* buffer = nullptr;
    ASSERT_EQ(renderer_->CreateVertexBuffer(&buffer, 256, 2, 0), S_OK);
    EXPECT_EQ(buffer->GetBufferKind(), 0);
    EXPECT_EQ(buffer->GetByteSize(), 256u);
    IDirect3DVertexBuffer9* native = nullptr;
    {
        // The view and the native buffer each carry their own reference, so the view can go at
        // once while native is still needed for GetDesc.
        auto* view = QueryAccess<IGFXBuffer9>(buffer, IID_IGFXBuffer9);
        native = view->GetNativeVertexBuffer();
        view->Release();
    }
    D3DVERTEXBUFFER_DESC desc{};
    native->GetDesc(&desc);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    native->Release();
    // An occupied slot and the unknown kind are refused and nothing is made.
    IGFXBuffer* held = buffer;
    EXPECT_EQ(renderer_->CreateVertexBuffer(&buffer, 256, 0, 0), E_INVALIDARG);
    EXPECT_EQ(buffer, held);
    // A count of 1 shows that the refused call neither released the held buffer nor took another
    // reference to it.
    EXPECT_EQ(buffer->GetRefCount(), 1);
    buffer->Release();
    // Release does not clear the local pointer. Without this line the next refusal could come from
    // the occupied slot and would say nothing about the unknown kind.
    buffer = nullptr;
    EXPECT_EQ(renderer_->CreateVertexBuffer(&buffer, 256, 0x7FFFFFFF, 0), E_INVALIDARG);
    EXPECT_EQ(buffer, nullptr);

    // The slot is free again because the refused call left it null, so no reset is needed here.
    ASSERT_EQ(renderer_->CreateVertexBuffer(&buffer, 64, 0, 0), S_OK);
    {
        auto* view = QueryAccess<IGFXBuffer9>(buffer, IID_IGFXBuffer9);
        native = view->GetNativeVertexBuffer();
        view->Release();
    }
    native->GetDesc(&desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(desc.Usage, 0u);
    native->Release();
    buffer->Release();

    for (const bool wide : {true, false}) {
        // Declared inside the loop so that each width starts with an empty slot.
        IGFXBuffer* indices = nullptr;
        ASSERT_EQ(renderer_->CreateIndexBuffer(&indices, 96, wide, 1, 0), S_OK);
        EXPECT_EQ(indices->GetBufferKind(), 1);
        EXPECT_EQ(indices->GetIndexSize(), wide ? 4u : 2u);
        auto* view = QueryAccess<IGFXBuffer9>(indices, IID_IGFXBuffer9);
        IDirect3DIndexBuffer9* nativeIndices = view->GetNativeIndexBuffer();
        view->Release();
        D3DINDEXBUFFER_DESC indexDesc{};
        nativeIndices->GetDesc(&indexDesc);
        EXPECT_EQ(indexDesc.Format, wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16);
        EXPECT_EQ(indexDesc.Usage, static_cast<DWORD>(D3DUSAGE_DYNAMIC));
        nativeIndices->Release();
        indices->Release();
    }
}

// The layout keeps the address of the caller's array and makes no copy: GetElements must return
// kElements itself. The array therefore has to outlive the layout.
TEST_F(RendererResourcesTest, InputLayoutKeepsTheCallersElements)
{
    // The position takes three floats, 3 x 4 = 12 bytes, so the texture coordinate starts at 12.
    // The end marker is not part of the count of 2 passed below.
    static const GFXInputElement kElements[] = {{GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0, 0, 0, 0},
                                                {GFXDU_TEXCOORD, 0, GFXEF_FLOAT2, 0, 12, 0, 0, 0},
                                                GFX_INPUT_ELEMENT_END};
    IGFXInputLayout* layout = nullptr;
    // Both refusals must leave the slot null, or the valid call after them would be turned down
    // for an occupied slot, as the last create call here is.
    EXPECT_EQ(renderer_->CreateInputLayout(&layout, nullptr, 2), E_INVALIDARG);
    EXPECT_EQ(renderer_->CreateInputLayout(&layout, kElements, 0), E_INVALIDARG);
    ASSERT_EQ(renderer_->CreateInputLayout(&layout, kElements, 2), S_OK);
    EXPECT_EQ(layout->GetElements(), kElements);
    EXPECT_EQ(layout->GetElementCount(), 2);
    EXPECT_EQ(renderer_->CreateInputLayout(&layout, kElements, 2), E_INVALIDARG);
    // The refused second creation added no reference, so this single release ends the layout.
    EXPECT_EQ(layout->Release(), 0);
}

// A technique that fails validation is logged by number and name but does not fail the load; the
// effect and its other technique stay usable.
TEST_F(RendererResourcesTest, EffectLoadsAndNamesTheTechniqueThatDoesNotValidate)
{
    // Capturing starts before the load because the validation line is written during creation.
    LogCapture log;
    const std::string path = bxtest::fixture("engine/render/fixtures/objects.fx").string();
    IGFXEffect* effect = nullptr;
    ASSERT_EQ(renderer_->CreateEffectFromFile(&effect, path.c_str(), nullptr, 0), S_OK);
    ASSERT_NE(effect, nullptr);
    IGFXEffectTechnique* solid = effect->GetTechniqueByName("Solid");
    ASSERT_NE(solid, nullptr);
    solid->Release();
    const std::string text = log.Read();
    EXPECT_EQ(CountOf(text, "ERROR: Unable to validate technique #2 (Broken) from effect file " + path + "\n"), 1u);
    // The shorter text would match a report about any technique, so a count of 1 here rules out a
    // line for a second one.
    EXPECT_EQ(CountOf(text, "Unable to validate technique"), 1u);
    // Called before the final Release, which must then bring the count to 0.
    effect->ReleaseComponents();
    EXPECT_EQ(effect->Release(), 0);

    // A file that does not compile: the two lines and the compiler's code.
    const std::string broken = (dir_ / "broken.fx").string();
    // The shader returns a name that is declared nowhere, which stops the compiler and puts that
    // name into its message, where the log check below looks for it.
    std::ofstream(broken) << "float4 Main() : COLOR { return undefined_thing; }\ntechnique T { pass P { "
                             "PixelShader = compile ps_2_0 Main(); } }\n";
    IGFXEffect* none = nullptr;
    EXPECT_TRUE(FAILED(renderer_->CreateEffectFromFile(&none, broken.c_str(), nullptr, 0)));
    EXPECT_EQ(none, nullptr);
    const std::string after = log.Read();
    EXPECT_EQ(CountOf(after, "ERROR: Effect File Failed To Load: \n"), 1u);
    EXPECT_EQ(CountOf(after, "undefined_thing"), 1u);
    EXPECT_TRUE(FAILED(renderer_->CreateEffectFromFile(&none, (dir_ / "missing.fx").string().c_str(), nullptr, 0)));
    EXPECT_EQ(renderer_->CreateEffectFromFile(nullptr, path.c_str(), nullptr, 0), E_INVALIDARG);
}

// The kind passed last is a request that the image can override: all three rows ask for 3, yet the
// image of height 1 becomes kind 2. The reported resourceType follows the kind that was made, not
// the one asked for.
TEST_F(RendererResourcesTest, TexturesFromFilesTakeTheirKindFromTheImage)
{
    const std::string row = WriteImage("row.png", 256, 1);
    const std::string square = WriteImage("square.png", 256, 256);
    struct Case {
        const std::string* path;
        uint32_t levels;
        int32_t kind;
        uint32_t levelCount;
    };
    // Levels 0 on a device that generates mip maps asks for a full chain.
    for (const Case c : {Case{&row, 1, 2, 1}, Case{&square, 0, 3, 9}, Case{&square, 5, 3, 5}}) {
        IGFXTexture* texture = nullptr;
        GFXImageInfo info{};
        ASSERT_EQ(renderer_->CreateTextureFromFile(&texture, c.path->c_str(), c.levels, 0, &info, 3), D3D_OK);
        EXPECT_EQ(texture->GetTextureKind(), c.kind);
        // A full chain for 256 x 256 halves down to 1: 256, 128, 64, 32, 16, 8, 4, 2, 1, which is
        // nine levels. Asking for 5 stops at 16.
        EXPECT_EQ(texture->GetLevelCount(), c.levelCount);
        EXPECT_EQ(info.width, 256u);
        EXPECT_EQ(info.resourceType, c.kind);
        EXPECT_EQ(info.imageFileFormat, 3);   // PNG
        // The number of D3DFMT_A8R8G8B8, the format WriteImage gives its textures.
        EXPECT_EQ(info.format, 21);
        texture->Release();
    }
    // No image information wanted; the resource and in-memory forms.
    IGFXTexture* texture = nullptr;
    ASSERT_EQ(renderer_->CreateTextureFromFile(&texture, square.c_str(), 1, 2, nullptr, 3), D3D_OK);
    // The pointer is not reset before the next call. Unlike the buffer and layout calls, the
    // texture calls accept a slot that still holds an old address and overwrite it.
    texture->Release();
    ASSERT_EQ(renderer_->CreateTextureFromResource(&texture, nullptr, row.c_str(), 1, 0, nullptr, 2), D3D_OK);
    EXPECT_EQ(texture->GetTextureKind(), 2);
    texture->Release();
    // Binary mode keeps the bytes as they are on disk; newline translation would damage a PNG.
    std::ifstream in(square, std::ios::binary);
    // The extra parentheses around the first iterator stop the line from being parsed as a
    // function declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GFXImageInfo info{};
    ASSERT_EQ(renderer_->CreateTextureFromFileInMemory(&texture, bytes.data(), static_cast<uint32_t>(bytes.size()), 1,
                                                       0, &info, 3),
              D3D_OK);
    EXPECT_EQ(info.height, 256u);
    texture->Release();
    // A null slot gives E_FAIL from the in-memory form but E_INVALIDARG from the file form, so a
    // caller cannot count on one code for both.
    EXPECT_EQ(renderer_->CreateTextureFromFileInMemory(nullptr, bytes.data(), 4, 1, 0, nullptr, 3), E_FAIL);
    EXPECT_EQ(renderer_->CreateTextureFromFile(nullptr, square.c_str(), 1, 0, nullptr, 3), E_INVALIDARG);
    // A kind that names no texture: an empty object and success.
    ASSERT_EQ(renderer_->CreateTextureFromFile(&texture, square.c_str(), 1, 0, nullptr, 7), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 0u);
    texture->Release();
}

// With levels 0 the file form tries a full chain, then warns and tries once more with a single
// level. Explicit levels get one attempt, and the resource form gets one even with levels 0.
TEST_F(RendererResourcesTest, FailedTextureLoadsRetryOnlyAFullChain)
{
    const std::string bad = (dir_ / "bad.png").string();
    // Begins like a PNG signature and continues with junk, so no image can be read from it. The
    // hex escape ends at P, which is not a hex digit.
    std::ofstream(bad) << "\x89PNG\r\n\x1a\n not really";
    LogCapture log;
    IGFXTexture* texture = nullptr;
    EXPECT_TRUE(FAILED(renderer_->CreateTextureFromFile(&texture, bad.c_str(), 0, 0, nullptr, 3)));
    EXPECT_EQ(texture, nullptr);
    std::string text = log.Read();
    EXPECT_EQ(CountOf(text, "WARNING: (CD3D9Renderer) ::CreateTextureFromFile failed to auto generate mip levels for "
                            "texture: " + bad + ".  Attempting to use 1 mip level.\n"),
              1u);
    EXPECT_EQ(CountOf(text, "Using 1 mip level was successful."), 0u);
    EXPECT_EQ(CountOf(text, "ERROR: (CD3D9Renderer) ::CreateTextureFromFile failed to create a texture.\n"), 1u);
    // The error reports the levels of the last attempt, 1, and not the 0 the caller passed.
    EXPECT_EQ(CountOf(text, "Texture file name: " + bad + "  Mip levels: 1  Usage:0\n"), 1u);
    // Explicit levels: one attempt, no warning.
    EXPECT_TRUE(FAILED(renderer_->CreateTextureFromFile(&texture, bad.c_str(), 5, 0, nullptr, 5)));
    text = log.Read();
    // Read returns everything since the capture began, so this one match is the warning from the
    // first load. The second load added none.
    EXPECT_EQ(CountOf(text, "Attempting to use 1 mip level."), 1u);
    EXPECT_EQ(CountOf(text, "::CreateTextureFromFile failed to create a cube texture."), 1u);
    EXPECT_EQ(CountOf(text, "Mip levels: 5  Usage:0"), 1u);
    // The other loads never retry.
    EXPECT_TRUE(FAILED(renderer_->CreateTextureFromResource(&texture, nullptr, bad.c_str(), 0, 0, nullptr, 4)));
    EXPECT_EQ(CountOf(log.Read(), "ERROR: (CD3D9Renderer) ::CreateTextureFromResource failed to create a volume texture."),
              1u);
    // Still the first load's warning, although the resource form was also given levels 0.
    EXPECT_EQ(CountOf(log.Read(), "Attempting to use 1 mip level."), 1u);
}

// The size alone separates the first two kinds: CreateTexture with height 1 gives kind 2, and with
// height 32 kind 3. Volume and cube textures have their own calls and report 4 and 5.
TEST_F(RendererResourcesTest, EmptyTexturesOfEveryKind)
{
    IGFXTexture* texture = nullptr;
    ASSERT_EQ(renderer_->CreateTexture(&texture, 64, 1, 1, 21, 0), D3D_OK);
    EXPECT_EQ(texture->GetTextureKind(), 2);
    texture->Release();
    ASSERT_EQ(renderer_->CreateTexture(&texture, 64, 32, 0, 21, 3), D3D_OK);
    EXPECT_EQ(texture->GetTextureKind(), 3);
    // The level is a counted surface of its own and is released before its texture.
    IGFXSurface* level = texture->GetTextureSurfaceLevel(0);
    ASSERT_NE(level, nullptr);
    GFXSurfaceDesc desc{};
    level->GetDesc(&desc);
    EXPECT_EQ(desc.width, 64u);
    level->Release();
    EXPECT_EQ(renderer_->FilterTexture(texture, 0, 4), D3D_OK);
    texture->Release();
    ASSERT_EQ(renderer_->CreateVolumeTexture(&texture, 8, 8, 4, 1, 21, 0), D3D_OK);
    EXPECT_EQ(texture->GetTextureKind(), 4);
    texture->Release();
    ASSERT_EQ(renderer_->CreateCubeTexture(&texture, 8, 1, 21, 0), D3D_OK);
    EXPECT_EQ(texture->GetTextureKind(), 5);
    texture->Release();
    EXPECT_EQ(renderer_->CreateTexture(nullptr, 8, 8, 1, 21, 0), E_INVALIDARG);
}

// Runs a compiled texture shader over a 4 x 4 texture and reads one texel back, which shows that
// the code passed through the buffer object intact.
TEST_F(RendererResourcesTest, FillTextureFromATextureShader)
{
    ID3DXBuffer* code = nullptr;
    ASSERT_EQ(D3DXCompileShaderFromFileA(bxtest::fixture("platform/d3d9/fixtures/tx.fx").string().c_str(), nullptr,
                                         nullptr, "Gradient", "tx_1_0", 0, &code, nullptr, nullptr),
              S_OK);
    // The object made with new gets its reference from the AddRef below, paired with the Release
    // at the end of the test.
    auto* shader = new CGFXMeshBuffer9();
    shader->AddRef();
    shader->SetNativeBuffer(code);
    // The local reference goes right away, so the buffer object must hold its own for FillTexture
    // to read the code.
    code->Release();
    IGFXTexture* texture = nullptr;
    ASSERT_EQ(renderer_->CreateTexture(&texture, 4, 4, 1, 21, 0), D3D_OK);
    ASSERT_EQ(renderer_->FillTexture(texture, shader), D3D_OK);
    GFXLockedRect locked{};
    ASSERT_EQ(texture->LockRect(GFXMAP_READ, 0, &locked, nullptr), D3D_OK);
    const uint32_t texel = *static_cast<const uint32_t*>(locked.bits);
    texture->UnlockRect(0);
    // Blue is the lowest byte of an A8R8G8B8 texel. 191 / 255 is about 0.75, and the margin of 2
    // allows for rounding.
    EXPECT_NEAR(static_cast<int>(texel & 0xFF), 191, 2);   // blue from the global's initial value
    texture->Release();
    EXPECT_EQ(renderer_->FillTexture(nullptr, shader), E_FAIL);
    shader->Release();
}

// Follows one colour through the calls: green is cleared into target, copied to plain, saved,
// loaded again and read as a pixel. The failing calls come last, under their own log capture.
TEST_F(RendererResourcesTest, SurfacesCopiesAndSaves)
{
    IGFXSurface* target = nullptr;
    ASSERT_EQ(renderer_->CreateRenderTarget(&target, 32, 16, 21, 0, 0, false), D3D_OK);
    IGFXSurface* plain = nullptr;
    ASSERT_EQ(renderer_->CreateOffscreenPlainSurface(&plain, 32, 16, 21, 2), D3D_OK);
    IGFXSurface* depth = nullptr;
    ASSERT_EQ(renderer_->CreateDepthStencilSurface(&depth, 32, 16, 75, 0, 0, true), D3D_OK);
    GFXSurfaceDesc desc{};
    depth->GetDesc(&desc);
    EXPECT_EQ(desc.format, 75);

    IGFXSurface* back = nullptr;
    ASSERT_EQ(renderer_->GetBackBuffer(&back, 0, 0), D3D_OK);
    // The current target and depth surface are fetched before anything else is bound, so that they
    // can be put back after the clear.
    IGFXSurface* bound = nullptr;
    ASSERT_EQ(renderer_->GetRenderTarget(0, &bound), D3D_OK);
    IGFXSurface* boundDepth = nullptr;
    ASSERT_EQ(renderer_->GetDepthStencilSurface(&boundDepth), D3D_OK);
    EXPECT_EQ(renderer_->SetRenderTarget(0, target), D3D_OK);
    EXPECT_EQ(renderer_->SetDepthStencilSurface(depth), D3D_OK);
    // The first four numbers are the colour, here full green; the pixel check further down expects
    // it as 0x0000FF00.
    EXPECT_EQ(renderer_->Clear(0, 1, 0, 1, 1, 0, true, true, false), D3D_OK);
    EXPECT_EQ(renderer_->SetRenderTarget(0, bound), D3D_OK);
    // Null is passed for slot 1 only; Direct3D 9 does not accept a null target in slot 0.
    EXPECT_EQ(renderer_->SetRenderTarget(1, nullptr), D3D_OK);
    EXPECT_EQ(renderer_->SetDepthStencilSurface(boundDepth), D3D_OK);
    EXPECT_EQ(renderer_->StretchRect(target, nullptr, back, nullptr, 2), D3D_OK);
    EXPECT_EQ(renderer_->LoadSurfaceFromSurface(plain, nullptr, target, nullptr, 1), D3D_OK);

    const std::string saved = (dir_ / "saved.bmp").string();
    ASSERT_EQ(renderer_->SaveSurfaceToFile(saved.c_str(), plain, 0), D3D_OK);
    GFXImageInfo info{};
    ASSERT_EQ(renderer_->GetImageInfoFromFile(saved.c_str(), &info), D3D_OK);
    EXPECT_EQ(info.width, 32u);
    EXPECT_EQ(info.height, 16u);
    // Matches the 0 given to SaveSurfaceToFile: the same numbering is used for writing a file and
    // for describing it.
    EXPECT_EQ(info.imageFileFormat, 0);
    ASSERT_EQ(renderer_->LoadSurfaceFromFile(plain, saved.c_str(), &info), D3D_OK);
    GFXLockedRect locked{};
    ASSERT_EQ(plain->LockRect(&locked, nullptr, GFXMAP_READ), D3D_OK);
    // The mask drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(*static_cast<const uint32_t*>(locked.bits) & 0x00FFFFFFu, 0x0000FF00u);
    plain->UnlockRect();

    LogCapture log;
    EXPECT_TRUE(FAILED(renderer_->GetImageInfoFromFile((dir_ / "none.png").string().c_str(), &info)));
    EXPECT_EQ(renderer_->GetImageInfoFromFile(saved.c_str(), nullptr), E_FAIL);
    const char junk[] = "not an image";
    EXPECT_TRUE(FAILED(renderer_->GetImageInfoFromFileInMemory(junk, sizeof(junk), &info)));
    EXPECT_TRUE(FAILED(renderer_->LoadSurfaceFromFileInMemory(plain, junk, sizeof(junk), nullptr)));
    const std::string text = log.Read();
    // Three image-information calls fail above, but only two lines carry this exact text, closing
    // dot included.
    EXPECT_EQ(CountOf(text, "ERROR: (CD3D9Renderer) Unable to get the image information in ::GetImageInfoFromFile."), 2u);
    EXPECT_EQ(CountOf(text, "ERROR: (CD3D9Renderer) Unable to load a surface in ::LoadSurfaceFromFileInMemory."), 1u);
    EXPECT_EQ(renderer_->SaveSurfaceToFile(nullptr, plain, 0), E_FAIL);
    EXPECT_EQ(renderer_->SaveTextureToFile(saved.c_str(), nullptr, 0), E_FAIL);
    EXPECT_EQ(renderer_->CreateRenderTarget(nullptr, 8, 8, 21, 0, 0, false), E_FAIL);

    // Made and fetched surfaces alike hold one reference for the test. Binding a surface did not
    // use up that reference.
    for (IGFXSurface* s : {target, plain, depth, back, bound, boundDepth}) s->Release();
}

} // namespace
