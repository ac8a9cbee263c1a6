// Tangent frames: a textured quad, a sphere, a mirrored seam that splits vertices, and the
// cylindrical wrap fix.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/d3d9/D3DXTangentMender.h"

namespace {

using V = MeshMender::Vertex;

V Make(float x, float y, float z, float s, float t, D3DXVECTOR3 n = {0, 0, -1})
{
    V v;
    v.pos = {x, y, z};
    v.normal = n;
    v.s = s;
    v.t = t;
    return v;
}

void ExpectDir(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const char* what, size_t i, float tol = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tol) << what << " " << i;
    EXPECT_NEAR(a.y, b.y, tol) << what << " " << i;
    EXPECT_NEAR(a.z, b.z, tol) << what << " " << i;
}

bool MendAsTheRendererDoes(std::vector<V>& v, std::vector<unsigned>& idx, std::vector<unsigned>& map)
{
    MeshMender mender;
    return mender.Mend(v, idx, map, 0.0f, 0.0f, 0.0f, 1.0f, MeshMender::DONT_CALCULATE_NORMALS,
                       MeshMender::RESPECT_SPLITS, MeshMender::DONT_FIX_CYLINDRICAL);
}

TEST(D3DXTangentTest, QuadTangentsFollowTheTextureAxes)
{
    // s grows along +x, t grows along -y (texture rows run down the screen).
    std::vector<V> v = {Make(0, 1, 0, 0, 0), Make(1, 1, 0, 1, 0), Make(0, 0, 0, 0, 1), Make(1, 0, 0, 1, 1)};
    std::vector<unsigned> idx = {0, 1, 2, 2, 1, 3}, map;
    ASSERT_TRUE(MendAsTheRendererDoes(v, idx, map));
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(map, (std::vector<unsigned>{0, 1, 2, 3}));
    for (size_t i = 0; i < 4; ++i) {
        ExpectDir(v[i].tangent, {1, 0, 0}, "tangent", i);
        ExpectDir(v[i].binormal, {0, -1, 0}, "binormal", i);
        ExpectDir(v[i].normal, {0, 0, -1}, "normal (kept)", i);
    }
}

TEST(D3DXTangentTest, SphereTangentsRunAlongLongitudeAndLatitude)
{
    // s = longitude / 2 pi, t = latitude from the north pole / pi; a seam column is duplicated.
    const int slices = 16, stacks = 8;
    std::vector<V> v;
    std::vector<unsigned> idx, map;
    for (int j = 0; j <= stacks; ++j)
        for (int i = 0; i <= slices; ++i) {
            const float phi = 2 * D3DX_PI * i / slices, theta = D3DX_PI * j / stacks;
            const D3DXVECTOR3 p(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            v.push_back(Make(p.x, p.y, p.z, static_cast<float>(i) / slices, static_cast<float>(j) / stacks, p));
        }
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            const unsigned a = j * (slices + 1) + i, b = a + 1, c = a + slices + 1, d = c + 1;
            idx.insert(idx.end(), {a, b, c, c, b, d});
        }
    const size_t before = v.size();
    const std::vector<V> original = v;
    ASSERT_TRUE(MendAsTheRendererDoes(v, idx, map));
    EXPECT_EQ(v.size(), before);   // smooth everywhere: nothing to split
    for (size_t n = 0; n < v.size(); ++n) {
        const int j = static_cast<int>(n) / (slices + 1), i = static_cast<int>(n) % (slices + 1);
        if (j == 0 || j == stacks) continue;   // poles have no longitude direction
        const float phi = 2 * D3DX_PI * i / slices, theta = D3DX_PI * j / stacks;
        // d position / d s and d position / d t, normalised.
        const D3DXVECTOR3 ds(-std::sin(phi), 0, std::cos(phi));
        const D3DXVECTOR3 dt(std::cos(theta) * std::cos(phi), -std::sin(theta), std::cos(theta) * std::sin(phi));
        EXPECT_GT(D3DXVec3Dot(&v[n].tangent, &ds), 0.97f) << n;
        EXPECT_GT(D3DXVec3Dot(&v[n].binormal, &dt), 0.97f) << n;
        EXPECT_NEAR(D3DXVec3Dot(&v[n].tangent, &v[n].normal), 0.0f, 1e-4f) << n;
        EXPECT_TRUE(v[n].normal == original[n].normal) << n;
    }
}

TEST(D3DXTangentTest, MirroredTextureSplitsTheSharedEdge)
{
    // Two quads side by side sharing the edge at x = 1; the right one mirrors s.
    std::vector<V> v = {Make(0, 1, 0, 0, 0), Make(1, 1, 0, 1, 0), Make(0, 0, 0, 0, 1), Make(1, 0, 0, 1, 1),
                        Make(2, 1, 0, 0, 0), Make(2, 0, 0, 0, 1)};
    std::vector<unsigned> idx = {0, 1, 2, 2, 1, 3, 1, 4, 3, 3, 4, 5}, map;
    ASSERT_TRUE(MendAsTheRendererDoes(v, idx, map));
    ASSERT_EQ(v.size(), 8u);   // vertices 1 and 3 each get a copy for the mirrored side
    EXPECT_EQ(map.size(), 8u);
    EXPECT_EQ(map[6] + map[7], 1u + 3u);
    for (size_t f = 0; f < 4; ++f)
        for (int k = 0; k < 3; ++k) {
            const V& corner = v[idx[f * 3 + k]];
            ExpectDir(corner.tangent, f < 2 ? D3DXVECTOR3(1, 0, 0) : D3DXVECTOR3(-1, 0, 0), "tangent", f);
            EXPECT_EQ(corner.pos.x >= 1.0f || f < 2, true);
        }

    // With crease cosines of -1 nothing splits: the frames are averaged instead.
    std::vector<V> w = {Make(0, 1, 0, 0, 0), Make(1, 1, 0, 1, 0), Make(0, 0, 0, 0, 1), Make(1, 0, 0, 1, 1),
                        Make(2, 1, 0, 0, 0), Make(2, 0, 0, 0, 1)};
    std::vector<unsigned> widx = {0, 1, 2, 2, 1, 3, 1, 4, 3, 3, 4, 5};
    MeshMender mender;
    ASSERT_TRUE(mender.Mend(w, widx, map, -1.0f, -1.0f, -1.0f, 1.0f, MeshMender::DONT_CALCULATE_NORMALS,
                            MeshMender::RESPECT_SPLITS, MeshMender::DONT_FIX_CYLINDRICAL));
    EXPECT_EQ(w.size(), 6u);
}

TEST(D3DXTangentTest, CylindricalFixAndBadInput)
{
    // One face crossing the wrap seam: s 0.9 -> 0.1 means 0.9 -> 1.1.
    std::vector<V> v = {Make(0, 1, 0, 0.9f, 0), Make(1, 1, 0, 0.1f, 0), Make(0, 0, 0, 0.9f, 1)};
    std::vector<unsigned> idx = {0, 1, 2}, map;
    MeshMender mender;
    ASSERT_TRUE(mender.Mend(v, idx, map, 0, 0, 0, 1, MeshMender::CALCULATE_NORMALS, MeshMender::RESPECT_SPLITS,
                            MeshMender::FIX_CYLINDRICAL));
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[idx[1]].s, 1.1f);
    EXPECT_EQ(map[idx[1]], 1u);
    ExpectDir(v[idx[0]].tangent, {1, 0, 0}, "tangent", 0);
    ExpectDir(v[idx[0]].normal, {0, 0, -1}, "computed normal", 0);

    std::vector<unsigned> bad = {0, 1, 9};
    const std::vector<V> kept = v;
    EXPECT_FALSE(mender.Mend(v, bad, map));
    EXPECT_EQ(v.size(), kept.size());
    std::vector<unsigned> partial = {0, 1};
    EXPECT_FALSE(mender.Mend(v, partial, map));
}

} // namespace
