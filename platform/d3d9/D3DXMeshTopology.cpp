// Mesh topology: point representatives, adjacency, optimisation, validation, cleaning and rays.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <unordered_map>

#include "platform/d3d9/D3DXMeshImpl.h"

namespace bx::d3d9 {

namespace {

// Works out which faces of a mesh touch, and uses that to reorder, check and repair meshes; it
// also casts rays against them. Vertices at the same position are merged in a union-find into
// point representatives, and matching opposite edges between representatives gives adjacency:
// three entries per face, UNUSED32 for an open edge. Optimize runs OptimizeInplace on a clone, and
// that method plans the new order in local arrays before it writes to the mesh. D3DXValidMesh and
// D3DXCleanMesh both rely on CornerGroups to find separate fans around a vertex; one reports them,
// the other splits them.
struct DisjointSet {
    explicit DisjointSet(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0u); }
    // Shortens the path while walking, so even a lookup changes parent. For the chain 3, 2, 1, 0,
    // Find(3) points 3 at 1, moves there, then reaches root 0.
    DWORD Find(DWORD x)
    {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    }
    // The smaller index becomes the root, so roots are the lowest member of each set.
    void Join(DWORD a, DWORD b)
    {
        // Roots are compared, not the members passed in; two members of one set have the same root
        // and nothing changes.
        a = Find(a);
        b = Find(b);
        if (a < b) parent[b] = a;
        else if (b < a) parent[a] = b;
    }
    std::vector<DWORD> parent;
};

// The order of a and b matters: (1, 2) and (2, 1) give different keys, which lets a lookup ask for
// the edge running the other way.
uint64_t EdgeKey(DWORD a, DWORD b) { return (static_cast<uint64_t>(a) << 32) | b; }

// Rounds down rather than toward zero, so cells on both sides of the origin have the same width:
// -0.5 at size 1 falls in cell -1, not 0.
int64_t Cell(FLOAT v, FLOAT size)
{
    const double c = std::floor(static_cast<double>(v) / size);
    // The bounds also keep the cast within int64_t and leave room for the one-cell steps of the
    // neighbour search.
    if (!(c > -4e18 && c < 4e18)) return 0;   // NaN and huge values share one cell
    return static_cast<int64_t>(c);
}

// Holds grid cells or, when epsilon is zero, the raw bits of the three coordinates.
struct CellKey {
    int64_t x, y, z;
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct CellHash {
    // Collisions cost time but not correctness, since the map still compares the full key.
    size_t operator()(const CellKey& k) const
    {
        // Unsigned: a cell far from the origin wraps instead of overflowing.
        const auto u = [](int64_t v) { return static_cast<uint64_t>(v); };
        return static_cast<size_t>(u(k.x) * 73856093u ^ u(k.y) * 19349663u ^ u(k.z) * 83492791u);
    }
};

// Faces adjacent to each face's edges must name that face back.
bool Mutual(const DWORD* adjacency, DWORD faces, DWORD f, DWORD g)
{
    // Also catches UNUSED32, which would otherwise index far past the array.
    if (g >= faces) return false;
    for (int k = 0; k < 3; ++k)
        if (adjacency[g * 3 + k] == f) return true;
    return false;
}

// For each vertex, the groups of its faces joined through edges that contain the vertex:
// group[face * 3 + corner] is a group id unique per (vertex, group).
std::vector<DWORD> CornerGroups(const D3DXMeshObject& mesh, const DWORD* adjacency)
{
    const DWORD faces = mesh.FaceCount();
    // One element for each corner of each face, not for each vertex, so a vertex can end up in
    // several groups.
    DisjointSet corners(static_cast<size_t>(faces) * 3);
    for (DWORD f = 0; f < faces; ++f) {
        for (int e = 0; e < 3; ++e) {
            const DWORD g = adjacency[f * 3 + e];
            // Skips open edges as well, since UNUSED32 is above the face count.
            if (g >= faces || g == f) continue;
            // The edge's two corners of f meet the corners of g with the same vertex index.
            for (int c : {e, (e + 1) % 3}) {
                const DWORD v = mesh.Index(static_cast<size_t>(f) * 3 + c);
                for (int k = 0; k < 3; ++k)
                    if (mesh.Index(static_cast<size_t>(g) * 3 + k) == v) corners.Join(f * 3 + c, g * 3 + k);
            }
        }
    }
    std::vector<DWORD> group(static_cast<size_t>(faces) * 3);
    // The id is the lowest corner number in the group, and a corner has one vertex, so ids do not
    // repeat between vertices. Linked faces (0,1,2) and (2,1,3) give groups 0, 1, 2, 2, 1, 5.
    for (DWORD i = 0; i < faces * 3; ++i) group[i] = corners.Find(i);
    return group;
}

// The extra byte carries the terminating zero, so a reader can treat the buffer as a C string.
ID3DXBuffer* TextBuffer(const std::string& text) { return MakeD3DXBuffer(text.c_str(), text.size() + 1); }

} // namespace

std::vector<DWORD> D3DXMeshObject::PointReps(FLOAT epsilon) const
{
    DisjointSet points(numVertices_);
    // Zero, negative and NaN epsilons all lead to the exact comparison.
    const FLOAT size = epsilon > 0.0f ? epsilon : 0.0f;
    if (size == 0.0f) {
        std::unordered_map<CellKey, DWORD, CellHash> exact;
        for (DWORD v = 0; v < numVertices_; ++v) {
            const D3DXVECTOR3 p = Position(v);
            // Exact bit patterns (with -0 folded into +0).
            uint32_t bits[3];
            const FLOAT c[3] = {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};
            std::memcpy(bits, c, sizeof bits);
            const CellKey key{bits[0], bits[1], bits[2]};
            auto [it, fresh] = exact.emplace(key, v);
            // The map keeps the first vertex at a position, and later ones join it.
            if (!fresh) points.Join(it->second, v);
        }
    } else {
        // Cells are epsilon wide, so two points within epsilon on each axis lie in the same or
        // touching cells, and 27 lookups cover them.
        std::unordered_map<CellKey, std::vector<DWORD>, CellHash> grid;
        for (DWORD v = 0; v < numVertices_; ++v) {
            const D3DXVECTOR3 p = Position(v);
            const CellKey home{Cell(p.x, size), Cell(p.y, size), Cell(p.z, size)};
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dz = -1; dz <= 1; ++dz) {
                        auto it = grid.find(CellKey{home.x + dx, home.y + dy, home.z + dz});
                        if (it == grid.end()) continue;
                        for (DWORD w : it->second) {
                            const D3DXVECTOR3 q = Position(w);
                            // A per-axis box test, not a distance. Joining also chains: with
                            // epsilon 1, x values 0, 0.9 and 1.8 all end up with one
                            // representative although the ends are 1.8 apart.
                            if (std::fabs(p.x - q.x) <= epsilon && std::fabs(p.y - q.y) <= epsilon &&
                                std::fabs(p.z - q.z) <= epsilon)
                                points.Join(w, v);
                        }
                    }
            // Added after its own search, so v meets just the earlier vertices and a pair is
            // tested once.
            grid[home].push_back(v);
        }
    }
    std::vector<DWORD> reps(numVertices_);
    for (DWORD v = 0; v < numVertices_; ++v) reps[v] = points.Find(v);
    return reps;
}

void D3DXMeshObject::AdjacencyFromReps(const std::vector<DWORD>& reps, DWORD* adjacency) const
{
    const size_t corners = static_cast<size_t>(numFaces_) * 3;
    std::fill(adjacency, adjacency + corners, UNUSED32);
    auto rep = [&](size_t i) {
        const DWORD v = Index(i);
        // An index beyond the table stands for itself instead of reading past the end.
        return v < reps.size() ? reps[v] : v;
    };
    // A multimap, because several faces can run along the same directed edge.
    std::unordered_multimap<uint64_t, DWORD> edges;   // (a, b) -> face * 3 + edge
    edges.reserve(corners);
    for (size_t i = 0; i < corners; ++i) {
        const size_t face = i / 3, e = i % 3;
        const DWORD a = rep(face * 3 + e), b = rep(face * 3 + (e + 1) % 3);
        // An edge whose ends share a representative has no length and gets no neighbour.
        if (a != b) edges.emplace(EdgeKey(a, b), static_cast<DWORD>(i));
    }
    for (size_t i = 0; i < corners; ++i) {
        // Already filled from the other side by an earlier match.
        if (adjacency[i] != UNUSED32) continue;
        const size_t face = i / 3, e = i % 3;
        const DWORD a = rep(face * 3 + e), b = rep(face * 3 + (e + 1) % 3);
        if (a == b) continue;
        // Faces wound the same way run along a shared edge in opposite directions. For (0,1,2) and
        // (2,1,3), edge 1 of face 0 is (1,2) and finds (2,1), edge 0 of face 1, so entry 1 becomes
        // 1 and entry 3 becomes 0.
        auto range = edges.equal_range(EdgeKey(b, a));
        for (auto it = range.first; it != range.second; ++it) {
            const DWORD other = it->second;
            // An edge is paired once. Where three faces meet at one edge, a face without a free
            // partner keeps UNUSED32.
            if (other / 3 == face || adjacency[other] != UNUSED32) continue;
            // Both directions are written together, so the result passes the mutual check in
            // D3DXValidMesh.
            adjacency[i] = other / 3;
            adjacency[other] = static_cast<DWORD>(face);
            break;
        }
    }
}

HRESULT D3DXMeshObject::GenerateAdjacency(FLOAT epsilon, DWORD* adjacency)
{
    // NaN needs its own test because it compares false with zero; adjacency must hold three
    // entries per face.
    if (!adjacency || epsilon < 0.0f || std::isnan(epsilon)) return D3DERR_INVALIDCALL;
    try {
        AdjacencyFromReps(PointReps(epsilon), adjacency);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT D3DXMeshObject::ConvertPointRepsToAdjacency(const DWORD* pointReps, DWORD* adjacency)
{
    if (!adjacency) return D3DERR_INVALIDCALL;
    std::vector<DWORD> reps(numVertices_);
    // A null table, or an entry out of range, makes a vertex its own representative. With null,
    // faces are linked just where they share vertex indices.
    for (DWORD v = 0; v < numVertices_; ++v) reps[v] = pointReps && pointReps[v] < numVertices_ ? pointReps[v] : v;
    AdjacencyFromReps(reps, adjacency);
    return D3D_OK;
}

HRESULT D3DXMeshObject::ConvertAdjacencyToPointReps(const DWORD* adjacency, DWORD* pointReps)
{
    if (!pointReps) return D3DERR_INVALIDCALL;
    // Each vertex starts alone, so a null adjacency returns the identity.
    DisjointSet points(numVertices_);
    if (adjacency) {
        for (DWORD f = 0; f < numFaces_; ++f) {
            for (int e = 0; e < 3; ++e) {
                const DWORD g = adjacency[f * 3 + e];
                if (g >= numFaces_ || g == f) continue;
                for (int k = 0; k < 3; ++k) {
                    // Uses a link just when g names f back, since g's entry tells which of its
                    // edges is the shared one.
                    if (adjacency[g * 3 + k] != f) continue;
                    // f's edge (a, b) runs the other way along g's edge (c, d): a~d, b~c.
                    const DWORD a = Index(f * 3 + e), b = Index(f * 3 + (e + 1) % 3);
                    const DWORD c = Index(g * 3 + k), d = Index(g * 3 + (k + 1) % 3);
                    if (a < numVertices_ && d < numVertices_) points.Join(a, d);
                    if (b < numVertices_ && c < numVertices_) points.Join(b, c);
                    break;
                }
            }
        }
    }
    for (DWORD v = 0; v < numVertices_; ++v) pointReps[v] = points.Find(v);
    return D3D_OK;
}

HRESULT D3DXMeshObject::OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut,
                                        DWORD* faceRemap, LPD3DXBUFFER* vertexRemap)
{
    if (vertexRemap) *vertexRemap = nullptr;
    // Vertex storage is replaced and indices and attributes are rewritten below, so the call is
    // refused while any of them is locked.
    if (vbLocks_ || ibLocks_ || attributeLocks_) return D3DERR_INVALIDCALL;
    // The three flags have the same effect here: faces sorted by attribute and the table rebuilt.
    const DWORD sorting = D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER;
    try {
        // Face order: a stable sort by attribute keeps each subset's faces in their old order.
        std::vector<DWORD> newToOldFace(numFaces_);
        std::iota(newToOldFace.begin(), newToOldFace.end(), 0u);
        if (flags & sorting)
            std::stable_sort(newToOldFace.begin(), newToOldFace.end(),
                             [&](DWORD a, DWORD b) { return attributes_[a] < attributes_[b]; });
        // Checked before the indices are used to address the vertex maps, and before anything in
        // the mesh changes.
        for (DWORD f = 0; f < numFaces_; ++f)
            for (int k = 0; k < 3; ++k)
                if (Index(static_cast<size_t>(f) * 3 + k) >= numVertices_) return D3DXERR_INVALIDMESH;

        std::vector<DWORD> oldToNewFace(numFaces_);
        // The inverse map, needed to translate adjacency values: the order 1, 3, 0, 2 inverts to
        // 2, 0, 3, 1.
        for (DWORD f = 0; f < numFaces_; ++f) oldToNewFace[newToOldFace[f]] = f;

        // Vertex order: by first use in the new face order, so each subset's vertices sit together.
        std::vector<DWORD> newToOldVertex, oldToNewVertex(numVertices_, UNUSED32);
        // Without a sorting or compacting flag, or with D3DXMESHOPT_IGNOREVERTS, vertices keep
        // their places and both maps are the identity.
        const bool moveVertices = !(flags & D3DXMESHOPT_IGNOREVERTS) && (flags & (sorting | D3DXMESHOPT_COMPACT));
        if (moveVertices) {
            newToOldVertex.reserve(numVertices_);
            for (DWORD f : newToOldFace)
                for (int k = 0; k < 3; ++k) {
                    const DWORD v = Index(static_cast<size_t>(f) * 3 + k);
                    if (oldToNewVertex[v] == UNUSED32) {
                        oldToNewVertex[v] = static_cast<DWORD>(newToOldVertex.size());
                        newToOldVertex.push_back(v);
                    }
                }
            // Unused vertices go to the end unless compacting, which leaves them out and shrinks
            // the vertex count. Of five vertices with 4, 2, 0 used in that order, the result is 4,
            // 2, 0, 1, 3, or just 4, 2, 0 when compacted.
            if (!(flags & D3DXMESHOPT_COMPACT))
                for (DWORD v = 0; v < numVertices_; ++v)
                    if (oldToNewVertex[v] == UNUSED32) {
                        oldToNewVertex[v] = static_cast<DWORD>(newToOldVertex.size());
                        newToOldVertex.push_back(v);
                    }
        } else {
            newToOldVertex.resize(numVertices_);
            std::iota(newToOldVertex.begin(), newToOldVertex.end(), 0u);
            oldToNewVertex = newToOldVertex;
        }

        std::vector<DWORD> newAdjacency;
        // Built in a local array, so adjacencyIn and adjacencyOut may be the same memory.
        if (adjacencyOut && adjacencyIn) {
            newAdjacency.resize(static_cast<size_t>(numFaces_) * 3);
            for (DWORD f = 0; f < numFaces_; ++f)
                for (int k = 0; k < 3; ++k) {
                    // Rows move with their faces and the values inside are renumbered; the edge
                    // slot k stays, because corners are not rotated within a face.
                    const DWORD n = adjacencyIn[newToOldFace[f] * 3 + k];
                    newAdjacency[static_cast<size_t>(f) * 3 + k] = n < numFaces_ ? oldToNewFace[n] : UNUSED32;
                }
        }

        // Apply: vertices, indices, attributes.
        std::vector<BYTE> vertices(newToOldVertex.size() * stride_);
        for (size_t v = 0; v < newToOldVertex.size(); ++v)
            std::memcpy(vertices.data() + v * stride_, Vertex(newToOldVertex[v]), stride_);
        // Gathered first because Index still reads the old order from the storage that SetIndex
        // overwrites.
        std::vector<DWORD> indices(static_cast<size_t>(numFaces_) * 3);
        std::vector<DWORD> attributes(numFaces_);
        for (DWORD f = 0; f < numFaces_; ++f) {
            attributes[f] = attributes_[newToOldFace[f]];
            for (int k = 0; k < 3; ++k)
                indices[static_cast<size_t>(f) * 3 + k] = oldToNewVertex[Index(static_cast<size_t>(newToOldFace[f]) * 3 + k)];
        }
        // Made before the mesh is touched, so running out of memory here leaves it as it was. An
        // entry gives the old index of the vertex now at that place.
        if (vertexRemap) {
            *vertexRemap = MakeD3DXBuffer(newToOldVertex.data(), newToOldVertex.size() * sizeof(DWORD));
            if (!*vertexRemap) return E_OUTOFMEMORY;
        }
        // The new order takes effect from here on: vertices, count, indices and attributes must
        // change together, or faces would point at the wrong vertices.
        vertices_ = std::move(vertices);
        numVertices_ = static_cast<DWORD>(newToOldVertex.size());
        for (size_t i = 0; i < indices.size(); ++i) SetIndex(i, indices[i]);
        attributes_ = std::move(attributes);
        Touch();

        // Runs after the new indices and attributes are in place, since the table is derived from
        // both and needs sorted attributes.
        if (flags & sorting) BuildAttributeTable();
        if (faceRemap) std::copy(newToOldFace.begin(), newToOldFace.end(), faceRemap);
        if (adjacencyOut) {
            // Without input adjacency, links are worked out afresh on the reordered mesh, from
            // exactly equal positions.
            if (adjacencyIn) std::copy(newAdjacency.begin(), newAdjacency.end(), adjacencyOut);
            else AdjacencyFromReps(PointReps(0.0f), adjacencyOut);
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

// The work is done on a clone with the same options, layout and device, so the source keeps its
// order. If the pass fails, the clone is released and optMesh stays null.
HRESULT D3DXMeshObject::Optimize(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                                 LPD3DXBUFFER* vertexRemap, ID3DXMesh** optMesh)
{
    if (!optMesh) return D3DERR_INVALIDCALL;
    *optMesh = nullptr;
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    GetDeclaration(declaration);
    // The optimisation bits are not creation options; the rest carries over.
    ID3DXMesh* clone = nullptr;
    HRESULT hr = CloneMesh(options_, declaration, device_, &clone);
    if (FAILED(hr)) return hr;
    hr = clone->OptimizeInplace(flags, adjacencyIn, adjacencyOut, faceRemap, vertexRemap);
    if (FAILED(hr)) {
        clone->Release();
        return hr;
    }
    *optMesh = clone;
    return D3D_OK;
}

} // namespace bx::d3d9

using namespace bx::d3d9;

HRESULT D3DXValidMesh(LPD3DXMESH meshIn, const DWORD* adjacency, LPD3DXBUFFER* errorsAndWarnings)
{
    if (errorsAndWarnings) *errorsAndWarnings = nullptr;
    D3DXMeshObject* mesh = AsMeshObject(meshIn);
    if (!mesh) return D3DERR_INVALIDCALL;
    const DWORD faces = mesh->GetNumFaces(), vertices = mesh->GetNumVertices();
    std::string report;
    bool indicesOk = true;
    // Collects all bad indices instead of stopping at the first, so one call reports them
    // together.
    for (DWORD f = 0; f < faces; ++f)
        for (int k = 0; k < 3; ++k)
            if (mesh->Index(static_cast<size_t>(f) * 3 + k) >= vertices) {
                report += "Face " + std::to_string(f) + " uses vertex " +
                          std::to_string(mesh->Index(static_cast<size_t>(f) * 3 + k)) + ", past the vertex count.\n";
                indicesOk = false;
            }
    bool adjacencyOk = true;
    // Adjacency is optional; without it the index check is the whole test.
    if (adjacency) {
        for (DWORD f = 0; f < faces; ++f)
            for (int k = 0; k < 3; ++k) {
                const DWORD g = adjacency[f * 3 + k];
                if (g == UNUSED32) continue;
                // A listed neighbour must exist, differ from the face itself and name the face in
                // one of its own three entries.
                if (g >= faces || g == f || !Mutual(adjacency, faces, f, g)) {
                    report += "Face " + std::to_string(f) + " lists neighbour " + std::to_string(g) +
                              ", which does not list it back.\n";
                    adjacencyOk = false;
                }
            }
    }
    // Runs just when the earlier checks passed: the indices address reported, and broken links
    // would give meaningless groups.
    if (indicesOk && adjacencyOk && adjacency) {
        // A bow-tie: one vertex index shared by two groups of faces that no edge joins.
        const std::vector<DWORD> group = CornerGroups(*mesh, adjacency);
        std::unordered_map<DWORD, DWORD> firstGroup;
        std::vector<bool> reported(vertices, false);
        for (DWORD i = 0; i < faces * 3; ++i) {
            const DWORD v = mesh->Index(i);
            auto [it, fresh] = firstGroup.emplace(v, group[i]);
            // Any group other than the first one seen at the vertex marks a bow-tie, reported
            // once. Unlinked faces (0,1,2) and (0,3,4) put vertex 0 in groups 0 and 3.
            if (!fresh && it->second != group[i] && !reported[v]) {
                reported[v] = true;
                report += "Vertex " + std::to_string(v) + " is a bow-tie (two fans of faces meet at it).\n";
            }
        }
    }
    // Each finding adds a line, bow-ties included, so an empty report means the mesh passed.
    const bool valid = report.empty();
    if (errorsAndWarnings && !valid) *errorsAndWarnings = TextBuffer(report);
    return valid ? D3D_OK : D3DXERR_INVALIDMESH;
}

HRESULT D3DXCleanMesh(D3DXCLEANTYPE cleanType, LPD3DXMESH meshIn, const DWORD* adjacencyIn, LPD3DXMESH* meshOut,
                      DWORD* adjacencyOut, LPD3DXBUFFER* errorsAndWarnings)
{
    if (errorsAndWarnings) *errorsAndWarnings = nullptr;
    if (!meshOut) return D3DERR_INVALIDCALL;
    *meshOut = nullptr;
    D3DXMeshObject* mesh = AsMeshObject(meshIn);
    if (!mesh || !adjacencyIn) return D3DERR_INVALIDCALL;
    const DWORD faces = mesh->GetNumFaces(), vertices = mesh->GetNumVertices();
    // Bad indices cannot be repaired by splitting vertices, so the call stops here.
    for (size_t i = 0; i < static_cast<size_t>(faces) * 3; ++i)
        if (mesh->Index(i) >= vertices) {
            if (errorsAndWarnings) *errorsAndWarnings = TextBuffer("Face indices past the vertex count.\n");
            return D3DXERR_INVALIDMESH;
        }
    std::string report;
    try {
        // A working copy: links are cut in it without changing the caller's input, and it is what
        // adjacencyOut receives.
        std::vector<DWORD> adjacency(adjacencyIn, adjacencyIn + static_cast<size_t>(faces) * 3);
        for (DWORD& n : adjacency)
            if (n >= faces) n = UNUSED32;
        if (cleanType & D3DXCLEAN_BACKFACING) {
            // Two faces over the same three points, wound apart, are unlinked so each side
            // keeps vertices of its own.
            const std::vector<DWORD> reps = mesh->PointReps(0.0f);
            // Sorting removes the winding, so faces over points (0,1,2) and (2,1,0) compare equal.
            // Representatives are used so that faces with separate vertices at the same positions
            // match as well.
            auto pointSet = [&](DWORD f) {
                std::array<DWORD, 3> s{reps[mesh->Index(f * 3)], reps[mesh->Index(f * 3 + 1)],
                                       reps[mesh->Index(f * 3 + 2)]};
                std::sort(s.begin(), s.end());
                return s;
            };
            for (DWORD f = 0; f < faces; ++f)
                for (int k = 0; k < 3; ++k) {
                    const DWORD g = adjacency[f * 3 + k];
                    if (g == UNUSED32 || pointSet(f) != pointSet(g)) continue;
                    // Cuts g's links to f before f's own entry, so no one-sided link remains.
                    for (int j = 0; j < 3; ++j)
                        if (adjacency[g * 3 + j] == f) adjacency[g * 3 + j] = UNUSED32;
                    adjacency[f * 3 + k] = UNUSED32;
                    report += "Faces " + std::to_string(f) + " and " + std::to_string(g) + " are back to back.\n";
                }
        }
        // Split every vertex whose faces fall into more than one edge-joined group.
        const std::vector<DWORD> group = CornerGroups(*mesh, adjacency.data());
        std::unordered_map<uint64_t, DWORD> copyOf;   // (vertex, group) -> new vertex
        std::vector<DWORD> firstGroup(vertices, UNUSED32);
        // Element n is the old vertex to be copied into new index vertices + n.
        std::vector<DWORD> sourceOfNew;
        std::vector<DWORD> indices(static_cast<size_t>(faces) * 3);
        for (DWORD i = 0; i < faces * 3; ++i) {
            const DWORD v = mesh->Index(i);
            indices[i] = v;
            // The first group met at a vertex keeps the original index; later groups get copies.
            if (firstGroup[v] == UNUSED32) firstGroup[v] = group[i];
            if (firstGroup[v] == group[i]) continue;
            const uint64_t key = (static_cast<uint64_t>(v) << 32) | group[i];
            // The proposed index is the next free one and is used just for a new key, so corners
            // of the same group share one copy. With five vertices and unlinked faces (0,1,2) and
            // (0,3,4), the second vertex 0 becomes 5.
            auto [it, fresh] = copyOf.emplace(key, vertices + static_cast<DWORD>(sourceOfNew.size()));
            if (fresh) {
                sourceOfNew.push_back(v);
                report += "Vertex " + std::to_string(v) + " was split.\n";
            }
            indices[i] = it->second;
        }
        D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
        mesh->GetDeclaration(declaration);
        std::vector<D3DVERTEXELEMENT9> elements(mesh->Elements());
        D3DXMeshObject* out = nullptr;
        IDirect3DDevice9* device = mesh->Device();
        const HRESULT hr = D3DXMeshObject::Create(faces, vertices + static_cast<DWORD>(sourceOfNew.size()),
                                                  mesh->GetOptions(), elements, device, &out);
        if (FAILED(hr)) return hr;
        const DWORD stride = mesh->GetNumBytesPerVertex();
        // Both meshes have the same elements and so the same stride, which allows copying whole
        // vertices; old vertices keep their indices and the copies follow.
        for (DWORD v = 0; v < vertices; ++v) std::memcpy(out->Vertex(v), mesh->Vertex(v), stride);
        for (size_t n = 0; n < sourceOfNew.size(); ++n)
            std::memcpy(out->Vertex(vertices + static_cast<DWORD>(n)), mesh->Vertex(sourceOfNew[n]), stride);
        for (size_t i = 0; i < indices.size(); ++i) out->SetIndex(i, indices[i]);
        // Faces are neither added nor moved, so attributes and adjacency carry over by face
        // number.
        out->Attributes() = mesh->Attributes();
        // Splitting appends vertices at the end, which changes the vertex ranges, so a table the
        // source had must be rebuilt.
        if (!mesh->Table().empty()) out->BuildAttributeTable();
        if (adjacencyOut) std::copy(adjacency.begin(), adjacency.end(), adjacencyOut);
        *meshOut = out;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // The report lists what was changed, so it can come with D3D_OK.
    if (errorsAndWarnings && !report.empty()) *errorsAndWarnings = TextBuffer(report);
    return D3D_OK;
}

namespace {

HRESULT IntersectFaces(LPD3DXBASEMESH baseMesh, bool subset, DWORD attribId, const D3DXVECTOR3* rayPos,
                       const D3DXVECTOR3* rayDir, BOOL* hit, DWORD* faceIndex, FLOAT* u, FLOAT* v, FLOAT* dist,
                       LPD3DXBUFFER* allHits, DWORD* countOfHits)
{
    // Cleared first; a search without hits leaves it null and still returns D3D_OK.
    if (allHits) *allHits = nullptr;
    D3DXMeshObject* mesh = AsMeshObject(baseMesh);
    if (!mesh || !rayPos || !rayDir || !hit) return D3DERR_INVALIDCALL;
    std::vector<D3DXINTERSECTINFO> hits;
    const DWORD faces = mesh->GetNumFaces(), vertices = mesh->GetNumVertices();
    D3DXINTERSECTINFO best{0, 0.0f, 0.0f, 0.0f};
    bool any = false;
    DWORD count = 0;
    for (DWORD f = 0; f < faces; ++f) {
        if (subset && mesh->Attribute(f) != attribId) continue;
        const DWORD i0 = mesh->Index(f * 3), i1 = mesh->Index(f * 3 + 1), i2 = mesh->Index(f * 3 + 2);
        // Faces with an index out of range are skipped rather than failing the search.
        if (i0 >= vertices || i1 >= vertices || i2 >= vertices) continue;
        const D3DXVECTOR3 p0 = mesh->Position(i0), p1 = mesh->Position(i1), p2 = mesh->Position(i2);
        D3DXINTERSECTINFO info{f, 0.0f, 0.0f, 0.0f};
        if (!D3DXIntersectTri(&p0, &p1, &p2, rayPos, rayDir, &info.U, &info.V, &info.Dist)) continue;
        // The any test lets the first hit replace the zeros in best. The strict comparison keeps
        // the lower face number when two hits are equally far.
        if (!any || info.Dist < best.Dist) best = info;
        any = true;
        ++count;
        // Hits are stored in face order, not by distance.
        if (allHits) hits.push_back(info);
    }
    *hit = any ? TRUE : FALSE;
    // These come from best, so they are zero when nothing was hit; hit is what tells a miss from
    // face 0.
    if (faceIndex) *faceIndex = best.FaceIndex;
    if (u) *u = best.U;
    if (v) *v = best.V;
    if (dist) *dist = best.Dist;
    if (countOfHits) *countOfHits = count;
    if (allHits && !hits.empty()) {
        *allHits = MakeD3DXBuffer(hits.data(), hits.size() * sizeof(D3DXINTERSECTINFO));
        if (!*allHits) return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

} // namespace

HRESULT D3DXIntersect(LPD3DXBASEMESH mesh, const D3DXVECTOR3* rayPos, const D3DXVECTOR3* rayDir, BOOL* hit,
                      DWORD* faceIndex, FLOAT* u, FLOAT* v, FLOAT* dist, LPD3DXBUFFER* allHits, DWORD* countOfHits)
{
    // The attribute id is ignored when subset is false.
    return IntersectFaces(mesh, false, 0, rayPos, rayDir, hit, faceIndex, u, v, dist, allHits, countOfHits);
}

HRESULT D3DXIntersectSubset(LPD3DXBASEMESH mesh, DWORD attribId, const D3DXVECTOR3* rayPos,
                            const D3DXVECTOR3* rayDir, BOOL* hit, DWORD* faceIndex, FLOAT* u, FLOAT* v, FLOAT* dist,
                            LPD3DXBUFFER* allHits, DWORD* countOfHits)
{
    // The face index returned counts through the whole mesh, not within the subset.
    return IntersectFaces(mesh, true, attribId, rayPos, rayDir, hit, faceIndex, u, v, dist, allHits, countOfHits);
}
