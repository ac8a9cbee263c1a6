// D3DX meshes drawn through the device: DrawSubset per attribute, before and after sorting,
// vertex writes through a lock reaching the next draw, and an indexed blended mesh drawn
// through a palette-skinning effect.
#include <cstring>
#include <string>

#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMesh.h"
#include "platform/d3d9/D3DXSkin.h"
#include "tests/platform/d3d9/DeviceFixture.h"

namespace bx::d3d9::test {
namespace {

// Draws small D3DX meshes through the fixture's device and checks the outcome by reading pixels
// back. MakeHalves fills a mesh through its vertex, index and attribute locks, and the first test
// draws it subset by subset, sorts it in place, then repaints it through a lock. The second test
// turns a plain quad into an indexed blended mesh by way of a skin info, loads the matrix palette
// in the order the bone table gives, and draws inside an effect pass. Both tests end by unbinding
// what they drew with, because the device outlives the meshes.
struct ColourVertex {
    float x, y, z;
    D3DCOLOR color;
};

// Left half of the screen red (attribute 1), right half green (attribute 0), in clip space
// (the transforms are identity).
ID3DXMesh* MakeHalves(IDirect3DDevice9* device)
{
    // A failed creation is reported with EXPECT and a null return, since ASSERT works only in
    // functions returning void. The caller's own ASSERT_NE then stops the test.
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(D3DXCreateMeshFVF(4, 8, D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_DIFFUSE, device, &mesh), D3D_OK);
    if (!mesh) return nullptr;
    ColourVertex* v = nullptr;
    mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
    const float xs[2][2] = {{-1, 0}, {0, 1}};
    const D3DCOLOR colours[2] = {0xFFFF0000, 0xFF00FF00};
    // Bit 0 of c picks the x edge and bit 1 the y edge, so half 1, corner 2 becomes vertex 6 at
    // (0, 1).
    for (int half = 0; half < 2; ++half)
        for (int c = 0; c < 4; ++c)
            v[half * 4 + c] = {xs[half][c & 1], (c & 2) ? 1.0f : -1.0f, 0.5f, colours[half]};
    mesh->UnlockVertexBuffer();
    uint16_t* idx = nullptr;
    mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&idx));
    // Both triangles of a half run clockwise on screen: 0, 2, 1 is bottom left, top left, bottom
    // right. Direct3D 9 culls counter-clockwise faces by default, so the reverse order would draw
    // nothing under that state.
    const uint16_t indices[12] = {0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7};
    std::memcpy(idx, indices, sizeof indices);
    mesh->UnlockIndexBuffer();
    DWORD* attr = nullptr;
    mesh->LockAttributeBuffer(0, &attr);
    // Faces 0 and 1 use vertices 0 to 3, the red half. The higher attribute is stored first, so
    // sorting by attribute has faces to move.
    attr[0] = attr[1] = 1;
    attr[2] = attr[3] = 0;
    mesh->UnlockAttributeBuffer();
    return mesh;
}

TEST_F(DeviceTest, MeshDrawsOneSubsetAtATime)
{
    ID3DXMesh* mesh = MakeHalves(device_);
    ASSERT_NE(mesh, nullptr);
    // The unsorted pass has to come first, because the sort changes the mesh in place.
    for (bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "attribute table" : "attribute buffer");
        if (sorted) {
            ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr), D3D_OK);
        }
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.f, 0);
        ASSERT_EQ(mesh->DrawSubset(1), D3D_OK);
        EXPECT_TRUE(NearColor(Pixel(8, 16), 0xFF0000));
        // The right half must still be black here, which shows that subset 1 did not bring subset
        // 0 with it.
        EXPECT_TRUE(NearColor(Pixel(24, 16), 0x000000));
        ASSERT_EQ(mesh->DrawSubset(0), D3D_OK);
        EXPECT_TRUE(NearColor(Pixel(24, 16), 0x00FF00));
        EXPECT_EQ(mesh->DrawSubset(7), D3D_OK);   // no such subset: nothing drawn
    }

    // A write through the lock is what the next draw shows.
    ColourVertex* v = nullptr;
    mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
    // All vertices are painted, so the check does not depend on where the sort put those of subset
    // 0.
    for (DWORD i = 0; i < mesh->GetNumVertices(); ++i) v[i].color = 0xFF0000FF;
    mesh->UnlockVertexBuffer();
    // There is no clear before this draw, so the blue triangles land at the same depth, 0.5, as
    // the green ones. With depth testing on, equal depth has to pass, as it does under the default
    // LESSEQUAL.
    ASSERT_EQ(mesh->DrawSubset(0), D3D_OK);
    EXPECT_TRUE(NearColor(Pixel(24, 16), 0x0000FF));

    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(mesh->GetVertexBuffer(&vb), D3D_OK);
    D3DVERTEXBUFFER_DESC desc;
    vb->GetDesc(&desc);
    // Eight vertices of 16 bytes, 12 for the position and 4 for the colour, make 128 bytes.
    EXPECT_EQ(desc.Size, 8u * sizeof(ColourVertex));
    vb->Release();
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(mesh->GetDevice(&device), D3D_OK);
    EXPECT_EQ(device, device_);
    // GetDevice adds a reference, so this gives back that one and leaves the fixture's own
    // untouched.
    device->Release();
    mesh->Release();
    // The draw left the mesh's buffers bound, and bound resources keep the device alive.
    device_->SetStreamSource(0, nullptr, 0, 0);
    device_->SetIndices(nullptr);
    device_->SetVertexDeclaration(nullptr);
}

} // namespace
} // namespace bx::d3d9::test

namespace bx::d3d9::test {
namespace {

// A palette-skinning effect: two influences, the second weight implied.
const char kSkinningEffect[] = R"(
float4x4 matPalette[2];
struct VSIn { float3 pos : POSITION; float weight : BLENDWEIGHT; float4 indices : BLENDINDICES; };
struct VSOut { float4 pos : POSITION; float4 color : COLOR0; };
VSOut VS(VSIn i)
{
    VSOut o;
    float4 p = float4(i.pos, 1);
    float3 a = mul(p, matPalette[(int)i.indices.x]).xyz;
    float3 b = mul(p, matPalette[(int)i.indices.y]).xyz;
    o.pos = float4(a * i.weight + b * (1 - i.weight), 1);
    o.color = float4(1, 0, 0, 1);
    return o;
}
float4 PS(float4 c : COLOR0) : COLOR0 { return c; }
technique Skin { pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
)";

TEST_F(DeviceTest, IndexedBlendedMeshDrawsThroughAPaletteEffect)
{
    // A quad over x -1 .. -0.5; bone 0 stays, bone 1 moves one unit right; every vertex follows
    // both equally, so the quad lands on -0.5 .. 0.
    const D3DVERTEXELEMENT9 decl[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(D3DXCreateMesh(2, 4, D3DXMESH_MANAGED, decl, device_, &mesh), D3D_OK);
    float* p = nullptr;
    mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&p));
    // Corners run top left, top right, bottom left, bottom right, which makes both triangles below
    // clockwise.
    const float quad[12] = {-1, 1, 0.5f, -0.5f, 1, 0.5f, -1, -1, 0.5f, -0.5f, -1, 0.5f};
    std::memcpy(p, quad, sizeof quad);
    mesh->UnlockVertexBuffer();
    uint16_t* idx = nullptr;
    mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&idx));
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(idx, indices, sizeof indices);
    mesh->UnlockIndexBuffer();
    ID3DXSkinInfo* skin = nullptr;
    ASSERT_EQ(D3DXCreateSkinInfo(4, decl, 2, &skin), D3D_OK);
    const DWORD all[4] = {0, 1, 2, 3};
    const FLOAT half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    // The two weights of a vertex sum to 1, as the shader assumes when it takes the second as 1
    // minus the first. The left edge goes to 0.5 * -1 + 0.5 * 0 = -0.5 and the right edge to 0.5 *
    // -0.5 + 0.5 * 0.5 = 0.
    skin->SetBoneInfluence(0, 4, all, half);
    skin->SetBoneInfluence(1, 4, all, half);
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(mesh->GetIndexBuffer(&ib), D3D_OK);
    DWORD faceInfluences = 0;
    EXPECT_EQ(skin->GetMaxFaceInfluences(ib, 2, &faceInfluences), D3D_OK);
    EXPECT_EQ(faceInfluences, 2u);
    // Three faces need nine indices and the buffer holds six.
    EXPECT_EQ(skin->GetMaxFaceInfluences(ib, 3, &faceInfluences), D3DERR_INVALIDCALL);   // past the buffer
    ib->Release();
    ID3DXMesh* blended = nullptr;
    ID3DXBuffer* combos = nullptr;
    DWORD influences = 0, comboCount = 0;
    ASSERT_EQ(skin->ConvertToIndexedBlendedMesh(mesh, D3DXMESH_MANAGED, 2, nullptr, nullptr, nullptr, nullptr,
                                                &influences, &comboCount, &combos, &blended),
              D3D_OK);
    // A palette of two holds both bones, so the mesh need not be split, and subset 0 below is the
    // whole quad.
    ASSERT_EQ(comboCount, 1u);

    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCreateEffect(device_, kSkinningEffect, sizeof kSkinningEffect - 1, nullptr, nullptr, 0,
                                        nullptr, &effect, &errors);
    // The text is copied before the buffer is released, so the assertion can still print it.
    const std::string text = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
    if (errors) errors->Release();
    ASSERT_EQ(hr, D3D_OK) << text;
    D3DXMATRIX bones[2], palette[2];
    D3DXMatrixIdentity(&bones[0]);
    D3DXMatrixTranslation(&bones[1], 1.0f, 0.0f, 0.0f);
    const auto* table = static_cast<const D3DXBONECOMBINATION*>(combos->GetBufferPointer());
    // Vertices index palette slots, not bones, and BoneId tells which bone fills a slot. Copying
    // the bones in their own order would be wrong whenever the conversion reordered them.
    for (int i = 0; i < 2; ++i) palette[i] = bones[table[0].BoneId[i]];
    ASSERT_EQ(effect->SetMatrixArray("matPalette", palette, 2), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.f, 0);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    EXPECT_EQ(blended->DrawSubset(0), D3D_OK);
    effect->EndPass();
    effect->End();
    EXPECT_TRUE(NearColor(Pixel(4, 16), 0x000000));    // where the quad was
    EXPECT_TRUE(NearColor(Pixel(12, 16), 0xFF0000));   // where the bones put it
    // Had the quad followed bone 1 alone, it would cover 0 to 0.5. On a target 32 pixels wide this
    // pixel lies near x = 0.28, inside that range.
    EXPECT_TRUE(NearColor(Pixel(20, 16), 0x000000));

    effect->Release();
    combos->Release();
    blended->Release();
    skin->Release();
    mesh->Release();
    device_->SetStreamSource(0, nullptr, 0, 0);
    device_->SetIndices(nullptr);
    device_->SetVertexDeclaration(nullptr);
    // The effect pass set both shaders, so they are unbound along with the buffers.
    device_->SetVertexShader(nullptr);
    device_->SetPixelShader(nullptr);
}

} // namespace
} // namespace bx::d3d9::test
