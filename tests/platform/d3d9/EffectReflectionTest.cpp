// ID3DXEffect reflection and values on a real device: descriptions, handles and names, annotations,
// typed conversions, the include handler, the error buffer and the compiled-shader cache.
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/EffectCompiler.h"
#include "platform/d3d9/EffectCache.h"
#include "platform/d3d9/SdlWindow.h"

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

// Drives ID3DXEffect through its public interface, as a game would, using a device on a small
// window. The fixture class creates the cache folder setting, window, Direct3D object and device
// for each test and releases them in reverse order. Tests call load(), which replaces the shared
// effect and returns the result code and error text, then query it by handle or by passing a
// parameter name where a handle is expected. Reference counts and the compiler's invocation
// counter show ownership and caching that return codes alone would not.
std::string fixturePath(const char* name)
{
    return bxtest::fixture((std::string("platform/d3d9/fixtures/") + name).c_str()).string();
}

// Serves include files from a map. Open hands out a pointer into the stored string, so an entry
// must not be changed or removed before the matching Close.
class MemoryInclude : public ID3DXInclude {
public:
    std::map<std::string, std::string> files;
    // Only successful opens are counted, so the two counters are equal when each opened file has
    // been closed.
    int opens = 0, closes = 0;
    HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR name, LPCVOID, LPCVOID* data, UINT* bytes) override
    {
        // The lookup is exact, including letter case, and a miss leaves both output arguments
        // untouched.
        auto it = files.find(name);
        if (it == files.end())
            return E_FAIL;
        ++opens;
        *data = it->second.data();
        *bytes = static_cast<UINT>(it->second.size());
        return S_OK;
    }
    HRESULT Close(LPCVOID) override
    {
        ++closes;
        return S_OK;
    }
};

class EffectReflection : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs, which is why it checks
    // each pointer before releasing it.
    void SetUp() override
    {
        // Set before anything can compile. Each test has its own temporary folder, so shaders
        // cached on disk by another test or an earlier run cannot be picked up.
        D3DXEffectSetShaderCacheFolder(cache_.str().c_str());
        window_ = bx::d3d9::CreateSdlWindow("effects", 32, 32, false);
        ASSERT_NE(window_, nullptr);
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d_, nullptr);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 32;
        pp.BackBufferHeight = 32;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = window_;
        pp.Windowed = TRUE;
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_),
                  S_OK);
    }
    void TearDown() override
    {
        // The effect goes before the device so that the device's count can reach zero.
        if (effect_)
            effect_->Release();
        if (device_) {
            // A nonzero count means that a test or the effect still holds a reference to the
            // device or to something that keeps it alive.
            EXPECT_EQ(device_->Release(), 0u);
        }
        if (d3d_)
            d3d_->Release();
        if (window_)
            bx::d3d9::DestroySdlWindow(window_);
        // Clears the setting while the folder still exists; cache_ is destroyed only after
        // TearDown returns.
        D3DXEffectSetShaderCacheFolder(nullptr);
    }

    // Releases the previous effect first, so handles and string pointers taken from it must not be
    // used after another load. effect_ is nulled before the call, which lets a test see that a
    // failed load produced no effect.
    HRESULT load(const std::string& path, std::string* errors = nullptr, ID3DXInclude* include = nullptr,
                 const D3DXMACRO* macros = nullptr)
    {
        LPD3DXBUFFER buf = nullptr;
        if (effect_)
            effect_->Release();
        effect_ = nullptr;
        HRESULT hr = D3DXCreateEffectFromFileA(device_, path.c_str(), macros, include, 0, nullptr, &effect_, &buf);
        // Copies the text out before the buffer is released. Without a buffer the string becomes
        // empty, so text from an earlier load does not linger.
        if (errors)
            *errors = buf ? static_cast<const char*>(buf->GetBufferPointer()) : "";
        if (buf)
            buf->Release();
        return hr;
    }

    bxtest::TempDir cache_;
    HWND window_ = nullptr;
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    ID3DXEffect* effect_ = nullptr;
};

TEST_F(EffectReflection, DescriptionsAnswerExactly)
{
    std::string errors;
    ASSERT_EQ(load(fixturePath("reflect.fx"), &errors), S_OK) << errors;
    D3DXEFFECT_DESC desc{};
    ASSERT_EQ(effect_->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.Parameters, 15u);
    EXPECT_EQ(desc.Techniques, 2u);

    // A null semantic means that the description must answer null, not an empty string. Bytes
    // covers the whole value, arrays and members included: vPalette is 3 * 4 * 4 = 48, mRows is 4
    // * 3 * 4 = 48, and light0 is 12 + 16 = 28.
    struct Row {
        const char* name;
        const char* semantic;
        D3DXPARAMETER_CLASS cls;
        D3DXPARAMETER_TYPE type;
        UINT rows, columns, elements, annotations, members, bytes;
    };
    const Row rows[] = {
        {"TintColor", "DIFFUSE", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 0, 2, 0, 16},
        {"Script", "STANDARDSGLOBAL", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 0, 5, 0, 4},
        {"bUseTex", nullptr, D3DXPC_SCALAR, D3DXPT_BOOL, 1, 1, 0, 1, 0, 4},
        {"mWVP", "WORLDVIEWPROJECTION", D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 4, 0, 0, 0, 64},
        {"mRows", nullptr, D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 3, 0, 0, 0, 48},
        {"vPalette", nullptr, D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 3, 0, 0, 48},
        {"light0", nullptr, D3DXPC_STRUCT, D3DXPT_VOID, 0, 0, 0, 0, 2, 28},
        {"texDiffuse", nullptr, D3DXPC_OBJECT, D3DXPT_TEXTURE, 0, 0, 0, 3, 0, 4},
        {"sampDiffuse", nullptr, D3DXPC_OBJECT, D3DXPT_SAMPLER2D, 0, 0, 0, 0, 0, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        D3DXHANDLE h = effect_->GetParameterByName(nullptr, r.name);
        ASSERT_NE(h, nullptr);
        D3DXPARAMETER_DESC d{};
        ASSERT_EQ(effect_->GetParameterDesc(h, &d), S_OK);
        EXPECT_STREQ(d.Name, r.name);
        if (r.semantic)
            EXPECT_STREQ(d.Semantic, r.semantic);
        else
            EXPECT_EQ(d.Semantic, nullptr);
        EXPECT_EQ(d.Class, r.cls);
        EXPECT_EQ(d.Type, r.type);
        EXPECT_EQ(d.Rows, r.rows);
        EXPECT_EQ(d.Columns, r.columns);
        EXPECT_EQ(d.Elements, r.elements);
        EXPECT_EQ(d.Annotations, r.annotations);
        EXPECT_EQ(d.StructMembers, r.members);
        EXPECT_EQ(d.Bytes, r.bytes);
    }
    // Index order is declaration order, included file first.
    D3DXPARAMETER_DESC first{};
    effect_->GetParameterDesc(effect_->GetParameter(nullptr, 0), &first);
    EXPECT_STREQ(first.Name, "TintColor");
    // With 15 parameters the last valid index is 14, and the first one past it answers null
    // instead of failing in some other way.
    EXPECT_EQ(effect_->GetParameter(nullptr, 15), nullptr);

    D3DXTECHNIQUE_DESC td{};
    ASSERT_EQ(effect_->GetTechniqueDesc(effect_->GetTechnique(0), &td), S_OK);
    EXPECT_STREQ(td.Name, "Main");
    EXPECT_EQ(td.Passes, 2u);
    EXPECT_EQ(td.Annotations, 2u);
    D3DXPASS_DESC pd{};
    ASSERT_EQ(effect_->GetPassDesc(effect_->GetPass(effect_->GetTechnique(0), 1), &pd), S_OK);
    EXPECT_STREQ(pd.Name, "P1");
    EXPECT_EQ(pd.Annotations, 0u);
    // Looking a pass up by name and by index must give the same handle, and a technique's name
    // works in place of its handle.
    EXPECT_EQ(effect_->GetPassByName("Main", "P0"), effect_->GetPass(effect_->GetTechnique(0), 0));
    EXPECT_EQ(effect_->GetTechnique(2), nullptr);
    // Semantics match without regard to letter case: the fixture's is upper case, as the table
    // above shows.
    EXPECT_EQ(effect_->GetParameterBySemantic(nullptr, "worldviewprojection"), effect_->GetParameterByName(nullptr, "mWVP"));
}

TEST_F(EffectReflection, AnnotationsOfEveryKind)
{
    ASSERT_EQ(load(fixturePath("reflect.fx")), S_OK);
    D3DXHANDLE scale = effect_->GetParameterByName(nullptr, "fScale");
    // Starts at a value the annotation does not have, so a call that succeeds without writing
    // would be caught. The vector of nines and the TRUE flag below serve the same purpose.
    float f = -1;
    ASSERT_EQ(effect_->GetFloat(effect_->GetAnnotationByName(scale, "UIMax"), &f), S_OK);
    EXPECT_FLOAT_EQ(f, 10.0f);
    LPCSTR s = nullptr;
    ASSERT_EQ(effect_->GetString(effect_->GetAnnotationByName(scale, "uiwidget"), &s), S_OK);
    EXPECT_STREQ(s, "Slider");
    D3DXPARAMETER_DESC d{};
    ASSERT_EQ(effect_->GetParameterDesc(effect_->GetAnnotation(scale, 0), &d), S_OK);
    EXPECT_STREQ(d.Name, "UIMin");
    // The flag is what tells an annotation's description from that of an ordinary parameter.
    EXPECT_EQ(d.Flags & D3DX_PARAMETER_ANNOTATION, static_cast<DWORD>(D3DX_PARAMETER_ANNOTATION));

    D3DXHANDLE script = effect_->GetParameterByName(nullptr, "Script");
    D3DXVECTOR4 v(9, 9, 9, 9);
    ASSERT_EQ(effect_->GetVector(effect_->GetAnnotationByName(script, "ScriptSaveState"), &v), S_OK);
    EXPECT_EQ(v, D3DXVECTOR4(1, 0, 1, 0));

    // Annotations of techniques and passes are read with the same calls as those of parameters;
    // only the owning handle differs.
    D3DXHANDLE main = effect_->GetTechniqueByName("Main");
    ASSERT_EQ(effect_->GetString(effect_->GetAnnotation(main, 0), &s), S_OK);
    EXPECT_STREQ(s, "Pass=P0;");
    INT order = 0;
    ASSERT_EQ(effect_->GetInt(effect_->GetAnnotationByName(main, "Order"), &order), S_OK);
    EXPECT_EQ(order, 1);
    D3DXHANDLE p0 = effect_->GetPass(main, 0);
    BOOL blend = TRUE;
    ASSERT_EQ(effect_->GetBool(effect_->GetAnnotationByName(p0, "Blend"), &blend), S_OK);
    EXPECT_EQ(blend, FALSE);
    ASSERT_EQ(effect_->GetString(effect_->GetAnnotationByName(p0, "Script"), &s), S_OK);
    EXPECT_STREQ(s, "Draw=Geometry;");
    EXPECT_EQ(effect_->GetAnnotationByName(p0, "Missing"), nullptr);
    // P0 has two annotations, Blend and Script, so index 2 is the first past the end.
    EXPECT_EQ(effect_->GetAnnotation(p0, 2), nullptr);
}

// The steps build on each other's stored values, so their order matters: iMode still holds 7 when
// it is read as a bool.
TEST_F(EffectReflection, TypedValuesConvertAndAddress)
{
    ASSERT_EQ(load(fixturePath("reflect.fx")), S_OK);
    INT n = 0;
    // Float to int truncates: 7.9 becomes 7, where rounding would give 8.
    ASSERT_EQ(effect_->SetFloat("iMode", 7.9f), S_OK);
    ASSERT_EQ(effect_->GetInt("iMode", &n), S_OK);
    EXPECT_EQ(n, 7);
    BOOL b = FALSE;
    // A bool parameter normalises what it stores, so 5 reads back as 1 even through GetInt.
    ASSERT_EQ(effect_->SetInt("bUseTex", 5), S_OK);
    ASSERT_EQ(effect_->GetInt("bUseTex", &n), S_OK);
    EXPECT_EQ(n, 1);
    ASSERT_EQ(effect_->GetBool("iMode", &b), S_OK);
    EXPECT_EQ(b, TRUE);

    // Arrays: four floats per float4 element; elements and members by path.
    const float pal[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The count is in floats, not elements: 3 elements of 4 floats. Element 2 therefore starts at
    // float 8 and reads 9 to 12.
    ASSERT_EQ(effect_->SetFloatArray("vPalette", pal, 12), S_OK);
    D3DXVECTOR4 v;
    ASSERT_EQ(effect_->GetVector("vPalette[2]", &v), S_OK);
    EXPECT_EQ(v, D3DXVECTOR4(9, 10, 11, 12));
    D3DXVECTOR4 two[2];
    // Asking for fewer vectors than the array holds is allowed and reads from the first element.
    ASSERT_EQ(effect_->GetVectorArray("vPalette", two, 2), S_OK);
    EXPECT_EQ(two[1], D3DXVECTOR4(5, 6, 7, 8));
    ASSERT_EQ(effect_->GetVector(effect_->GetParameterElement("vPalette", 0), &v), S_OK);
    EXPECT_EQ(v, D3DXVECTOR4(1, 2, 3, 4));
    ASSERT_EQ(effect_->GetVector("light0.color", &v), S_OK);
    EXPECT_EQ(v, D3DXVECTOR4(0.5f, 0.5f, 0.5f, 1));
    ASSERT_EQ(effect_->GetVector(effect_->GetParameter("light0", 0), &v), S_OK);
    // This member has only three floats, so GetVector fills the fourth component with 0.
    EXPECT_EQ(v, D3DXVECTOR4(1, 2, 3, 0));
    float w[2] = {};
    ASSERT_EQ(effect_->GetFloatArray("fWeights", w, 2), S_OK);
    EXPECT_FLOAT_EQ(w[1], 0.75f);

    // Matrices: transpose on the way in, raw bytes out; a short buffer is refused.
    D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16), back;
    ASSERT_EQ(effect_->SetMatrixTranspose("mWVP", &m), S_OK);
    ASSERT_EQ(effect_->GetMatrix("mWVP", &back), S_OK);
    // Element _21 of m is 5 and lands in _12 after the transpose; likewise _14, which is 4, lands
    // in _41.
    EXPECT_FLOAT_EQ(back._12, 5.0f);
    EXPECT_FLOAT_EQ(back._41, 4.0f);
    float raw[16];
    ASSERT_EQ(effect_->GetValue("mWVP", raw, sizeof raw), S_OK);
    // The bytes follow the row order of D3DXMATRIX although mWVP is of the column class, so float
    // 1 is _12 and not _21.
    EXPECT_FLOAT_EQ(raw[1], 5.0f);
    // The matrix needs 64 bytes, and 8 must be refused outright and not filled in part.
    EXPECT_NE(effect_->GetValue("mWVP", raw, 8), S_OK);
    ASSERT_EQ(effect_->SetMatrix("mRows", &m), S_OK);
    ASSERT_EQ(effect_->GetMatrix("mRows", &back), S_OK);
    EXPECT_FLOAT_EQ(back._43, 15.0f);
    EXPECT_FLOAT_EQ(back._44, 0.0f);  // a 4x3 matrix has no fourth column

    LPCSTR s = nullptr;
    ASSERT_EQ(effect_->GetString("sName", &s), S_OK);
    EXPECT_STREQ(s, "reflect");
    ASSERT_EQ(effect_->SetString("sName", "other"), S_OK);
    // Fetched again because the pointer obtained before SetString may no longer be valid.
    ASSERT_EQ(effect_->GetString("sName", &s), S_OK);
    EXPECT_STREQ(s, "other");

    // Wrong kinds fail without touching anything.
    EXPECT_NE(effect_->SetMatrix("vLight", &m), S_OK);
    EXPECT_NE(effect_->SetVector("mWVP", &v), S_OK);
    EXPECT_NE(effect_->SetString("fScale", "x"), S_OK);
    EXPECT_NE(effect_->SetFloat("NoSuchParameter", 1), S_OK);
    EXPECT_NE(effect_->SetTexture("fScale", nullptr), S_OK);
}

TEST_F(EffectReflection, TexturesAreReferenced)
{
    ASSERT_EQ(load(fixturePath("reflect.fx")), S_OK);
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), S_OK);
    ASSERT_EQ(effect_->SetTexture("texDiffuse", tex), S_OK);
    IDirect3DBaseTexture9* got = nullptr;
    // GetTexture adds a reference that the caller owns, which the Release below gives back.
    ASSERT_EQ(effect_->GetTexture("texDiffuse", &got), S_OK);
    EXPECT_EQ(got, tex);
    got->Release();
    effect_->Release();  // drops its reference
    // Stops TearDown from releasing the effect a second time.
    effect_ = nullptr;
    // Only the reference from CreateTexture should be left by now, so zero proves that the effect
    // gave back exactly what it took.
    EXPECT_EQ(tex->Release(), 0u);
}

TEST_F(EffectReflection, IncludeHandlerMacrosAndCache)
{
    bxtest::TempDir dir;
    // The shader needs both sources of macros: COLOR_VALUE comes from the include, SCALE from the
    // list passed to load.
    std::string path = dir.write("inc.fx", R"(
        #include "colors.fxh"
        float4 PS() : COLOR { return COLOR_VALUE * SCALE; }
        technique T { pass P { PixelShader = compile ps_2_0 PS(); } }
    )").string();
    MemoryInclude include;
    // Extra is declared only in the include, so finding it later shows that included text is
    // parsed as part of the effect.
    include.files["colors.fxh"] = "#define COLOR_VALUE float4(1, 0, 0, 1)\nfloat4 Extra;\n";
    // The pair of nulls ends the list, which carries no count.
    const D3DXMACRO macros[] = {{"SCALE", "0.5"}, {nullptr, nullptr}};
    // The memory cache outlives a single effect, so it is emptied before counting.
    bxfx::clearShaderMemoryCache();
    // The counter is compared by difference because earlier tests may already have raised it.
    unsigned before = bxfx::compilerInvocations();
    std::string errors;
    ASSERT_EQ(load(path, &errors, &include, macros), S_OK) << errors;
    EXPECT_EQ(include.opens, 1);
    EXPECT_EQ(include.closes, 1);
    EXPECT_NE(effect_->GetParameterByName(nullptr, "Extra"), nullptr);
    EXPECT_EQ(bxfx::compilerInvocations(), before + 1);
    // A second load (memory cache dropped, as at a new start) compiles nothing.
    bxfx::clearShaderMemoryCache();
    // With the memory cache empty, only the record in the cache folder can spare the compile, so
    // an unchanged counter shows that it was written and read back.
    ASSERT_EQ(load(path, &errors, &include, macros), S_OK) << errors;
    EXPECT_EQ(bxfx::compilerInvocations(), before + 1);

    // Without the handler the include is not found beside the file.
    EXPECT_NE(load(path, &errors, nullptr, macros), S_OK);
    EXPECT_NE(errors.find("colors.fxh"), std::string::npos) << errors;
}

TEST_F(EffectReflection, BrokenFilesFailWithTheCompilersText)
{
    std::string errors;
    EXPECT_NE(load(fixturePath("broken.fx"), &errors), S_OK);
    EXPECT_EQ(effect_, nullptr);
    // The undeclared name has to reach the caller, so the error buffer must carry the compiler's
    // own message and not just a general failure.
    EXPECT_NE(errors.find("mUndeclared"), std::string::npos) << errors;
    EXPECT_NE(load(fixturePath("no-such-file.fx"), &errors), S_OK);
    EXPECT_NE(errors.find("no-such-file.fx"), std::string::npos) << errors;
    bxtest::TempDir dir;
    // The technique's closing brace is missing. The bracket after the file name in the search
    // shows that a line number follows it.
    EXPECT_NE(load(dir.write("syntax.fx", "technique T { pass P { ZEnable = true; }").string(), &errors), S_OK);
    EXPECT_NE(errors.find("syntax.fx("), std::string::npos) << errors;
    // Backslashes and letter case resolve like every other file name.
    std::string mixed = fixturePath("REFLECT.FX");
    for (char& c : mixed)
        if (c == '/')
            c = '\\';
    EXPECT_EQ(load(mixed, &errors), S_OK) << errors;
}

} // namespace
