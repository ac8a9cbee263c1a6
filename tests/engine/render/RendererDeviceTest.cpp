// The renderer's device operations on the offscreen device: clear colour packing, state
// conversion both ways, transforms, primitive counts and drawing, and the failures without a
// device, with their log lines.
#include <cstring>

#include "engine/render/D3D9RendererUtility.h"
#include "engine/render/IGFXBuffer.h"
#include "engine/render/IGFXInputLayout.h"
#include "tests/engine/render/RendererFixture.h"

namespace {

using bxtest::CountOf;
using bxtest::LogCapture;
using bxtest::RendererTest;
namespace U = D3D9RendererUtility;

// The colour of the back buffer's top-left pixel.
uint32_t TopLeftPixel(IDirect3DDevice9* device)
{
    // Both pointers start null because the copy may never be created. A failure gives a value none
    // of the callers expect: 0xDEADBEEF masks to 0x00ADBEEF, and a failed copy or lock leaves the
    // pixel 0.
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* copy = nullptr;
    uint32_t pixel = 0;
    if (device->GetRenderTarget(0, &target) != D3D_OK) return 0xDEADBEEF;
    // GetRenderTargetData copies only between surfaces of equal size and format, and its
    // destination must be in system memory, so the copy is built from the target's own
    // description.
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) ==
            D3D_OK &&
        device->GetRenderTargetData(target, copy) == D3D_OK) {
        D3DLOCKED_RECT locked{};
        if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            // The locked bits begin with the top-left pixel. Reading four bytes relies on a 32-bit
            // format; callers mask off the top byte and compare red, green and blue from high to
            // low.
            std::memcpy(&pixel, locked.pBits, 4);
            copy->UnlockRect();
        }
    }
    if (copy) copy->Release();
    // GetRenderTarget handed out a reference, so the target is released on each path past the
    // first check.
    target->Release();
    return pixel;
}

// Checks the packing through the drawn result: each clear is read back from the render target
// instead of inspecting a computed colour value.
TEST_F(RendererTest, ClearPacksEachChannelIntoAByte)
{
    MakeDevice();
    IDirect3DDevice9* device = NativeDevice();
    struct Case {
        float r, g, b;
        uint32_t expected;
    };
    // Channels outside 0 to 1 are clamped: 1.5 gives FF and -0.2 gives 00. Inside the range, 0.5
    // must give 80 and 0.25 must give 40, where truncating 255 times the value would give 7F and
    // 3F. The three channels differ in each case, so swapped channels show up.
    const Case cases[] = {{1.5f, -0.2f, 0.5f, 0x00FF0080u}, {0.0f, 1.0f, 0.25f, 0x0000FF40u}, {0.2f, 0.0f, 1.0f, 0x003300FFu}};
    for (const Case& c : cases) {
        ASSERT_EQ(renderer_->Clear(c.r, c.g, c.b, 1.0f, 1.0f, 0, true, true, true), D3D_OK);
        EXPECT_EQ(TopLeftPixel(device) & 0x00FFFFFFu, c.expected) << c.r << " " << c.g << " " << c.b;
    }
    // Only the target flag clears the colour.
    ASSERT_EQ(renderer_->Clear(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, false, true, false), D3D_OK);
    // The expected colour is the one left by the last case in the table, so reordering the cases
    // changes this value. A clear that touched the colour would read back as 0.
    EXPECT_EQ(TopLeftPixel(device) & 0x00FFFFFFu, 0x003300FFu);
    device->Release();
}

// Needs no device, as PrimitiveCount is called on the class and not on the fixture's renderer.
TEST_F(RendererTest, PrimitiveCountsFollowTheTopology)
{
    struct Case {
        int32_t topology;
        uint32_t vertices;
        uint32_t primitives;
    };
    // Lists divide and drop the remainder: 7 vertices make 7 / 3 = 2 triangles or 7 / 2 = 3 lines.
    // Strips and fans subtract: 7 - 2 = 5 triangles, 7 - 1 = 6 lines. The unknown topology 99
    // counts like a triangle list. The last two cases are one vertex short of a first primitive
    // and must give 0.
    const Case cases[] = {{GFXPT_TRIANGLELIST, 7, 2}, {GFXPT_TRIANGLESTRIP, 7, 5}, {GFXPT_LINESTRIP, 7, 6},
                          {GFXPT_LINELIST, 7, 3},     {GFXPT_POINTLIST, 7, 7},     {GFXPT_TRIANGLEFAN, 7, 5},
                          {99, 7, 2},                 {GFXPT_TRIANGLESTRIP, 2, 0}, {GFXPT_LINESTRIP, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CD3D9Renderer::PrimitiveCount(c.topology, c.vertices), c.primitives) << c.topology;
}

// Follows a vertex from the mapped buffer through the layout to a pixel, then checks what may be
// unbound and what may not.
TEST_F(RendererTest, DrawThroughLayoutAndBuffer)
{
    MakeDevice();
    struct Vertex {
        // With rhw the position is already in screen space, so no transform has to be set. Field
        // order and sizes must agree with kLayout.
        float x, y, z, rhw;
        uint32_t color;
    };
    // The colour's offset 16 is the size of the four position floats before it. The count 2 passed
    // with this table leaves out the end marker.
    static const GFXInputElement kLayout[] = {{GFXDU_POSITIONT, 0, GFXEF_FLOAT4, 0, 0, 0, 0, 0},
                                              {GFXDU_COLOR, 0, GFXEF_COLOR, 0, 16, 0, 0, 0},
                                              GFX_INPUT_ELEMENT_END};
    IGFXInputLayout* layout = nullptr;
    ASSERT_EQ(renderer_->CreateInputLayout(&layout, kLayout, 2), S_OK);
    IGFXBuffer* buffer = nullptr;
    ASSERT_EQ(renderer_->CreateVertexBuffer(&buffer, 4 * sizeof(Vertex), 0, 0), S_OK);
    Vertex* v = nullptr;
    ASSERT_EQ(buffer->Map(GFXMAP_WRITE, reinterpret_cast<void**>(&v), true), S_OK);
    const uint32_t green = 0xFF00FF00u;
    // The corners run from -1 to 100, beyond the 64 x 48 target on all sides, so the top-left
    // pixel lies inside the quad and not on an edge. The order suits a strip: the two triangles
    // share the edge from v[1] to v[2].
    v[0] = {-1, -1, 0.5f, 1, green};
    v[1] = {100, -1, 0.5f, 1, green};
    v[2] = {-1, 100, 0.5f, 1, green};
    v[3] = {100, 100, 0.5f, 1, green};
    buffer->Unmap();
    // With culling on, the winding of the strip could decide whether the quad appears.
    ASSERT_EQ(renderer_->SetRenderState(8, 24), S_OK);   // no culling
    // Black first, so that a green pixel can only come from the draw.
    ASSERT_EQ(renderer_->Clear(0, 0, 0, 1, 1, 0, true, true, false), S_OK);
    ASSERT_EQ(renderer_->BeginScene(), S_OK);
    EXPECT_EQ(renderer_->SetInputLayout(layout), S_OK);
    EXPECT_EQ(renderer_->SetVertexBuffer(0, buffer, 0, sizeof(Vertex)), S_OK);
    EXPECT_EQ(renderer_->SetPrimitiveTopology(GFXPT_TRIANGLESTRIP), S_OK);
    // Four vertices as a strip make two triangles, the whole quad. Layout, buffer and topology
    // have to be set before this call.
    EXPECT_EQ(renderer_->Draw(4, 0), S_OK);
    EXPECT_EQ(renderer_->Draw(2, 0), S_OK);   // no whole triangle: nothing drawn
    ASSERT_EQ(renderer_->EndScene(), S_OK);
    IDirect3DDevice9* device = NativeDevice();
    EXPECT_EQ(TopLeftPixel(device) & 0x00FFFFFFu, 0x0000FF00u);
    // A bound declaration keeps the device alive in the layer: the renderer cannot unbind one.
    device->SetVertexDeclaration(nullptr);
    device->Release();
    // A null layout is refused, while a null buffer is accepted and clears the stream.
    EXPECT_EQ(renderer_->SetInputLayout(nullptr), E_FAIL);
    EXPECT_EQ(renderer_->SetVertexBuffer(0, nullptr, 0, 0), S_OK);   // unbinds
    buffer->Release();
    layout->Release();
}

// Kinds 0, 1 and 2 are valid. Each must keep its own matrix, and the neighbours of that range are
// refused.
TEST_F(RendererTest, TransformKindsAddressOneMatrixEach)
{
    MakeDevice();
    D3DXMATRIX identity, view, read;
    D3DXMatrixIdentity(&identity);
    D3DXMatrixTranslation(&view, 1, 2, 3);
    // Giving all three kinds the identity first makes a write that lands on the wrong kind visible
    // in the reads of 0 and 2 below.
    for (int32_t kind : {0, 1, 2}) ASSERT_EQ(renderer_->SetTransform(kind, &identity), S_OK);
    EXPECT_EQ(renderer_->SetTransform(1, &view), S_OK);
    ASSERT_EQ(renderer_->GetTransform(1, &read), S_OK);
    EXPECT_EQ(std::memcmp(&read, &view, sizeof(read)), 0);
    ASSERT_EQ(renderer_->GetTransform(0, &read), S_OK);
    EXPECT_EQ(std::memcmp(&read, &identity, sizeof(read)), 0);
    ASSERT_EQ(renderer_->GetTransform(2, &read), S_OK);
    EXPECT_EQ(std::memcmp(&read, &identity, sizeof(read)), 0);
    // 3 and -1 lie just outside the range at either end; the kind is signed, so the lower bound
    // needs its own check.
    EXPECT_EQ(renderer_->SetTransform(3, &view), E_INVALIDARG);
    EXPECT_EQ(renderer_->GetTransform(-1, &read), E_INVALIDARG);
    IDirect3DDevice9* device = NativeDevice();
    D3DMATRIX native{};
    // Reading the device directly shows that kind 1 is the view matrix there, which the round trip
    // through the renderer alone could not tell.
    device->GetTransform(D3DTS_VIEW, &native);
    EXPECT_EQ(std::memcmp(&native, &view, sizeof(native)), 0);
    device->Release();
}

// Sets values through the renderer, looks at what the device received, then reads them back
// through the renderer. The last step needs the reverse conversion to return the very value that
// was set.
TEST_F(RendererTest, StatesConvertBothWays)
{
    MakeDevice();
    IDirect3DDevice9* device = NativeDevice();
    struct RenderCase {
        int32_t state;
        uint32_t value;
    };
    // Cull mode, depth function, fill mode, blend factors, a state without table (alpha ref).
    for (const RenderCase c : {RenderCase{8, 25}, RenderCase{9, 30}, RenderCase{1, 5}, RenderCase{6, 13},
                               RenderCase{7, 14}, RenderCase{12, 77}}) {
        ASSERT_EQ(renderer_->SetRenderState(c.state, c.value), D3D_OK) << c.state;
        DWORD native = 0;
        device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(U::GetD3DRenderState(c.state)), &native);
        // The expected value comes from the same conversion helpers, so this shows that the
        // renderer applies them, not that their entries are right.
        EXPECT_EQ(native, U::GetD3DRenderStateValue(c.state, c.value)) << c.state;
        uint32_t back = 0;
        ASSERT_EQ(renderer_->GetRenderState(c.state, &back), D3D_OK);
        EXPECT_EQ(back, c.value) << c.state;
    }
    // Sampler address and filter values go through their tables.
    ASSERT_EQ(renderer_->SetSamplerState(0, 0, 2), D3D_OK);   // mirror
    DWORD native = 0;
    device->GetSamplerState(0, D3DSAMP_ADDRESSU, &native);
    EXPECT_EQ(native, static_cast<DWORD>(D3DTADDRESS_CLAMP));
    uint32_t value = 0;
    ASSERT_EQ(renderer_->GetSamplerState(0, 0, &value), D3D_OK);
    EXPECT_EQ(value, 2u);
    ASSERT_EQ(renderer_->SetSamplerState(0, 4, 4), D3D_OK);   // linear magnification
    ASSERT_EQ(renderer_->GetSamplerState(0, 4, &value), D3D_OK);
    EXPECT_EQ(value, 4u);
    device->GetSamplerState(0, D3DSAMP_MAGFILTER, &native);
    // Compared with the Direct3D constant itself, so this entry of the filter conversion is pinned
    // independently of the helpers.
    EXPECT_EQ(native, static_cast<DWORD>(D3DTEXF_LINEAR));
    // Texture stages: the colour operation and an argument.
    ASSERT_EQ(renderer_->SetTextureStageState(0, 0, 3), D3D_OK);
    ASSERT_EQ(renderer_->GetTextureStageState(0, 0, &value), D3D_OK);
    EXPECT_EQ(value, 3u);
    device->GetTextureStageState(0, D3DTSS_COLOROP, &native);
    // Stage state 0 must reach D3DTSS_COLOROP, with the operation converted on the way.
    EXPECT_EQ(native, U::GetD3DTextureOp(3));
    device->Release();
}

// Covers calls that fail although a device exists: missing pointers in the getters and SetLight
// give E_INVALIDARG, while the unknown state and the unsupported instanced draws give E_FAIL.
TEST_F(RendererTest, InvalidStatesAndMissingArguments)
{
    MakeDevice();
    // Created after the device, so that the counts below concern only the calls of this test.
    LogCapture log;
    // One bad state produces two log lines, the first from the conversion helper and the second
    // from the renderer.
    EXPECT_EQ(renderer_->SetRenderState(103, 1), E_FAIL);
    uint32_t value = 0;
    EXPECT_EQ(renderer_->GetSamplerState(0, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(renderer_->DrawInstanced(3, 2, 0, 0), E_FAIL);
    EXPECT_EQ(renderer_->DrawIndexedInstanced(3, 2, 0, 0, 0), E_FAIL);
    EXPECT_EQ(renderer_->SetLight(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(renderer_->GetLight(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(renderer_->SetDepthStencilSurface(nullptr), E_FAIL);
    EXPECT_EQ(renderer_->StretchRect(nullptr, nullptr, nullptr, nullptr, 1), E_FAIL);
    EXPECT_EQ(renderer_->DrawSubset(nullptr, 0), E_FAIL);
    const std::string text = log.Read();
    EXPECT_EQ(CountOf(text, "ERROR: Invalid parameter passed to ::GetD3DRenderState."), 1u);
    EXPECT_EQ(CountOf(text, "ERROR: (CD3D9Renderer) Invalid parameter passed to ::SetRenderState."), 1u);
    // find returns npos for a missing text, which would also satisfy this comparison if the second
    // line were absent; the two counts above rule that out.
    EXPECT_LT(text.find("::GetD3DRenderState."), text.find("::SetRenderState."));
    EXPECT_EQ(CountOf(text, "CD3D9Renderer::GetSamplerState FAILED because pdwValue parameter was NULL"), 1u);
    EXPECT_EQ(CountOf(text, "ERROR: (CD3D9Renderer) ::DrawInstanced is not supported in the Direct3D 9 renderer."), 1u);
    EXPECT_EQ(CountOf(text, "::DrawIndexedInstanced is not supported"), 1u);
    (void)value;
}

TEST_F(RendererTest, LightsViewportAndFrame)
{
    MakeDevice();
    // Value-initialised, so the fields not set below reach the device as zero.
    GFXLight light{};
    light.type = 2;   // directional
    light.diffuse = {1, 0.5f, 0.25f, 1};
    light.direction = {0, 0, 1};
    ASSERT_EQ(renderer_->SetLight(1, &light), D3D_OK);
    GFXLight back{};
    ASSERT_EQ(renderer_->GetLight(1, &back), D3D_OK);
    EXPECT_EQ(back.type, 2);
    // 0.5 has an exact float form, so plain equality holds after the round trip.
    EXPECT_EQ(back.diffuse.g, 0.5f);
    EXPECT_EQ(renderer_->LightEnable(1, true), D3D_OK);

    // The rectangle stays within the 64 x 48 target, and 0.25 and 0.75 are exact floats, so the
    // bytewise comparison can succeed.
    const GFXViewport viewport{4, 2, 32, 16, 0.25f, 0.75f};
    ASSERT_EQ(renderer_->SetViewport(&viewport), D3D_OK);
    GFXViewport read{};
    ASSERT_EQ(renderer_->GetViewport(&read), D3D_OK);
    EXPECT_EQ(std::memcmp(&read, &viewport, sizeof(read)), 0);

    GFXPresentParameters p{};
    // The call fills the caller's structure and returns that same pointer. The width 64 is the one
    // MakeDevice chose.
    EXPECT_EQ(renderer_->GetPresentationParameters(&p), &p);
    EXPECT_EQ(p.width, 64u);
    EXPECT_EQ(p.deviceWindow, window_);
    EXPECT_EQ(renderer_->SetAmbientColor(0xFF102030u), D3D_OK);
    EXPECT_EQ(renderer_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // A Direct3D 9 reset fails while default-pool resources are still held; this test has created
    // none.
    EXPECT_EQ(renderer_->ResetDevice(), D3D_OK);
    EXPECT_EQ(renderer_->EvictManagedResources(), D3D_OK);
    uint32_t frequency = 0;
    EXPECT_EQ(renderer_->SetStreamSourceFreq(0, 1), D3D_OK);
    EXPECT_EQ(renderer_->GetStreamSourceFreq(0, &frequency), D3D_OK);
    EXPECT_EQ(frequency, 1u);
}

// SetUp creates the renderer only, and MakeDevice is deliberately not called here.
TEST_F(RendererTest, WithoutDeviceEveryOperationFailsWithItsLine)
{
    LogCapture log;
    EXPECT_EQ(renderer_->BeginScene(), E_FAIL);
    EXPECT_EQ(renderer_->EndScene(), E_FAIL);
    EXPECT_EQ(renderer_->Clear(0, 0, 0, 0, 1, 0, true, false, false), E_FAIL);
    // Starts with nonzero values so that the failing call can be seen to clear the structure: the
    // width goes from 3 to 0 and maxZ from 1 to 0.
    GFXViewport viewport{1, 2, 3, 4, 0.5f, 1.0f};
    EXPECT_EQ(renderer_->GetViewport(&viewport), E_FAIL);
    EXPECT_EQ(viewport.width, 0u);
    EXPECT_EQ(viewport.maxZ, 0.0f);
    EXPECT_EQ(renderer_->ResetDevice(), E_FAIL);
    EXPECT_EQ(renderer_->SetAmbientColor(0), E_FAIL);
    D3DXMATRIX m;
    EXPECT_EQ(renderer_->SetTransform(0, &m), E_FAIL);
    EXPECT_EQ(renderer_->Draw(3, 0), E_FAIL);
    // The capabilities are returned by value, so the missing device shows up as zeros and not as
    // an error code.
    GFXCaps caps = renderer_->GetDeviceCaps();
    EXPECT_EQ(caps.maxTextureWidth, 0u);
    const std::string text = log.Read();
    EXPECT_EQ(CountOf(text, "ERROR (CD3D9Renderer): Failed to begin scene because device is null."), 1u);
    EXPECT_EQ(CountOf(text, "ERROR (CD3D9Renderer): Failed to end scene because device is null."), 1u);
    EXPECT_EQ(CountOf(text, "ERROR (CD3D9Renderer): Failed to get viewport because device is null."), 1u);
    EXPECT_EQ(CountOf(text, "ERROR (CD3D9Renderer): Failed to reset device because device is null."), 1u);
    EXPECT_EQ(CountOf(text, "DebugMessage:  Failed to set ambient color in ::SetAmbientColor -- no device"), 1u);
    EXPECT_EQ(CountOf(text, "ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device during ::Draw."), 1u);
}

TEST_F(RendererTest, IntelAdaptersNeverGenerateMipMaps)
{
    MakeDevice();
    constexpr uint32_t kAutoGen = 0x40;
    // Without this bit at the start, its absence below would prove nothing.
    ASSERT_NE(renderer_->GetDeviceCaps().caps2 & kAutoGen, 0u);
    LogCapture log;
    GFXAdapterInfo* adapter = renderer_->GetSettings()->GetCurrentAdapter();
    // Renames the adapter in place through the pointer from the settings. The next GetDeviceCaps
    // must notice it without a new device, so the description is consulted after creation too.
    std::snprintf(adapter->identifier.description, sizeof(adapter->identifier.description), "Mesa Intel(R) UHD");
    EXPECT_EQ(renderer_->GetDeviceCaps().caps2 & kAutoGen, 0u);
    EXPECT_EQ(CountOf(log.Read(), "Forcing Intel driver to not auto generate mip maps"), 1u);
}

} // namespace
