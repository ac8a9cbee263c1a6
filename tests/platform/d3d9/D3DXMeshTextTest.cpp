// Text meshes: a filled, extruded "O" with an empty middle, front faces toward the viewer,
// glyph metrics, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/d3d9/D3DXFontFace.h"
#include "platform/d3d9/D3DXMeshText.h"

namespace {

struct TextVertex {
    D3DXVECTOR3 p, n;
};

TEST(D3DXMeshTextTest, ExtrudedRingHasAHoleAndFacesTheViewer)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HFONT font = CreateFontA(-32, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    ASSERT_NE(font, nullptr);
    SelectObject(dc, font);
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* adjacency = nullptr;
    GLYPHMETRICSFLOAT metrics[2];
    ASSERT_EQ(D3DXCreateTextA(nullptr, dc, "OO", 0.001f, 0.25f, &mesh, &adjacency, metrics), D3D_OK);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetFVF(), static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_NORMAL));
    ASSERT_NE(adjacency, nullptr);
    EXPECT_EQ(adjacency->GetBufferSize(), mesh->GetNumFaces() * 3 * sizeof(DWORD));
    adjacency->Release();

    // Metrics in ems: a capital O is most of an em tall; the second glyph starts one advance on.
    const GLYPHMETRICSFLOAT& o = metrics[0];
    EXPECT_GT(o.gmfBlackBoxY, 0.5f);
    EXPECT_LT(o.gmfBlackBoxY, 1.0f);
    EXPECT_GT(o.gmfCellIncX, o.gmfBlackBoxX);
    EXPECT_FLOAT_EQ(metrics[1].gmfCellIncX, o.gmfCellIncX);

    // Every front triangle (normal -z, at z = 0) runs clockwise as the viewer at -z sees it;
    // every vertex lies between z = 0 and the extrusion.
    void* data = nullptr;
    mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
    const auto* v = static_cast<const TextVertex*>(data);
    int fronts = 0;
    for (DWORD f = 0; f < mesh->GetNumFaces(); ++f) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(v[f * 3 + k].p.z, 0.0f);
            EXPECT_LE(v[f * 3 + k].p.z, 0.25f);
        }
        if (v[f * 3].n.z != -1.0f) continue;
        ++fronts;
        D3DXVECTOR3 e1 = v[f * 3 + 1].p - v[f * 3].p, e2 = v[f * 3 + 2].p - v[f * 3].p, c;
        D3DXVec3Cross(&c, &e1, &e2);
        EXPECT_LT(c.z, 0.0f) << "face " << f;
    }
    mesh->UnlockVertexBuffer();
    EXPECT_GT(fronts, 8);

    // A ray through the middle of the first O passes; one through its left stroke hits the front.
    const float midX = o.gmfptGlyphOrigin.x + o.gmfBlackBoxX / 2;
    const float midY = o.gmfptGlyphOrigin.y - o.gmfBlackBoxY / 2;
    const D3DXVECTOR3 forward(0, 0, 1);
    const D3DXVECTOR3 hole(midX, midY, -1.0f), stroke(o.gmfptGlyphOrigin.x + 0.03f, midY, -1.0f);
    BOOL hit = TRUE;
    FLOAT dist = 0;
    ASSERT_EQ(D3DXIntersect(mesh, &hole, &forward, &hit, nullptr, nullptr, nullptr, &dist, nullptr, nullptr), D3D_OK);
    EXPECT_FALSE(hit);
    ASSERT_EQ(D3DXIntersect(mesh, &stroke, &forward, &hit, nullptr, nullptr, nullptr, &dist, nullptr, nullptr), D3D_OK);
    EXPECT_TRUE(hit);
    EXPECT_NEAR(dist, 1.0f, 1e-4f);
    mesh->Release();

    EXPECT_EQ(D3DXCreateTextA(nullptr, dc, "   ", 0, 0.1f, &mesh, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTextA(nullptr, dc, "A", 0, -1.0f, &mesh, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(mesh, nullptr);
    DeleteDC(dc);   // a font selected into a context cannot be deleted
    EXPECT_TRUE(DeleteObject(font));
}

// The filled face of each glyph covers what the rasteriser covers: holes, separate parts and
// nested contours come out right.
TEST(D3DXMeshTextTest, FrontFacesCoverTheGlyphsInk)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontA(-32, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    SelectObject(dc, font);
    d3dx::FontRequest request;
    request.height = -256;
    request.face = "DejaVu Sans";
    const auto face = d3dx::FontFace::open(request);
    ASSERT_NE(face, nullptr);
    for (const char c : std::string("BO8g%@&Qij#")) {
        const char text[2] = {c, 0};
        ID3DXMesh* mesh = nullptr;
        ASSERT_EQ(D3DXCreateTextA(nullptr, dc, text, 0.0005f, 0.0f, &mesh, nullptr, nullptr), D3D_OK) << c;
        void* data = nullptr;
        mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
        const auto* v = static_cast<const TextVertex*>(data);
        double area = 0;
        for (DWORD f = 0; f < mesh->GetNumFaces(); ++f) {
            D3DXVECTOR3 e1 = v[f * 3 + 1].p - v[f * 3].p, e2 = v[f * 3 + 2].p - v[f * 3].p, cross;
            D3DXVec3Cross(&cross, &e1, &e2);
            area -= cross.z / 2;   // clockwise fronts: negative z
        }
        mesh->UnlockVertexBuffer();
        mesh->Release();
        double ink = 0;
        for (BYTE b : face->glyph(static_cast<char32_t>(c)).coverage) ink += b / 255.0;
        ink /= 256.0 * 256.0;
        EXPECT_NEAR(area / ink, 1.0, 0.03) << c;
    }
    DeleteDC(dc);   // a font selected into a context cannot be deleted
    EXPECT_TRUE(DeleteObject(font));
}

TEST(D3DXMeshTextTest, NeedsAFontInTheContext)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(D3DXCreateTextA(nullptr, dc, "A", 0, 0.1f, &mesh, nullptr, nullptr), D3DERR_INVALIDCALL);
    DeleteDC(dc);
}

} // namespace
