// The effects layer over an effect file of our own compiled by the platform layer and drawn
// offscreen: lazy technique and parameter lists, technique search, annotations, begin and pass
// control, typed values and textures, and the components after ReleaseComponents.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/CGFXEffect9.h"
#include "engine/render/CGFXEffectTechnique9.h"
#include "engine/render/CGFXTexture9.h"
#include "platform/d3d9/D3DX9.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/platform/d3d9/DeviceFixture.h"
#include "tests/support/TestPaths.h"

namespace {

using bx::d3d9::test::DeviceTest;
using bx::d3d9::test::NearColor;

// The field order must match the vertex declaration made in SetUp: four floats of position at
// offset 0, then two texture coordinates at offset 16. DrawFullQuad passes sizeof(Vertex), 24
// bytes, as the stride.
struct Vertex {
    float x, y, z, w;
    float u, v;
};

// Gives each test its own device with the compiled effect wrapped in an engine object on which the
// fixture holds one reference. Getters that hand out components add a reference the test must
// release.
class EffectObjectsTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // Set before the effect is compiled, so shader cache files go to this fixture's own
        // directory.
        D3DXEffectSetShaderCacheFolder(cache_.str().c_str());
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
            {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
            D3DDECL_END()};
        ASSERT_EQ(device_->CreateVertexDeclaration(elements, &decl_), D3D_OK);
        device_->SetVertexDeclaration(decl_);
        ID3DXEffect* native = nullptr;
        ID3DXBuffer* errors = nullptr;
        const std::string path = bxtest::fixture("engine/render/fixtures/objects.fx").string();
        const HRESULT hr = D3DXCreateEffectFromFileA(device_, path.c_str(), nullptr, nullptr, 0, nullptr, &native, &errors);
        // The message is copied out because the buffer is released before the assertion below
        // prints it.
        const std::string text = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
        if (errors) errors->Release();
        ASSERT_EQ(hr, D3D_OK) << text;
        effect_ = new CGFXEffect9();
        // The fixture does not release native after this call; from here on it lives and dies with
        // the engine object.
        effect_->SetNativeEffect(native);
        // The one reference the fixture owns. TearDown expects its Release to return 0, so a test
        // that leaves an extra reference on the effect fails there.
        effect_->AddRef();
        D3DXMATRIX identity;
        // With an identity matrix the quad's corners at -1 and 1 are already clip-space positions
        // and cover the whole target.
        D3DXMatrixIdentity(&identity);
        ASSERT_EQ(native->SetMatrix("mWVP", &identity), D3D_OK);
    }

    void TearDown() override
    {
        // TearDown also runs after a fatal failure in SetUp, so the effect and the declaration may
        // still be null.
        if (effect_) {
            // Comes before Release because components hold references to the effect; with those
            // still in place the count could not reach 0.
            effect_->ReleaseComponents();
            EXPECT_EQ(effect_->Release(), 0);
        }
        // The device keeps references to whatever is bound, and drawn passes can leave shaders
        // set. Unbinding comes before the declaration is released and the base class tears the
        // device down.
        device_->SetVertexDeclaration(nullptr);
        device_->SetVertexShader(nullptr);
        device_->SetPixelShader(nullptr);
        if (decl_) decl_->Release();
        DeviceTest::TearDown();
        // The folder is set without naming a device, so it would outlast this fixture and point
        // later tests at its directory.
        D3DXEffectSetShaderCacheFolder(nullptr);
    }

    void DrawFullQuad()
    {
        // Strip order is top left, top right, bottom left, bottom right, which makes two triangles
        // of four vertices. Texture coordinates run from 0,0 at the top left to 1,1 at the bottom
        // right.
        const Vertex v[4] = {{-1, 1, 0.5f, 1, 0, 0}, {1, 1, 0.5f, 1, 1, 0}, {-1, -1, 0.5f, 1, 0, 1}, {1, -1, 0.5f, 1, 1, 1}};
        // A fatal assertion leaves only this helper; the calling test goes on and then judges the
        // pixel it reads.
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), D3D_OK);
    }

    // Draws one pass of a technique over the whole target.
    void DrawPass(IGFXEffectTechnique* technique, uint32_t pass)
    {
        // Clearing to opaque black keeps a colour left by an earlier draw from passing the next
        // pixel check.
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device_->BeginScene();
        ASSERT_EQ(technique->Begin(0), D3D_OK);
        // With false the pass comes without a reference of its own, so nothing is released here;
        // with true the caller must release it.
        IGFXEffectPass* p = technique->GetPass(pass, false);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->BeginPass(), D3D_OK);
        DrawFullQuad();
        EXPECT_EQ(p->EndPass(), D3D_OK);
        EXPECT_EQ(technique->End(), D3D_OK);
        device_->EndScene();
    }

    bxtest::TempDir cache_;
    IDirect3DVertexDeclaration9* decl_ = nullptr;
    CGFXEffect9* effect_ = nullptr;
};

// Also checks that the name searches agree with the list: they return the same objects, ignore
// case and answer null for a missing or null name.
TEST_F(EffectObjectsTest, TechniqueListIsBuiltOnFirstRequest)
{
    // Index 1 as the very first call gives the second technique.
    IGFXEffectTechnique* textured = effect_->GetTechnique(1);
    ASSERT_NE(textured, nullptr);
    EXPECT_STREQ(textured->GetName(), "Textured");
    EXPECT_EQ(textured->GetComponentKind(), GFXEC_TECHNIQUE);
    EXPECT_EQ(textured->GetPassCount(), 2u);
    IGFXEffectPass* pass = textured->GetPass(1, true);
    ASSERT_NE(pass, nullptr);
    // The engine object's name is put together from the technique's name and the pass index, while
    // the description below gives the pass's own name in the effect file.
    EXPECT_STREQ(pass->GetName(), "Textured - Pass #1");
    EXPECT_EQ(pass->GetComponentKind(), GFXEC_PASS);
    GFXPassDesc passDesc{};
    ASSERT_EQ(pass->GetDesc(&passDesc), D3D_OK);
    EXPECT_STREQ(passDesc.name, "P1");
    pass->Release();
    // The technique has two passes, so 0 and 1 are the valid indices and 2 is the first one past
    // the end.
    EXPECT_EQ(textured->GetPass(2, false), nullptr);
    GFXTechniqueDesc desc{};
    ASSERT_EQ(textured->GetDesc(&desc), D3D_OK);
    EXPECT_STREQ(desc.name, "Textured");
    EXPECT_EQ(desc.passes, 2u);
    EXPECT_EQ(desc.annotations, 1u);
    EXPECT_EQ(effect_->GetTechnique(3), nullptr);

    // The search returns the object already in the list with one more reference, so it needs its
    // own Release besides the one for textured at the end.
    IGFXEffectTechnique* byName = effect_->GetTechniqueByName("tEXTURED");
    EXPECT_EQ(byName, textured);
    byName->Release();
    EXPECT_EQ(effect_->GetTechniqueByName("Missing"), nullptr);
    EXPECT_EQ(effect_->GetTechniqueByName(nullptr), nullptr);

    GFXEffectDesc effectDesc{};
    ASSERT_EQ(effect_->GetDesc(&effectDesc), D3D_OK);
    EXPECT_EQ(effectDesc.techniques, 3u);
    textured->Release();
}

TEST_F(EffectObjectsTest, FindNextTechniqueWalksTheListByName)
{
    IGFXEffectTechnique* found = nullptr;
    // A null start begins the walk at the first technique. Each success hands out a reference, so
    // a technique is released once it has served as the starting point.
    ASSERT_EQ(effect_->FindNextTechnique(nullptr, &found), S_OK);
    EXPECT_STREQ(found->GetName(), "Solid");
    IGFXEffectTechnique* next = nullptr;
    ASSERT_EQ(effect_->FindNextTechnique(found, &next), S_OK);
    EXPECT_STREQ(next->GetName(), "Textured");
    found->Release();
    ASSERT_EQ(effect_->FindNextTechnique(next, &found), S_OK);
    EXPECT_STREQ(found->GetName(), "Broken");
    next->Release();
    // A non-null filler shows that the failing call itself writes null to the output instead of
    // leaving it untouched.
    next = reinterpret_cast<IGFXEffectTechnique*>(1);
    EXPECT_EQ(effect_->FindNextTechnique(found, &next), E_FAIL);
    EXPECT_EQ(next, nullptr);
    found->Release();

    // A technique object of the same name in another case finds that one's successor; an
    // unknown name finds nothing.
    auto* stranger = new CGFXEffectTechnique9();
    stranger->AddRef();
    stranger->SetName("SOLID");
    ASSERT_EQ(effect_->FindNextTechnique(stranger, &found), S_OK);
    EXPECT_STREQ(found->GetName(), "Textured");
    found->Release();
    stranger->SetName("Other");
    EXPECT_EQ(effect_->FindNextTechnique(stranger, &found), E_FAIL);
    EXPECT_EQ(stranger->Begin(0), E_FAIL);   // no effect, no handle
    stranger->Release();
}

TEST_F(EffectObjectsTest, ValidationAndAnnotations)
{
    IGFXEffectTechnique* solid = effect_->GetTechniqueByName("Solid");
    IGFXEffectTechnique* broken = effect_->GetTechniqueByName("Broken");
    ASSERT_NE(solid, nullptr);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(effect_->ValidateTechnique(solid), D3D_OK);
    // The technique is listed and can be fetched by name although it does not validate, so finding
    // a technique does not prove it can be used.
    EXPECT_TRUE(FAILED(effect_->ValidateTechnique(broken)));
    EXPECT_EQ(effect_->ValidateTechnique(nullptr), E_FAIL);

    IGFXEffectParameter* purpose = effect_->GetAnnotation(solid, 0);
    ASSERT_NE(purpose, nullptr);
    // An annotation fetched by index is named after that index; one fetched by name, as below,
    // carries the name asked for.
    EXPECT_STREQ(purpose->GetName(), "Annotation #0");
    // The engine type is 0 here although the value reads as a string, so this type cannot be used
    // to choose the getter.
    EXPECT_EQ(purpose->GetParameterType(), 0);
    const char* text = nullptr;
    ASSERT_EQ(purpose->GetString(&text), D3D_OK);
    EXPECT_STREQ(text, "colour");
    IGFXEffectParameter* order = effect_->GetAnnotationByName(solid, "Order");
    ASSERT_NE(order, nullptr);
    EXPECT_STREQ(order->GetName(), "Order");
    INT value = 0;
    ASSERT_EQ(order->GetInt(&value), D3D_OK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(effect_->GetAnnotation(solid, 2), nullptr);
    EXPECT_EQ(effect_->GetAnnotation(nullptr, 0), nullptr);

    // Annotations of a pass and of a parameter; each request makes a new object.
    IGFXEffectPass* pass = solid->GetPass(0, false);
    IGFXEffectParameter* blend = effect_->GetAnnotationByName(pass, "Blend");
    ASSERT_NE(blend, nullptr);
    // Starts as the opposite of the expected value, so a getter that succeeds without writing
    // would be caught.
    BOOL flag = TRUE;
    ASSERT_EQ(blend->GetBool(&flag), D3D_OK);
    EXPECT_FALSE(flag);
    // Parameter names are matched without regard to case as well: the drawing test finds the same
    // parameter as "cColor".
    IGFXEffectParameter* color = effect_->GetParameterByName("CCOLOR");
    ASSERT_NE(color, nullptr);
    IGFXEffectParameter* first = effect_->GetAnnotationByName(color, "UIMax");
    IGFXEffectParameter* second = effect_->GetAnnotationByName(color, "UIMax");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_STREQ(first->GetName(), second->GetName());
    float f = 0;
    ASSERT_EQ(second->GetFloat(&f), D3D_OK);
    EXPECT_EQ(f, 1.0f);
    // The pass is missing from this list because it was fetched without a reference; first and
    // second are separate objects and each needs its own Release.
    for (IGFXEffectParameter* p : {purpose, order, blend, color, first, second}) p->Release();
    solid->Release();
    broken->Release();
}

TEST_F(EffectObjectsTest, ParametersWithTypesAndDescriptions)
{
    IGFXEffectParameter* wvp = effect_->GetParameter(0);
    ASSERT_NE(wvp, nullptr);
    EXPECT_STREQ(wvp->GetName(), "mWVP");
    EXPECT_EQ(wvp->GetParameterType(), 4);   // float: D3DX 3, engine 4
    GFXParameterDesc desc{};
    ASSERT_EQ(wvp->GetDesc(&desc), D3D_OK);
    EXPECT_STREQ(desc.semantic, "WORLDVIEWPROJECTION");
    EXPECT_EQ(desc.rows, 4u);
    EXPECT_EQ(desc.columns, 4u);
    EXPECT_EQ(desc.annotations, 1u);
    // Four rows of four floats at 4 bytes each make 64.
    EXPECT_EQ(desc.bytes, 64u);
    IGFXEffectParameter* texture = effect_->GetParameterByName("tex");
    ASSERT_NE(texture, nullptr);
    // The same shift by one from the D3DX type number as for the float matrix above.
    EXPECT_EQ(texture->GetParameterType(), D3DXPT_TEXTURE + 1);
    EXPECT_EQ(effect_->GetParameter(100), nullptr);
    EXPECT_EQ(effect_->GetParameterByName(nullptr), nullptr);

    IGFXEffectParameter* scale = effect_->GetParameterByName("fScale");
    ASSERT_EQ(scale->SetFloat(0.5f), D3D_OK);
    float f = 0;
    ASSERT_EQ(scale->GetFloat(&f), D3D_OK);
    EXPECT_EQ(f, 0.5f);
    D3DXMATRIX m, back;
    // A D3DX translation sits in the fourth row, so _41, _42 and _43 become 1, 2 and 3. The
    // transposed read moves the 2 from _42 to _24, where an untransposed matrix would hold 0.
    D3DXMatrixTranslation(&m, 1, 2, 3);
    ASSERT_EQ(wvp->SetMatrix(&m), D3D_OK);
    ASSERT_EQ(wvp->GetMatrix(&back), D3D_OK);
    EXPECT_EQ(back._42, 2.0f);
    ASSERT_EQ(wvp->GetMatrixTranspose(&back), D3D_OK);
    EXPECT_EQ(back._24, 2.0f);
    for (IGFXEffectParameter* p : {wvp, texture, scale}) p->Release();
}

TEST_F(EffectObjectsTest, BeginSelectsAndDrawsThroughThePasses)
{
    IGFXEffectTechnique* solid = effect_->GetTechnique(0);
    IGFXEffectTechnique* textured = effect_->GetTechnique(1);
    IGFXEffectTechnique* current = effect_->GetCurrentTechnique();
    EXPECT_EQ(current, solid);   // none begun yet: the first
    current->Release();

    // Selecting only leaves the current technique alone.
    ASSERT_EQ(textured->Begin(GFXFX_SELECT_ONLY), D3D_OK);
    current = effect_->GetCurrentTechnique();
    EXPECT_EQ(current, solid);
    current->Release();

    IGFXEffectParameter* color = effect_->GetParameterByName("cColor");
    const D3DXVECTOR4 green(0, 1, 0, 1);
    ASSERT_EQ(color->SetVector(&green), D3D_OK);
    DrawPass(solid, 0);
    EXPECT_TRUE(NearColor(Pixel(16, 16), 0x00FF00));

    // A texture set through the engine object is drawn, and read back as a texture object.
    IDirect3DTexture9* native = nullptr;
    // With a single texel every texture coordinate gives the same colour, so the result does not
    // depend on filtering. The value written is ARGB, opaque blue.
    ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &native, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(native->LockRect(0, &locked, nullptr, 0), D3D_OK);
    *static_cast<uint32_t*>(locked.pBits) = 0xFF0000FFu;
    native->UnlockRect(0);
    auto* wrapped = new CGFXTexture9();
    // The native texture is handed over: the test releases only the wrapper and never native
    // itself.
    wrapped->SetTexture(native);
    wrapped->AddRef();
    IGFXEffectParameter* tex = effect_->GetParameterByName("tex");
    ASSERT_EQ(tex->SetTexture(wrapped), D3D_OK);
    DrawPass(textured, 0);
    EXPECT_TRUE(NearColor(Pixel(16, 16), 0x0000FF));
    // The full Begin(0) inside DrawPass has made this technique current, which selecting alone did
    // not.
    current = effect_->GetCurrentTechnique();
    EXPECT_EQ(current, textured);
    current->Release();

    IGFXTexture* back = nullptr;
    ASSERT_EQ(tex->GetTexture(&back), D3D_OK);
    ASSERT_NE(back, nullptr);
    // Reading the texture back makes another engine object, so pointers cannot be compared to find
    // out whether a texture is the one that was set. Its single reference belongs to the caller.
    EXPECT_NE(back, static_cast<IGFXTexture*>(wrapped));
    EXPECT_EQ(back->GetTextureKind(), GFXRT_TEXTURE);
    EXPECT_EQ(back->GetPriority(), 2);
    EXPECT_EQ(back->GetRefCount(), 1);
    back->Release();
    ASSERT_EQ(tex->SetTexture(nullptr), D3D_OK);
    // The filler proves that an unset texture is reported as null and not by leaving the output
    // alone.
    back = reinterpret_cast<IGFXTexture*>(1);
    tex->GetTexture(&back);
    EXPECT_EQ(back, nullptr);
    wrapped->Release();

    // Technique-level commit forwards to the effect (outside a pass both refuse alike).
    EXPECT_EQ(textured->CommitChanges(), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect_->CommitChanges(), D3DERR_INVALIDCALL);
    // Parameters and techniques share only a base here, so the list's element type is spelled out;
    // it could not be deduced from mixed pointer types.
    for (ICoreUnknown* o : std::initializer_list<ICoreUnknown*>{color, tex, solid, textured}) o->Release();
}

TEST_F(EffectObjectsTest, ComponentsKeepTheirNamesAfterReleaseComponents)
{
    IGFXEffectTechnique* solid = effect_->GetTechnique(0);
    IGFXEffectPass* pass = solid->GetPass(0, true);
    IGFXEffectParameter* scale = effect_->GetParameterByName("fScale");
    // Begin must work first, so that the E_FAIL after the release can be put down to the release.
    ASSERT_EQ(solid->Begin(0), D3D_OK);
    EXPECT_EQ(solid->End(), D3D_OK);
    const LONG before = effect_->GetRefCount();
    EXPECT_GT(before, 1);   // the components hold the effect

    // Cuts the tie in both directions: the effect drops its listed components and they drop the
    // effect, leaving the fixture's reference. TearDown calls it again, so a second call on an
    // emptied effect has to work.
    effect_->ReleaseComponents();
    EXPECT_EQ(effect_->GetRefCount(), 1);
    EXPECT_STREQ(solid->GetName(), "Solid");
    EXPECT_STREQ(pass->GetName(), "Solid - Pass #0");
    EXPECT_STREQ(scale->GetName(), "fScale");
    EXPECT_EQ(solid->Begin(0), E_FAIL);
    EXPECT_EQ(pass->BeginPass(), E_FAIL);
    EXPECT_EQ(scale->SetFloat(2.0f), E_FAIL);
    float f = 0;
    EXPECT_EQ(scale->GetFloat(&f), E_FAIL);
    EXPECT_EQ(solid->GetPass(0, false), nullptr);
    // The lists stay built and empty.
    EXPECT_EQ(effect_->GetTechnique(0), nullptr);
    EXPECT_EQ(effect_->GetParameter(0), nullptr);
    EXPECT_EQ(effect_->GetCurrentTechnique(), nullptr);
    // The count reaches 0 because the effect's list no longer holds the parameter; the test's
    // reference was the last.
    EXPECT_EQ(scale->Release(), 0);
    EXPECT_EQ(pass->Release(), 1);   // its technique still holds it
    // Released after its pass, since the technique holds the pass's remaining reference.
    EXPECT_EQ(solid->Release(), 0);
}

TEST_F(EffectObjectsTest, EmptyEffectAnswersFailure)
{
    // Never given a native effect. It creates no components either, so its Release reaches 0
    // without ReleaseComponents.
    auto* empty = new CGFXEffect9();
    empty->AddRef();
    GFXEffectDesc desc{};
    EXPECT_EQ(empty->GetDesc(&desc), E_FAIL);
    EXPECT_EQ(empty->GetTechnique(0), nullptr);
    EXPECT_EQ(empty->GetParameter(0), nullptr);
    IGFXEffectTechnique* found = nullptr;
    EXPECT_EQ(empty->FindNextTechnique(nullptr, &found), E_FAIL);
    EXPECT_EQ(empty->CommitChanges(), E_FAIL);
    EXPECT_EQ(empty->GetNativeEffect(), nullptr);
    EXPECT_EQ(empty->Release(), 0);
}

} // namespace
