// Drawing through effects on the device (offscreen GL): passes apply their shaders, states and
// textures; CommitChanges changes the next draw only; validation picks the valid technique.
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/SdlWindow.h"

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Side of the square back buffer. Clip-space x from -1 to 0 covers pixels 0 to 31 and 0 to 1
// covers 32 to 63, so the tests sample x = 16 and x = 48 to look at the middle of each half.
constexpr int kSize = 64;

// The layout has to match the vertex declaration built in SetUp: four floats at offset 0, two
// floats at offset 16. Its size, 24 bytes, is the stride passed to the draw call.
struct Vertex {
    float x, y, z, w;
    float u, v;
};

std::string fixturePath(const char* name)
{
    return bxtest::fixture((std::string("platform/d3d9/fixtures/") + name).c_str()).string();
}

// Gives each test its own window, device and shader cache folder. The raw pointers start as null
// and are released in TearDown, which gtest runs even when SetUp stops at a failed ASSERT, so the
// clean-up has to cope with a half-built fixture.
class EffectDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before an effect is created, so that compiled shaders land in this test's own
        // folder.
        D3DXEffectSetShaderCacheFolder(cache_.str().c_str());
        window_ = bx::d3d9::CreateSdlWindow("effects", kSize, kSize, false);
        ASSERT_NE(window_, nullptr);
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d_, nullptr);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = kSize;
        pp.BackBufferHeight = kSize;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = window_;
        pp.Windowed = TRUE;
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_),
                  S_OK);
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
            {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
            D3DDECL_END()};
        ASSERT_EQ(device_->CreateVertexDeclaration(elements, &decl_), S_OK);
        // Bound once for the whole test; drawQuad relies on it and does not set it again.
        device_->SetVertexDeclaration(decl_);
    }

    // Goes from the objects that depend on the device to the device itself, then to the Direct3D
    // object and the window. The cache folder setting is cleared last, while cache_ still exists,
    // since members are destroyed only after TearDown.
    void TearDown() override
    {
        if (effect_)
            effect_->Release();
        if (device_) {
            // Bound objects keep the device alive (see the report): unbind them first.
            device_->SetVertexDeclaration(nullptr);
            device_->SetVertexShader(nullptr);
            device_->SetPixelShader(nullptr);
        }
        if (decl_)
            decl_->Release();
        if (device_) {
            // Doubles as a leak check: a reference to the device that a test leaves behind makes
            // the count non-zero and fails that test.
            EXPECT_EQ(device_->Release(), 0u);
        }
        if (d3d_)
            d3d_->Release();
        if (window_)
            bx::d3d9::DestroySdlWindow(window_);
        D3DXEffectSetShaderCacheFolder(nullptr);
    }

    void load(const char* name)
    {
        LPD3DXBUFFER errors = nullptr;
        HRESULT hr = D3DXCreateEffectFromFileA(device_, fixturePath(name).c_str(), nullptr, nullptr, 0, nullptr,
                                               &effect_, &errors);
        // The text is copied out because the buffer owns the characters and is released before the
        // assertion prints them.
        std::string text = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
        if (errors)
            errors->Release();
        ASSERT_EQ(hr, S_OK) << text;
    }

    // A quad over x in [x0, x1] of clip space, full height, uv 0..1.
    void drawQuad(float x0, float x1)
    {
        // Strip order is top left, top right, bottom left, bottom right; four vertices give two
        // triangles. Texture v is 0 at the top edge, and z = 0.5 lies inside the 0 to 1 depth
        // range.
        const Vertex v[4] = {{x0, 1, 0.5f, 1, 0, 0}, {x1, 1, 0.5f, 1, 1, 0}, {x0, -1, 0.5f, 1, 0, 1}, {x1, -1, 0.5f, 1, 1, 1}};
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), S_OK);
    }

    // Reads one pixel of the back buffer through a system-memory copy, which must have the same
    // size and format for GetRenderTargetData. Alpha is masked off, so results compare as
    // 0xRRGGBB. If a step fails, the start value 0xDEADBEEF comes back as 0xADBEEF, which matches
    // none of the expected colours.
    DWORD pixel(int x, int y)
    {
        IDirect3DSurface9* back = nullptr;
        IDirect3DSurface9* copy = nullptr;
        DWORD value = 0xDEADBEEF;
        if (SUCCEEDED(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) &&
            SUCCEEDED(device_->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                           nullptr)) &&
            SUCCEEDED(device_->GetRenderTargetData(back, copy))) {
            D3DLOCKED_RECT lr{};
            if (SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
                // Rows are Pitch bytes apart, which may be more than kSize * 4, so the row offset
                // must not be worked out from the width.
                std::memcpy(&value, static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
                copy->UnlockRect();
            }
        }
        if (copy)
            copy->Release();
        if (back)
            back->Release();
        return value & 0x00FFFFFF;
    }

    // Passes clip-space positions through unchanged, so the x range given to drawQuad is the range
    // seen on screen.
    void identity()
    {
        D3DXMATRIX m;
        D3DXMatrixIdentity(&m);
        ASSERT_EQ(effect_->SetMatrix("mWVP", &m), S_OK);
    }

    bxtest::TempDir cache_;
    HWND window_ = nullptr;
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    IDirect3DVertexDeclaration9* decl_ = nullptr;
    // Filled by load, or directly by a test that writes its own effect file; TearDown releases it
    // in both cases.
    ID3DXEffect* effect_ = nullptr;
};

TEST_F(EffectDraw, MatrixParameterMovesTheGeometry)
{
    load("draw.fx");
    D3DXMATRIX m;
    // Moves the quad from x in [-1, 0] to [0, 1]. If the matrix reached the shader transposed, the
    // 1 would change w instead of x and the quad would not shift into the right half.
    D3DXMatrixTranslation(&m, 1.0f, 0.0f, 0.0f);  // row vectors: the translation sits in the fourth row
    ASSERT_EQ(effect_->SetMatrix("mWVP", &m), S_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    UINT passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), S_OK);
    EXPECT_EQ(passes, 3u);
    ASSERT_EQ(effect_->BeginPass(0), S_OK);
    drawQuad(-1.0f, 0.0f);
    effect_->EndPass();
    effect_->End();
    device_->EndScene();
    // The place where the quad was specified must stay at the clear colour; the red has to appear
    // one half further right.
    EXPECT_EQ(pixel(16, 32), 0x000000u);
    EXPECT_EQ(pixel(48, 32), 0xFF0000u);
}

TEST_F(EffectDraw, CommitChangesAffectsOnlyTheNextDraw)
{
    load("draw.fx");
    identity();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    UINT passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), S_OK);
    ASSERT_EQ(effect_->BeginPass(0), S_OK);
    drawQuad(-1.0f, 0.0f);
    const D3DXVECTOR4 green(0, 1, 0, 1);
    ASSERT_EQ(effect_->SetVector("cColor", &green), S_OK);
    // Inside a pass, a changed parameter reaches the device only through this call; without it the
    // second quad would be drawn with the old colour.
    ASSERT_EQ(effect_->CommitChanges(), S_OK);
    drawQuad(0.0f, 1.0f);
    ASSERT_EQ(effect_->SetBool("bInvert", TRUE), S_OK);  // set but never committed
    effect_->EndPass();
    effect_->End();
    device_->EndScene();
    // The left quad was drawn before the commit and must keep its red, so the new value does not
    // reach back to earlier draws.
    EXPECT_EQ(pixel(16, 32), 0xFF0000u);
    EXPECT_EQ(pixel(48, 32), 0x00FF00u);
}

TEST_F(EffectDraw, TexturedAndBoundArgumentPasses)
{
    load("draw.fx");
    identity();
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(device_->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), S_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), S_OK);
    const DWORD texels[2] = {0xFF00FFFF, 0xFFFFFF00};  // cyan, yellow
    // The texture has a single row, so one copy fills it and the pitch does not matter.
    std::memcpy(lr.pBits, texels, sizeof texels);
    tex->UnlockRect(0);
    ASSERT_EQ(effect_->SetTexture("tex", tex), S_OK);
    tex->Release();  // the effect holds its own reference

    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    UINT passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), S_OK);
    ASSERT_EQ(effect_->BeginPass(1), S_OK);
    drawQuad(-1.0f, 0.0f);
    effect_->EndPass();
    ASSERT_EQ(effect_->BeginPass(2), S_OK);
    drawQuad(0.0f, 1.0f);
    effect_->EndPass();
    effect_->End();
    device_->EndScene();
    // The quad spans 32 pixels, so x = 4 lies about an eighth of the way across and x = 28 about
    // seven eighths: one inside the cyan texel, the other inside the yellow one. The pixel at 48
    // belongs to pass 2.
    EXPECT_EQ(pixel(4, 32), 0x00FFFFu);
    EXPECT_EQ(pixel(28, 32), 0xFFFF00u);
    EXPECT_EQ(pixel(48, 32), 0x0000FFu);
}

TEST_F(EffectDraw, EndRestoresSavedStatesUnlessAskedNotTo)
{
    load("draw.fx");
    identity();
    // Set to something other than the pass's own value, so that applying and restoring the state
    // can be told apart.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    UINT passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), S_OK);
    ASSERT_EQ(effect_->BeginPass(0), S_OK);
    DWORD v = 0;
    // Read inside the pass: BeginPass alone has to apply the state, with no draw needed.
    device_->GetRenderState(D3DRS_CULLMODE, &v);
    EXPECT_EQ(v, static_cast<DWORD>(D3DCULL_NONE));
    effect_->EndPass();
    effect_->End();
    device_->GetRenderState(D3DRS_CULLMODE, &v);
    EXPECT_EQ(v, static_cast<DWORD>(D3DCULL_CW));

    // The device is back at CW here, so finding NONE after End shows that the pass's state was
    // left in place.
    ASSERT_EQ(effect_->Begin(&passes, D3DXFX_DONOTSAVESTATE), S_OK);
    ASSERT_EQ(effect_->BeginPass(0), S_OK);
    effect_->EndPass();
    effect_->End();
    device_->GetRenderState(D3DRS_CULLMODE, &v);
    EXPECT_EQ(v, static_cast<DWORD>(D3DCULL_NONE));
}

TEST_F(EffectDraw, ValidationFindsTheValidTechniqueAndDrawsIt)
{
    load("reflect.fx");
    D3DXHANDLE main = effect_->GetTechniqueByName("Main");
    D3DXHANDLE broken = effect_->GetTechniqueByName("Broken");
    EXPECT_EQ(effect_->ValidateTechnique(main), S_OK);
    EXPECT_NE(effect_->ValidateTechnique(broken), S_OK);
    D3DXHANDLE found = nullptr;
    // A null handle starts the search at the first technique. Starting from Main finds no further
    // valid one, which is reported as S_FALSE with a null handle. S_FALSE counts as success for
    // SUCCEEDED, so callers have to compare the exact code or look at the handle.
    EXPECT_EQ(effect_->FindNextValidTechnique(nullptr, &found), S_OK);
    EXPECT_EQ(found, main);
    EXPECT_EQ(effect_->FindNextValidTechnique(main, &found), S_FALSE);
    EXPECT_EQ(found, nullptr);

    // An invalid technique can still be selected and begun; the failure surfaces in BeginPass.
    // Since no pass was opened, End follows directly without EndPass.
    ASSERT_EQ(effect_->SetTechnique(broken), S_OK);
    UINT passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), S_OK);
    EXPECT_NE(effect_->BeginPass(0), S_OK);
    effect_->End();

    // The same effect object must work normally again after the failed pass.
    ASSERT_EQ(effect_->SetTechnique(main), S_OK);
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    effect_->SetMatrix("mWVP", &m);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    ASSERT_EQ(effect_->Begin(&passes, 0), S_OK);
    EXPECT_EQ(passes, 2u);
    ASSERT_EQ(effect_->BeginPass(0), S_OK);  // TintColor (red) * 0.5 * 2 from the include
    drawQuad(-1.0f, 0.0f);
    effect_->EndPass();
    // Pass 1 samples a half-transparent white texel and blends it over black.
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), S_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), S_OK);
    *static_cast<DWORD*>(lr.pBits) = 0x80FFFFFF;
    tex->UnlockRect(0);
    // Set between two passes, so BeginPass(1) picks it up and no CommitChanges is needed.
    effect_->SetTexture("texDiffuse", tex);
    tex->Release();
    ASSERT_EQ(effect_->BeginPass(1), S_OK);
    drawQuad(0.0f, 1.0f);
    effect_->EndPass();
    effect_->End();
    device_->EndScene();
    EXPECT_EQ(pixel(16, 32), 0xFF0000u);
    DWORD blended = pixel(48, 32);
    // Alpha 0x80 is 128 of 255, so full red over black gives about 128; the tolerance of 2 allows
    // for rounding. pixel has already removed alpha, so the shift leaves red alone. Green and blue
    // must be 0, so the white texel comes out red only.
    EXPECT_NEAR(static_cast<int>(blended >> 16), 128, 2);
    EXPECT_EQ(blended & 0xFFFF, 0u);
}

// Exporters and samples hand the vertex shader's whole output struct to the pixel shader,
// POSITION included: the pixel shader must still draw, reading the struct's other members.
TEST_F(EffectDraw, PixelShaderTakingTheVertexOutputStructDraws)
{
    // PS reads uv and tint but never pos. Red on the left depends on uv arriving, green on the
    // right on tint arriving, so a mix-up among the struct's members changes the picture.
    const char* text = R"(
float4x4 mWVP : WORLDVIEWPROJECTION;
struct VS_OUT { float4 pos : POSITION; float2 uv : TEXCOORD0; float4 tint : COLOR0; };
VS_OUT VS(float4 pos : POSITION, float2 uv : TEXCOORD0)
{
    VS_OUT o;
    o.pos = mul(pos, mWVP);
    o.uv = uv;
    o.tint = float4(0, 1, 0, 1);
    return o;
}
float4 PS(VS_OUT i) : COLOR { return i.uv.x < 0.5 ? float4(1, 0, 0, 1) : i.tint; }
technique Draw { pass P { ZEnable = false; CullMode = None; VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
)";
    // Holds only the effect's source text; compiled shaders still go to the fixture's cache_.
    bxtest::TempDir dir;
    const std::string path = dir.write("struct_input.fx", text).string();
    LPD3DXBUFFER errors = nullptr;
    const HRESULT hr = D3DXCreateEffectFromFileA(device_, path.c_str(), nullptr, nullptr, 0, nullptr, &effect_, &errors);
    const std::string message = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
    if (errors) errors->Release();
    ASSERT_EQ(hr, S_OK) << message;
    identity();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    UINT passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), S_OK);
    ASSERT_EQ(effect_->BeginPass(0), S_OK);
    drawQuad(-1.0f, 1.0f);
    effect_->EndPass();
    effect_->End();
    device_->EndScene();
    // The quad covers the full width, so x = 8 gives u of about 0.13, below the 0.5 limit, and x =
    // 56 gives about 0.88, where the colour set by the vertex shader is returned.
    EXPECT_EQ(pixel(8, 32), 0xFF0000u);
    EXPECT_EQ(pixel(56, 32), 0x00FF00u);
}

} // namespace

namespace {

// Picks one byte of an A8R8G8B8 value: shift 24 is alpha, 16 red, 8 green, 0 blue. It returns int
// so that EXPECT_NEAR can take differences without unsigned wrap-around.
int channel(DWORD argb, int shift)
{
    return static_cast<int>((argb >> shift) & 0xFF);
}

TEST_F(EffectDraw, TextureShaderFillsTexels)
{
    // Turns each logged line into a test failure, so the calls below have to stay silent,
    // including the ones meant to fail. The lambda captures nothing, which lets it convert to a
    // plain function pointer.
    D3DXEffectSetLogCallback([](const char* line) { ADD_FAILURE() << line; });
    LPD3DXBUFFER code = nullptr;
    LPD3DXBUFFER errors = nullptr;
    ASSERT_EQ(D3DXCompileShaderFromFileA(fixturePath("tx.fx").c_str(), nullptr, nullptr, "Gradient", "tx_1_0", 0, &code,
                                         &errors, nullptr),
              S_OK)
        << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    ID3DXTextureShader* shader = nullptr;
    ASSERT_EQ(D3DXCreateTextureShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader), S_OK);
    // The compiled code is released before the shader is used, so the shader has to work without
    // this buffer from here on.
    code->Release();
    ASSERT_EQ(shader->SetDefaults(), S_OK);
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), S_OK);
    ASSERT_EQ(D3DXFillTextureTX(tex, shader), S_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), S_OK);
    // Reads through lr by reference, so it is valid only while the texture is locked.
    auto texel = [&](int x, int y) {
        DWORD v;
        std::memcpy(&v, static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
        return v;
    };
    struct Case {
        int x, y, r, g;
    };
    // Red follows x and green follows y, sampled at texel centres: (0 + 0.5) / 4 * 255 is about
    // 32, 1.5 / 4 * 255 about 96 and 3.5 / 4 * 255 about 223. The mirrored pair (3, 1) and (1, 3)
    // would expose swapped axes.
    for (const Case& c : {Case{0, 0, 32, 32}, Case{3, 1, 223, 96}, Case{1, 3, 96, 223}}) {
        DWORD v = texel(c.x, c.y);
        EXPECT_NEAR(channel(v, 16), c.r, 1) << c.x << "," << c.y;
        EXPECT_NEAR(channel(v, 8), c.g, 1) << c.x << "," << c.y;
        EXPECT_NEAR(channel(v, 0), 191, 1);
        EXPECT_NEAR(channel(v, 24), 255, 1);  // psize.x is 1/4
    }
    tex->UnlockRect(0);
    tex->Release();
    shader->Release();

    // Bad requests fail with a text, never a crash.
    EXPECT_NE(D3DXCompileShaderFromFileA(fixturePath("tx.fx").c_str(), nullptr, nullptr, "Missing", "tx_1_0", 0, &code,
                                         &errors, nullptr),
              S_OK);
    // The failed compile has to hand back a buffer that names the missing entry point; the test
    // owns it and releases it.
    ASSERT_NE(errors, nullptr);
    EXPECT_NE(std::string(static_cast<const char*>(errors->GetBufferPointer())).find("Missing"), std::string::npos);
    errors->Release();
    // The entry point exists here but the profile is not a texture shader one. Null for the error
    // buffer checks that asking for the text is optional.
    EXPECT_NE(D3DXCompileShaderFromFileA(fixturePath("tx.fx").c_str(), nullptr, nullptr, "Gradient", "ps_2_0", 0, &code,
                                         nullptr, nullptr),
              S_OK);
    // Data that is not a compiled shader must be refused with an error code instead of being run.
    const DWORD garbage[4] = {0x58545842, 0xFFFFFFFF, 1, 2};
    EXPECT_NE(D3DXCreateTextureShader(garbage, &shader), S_OK);
    // The callback would otherwise stay installed and turn log lines of later tests into failures.
    D3DXEffectSetLogCallback(nullptr);
}


TEST_F(EffectDraw, TextureShaderFillsCubeFacesByDirection)
{
    LPD3DXBUFFER code = nullptr;
    ID3DXTextureShader* shader = nullptr;
    D3DLOCKED_RECT lr{};
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device_->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), S_OK);
    // Cube maps: face +X, texel (0, 0) looks along normalize(1, 0.5, 0.5); face -Z along normalize(0.5, 0.5, -1).
    ASSERT_EQ(D3DXCompileShaderFromFileA(fixturePath("tx.fx").c_str(), nullptr, nullptr, "Direction", "tx_1_0", 0,
                                         &code, nullptr, nullptr),
              S_OK);
    ASSERT_EQ(D3DXCreateTextureShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader), S_OK);
    code->Release();
    // The shader gets a direction for each texel. The expected bytes match a unit vector mapped
    // from [-1, 1] to [0, 255]: normalize(1, 0.5, 0.5) is about (0.816, 0.408, 0.408), and (0.816
    // * 0.5 + 0.5) * 255 is about 232, while 0.408 gives about 180.
    ASSERT_EQ(D3DXFillCubeTextureTX(cube, shader), S_OK);
    struct Face {
        D3DCUBEMAP_FACES face;
        int r, g, b;
    };
    // Face -Z covers the negative side: -0.816 maps to about 23 in blue. One positive and one
    // negative face on different axes show up a wrong sign or a wrong face order.
    for (const Face& f : {Face{D3DCUBEMAP_FACE_POSITIVE_X, 232, 180, 180}, Face{D3DCUBEMAP_FACE_NEGATIVE_Z, 180, 180, 23}}) {
        ASSERT_EQ(cube->LockRect(f.face, 0, &lr, nullptr, D3DLOCK_READONLY), S_OK);
        DWORD v;
        // The first four bytes are texel (0, 0), so no pitch is needed.
        std::memcpy(&v, lr.pBits, 4);
        cube->UnlockRect(f.face, 0);
        EXPECT_NEAR(channel(v, 16), f.r, 2) << f.face;
        EXPECT_NEAR(channel(v, 8), f.g, 2) << f.face;
        EXPECT_NEAR(channel(v, 0), f.b, 2) << f.face;
    }
    // Released here because TearDown expects the device's reference count to reach zero.
    cube->Release();
    shader->Release();

}

} // namespace
