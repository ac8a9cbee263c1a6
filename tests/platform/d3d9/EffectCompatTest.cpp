// Effect files written the way third-party DXSAS-era effects are: each construct that
// Direct3D 9's effect compiler takes loads, keeps its meaning and draws the right pixels.
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/EffectPreprocessor.h"
#include "platform/d3d9/SdlWindow.h"

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Loads effect files into a real device on a small window and checks them by parameter values,
// device states, error text and pixels. The EffectCompat fixture builds the window, device and
// vertex declaration for each test; load puts an effect into effect_ and the compiler text into
// errors_, and the binding and drawing helpers work on that effect, so a load must succeed first.
// Drawing covers the whole target and pixel copies the back buffer to read it, which is why
// window, back buffer and copy share one size.
constexpr int kSize = 32;

// Positions are given directly in clip space. The layout must match the declaration built in
// SetUp: 16 bytes of position, then the texture coordinate at offset 16.
struct Vertex {
    float x, y, z, w;
    float u, v;
};

// Resolves a name against the compat fixture folder; load and the include handler share it, so
// both see the same files.
std::string compatPath(const char* name)
{
    return bxtest::fixture((std::string("platform/d3d9/fixtures/compat/") + name).c_str()).string();
}

// Owns one window, device and effect per test as raw pointers that TearDown releases. A fatal
// failure in SetUp skips the test body but still runs TearDown, hence the null checks there.
class EffectCompat : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before any effect is loaded: a folder of the test's own keeps shaders cached
        // by other runs out of the result.
        D3DXEffectSetShaderCacheFolder(cache_.str().c_str());
        window_ = bx::d3d9::CreateSdlWindow("compat", kSize, kSize, false);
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
        // Set once for the whole test; drawTechnique and the hand-written draws rely on it and
        // never set it again.
        device_->SetVertexDeclaration(decl_);
    }

    // The order matters: the effect goes first, then the device's own bindings, then the
    // declaration, so nothing but this fixture's reference holds the device when its count is
    // checked. The window outlives the device that draws into it.
    void TearDown() override
    {
        if (effect_)
            effect_->Release();
        if (device_) {
            for (DWORD s = 0; s < 4; ++s)
                device_->SetTexture(s, nullptr);
            device_->SetVertexDeclaration(nullptr);
            device_->SetVertexShader(nullptr);
            device_->SetPixelShader(nullptr);
        }
        if (decl_)
            decl_->Release();
        if (device_) {
            // A count other than 0 means that a test, or the effect it loaded, leaked a reference
            // to the device.
            EXPECT_EQ(device_->Release(), 0u);
        }
        if (d3d_)
            d3d_->Release();
        if (window_)
            bx::d3d9::DestroySdlWindow(window_);
        // Cleared here because cache_ removes its folder only when the fixture is destroyed, which
        // happens after TearDown.
        D3DXEffectSetShaderCacheFolder(nullptr);
    }

    // Loads a fixture of the compat folder; the compiler's text lands in errors_.
    HRESULT load(const char* name, DWORD flags = 0, LPD3DXINCLUDE include = nullptr, const D3DXMACRO* defines = nullptr)
    {
        // A test may load several times; handles and strings taken from the earlier effect end
        // with it.
        if (effect_)
            effect_->Release();
        // If the load fails, effect_ stays null and TearDown does not release the old effect a
        // second time.
        effect_ = nullptr;
        LPD3DXBUFFER errors = nullptr;
        HRESULT hr = D3DXCreateEffectFromFileA(device_, compatPath(name).c_str(), defines, include, flags, nullptr,
                                               &effect_, &errors);
        // The text is copied before the buffer is released. With no buffer it becomes empty, so a
        // message from an earlier load cannot linger.
        errors_ = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
        if (errors)
            errors->Release();
        return hr;
    }

    HRESULT loadText(const std::string& text, DWORD flags = 0)
    {
        if (effect_)
            effect_->Release();
        effect_ = nullptr;
        LPD3DXBUFFER errors = nullptr;
        HRESULT hr = D3DXCreateEffect(device_, text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, flags,
                                      nullptr, &effect_, &errors);
        errors_ = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
        if (errors)
            errors->Release();
        return hr;
    }

    // Makes a 1x1 texture, so every texture coordinate samples the same colour. The caller owns
    // the returned reference and gets null if creation fails.
    IDirect3DTexture9* solidTexture(DWORD argb)
    {
        IDirect3DTexture9* tex = nullptr;
        EXPECT_EQ(device_->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), S_OK);
        D3DLOCKED_RECT lr{};
        if (tex && SUCCEEDED(tex->LockRect(0, &lr, nullptr, 0))) {
            // A8R8G8B8 is one 32-bit value per texel, so the ARGB colour can be copied as it is.
            std::memcpy(lr.pBits, &argb, 4);
            tex->UnlockRect(0);
        }
        return tex;
    }

    // Binds a solid colour to a texture parameter of the loaded effect. A failed ASSERT leaves
    // only this helper; the test goes on and fails at its pixel check.
    void bindTexture(const char* parameter, DWORD argb)
    {
        IDirect3DTexture9* tex = solidTexture(argb);
        ASSERT_NE(tex, nullptr);
        ASSERT_EQ(effect_->SetTexture(parameter, tex), S_OK);
        tex->Release();  // the effect holds its own reference
    }

    // Draws a full-screen quad with every pass of the technique and reads the centre back.
    DWORD drawTechnique(const char* technique)
    {
        D3DXMATRIX m;
        D3DXMatrixIdentity(&m);
        // The quad is already in clip space, so an effect that asks for this matrix gets the
        // identity. Effects without the semantic are left alone.
        if (D3DXHANDLE h = effect_->GetParameterBySemantic(nullptr, "WORLDVIEWPROJECTION"))
            effect_->SetMatrix(h, &m);
        // The function returns a value, and ASSERT macros only work in functions returning void,
        // so failures here are recorded and the draw carries on.
        EXPECT_EQ(effect_->SetTechnique(technique), S_OK);
        EXPECT_EQ(effect_->ValidateTechnique(technique), S_OK);
        // Clears on every call, so a technique that draws nothing yields black and not the colour
        // of the one before.
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device_->BeginScene();
        UINT passes = 0;
        // Flags of 0 make the effect save the device state and put it back in End, so tests that
        // inspect states open a pass themselves.
        EXPECT_EQ(effect_->Begin(&passes, 0), S_OK);
        for (UINT p = 0; p < passes; ++p) {
            EXPECT_EQ(effect_->BeginPass(p), S_OK);
            // Strip order: top left, top right, bottom left, bottom right, with v growing
            // downwards.
            const Vertex v[4] = {{-1, 1, 0.5f, 1, 0, 0}, {1, 1, 0.5f, 1, 1, 0}, {-1, -1, 0.5f, 1, 0, 1}, {1, -1, 0.5f, 1, 1, 1}};
            EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), S_OK);
            effect_->EndPass();
        }
        effect_->End();
        device_->EndScene();
        return pixel(kSize / 2, kSize / 2);
    }

    // Reads one pixel of the back buffer as 0xRRGGBB. The back buffer was not created lockable, so
    // it is first copied to a system-memory surface, which needs the same size and format.
    DWORD pixel(int x, int y)
    {
        IDirect3DSurface9* back = nullptr;
        IDirect3DSurface9* copy = nullptr;
        // If a step fails this comes back as 0xADBEEF after masking, a colour no test expects, so
        // the failure shows.
        DWORD value = 0xDEADBEEF;
        if (SUCCEEDED(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) &&
            SUCCEEDED(device_->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                           nullptr)) &&
            SUCCEEDED(device_->GetRenderTargetData(back, copy))) {
            D3DLOCKED_RECT lr{};
            if (SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
                // Rows are Pitch bytes apart, which may be more than kSize * 4.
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

    std::string stringOf(D3DXHANDLE h)
    {
        LPCSTR s = nullptr;
        if (!h || FAILED(effect_->GetString(h, &s)) || !s)
            return "<none>";
        return s;
    }

    bxtest::TempDir cache_;
    HWND window_ = nullptr;
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    IDirect3DVertexDeclaration9* decl_ = nullptr;
    // Replaced by each load and null after a failed one.
    ID3DXEffect* effect_ = nullptr;
    std::string errors_;
};

::testing::AssertionResult near(DWORD actual, DWORD expected, int tolerance = 2)
{
    // Compares blue, green and red one by one and ignores alpha. The tolerance is needed because
    // 0.5 * 255 = 127.5 may end up as 0x7F or 0x80.
    for (int shift = 0; shift < 24; shift += 8) {
        int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
        {
            char text[64];
            std::snprintf(text, sizeof text, "%06x is not near %06x", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(EffectCompat, SamplerPassedAsCompileArgument)
{
    ASSERT_EQ(load("sampler_arg.fx"), S_OK) << errors_;
    bindTexture("RedTex", 0xFFFF0000);
    bindTexture("BlueTex", 0xFF0000FF);
    // Full intensity has no rounding, so red is compared exactly, while the half-bright blue below
    // goes through near.
    EXPECT_EQ(drawTechnique("Red"), 0xFF0000u);
    EXPECT_TRUE(near(drawTechnique("Blue"), 0x000080u));
}

TEST_F(EffectCompat, ParenthesisedAndAdjacentStrings)
{
    ASSERT_EQ(load("strings.fx"), S_OK) << errors_;
    D3DXHANDLE light = effect_->GetParameterByName(nullptr, "LightDir");
    // Annotations are looked up through the handle of what they belong to: here a parameter,
    // further down a technique and single passes.
    EXPECT_EQ(stringOf(effect_->GetAnnotationByName(light, "Space")), "World");
    EXPECT_EQ(stringOf(effect_->GetAnnotationByName(light, "UIName")), "Light direction");
    D3DXHANDLE target = effect_->GetParameterByName(nullptr, "SceneTarget");
    EXPECT_EQ(stringOf(effect_->GetAnnotationByName(target, "Format")), "A8R8G8B8");
    // Adjacent pieces are expected to join with nothing between them, as in C.
    EXPECT_EQ(stringOf(effect_->GetParameterByName(nullptr, "Joined")), "Pass=p0;Pass=p1;");
    EXPECT_EQ(stringOf(effect_->GetParameterByName(nullptr, "Multi")), "Pass=p0;Pass=p1;Pass=p2;");
    EXPECT_EQ(stringOf(effect_->GetParameterByName(nullptr, "FromMacro")), "Pass=p0;Pass=p1;");
    EXPECT_EQ(stringOf(effect_->GetParameterByName(nullptr, "Paren")), "World");
    D3DXHANDLE tech = effect_->GetTechniqueByName("Main");
    EXPECT_EQ(stringOf(effect_->GetAnnotationByName(tech, "Script")), "Pass=p0;Pass=p1;");
    EXPECT_EQ(stringOf(effect_->GetAnnotationByName(effect_->GetPass(tech, 0), "Script")),
              "RenderColorTarget0=SceneTarget;Draw=Buffer;");
    EXPECT_EQ(stringOf(effect_->GetAnnotationByName(effect_->GetPass(tech, 1), "Script")),
              "RenderColorTarget0=;Draw=Buffer;");
    EXPECT_EQ(drawTechnique("Main"), 0x0000FFu);
}

TEST_F(EffectCompat, StaticInitialiserCallsAFunction)
{
    ASSERT_EQ(load("static_init.fx"), S_OK) << errors_;
    // gDir = -normalize(-LightPos) = (0, 0, -1)... negated: LightPos (0,0,-2) -> dir (0,0,1) -> gDir (0,0,-1).
    // gScale = 1, gTint = (1, 0, 0.5, 1): colour = (max(-1,0), 0, 0.5) * 1.
    EXPECT_TRUE(near(drawTechnique("Main"), 0x000080u));
}

TEST_F(EffectCompat, WritingAGlobalNeedsBackwardsCompatibility)
{
    // The same source is loaded twice: strict rules must refuse it and name the line of the write,
    // and the flag alone must make it pass.
    EXPECT_NE(load("compat_write.fx"), S_OK);
    EXPECT_NE(errors_.find("compat_write.fx(8)"), std::string::npos) << errors_;
    ASSERT_EQ(load("compat_write.fx", D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY), S_OK) << errors_;
    EXPECT_TRUE(near(drawTechnique("Main"), 0x80FF80u));
    // The write went to a private copy: the parameter keeps its value.
    D3DXVECTOR4 tint;
    ASSERT_EQ(effect_->GetVector("Tint", &tint), S_OK);
    EXPECT_FLOAT_EQ(tint.x, 0.25f);
    // Drawing again gives the same colour, so the write does not add up from one draw to the next
    // either.
    EXPECT_TRUE(near(drawTechnique("Main"), 0x80FF80u));
}

namespace {

// An include handler over the compat folder that counts what it is asked.
class CountingInclude : public ID3DXInclude {
public:
    // Finds the folder of the including file by comparing parent with the text pointers handed out
    // earlier, then reads the name relative to it. A null parent means the main file, whose folder
    // is the compat folder itself; an unknown one falls back to inc/. The call is counted even if
    // the read fails.
    HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR name, LPCVOID parent, LPCVOID* data, UINT* bytes) override
    {
        ++opens;
        std::string path = name;
        for (char& c : path)
            if (c == '\\')
                c = '/';
        // Names are relative to the including file, as Direct3D's default handler takes them.
        std::string folder = "inc/";
        if (parent == nullptr)
            folder.clear();
        else
            for (const auto& [text, dir] : folders_)
                if (text->data() == parent)
                    folder = dir;
        std::string full = folder + path;
        std::string bytesRead;
        if (!bxfx::readFileResolved(compatPath(full.c_str()), bytesRead))
            return E_FAIL;
        // Each text has its own heap object, so the pointer given to the caller stays valid when
        // texts_ grows; a short string stored directly in the vector would move.
        auto held = std::make_unique<std::string>(std::move(bytesRead));
        *data = held->data();
        *bytes = static_cast<UINT>(held->size());
        // Keeps the folder with its slash: "inc/sub/a.fxh" gives "inc/sub/". Without a slash rfind
        // returns npos, npos + 1 is 0 and the folder is empty. This has to run before the next
        // line moves held away.
        folders_.emplace_back(held.get(), full.substr(0, full.rfind('/') + 1));
        texts_.push_back(std::move(held));
        return S_OK;
    }
    // Only counts. The text is kept until the handler is destroyed, so its address cannot be
    // reused and confuse the parent lookup.
    HRESULT Close(LPCVOID) override
    {
        ++closes;
        return S_OK;
    }
    int opens = 0;
    int closes = 0;

private:
    // Owns every text returned by Open.
    std::vector<std::unique_ptr<std::string>> texts_;
    // Points into texts_ without owning, paired with the folder each text came from.
    std::vector<std::pair<const std::string*, std::string>> folders_;
};

// Counts matches by searching on from one character after each hit, so overlapping ones count too.
size_t countOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(EffectCompat, NestedIncludesWithEitherSlash)
{
    ASSERT_EQ(load("nested.fx"), S_OK) << errors_;
    EXPECT_TRUE(near(drawTechnique("Main"), 0xFF8000u));
    // The second load sends the same includes through a handler, which must see three opens, each
    // with its close.
    CountingInclude include;
    ASSERT_EQ(load("nested.fx", 0, &include), S_OK) << errors_;
    EXPECT_EQ(include.opens, 3);
    EXPECT_EQ(include.closes, 3);
    EXPECT_TRUE(near(drawTechnique("Main"), 0xFF8000u));
}

TEST_F(EffectCompat, ErrorsNameTheUsersLineOnce)
{
    EXPECT_NE(load("error_line.fx"), S_OK);
    // The count must be exactly 1: a message repeated for the same mistake fails just as a missing
    // one does. The second check does the same for an error inside an included file.
    EXPECT_EQ(countOf(errors_, "error_line.fx(8): error: 'undefinedThing'"), 1u) << errors_;
    EXPECT_EQ(countOf(errors_, "helper.fxh(5): error: 'missingValue'"), 1u) << errors_;
    EXPECT_EQ(errors_.find("ERROR:"), std::string::npos) << errors_;
}

TEST_F(EffectCompat, WiderGrammarLoadsAndDraws)
{
    ASSERT_EQ(load("grammar.fx"), S_OK) << errors_;
    // Annotations of every type keep their values.
    D3DXHANDLE gain = effect_->GetParameterByName(nullptr, "Gain");
    BOOL visible = FALSE;
    INT steps = 0, flags = 0;
    FLOAT step = 0, uiMax = 0;
    EXPECT_EQ(effect_->GetBool(effect_->GetAnnotationByName(gain, "Visible"), &visible), S_OK);
    // Each annotation is read with the getter of its declared type, and the variables start at
    // other values, so a getter that writes nothing is noticed.
    EXPECT_EQ(effect_->GetInt(effect_->GetAnnotationByName(gain, "Steps"), &steps), S_OK);
    EXPECT_EQ(effect_->GetFloat(effect_->GetAnnotationByName(gain, "Step"), &step), S_OK);
    EXPECT_EQ(effect_->GetFloat(effect_->GetAnnotationByName(gain, "UIMax"), &uiMax), S_OK);
    EXPECT_EQ(effect_->GetInt(effect_->GetAnnotationByName(gain, "Flags"), &flags), S_OK);
    EXPECT_TRUE(visible);
    EXPECT_EQ(steps, 10);
    EXPECT_FLOAT_EQ(step, 0.5f);
    EXPECT_FLOAT_EQ(uiMax, 10.0f);
    // The value is a hexadecimal literal, 16, so reading only its leading 0 would be caught.
    EXPECT_EQ(flags, 0x10);
    D3DXMATRIX basis;
    EXPECT_EQ(effect_->GetMatrix(effect_->GetAnnotationByName(gain, "Basis"), &basis), S_OK);
    EXPECT_FLOAT_EQ(basis._33, 1.0f);
    INT grid[2] = {};
    EXPECT_EQ(effect_->GetIntArray(effect_->GetAnnotationByName(gain, "Grid"), grid, 2), S_OK);
    EXPECT_EQ(grid[1], 8);
    FLOAT weights[3] = {};
    EXPECT_EQ(effect_->GetFloatArray(effect_->GetAnnotationByName(gain, "Weights"), weights, 3), S_OK);
    EXPECT_FLOAT_EQ(weights[1], 0.5f);
    D3DXHANDLE names = effect_->GetAnnotationByName(gain, "Names");
    EXPECT_EQ(stringOf(effect_->GetParameterElement(names, 1)), "high");
    EXPECT_EQ(effect_->GetTechniqueByName("Modern"), nullptr);  // behind #ifdef D3D10

    // Literal and expression compile arguments: 2 lights * 0.25 * (1, 0.5, 0) * white * red tint.
    bindTexture("DiffuseMap", 0xFFFFFFFF);
    // The lights give (0.5, 0.25, 0), the red tint removes the green, and 0.5 * 255 rounds to
    // 0x80.
    EXPECT_TRUE(near(drawTechnique("Main"), 0x800000u));
    // A fixed-function pass with indexed texture-stage and sampler states.
    bindTexture("DiffuseMap", 0xFF00FF00);
    // Green replaces the white texture in the same parameter, so this also shows that a new
    // binding reaches the next draw.
    EXPECT_EQ(drawTechnique("FixedFunction"), 0x00FF00u);
}

TEST_F(EffectCompat, ShaderVariablesAndArraysOfShaders)
{
    ASSERT_EQ(load("shader_arrays.fx"), S_OK) << errors_;
    EXPECT_EQ(drawTechnique("Single"), 0x00FF00u);
    EXPECT_EQ(drawTechnique("Scaled"), 0x0000FFu);
    // No clear has happened since the last draw. A half-size quad covers pixels 8 to 23 of 32, so
    // (1, 1) still has the clear colour.
    EXPECT_EQ(pixel(1, 1), 0x000000u);  // the half-size quad leaves the corner
    // Choice has not been set yet, so this draw uses the value from the effect file.
    EXPECT_EQ(drawTechnique("Picked"), 0xFF0000u);
    ASSERT_EQ(effect_->SetInt("Choice", 1), S_OK);
    EXPECT_EQ(drawTechnique("Picked"), 0x0000FFu);
    ASSERT_EQ(effect_->SetInt("Choice", 7), S_OK);  // past the end: the last element
    EXPECT_EQ(drawTechnique("Picked"), 0xFFFFFFu);
    // Choice only selects a shader and sets no constant, yet it has to count as used by the
    // technique.
    EXPECT_TRUE(effect_->IsParameterUsed("Choice", "Picked"));

    // Changing the choice inside the pass takes effect at CommitChanges.
    ASSERT_EQ(effect_->SetInt("Choice", 0), S_OK);
    ASSERT_EQ(effect_->SetTechnique("Picked"), S_OK);
    UINT passes = 0;
    // Done by hand because drawTechnique opens and closes its passes itself, leaving no point at
    // which to change the parameter between two draws.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    ASSERT_EQ(effect_->Begin(&passes, 0), S_OK);
    ASSERT_EQ(effect_->BeginPass(0), S_OK);
    // Clip x from -1 to 0 is pixels 0 to 15 and from 0 to 1 is pixels 16 to 31, so each draw keeps
    // its own half.
    const Vertex left[4] = {{-1, 1, 0.5f, 1, 0, 0}, {0, 1, 0.5f, 1, 1, 0}, {-1, -1, 0.5f, 1, 0, 1}, {0, -1, 0.5f, 1, 1, 1}};
    const Vertex right[4] = {{0, 1, 0.5f, 1, 0, 0}, {1, 1, 0.5f, 1, 1, 0}, {0, -1, 0.5f, 1, 0, 1}, {1, -1, 0.5f, 1, 1, 1}};
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, left, sizeof(Vertex));
    ASSERT_EQ(effect_->SetInt("Choice", 1), S_OK);
    ASSERT_EQ(effect_->CommitChanges(), S_OK);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, right, sizeof(Vertex));
    effect_->EndPass();
    effect_->End();
    device_->EndScene();
    // The left half must stay red: the commit affects draws made after it, not the one already
    // issued.
    EXPECT_EQ(pixel(8, 16), 0xFF0000u);
    EXPECT_EQ(pixel(24, 16), 0x0000FFu);
}

TEST_F(EffectCompat, StateExpressionsFollowTheirParameters)
{
    ASSERT_EQ(load("shader_arrays.fx"), S_OK) << errors_;
    ASSERT_EQ(effect_->SetTechnique("Single"), S_OK);
    UINT passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, D3DXFX_DONOTSAVESTATE), S_OK);
    ASSERT_EQ(effect_->BeginPass(0), S_OK);
    DWORD ref = 0, cull = 0;
    // The states are read from the device while the pass is open, since BeginPass is what applies
    // them.
    device_->GetRenderState(D3DRS_ALPHAREF, &ref);
    device_->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(ref, 127u);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_NONE));
    ASSERT_EQ(effect_->SetFloat("AlphaLevel", 1.0f), S_OK);
    ASSERT_EQ(effect_->SetBool("TwoSided", FALSE), S_OK);
    // Setting the parameters does not end the pass, so the commit has to evaluate the state
    // expressions again: 1.0 becomes 255 and a false TwoSided turns culling on.
    ASSERT_EQ(effect_->CommitChanges(), S_OK);
    device_->GetRenderState(D3DRS_ALPHAREF, &ref);
    device_->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(ref, 255u);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
    effect_->EndPass();
    effect_->End();
}

// The log callback is a lambda without captures, so the lines it receives go to a global. Each use
// clears it first.
std::vector<std::string> g_effectLog;

TEST_F(EffectCompat, AssemblyShadersAndDirect3D10SyntaxSayWhatAndWhere)
{
    ASSERT_EQ(load("asm.fx"), S_OK) << errors_;
    g_effectLog.clear();
    D3DXEffectSetLogCallback([](const char* line) { g_effectLog.emplace_back(line); });
    // The load above succeeds in spite of the assembly technique; its fault is reported only when
    // that technique is validated.
    EXPECT_NE(effect_->ValidateTechnique("Assembly"), S_OK);
    // Taken off at once so that lines from later calls do not end up in the count.
    D3DXEffectSetLogCallback(nullptr);
    // Has to be fatal, because the next lines read element 0.
    ASSERT_EQ(g_effectLog.size(), 1u);
    EXPECT_NE(g_effectLog[0].find("asm.fx(8)"), std::string::npos) << g_effectLog[0];
    EXPECT_NE(g_effectLog[0].find("assembly shaders are not supported"), std::string::npos) << g_effectLog[0];
    // A state of a technique in an included file is named by that file and line.
    g_effectLog.clear();
    D3DXEffectSetLogCallback([](const char* line) { g_effectLog.emplace_back(line); });
    EXPECT_NE(effect_->ValidateTechnique("Included"), S_OK);
    D3DXEffectSetLogCallback(nullptr);
    ASSERT_EQ(g_effectLog.size(), 1u);
    EXPECT_NE(g_effectLog[0].find("technique.fxh(7): unknown state 'LightEnable'"), std::string::npos) << g_effectLog[0];
    D3DXHANDLE valid = nullptr;
    // Starting from null searches from the first technique, and the ones that fail validation must
    // be passed over to reach Hlsl.
    ASSERT_EQ(effect_->FindNextValidTechnique(nullptr, &valid), S_OK);
    EXPECT_EQ(valid, effect_->GetTechniqueByName("Hlsl"));
    EXPECT_EQ(drawTechnique("Hlsl"), 0x00FF00u);

    // Unlike the techniques above, this syntax stops the load itself, with the position in
    // errors_.
    EXPECT_NE(load("d3d10.fx"), S_OK);
    EXPECT_NE(errors_.find("d3d10.fx(4): error: 'technique10' is Direct3D 10 effect syntax"), std::string::npos)
        << errors_;
}

TEST_F(EffectCompat, ArrayOfSamplersTakesConsecutiveUnits)
{
    ASSERT_EQ(load("sampler_array.fx"), S_OK) << errors_;
    bindTexture("TexA", 0xFFFF0000);
    bindTexture("TexB", 0xFF00FF00);
    bindTexture("TexC", 0xFF000040);
    // Each texture feeds a channel of its own, so a sampler bound to the wrong unit changes the
    // colour.
    EXPECT_TRUE(near(drawTechnique("Main"), 0x80FF40u));
    ASSERT_EQ(effect_->SetTechnique("Main"), S_OK);
    UINT passes = 0;
    // drawTechnique restored the states in its End, so a pass is opened again to look at the
    // sampler units.
    ASSERT_EQ(effect_->Begin(&passes, D3DXFX_DONOTSAVESTATE), S_OK);
    ASSERT_EQ(effect_->BeginPass(0), S_OK);
    // Fixed holds s1, so the array takes s2 and s3 with their own states.
    DWORD u2 = 0, u3 = 0;
    device_->GetSamplerState(2, D3DSAMP_ADDRESSU, &u2);
    device_->GetSamplerState(3, D3DSAMP_ADDRESSU, &u3);
    EXPECT_EQ(u2, static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(u3, static_cast<DWORD>(D3DTADDRESS_MIRROR));
    effect_->EndPass();
    effect_->End();
}

TEST_F(EffectCompat, SkinningWithStaticConstSizeAndShaderArray)
{
    ASSERT_EQ(load("skinning.fx"), S_OK) << errors_;
    D3DXPARAMETER_DESC desc{};
    ASSERT_EQ(effect_->GetParameterDesc("mWorldMatrixArray", &desc), S_OK);
    // The array size must be resolved to 4 while loading, since SetMatrixArray below fills that
    // many elements.
    EXPECT_EQ(desc.Elements, 4u);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Identity bones leave the quad where it is, so the colour shows only which shader was chosen.
    const D3DXMATRIX bones[4] = {identity, identity, identity, identity};
    ASSERT_EQ(effect_->SetMatrixArray("mWorldMatrixArray", bones, 4), S_OK);
    // Set by name, because drawTechnique only fills a matrix with the WORLDVIEWPROJECTION
    // semantic.
    ASSERT_EQ(effect_->SetMatrix("mViewProj", &identity), S_OK);
    EXPECT_EQ(drawTechnique("t0"), 0xFF0000u);
    ASSERT_EQ(effect_->SetInt("CurNumBones", 2), S_OK);
    // Changing CurNumBones between draws must switch to another shader of the array without
    // loading the effect again.
    EXPECT_EQ(drawTechnique("t0"), 0x00FF00u);
}
