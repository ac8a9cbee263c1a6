// D3DX meshes on the CPU: creation checks, adjacency, optimisation, cloning, validation,
// cleaning and ray intersection.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "platform/d3d9/D3DXMesh.h"

namespace {

// Exercises D3DX meshes created without a device, so that results can be checked by reading the
// buffers back. MakeMesh fills a mesh from plain lists through the three locks, and Indices and
// Vertices copy the contents out again, so a test can compare the state before and after an
// operation. The struct here and the declaration after it describe the same 32 bytes and must
// change together, because vertices are moved with memcpy. The tests share no mesh: each creates
// what it needs and releases it at the end.
struct PosNormTex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
};

// Offsets 12 and 24 follow from the three floats of the position and the three of the normal. The
// end marker is part of the array and is compared too in the round trip test.
const D3DVERTEXELEMENT9 kPosNormTex[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

// A mesh filled from vertex, index and attribute lists (CPU mesh: no device).
ID3DXMesh* MakeMesh(const std::vector<PosNormTex>& vertices, const std::vector<DWORD>& indices,
                    const std::vector<DWORD>& attributes, DWORD options = 0)
{
    // Creation errors are reported with EXPECT because this function returns a value, which ASSERT
    // does not allow.
    ID3DXMesh* mesh = nullptr;
    // Three indices make a face, so a list whose length is not a multiple of three would give more
    // indices than the mesh has room for.
    EXPECT_EQ(D3DXCreateMesh(static_cast<DWORD>(indices.size() / 3), static_cast<DWORD>(vertices.size()), options,
                             kPosNormTex, nullptr, &mesh),
              D3D_OK);
    if (!mesh) return nullptr;
    void* data = nullptr;
    mesh->LockVertexBuffer(0, &data);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(PosNormTex));
    mesh->UnlockVertexBuffer();
    mesh->LockIndexBuffer(0, &data);
    for (size_t i = 0; i < indices.size(); ++i) {
        // The index width follows the creation options. In a 16-bit mesh the cast keeps the low 16
        // bits, so indices passed in must be below 0x10000.
        if (options & D3DXMESH_32BIT) static_cast<DWORD*>(data)[i] = indices[i];
        else static_cast<uint16_t*>(data)[i] = static_cast<uint16_t>(indices[i]);
    }
    mesh->UnlockIndexBuffer();
    DWORD* attr = nullptr;
    mesh->LockAttributeBuffer(0, &attr);
    // One entry is written per list element, so the list must not be longer than the face count.
    for (size_t f = 0; f < attributes.size(); ++f) attr[f] = attributes[f];
    mesh->UnlockAttributeBuffer();
    return mesh;
}

// Widens 16-bit indices to DWORD, so tests can compare index lists without regard to the mesh's
// format.
std::vector<DWORD> Indices(ID3DXMesh* mesh)
{
    void* data = nullptr;
    mesh->LockIndexBuffer(D3DLOCK_READONLY, &data);
    std::vector<DWORD> out(mesh->GetNumFaces() * 3);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (mesh->GetOptions() & D3DXMESH_32BIT) ? static_cast<DWORD*>(data)[i] : static_cast<uint16_t*>(data)[i];
    mesh->UnlockIndexBuffer();
    return out;
}

// Copies whole vertices as PosNormTex, so it fits only meshes with that 32-byte layout. The clone
// tests, which use other layouts, read their locks directly.
std::vector<PosNormTex> Vertices(ID3DXMesh* mesh)
{
    void* data = nullptr;
    mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
    std::vector<PosNormTex> out(mesh->GetNumVertices());
    std::memcpy(out.data(), data, out.size() * sizeof(PosNormTex));
    mesh->UnlockVertexBuffer();
    return out;
}

// A unit cube with four vertices per side (24 vertices, 12 faces): sides share positions only.
ID3DXMesh* MakeCube()
{
    const float n[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    std::vector<PosNormTex> vertices;
    std::vector<DWORD> indices;
    for (int side = 0; side < 6; ++side) {
        // Two axes spanning the side, chosen so that (u x v) points along the normal.
        float u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
        // The axis is the one nonzero component of the normal, and the other two, taken
        // cyclically, span the side. A negative normal swaps them: for (0, 0, -1), u is the y axis
        // and v the x axis, and y cross x is -z. For (0, 0, 1) they are x and y, and x cross y is
        // +z.
        const int axis = n[side][0] != 0 ? 0 : n[side][1] != 0 ? 1 : 2;
        const bool negative = n[side][axis] < 0;
        (negative ? v : u)[(axis + 1) % 3] = 1;
        (negative ? u : v)[(axis + 2) % 3] = 1;
        const DWORD base = static_cast<DWORD>(vertices.size());
        for (int corner = 0; corner < 4; ++corner) {
            // The corner bits choose the signs of u and v, so positions run from -1 to 1. Corner 0
            // of side 0 is (0, 0, -1) - u - v = (-1, -1, -1).
            const float a = (corner & 1) ? 1.0f : -1.0f, b = (corner & 2) ? 1.0f : -1.0f;
            PosNormTex p{};
            p.px = n[side][0] + a * u[0] + b * v[0];
            p.py = n[side][1] + a * u[1] + b * v[1];
            p.pz = n[side][2] + a * u[2] + b * v[2];
            p.nx = n[side][0]; p.ny = n[side][1]; p.nz = n[side][2];
            vertices.push_back(p);
        }
        // The two triangles share the diagonal from base + 1 to base + 2 and run through it in
        // opposite directions, so both wind the same way about the normal.
        indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
    }
    return MakeMesh(vertices, indices, std::vector<DWORD>(12, 0));
}

// Compares corners by position because two sides of the cube meet at equal positions under
// different vertex indices. Being a set, it also ignores the corner order.
std::set<std::vector<float>> FacePositions(const std::vector<PosNormTex>& v, const std::vector<DWORD>& idx, DWORD face)
{
    std::set<std::vector<float>> s;
    for (int k = 0; k < 3; ++k) {
        const PosNormTex& p = v[idx[face * 3 + k]];
        s.insert({p.px, p.py, p.pz});
    }
    return s;
}

TEST(D3DXMeshTest, CreateChecksCountsAndSizes)
{
    const D3DVERTEXELEMENT9 noPosition[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0}, D3DDECL_END()};
    // The two E_OUTOFMEMORY rows ask for sizes that do not fit in 32 bits: 0x7fffffff faces need 3
    // indices of 4 bytes each, about 25.8 billion bytes, and 0xffffffff vertices of 32 bytes need
    // about 137 billion. A wrapped product would allocate too little, so the expected answer is an
    // error.
    struct Case {
        DWORD faces, vertices, options;
        const D3DVERTEXELEMENT9* decl;
        HRESULT expected;
    } cases[] = {
        {1, 3, 0, kPosNormTex, D3D_OK},
        {1, 3, D3DXMESH_MANAGED | D3DXMESH_32BIT, kPosNormTex, D3D_OK},
        {0, 3, 0, kPosNormTex, D3DERR_INVALIDCALL},
        {1, 0, 0, kPosNormTex, D3DERR_INVALIDCALL},
        {1, 0x10000, 0, kPosNormTex, D3DERR_INVALIDCALL},   // 16-bit indices cannot reach it
        {1, 0x10000, D3DXMESH_32BIT, kPosNormTex, D3D_OK},
        {1, 3, 0, noPosition, D3DERR_INVALIDCALL},
        {1, 3, 0, nullptr, D3DERR_INVALIDCALL},
        {0x7fffffff, 3, D3DXMESH_32BIT, kPosNormTex, E_OUTOFMEMORY},   // counts from a hostile file
        {1, 0xffffffff, D3DXMESH_32BIT, kPosNormTex, E_OUTOFMEMORY},
    };
    for (const Case& c : cases) {
        // The pointer starts out non-null so that a failing call is seen to clear it. A failure
        // that left it alone would break the check below.
        ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(1);
        EXPECT_EQ(D3DXCreateMesh(c.faces, c.vertices, c.options, c.decl, nullptr, &mesh), c.expected)
            << c.faces << " faces, " << c.vertices << " vertices";
        EXPECT_EQ(mesh != nullptr, c.expected == D3D_OK);
        if (mesh) {
            EXPECT_EQ(mesh->GetNumFaces(), c.faces);
            EXPECT_EQ(mesh->GetOptions(), c.options);
            EXPECT_EQ(mesh->GetNumBytesPerVertex(), 32u);
            mesh->Release();
        }
    }
}

TEST(D3DXMeshTest, DeclarationAndFvfRoundTrip)
{
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(D3DXCreateMeshFVF(2, 4, 0, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, nullptr, &mesh), D3D_OK);
    // This size is enough because the mesh was made from an FVF code. A free-form declaration can
    // be longer.
    D3DVERTEXELEMENT9 decl[MAX_FVF_DECL_SIZE];
    ASSERT_EQ(mesh->GetDeclaration(decl), D3D_OK);
    // The length leaves out the end marker, so position, normal and texture coordinate give 3. The
    // comparison after it covers four elements, marker included.
    ASSERT_EQ(D3DXGetDeclLength(decl), 3u);
    EXPECT_EQ(0, std::memcmp(decl, kPosNormTex, sizeof kPosNormTex));
    EXPECT_EQ(mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    EXPECT_EQ(D3DXGetDeclVertexSize(decl, 0), 32u);
    // Starts at 99 so that the zero must come from the call. Passing a null table asks for the
    // count alone, and a mesh that has not been sorted has no ranges.
    DWORD attrCount = 99;
    EXPECT_EQ(mesh->GetAttributeTable(nullptr, &attrCount), D3D_OK);
    EXPECT_EQ(attrCount, 0u);
    IDirect3DVertexBuffer9* vb = nullptr;
    EXPECT_EQ(mesh->GetVertexBuffer(&vb), D3DERR_INVALIDCALL);   // CPU mesh: no device mirror
    EXPECT_EQ(mesh->DrawSubset(0), D3DERR_INVALIDCALL);
    mesh->Release();
}

TEST(D3DXMeshTest, CubeAdjacencyJoinsSidesThroughSharedPositions)
{
    ID3DXMesh* cube = MakeCube();
    ASSERT_NE(cube, nullptr);
    // Three slots per face, 12 * 3 = 36. Slot f * 3 + e holds the face across the edge from corner
    // e to corner (e + 1) % 3.
    std::vector<DWORD> adjacency(36);
    ASSERT_EQ(cube->GenerateAdjacency(0.01f, adjacency.data()), D3D_OK);
    const auto vertices = Vertices(cube);
    const auto indices = Indices(cube);
    for (DWORD f = 0; f < 12; ++f) {
        for (int e = 0; e < 3; ++e) {
            const DWORD g = adjacency[f * 3 + e];
            // The cube is closed, so an edge without a neighbour is an error. The assertion also
            // keeps UNUSED32 from being used as an index in the lines below.
            ASSERT_LT(g, 12u) << "face " << f << " edge " << e << " has no neighbour";
            EXPECT_NE(g, f);
            // The neighbour lists f back, and holds both positions of the shared edge.
            EXPECT_TRUE(adjacency[g * 3] == f || adjacency[g * 3 + 1] == f || adjacency[g * 3 + 2] == f);
            const auto other = FacePositions(vertices, indices, g);
            for (int k : {e, (e + 1) % 3}) {
                const PosNormTex& p = vertices[indices[f * 3 + k]];
                EXPECT_TRUE(other.count({p.px, p.py, p.pz}));
            }
        }
    }
    EXPECT_EQ(D3DXValidMesh(cube, adjacency.data(), nullptr), D3D_OK);

    // Point representatives say the same thing: 8 distinct corners.
    std::vector<DWORD> reps(24);
    ASSERT_EQ(cube->ConvertAdjacencyToPointReps(adjacency.data(), reps.data()), D3D_OK);
    // Three sides meet at a corner and each has its own vertex there, so 24 vertices reduce to 24
    // / 3 = 8 representatives.
    EXPECT_EQ(std::set<DWORD>(reps.begin(), reps.end()).size(), 8u);
    std::vector<DWORD> again(36);
    ASSERT_EQ(cube->ConvertPointRepsToAdjacency(reps.data(), again.data()), D3D_OK);
    // Nothing may be lost on the way through point representatives: the adjacency built back from
    // them has to match slot for slot.
    EXPECT_EQ(again, adjacency);
    cube->Release();
}

TEST(D3DXMeshTest, AdjacencyEpsilonDecidesWhichPositionsMeet)
{
    // Two triangles whose shared edge is off by 0.001 in one copy.
    const std::vector<PosNormTex> v = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0},
        {1.001f, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0}};
    ID3DXMesh* mesh = MakeMesh(v, {0, 2, 1, 3, 4, 5}, {0, 0});
    std::vector<DWORD> adjacency(6);
    // With an epsilon of zero only equal positions meet. Vertices 2 and 4 do, but 1 and 3 are
    // 0.001 apart, and one common point is not a common edge.
    ASSERT_EQ(mesh->GenerateAdjacency(0.0f, adjacency.data()), D3D_OK);
    EXPECT_EQ(adjacency, std::vector<DWORD>(6, UNUSED32));
    ASSERT_EQ(mesh->GenerateAdjacency(0.01f, adjacency.data()), D3D_OK);
    EXPECT_EQ(adjacency[1], 1u);   // face 0 edge (v2, v1) meets face 1 edge (v3, v4)
    EXPECT_EQ(adjacency[3], 0u);
    EXPECT_EQ(mesh->GenerateAdjacency(-1.0f, adjacency.data()), D3DERR_INVALIDCALL);
    mesh->Release();

    // Far from the origin the cells' numbers are past what their hash can multiply in signed
    // arithmetic (a model's coordinate of 1e12 did it); the shared edge is still found.
    const float far = 1e12f;
    // At 1e12 neighbouring floats are 65536 apart, so an epsilon of 0.01 can join only equal
    // values. The shared corners are therefore exact copies, and the last vertex adds negative
    // coordinates.
    const std::vector<PosNormTex> distant = {
        {far, far, far, 0, 0, 0, 0, 0},     {far * 2, far, far, 0, 0, 0, 0, 0}, {far, far * 2, far, 0, 0, 0, 0, 0},
        {far * 2, far, far, 0, 0, 0, 0, 0}, {far, far * 2, far, 0, 0, 0, 0, 0}, {-far, -far, -far, 0, 0, 0, 0, 0}};
    mesh = MakeMesh(distant, {0, 2, 1, 3, 4, 5}, {0, 0});
    ASSERT_EQ(mesh->GenerateAdjacency(0.01f, adjacency.data()), D3D_OK);
    EXPECT_EQ(adjacency[1], 1u);
    EXPECT_EQ(adjacency[3], 0u);
    mesh->Release();
}

TEST(D3DXMeshTest, OptimizeByAttributeKeepsGeometryAndBuildsTable)
{
    // A strip of 6 quads (12 faces) whose attributes alternate 2, 0, 1 per quad.
    std::vector<PosNormTex> v;
    for (int i = 0; i <= 6; ++i) {
        v.push_back({static_cast<float>(i), 0, 0, 0, 0, -1, i / 6.0f, 1});
        v.push_back({static_cast<float>(i), 1, 0, 0, 0, -1, i / 6.0f, 0});
    }
    std::vector<DWORD> idx, attr;
    for (DWORD q = 0; q < 6; ++q) {
        const DWORD b = q * 2;
        idx.insert(idx.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
        // Neighbouring quads never have the same attribute, so the sort has to move faces. Each
        // attribute gets two quads, that is four faces.
        const DWORD a = (q % 3 == 0) ? 2 : (q % 3 == 1) ? 0 : 1;
        attr.insert(attr.end(), {a, a});
    }
    ID3DXMesh* mesh = MakeMesh(v, idx, attr);
    // Copies are taken now because the optimisation overwrites the mesh.
    const auto oldVertices = Vertices(mesh);
    const auto oldIndices = Indices(mesh);
    std::vector<DWORD> adjacency(36), adjacencyOut(36), faceRemap(12);
    ASSERT_EQ(mesh->GenerateAdjacency(0.01f, adjacency.data()), D3D_OK);
    ID3DXBuffer* vertexRemap = nullptr;
    ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, adjacency.data(), adjacencyOut.data(), faceRemap.data(),
                                    &vertexRemap),
              D3D_OK);
    ASSERT_NE(vertexRemap, nullptr);
    const auto newVertices = Vertices(mesh);
    const auto newIndices = Indices(mesh);
    const DWORD* remap = static_cast<const DWORD*>(vertexRemap->GetBufferPointer());
    // There is one entry per new vertex, so the size is measured against the new vertex count
    // rather than the 14 vertices built above. Both remaps are indexed by the new position and
    // give the old one.
    ASSERT_EQ(vertexRemap->GetBufferSize(), newVertices.size() * sizeof(DWORD));

    // Every new face is its old face, corner for corner, and every new vertex its old vertex.
    for (DWORD f = 0; f < 12; ++f)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(remap[newIndices[f * 3 + k]], oldIndices[faceRemap[f] * 3 + k]);
    for (size_t n = 0; n < newVertices.size(); ++n)
        EXPECT_EQ(0, std::memcmp(&newVertices[n], &oldVertices[remap[n]], sizeof(PosNormTex)));

    DWORD count = 0;
    ASSERT_EQ(mesh->GetAttributeTable(nullptr, &count), D3D_OK);
    ASSERT_EQ(count, 3u);
    std::vector<D3DXATTRIBUTERANGE> table(count);
    mesh->GetAttributeTable(table.data(), &count);
    DWORD* attributes = nullptr;
    mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes);
    for (DWORD r = 0; r < 3; ++r) {
        // Ranges come in ascending attribute order without gaps, so range r starts at face r * 4:
        // 0, 4 and 8.
        EXPECT_EQ(table[r].AttribId, r);
        EXPECT_EQ(table[r].FaceStart, r * 4);
        EXPECT_EQ(table[r].FaceCount, 4u);
        for (DWORD f = table[r].FaceStart; f < table[r].FaceStart + table[r].FaceCount; ++f) {
            EXPECT_EQ(attributes[f], r);
            for (int k = 0; k < 3; ++k) {
                // Indices stay relative to the whole mesh, not to VertexStart. The range only
                // promises that its faces reach no vertex outside it.
                EXPECT_GE(newIndices[f * 3 + k], table[r].VertexStart);
                EXPECT_LT(newIndices[f * 3 + k], table[r].VertexStart + table[r].VertexCount);
            }
        }
    }
    mesh->UnlockAttributeBuffer();

    // The adjacency handed back is the adjacency of the new mesh.
    std::vector<DWORD> regenerated(36);
    // Sorting renumbers both the slots and the faces they name, so the old adjacency no longer
    // fits, and a fresh computation serves as the reference.
    mesh->GenerateAdjacency(0.01f, regenerated.data());
    EXPECT_EQ(adjacencyOut, regenerated);
    vertexRemap->Release();
    mesh->Release();
}

TEST(D3DXMeshTest, OptimizeCompactDropsUnusedVertices)
{
    const std::vector<PosNormTex> v = {
        {9, 9, 9, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}};
    ID3DXMesh* mesh = MakeMesh(v, {1, 3, 2}, {0});
    ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_COMPACT, nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(mesh->GetNumVertices(), 3u);
    // Vertices are renumbered in the order the faces first use them: old 1, 3, 2 become 0, 1, 2,
    // and the unused vertex 0 goes. New vertex 1 is therefore old vertex 3, whose y is 1.
    EXPECT_EQ(Indices(mesh), (std::vector<DWORD>{0, 1, 2}));
    EXPECT_EQ(Vertices(mesh)[1].py, 1.0f);
    mesh->Release();
}

TEST(D3DXMeshTest, CloneMovesEachElementToTheNewDeclaration)
{
    const std::vector<PosNormTex> v = {
        {1, 2, 3, 0, 1, 0, 0.25f, 0.75f}, {4, 5, 6, 1, 0, 0, 0.5f, 0.5f}, {7, 8, 9, 0, 0, 1, 1, 0}};
    ID3DXMesh* mesh = MakeMesh(v, {0, 1, 2}, {5});
    // Texture first, a colour nobody had, the normal widened to float4, the position last;
    // 32-bit indices.
    const D3DVERTEXELEMENT9 target[] = {
        {0, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        {0, 8, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        {0, 12, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {0, 28, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        D3DDECL_END(),
    };
    ID3DXMesh* clone = nullptr;
    ASSERT_EQ(mesh->CloneMesh(D3DXMESH_32BIT | D3DXMESH_MANAGED, target, nullptr, &clone), D3D_OK);
    // The new stride is 8 + 4 + 16 + 12 = 40 bytes for texture, colour, normal and position.
    ASSERT_EQ(clone->GetNumBytesPerVertex(), 40u);
    EXPECT_EQ(clone->GetOptions(), static_cast<DWORD>(D3DXMESH_32BIT | D3DXMESH_MANAGED));
    struct Out {
        float u, v;
        DWORD color;
        float n[4];
        float p[3];
    };
    // The lock is read through this struct, so padding added by the compiler would shift the
    // fields away from the declaration's offsets.
    static_assert(sizeof(Out) == 40);
    void* data = nullptr;
    clone->LockVertexBuffer(D3DLOCK_READONLY, &data);
    const Out* out = static_cast<const Out*>(data);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i].u, v[i].u);
        EXPECT_EQ(out[i].v, v[i].v);
        // An element the source lacks is filled with zero, while a float3 widened to float4 gets 1
        // as its fourth component.
        EXPECT_EQ(out[i].color, 0u);
        EXPECT_EQ(out[i].n[0], v[i].nx);
        EXPECT_EQ(out[i].n[1], v[i].ny);
        EXPECT_EQ(out[i].n[2], v[i].nz);
        EXPECT_EQ(out[i].n[3], 1.0f);
        EXPECT_EQ(out[i].p[0], v[i].px);
        EXPECT_EQ(out[i].p[2], v[i].pz);
    }
    clone->UnlockVertexBuffer();
    EXPECT_EQ(Indices(clone), (std::vector<DWORD>{0, 1, 2}));
    DWORD* attr = nullptr;
    clone->LockAttributeBuffer(D3DLOCK_READONLY, &attr);
    EXPECT_EQ(attr[0], 5u);
    clone->UnlockAttributeBuffer();
    clone->Release();
    mesh->Release();
}

TEST(D3DXMeshTest, CloneConvertsBlendIndicesBetweenUbyte4AndColour)
{
    const D3DVERTEXELEMENT9 ubyte[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_UBYTE4, 0, D3DDECLUSAGE_BLENDINDICES, 0}, D3DDECL_END()};
    const D3DVERTEXELEMENT9 colour[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_BLENDINDICES, 0}, D3DDECL_END()};
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(D3DXCreateMesh(1, 3, 0, ubyte, nullptr, &mesh), D3D_OK);
    BYTE* data = nullptr;
    mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&data));
    const BYTE indices[4] = {1, 2, 3, 4};
    // Offset 12 is where the blend indices start, after the three position floats. The first
    // vertex is enough for the check, so the others are left unwritten.
    std::memcpy(data + 12, indices, 4);
    mesh->UnlockVertexBuffer();
    ID3DXMesh* clone = nullptr;
    ASSERT_EQ(mesh->CloneMesh(0, colour, nullptr, &clone), D3D_OK);
    clone->LockVertexBuffer(0, reinterpret_cast<void**>(&data));
    DWORD packed;
    std::memcpy(&packed, data + 12, 4);
    // A D3DCOLOR keeps red in bits 16 to 23 and blue in the low byte, so the first and third
    // indices change places in memory. Copying the four bytes unchanged would give 0x04030201.
    EXPECT_EQ(packed, 0x04010203u);   // r = index 0, g = 1, b = 2, a = 3: D3DCOLORtoUBYTE4 reads them back
    clone->UnlockVertexBuffer();
    clone->Release();
    mesh->Release();
}

TEST(D3DXMeshTest, IntersectReturnsNearestFaceWithBarycentrics)
{
    // Quad A at z = 2 (attribute 0) and quad B at z = 1 (attribute 1), both over 0..1 in x, y.
    std::vector<PosNormTex> v;
    // The farther quad is built first, so returning the first face hit instead of the nearest one
    // would fail the test.
    for (float z : {2.0f, 1.0f})
        for (int c = 0; c < 4; ++c) v.push_back({static_cast<float>(c & 1), static_cast<float>(c >> 1), z, 0, 0, 0, 0, 0});
    ID3DXMesh* mesh = MakeMesh(v, {0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7}, {0, 0, 1, 1});
    const D3DXVECTOR3 origin(0.25f, 0.5f, -5.0f), dir(0.0f, 0.0f, 1.0f);
    BOOL hit = FALSE;
    // These start at values the call should not return, so an output left unwritten shows up.
    DWORD face = 99, count = 0;
    FLOAT u = -1, w = -1, dist = -1;
    ID3DXBuffer* all = nullptr;
    ASSERT_EQ(D3DXIntersect(mesh, &origin, &dir, &hit, &face, &u, &w, &dist, &all, &count), D3D_OK);
    EXPECT_TRUE(hit);
    EXPECT_EQ(face, 2u);
    // From z = -5 to the quad at z = 1 is 6, and to the one at z = 2 it is 7.
    EXPECT_FLOAT_EQ(dist, 6.0f);
    // Face 2 is (v4 (0,0), v6 (0,1), v5 (1,0)): hit = v4 + u (v6 - v4) + v (v5 - v4).
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FLOAT_EQ(w, 0.25f);
    // One hit per quad: u + v = 0.75 is below 1, so the ray passes through the first triangle of
    // each and misses the second.
    EXPECT_EQ(count, 2u);
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->GetBufferSize(), 2 * sizeof(D3DXINTERSECTINFO));
    const auto* hits = static_cast<const D3DXINTERSECTINFO*>(all->GetBufferPointer());
    // The list is in face order here, not sorted by distance: the farther hit on face 0 comes
    // first.
    EXPECT_EQ(hits[0].FaceIndex, 0u);
    EXPECT_FLOAT_EQ(hits[0].Dist, 7.0f);
    all->Release();

    // Restricting the search to attribute 0 hides the nearer quad B. The outputs passed as null
    // are optional.
    ASSERT_EQ(D3DXIntersectSubset(mesh, 0, &origin, &dir, &hit, &face, nullptr, nullptr, &dist, nullptr, nullptr),
              D3D_OK);
    EXPECT_TRUE(hit);
    EXPECT_EQ(face, 0u);
    EXPECT_FLOAT_EQ(dist, 7.0f);

    const D3DXVECTOR3 away(0.0f, 0.0f, -1.0f);   // rays only run forward
    ASSERT_EQ(D3DXIntersect(mesh, &origin, &away, &hit, &face, nullptr, nullptr, nullptr, nullptr, &count), D3D_OK);
    // The flag was TRUE from the call before, so a miss has to reset it.
    EXPECT_FALSE(hit);
    EXPECT_EQ(count, 0u);
    mesh->Release();
}

TEST(D3DXMeshTest, CleanMeshSplitsBowTiesSoTheMeshValidates)
{
    // Two triangles touching only at vertex 0.
    const std::vector<PosNormTex> v = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0},
        {-1, 0, 0, 0, 0, 0, 0, 0}, {-1, -1, 0, 0, 0, 0, 0, 0}};
    ID3DXMesh* mesh = MakeMesh(v, {0, 2, 1, 0, 4, 3}, {0, 0});
    std::vector<DWORD> adjacency(6), cleaned(6);
    // The faces have one point in common and no edge, so neither becomes the other's neighbour.
    // That is what makes vertex 0 a bow-tie: two faces use it, and no chain of neighbours links
    // them.
    mesh->GenerateAdjacency(0.0f, adjacency.data());
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXValidMesh(mesh, adjacency.data(), &errors), D3DXERR_INVALIDMESH);
    ASSERT_NE(errors, nullptr);
    EXPECT_NE(std::string(static_cast<const char*>(errors->GetBufferPointer())).find("bow-tie"), std::string::npos);
    errors->Release();

    ID3DXMesh* clean = nullptr;
    ASSERT_EQ(D3DXCleanMesh(D3DXCLEAN_SIMPLIFICATION, mesh, adjacency.data(), &clean, cleaned.data(), nullptr), D3D_OK);
    // Five vertices and one copy of vertex 0 make six.
    EXPECT_EQ(clean->GetNumVertices(), 6u);
    const auto indices = Indices(clean);
    // Elements 0 and 3 are the first corners of the two faces. Both were 0 before, and afterwards
    // each face has its own vertex.
    EXPECT_NE(indices[0], indices[3]);
    EXPECT_EQ(Vertices(clean)[indices[3]].px, 0.0f);   // the copy sits where vertex 0 was
    // The adjacency written by the cleaning belongs to the new mesh and is the one to validate it
    // with.
    EXPECT_EQ(D3DXValidMesh(clean, cleaned.data(), nullptr), D3D_OK);
    ID3DXMesh* none = nullptr;
    // Finding bow-ties depends on knowing the neighbours, so a null adjacency is refused and the
    // output stays null.
    EXPECT_EQ(D3DXCleanMesh(D3DXCLEAN_SIMPLIFICATION, mesh, nullptr, &none, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(none, nullptr);
    clean->Release();
    mesh->Release();
}

TEST(D3DXMeshTest, ValidMeshRejectsBadIndicesAndOneSidedAdjacency)
{
    const std::vector<PosNormTex> v(3, PosNormTex{});
    ID3DXMesh* mesh = MakeMesh(v, {0, 1, 2, 0, 2, 1}, {0, 0});
    // Face 0 names face 1 as its neighbour, but face 1 names nobody back. Adjacency has to be
    // mutual.
    const std::vector<DWORD> oneSided = {1, UNUSED32, UNUSED32, UNUSED32, UNUSED32, UNUSED32};
    EXPECT_EQ(D3DXValidMesh(mesh, oneSided.data(), nullptr), D3DXERR_INVALIDMESH);
    // The mesh has two faces, so 7 names no face.
    const std::vector<DWORD> outOfRange = {7, UNUSED32, UNUSED32, UNUSED32, UNUSED32, UNUSED32};
    EXPECT_EQ(D3DXValidMesh(mesh, outOfRange.data(), nullptr), D3DXERR_INVALIDMESH);
    void* data = nullptr;
    mesh->LockIndexBuffer(0, &data);
    // Element 4 is the second corner of face 1. With three vertices the highest valid index is 2.
    static_cast<uint16_t*>(data)[4] = 3;   // one past the last vertex
    mesh->UnlockIndexBuffer();
    // Without adjacency the indices are still checked. Sorting refuses the same mesh, whereas the
    // ray test below is expected to return D3D_OK.
    EXPECT_EQ(D3DXValidMesh(mesh, nullptr, nullptr), D3DXERR_INVALIDMESH);
    EXPECT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr), D3DXERR_INVALIDMESH);
    BOOL hit = TRUE;
    const D3DXVECTOR3 o(0, 0, -1), d(0, 0, 1);
    EXPECT_EQ(D3DXIntersect(mesh, &o, &d, &hit, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), D3D_OK);
    mesh->Release();
}

TEST(D3DXMeshTest, AttributeTableFollowsWritesAndChecksRanges)
{
    ID3DXMesh* mesh = MakeCube();
    ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr), D3D_OK);
    DWORD count = 0;
    mesh->GetAttributeTable(nullptr, &count);
    // All twelve faces have attribute 0, so the sort yields a single range.
    EXPECT_EQ(count, 1u);
    DWORD* attr = nullptr;
    mesh->LockAttributeBuffer(0, &attr);   // a write lock: the table no longer holds
    // Nothing was written between lock and unlock: taking the lock without the read-only flag is
    // enough to drop the table.
    mesh->UnlockAttributeBuffer();
    mesh->GetAttributeTable(nullptr, &count);
    EXPECT_EQ(count, 0u);
    // Faces 10 to 14 do not fit in a mesh of 12 faces, although the vertex range of 24 does.
    const D3DXATTRIBUTERANGE bad = {0, 10, 5, 0, 24};
    EXPECT_EQ(mesh->SetAttributeTable(&bad, 1), D3DERR_INVALIDCALL);
    const D3DXATTRIBUTERANGE good[] = {{3, 0, 6, 0, 12}, {4, 6, 6, 12, 12}};
    ASSERT_EQ(mesh->SetAttributeTable(good, 2), D3D_OK);
    mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attr);
    // Setting a table also rewrites the attribute buffer. Faces 5 and 6 lie on either side of the
    // border between the ranges, so they show attributes 3 and 4.
    EXPECT_EQ(attr[5], 3u);
    EXPECT_EQ(attr[6], 4u);
    mesh->UnlockAttributeBuffer();
    EXPECT_EQ(mesh->UnlockAttributeBuffer(), D3DERR_INVALIDCALL);   // not locked
    mesh->Release();
}

} // namespace
