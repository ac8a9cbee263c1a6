// MeshMender: tangent frames per vertex from the faces' texture gradients, with crease splits.
#include "platform/d3d9/D3DXTangentMender.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace {

// Lengths at or below 1e-20 give the zero vector instead of a division by almost nothing. Callers
// rely on this: zero means "no direction" throughout, and IsZero tests for it exactly.
D3DXVECTOR3 Unit(const D3DXVECTOR3& v)
{
    const FLOAT length = D3DXVec3Length(&v);
    return length > 1e-20f ? v / length : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

bool IsZero(const D3DXVECTOR3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

FLOAT Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return D3DXVec3Dot(&a, &b); }

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 c;
    D3DXVec3Cross(&c, &a, &b);
    return c;
}

// Any unit vector at right angles to n (n may be zero).
D3DXVECTOR3 Perpendicular(const D3DXVECTOR3& n)
{
    // For a unit n at least one of the two axes is far from parallel. With n = (1, 0, 0) the y
    // axis is taken and comes back unchanged; with n = 0 nothing is subtracted and the x axis is
    // returned.
    const D3DXVECTOR3 axis = std::fabs(n.x) < 0.9f ? D3DXVECTOR3(1.0f, 0.0f, 0.0f) : D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    const D3DXVECTOR3 p = Unit(axis - n * Dot(n, axis));
    return IsZero(p) ? axis : p;
}

struct FaceFrame {
    D3DXVECTOR3 tangent, binormal, normal;   // unit (zero when undefined)
    // Scales this face's share in the cluster sums; it plays no part in the crease tests.
    FLOAT weight;
};

// Corners of one vertex whose faces agree closely enough to share an output vertex. The three
// vectors are weighted sums, made unit length only when the output is written.
struct Cluster {
    // The face that opened the cluster. It points into the faces array, which must therefore not
    // be resized while clusters exist.
    const FaceFrame* reference = nullptr;
    D3DXVECTOR3 tangent{0.0f, 0.0f, 0.0f}, binormal{0.0f, 0.0f, 0.0f}, normal{0.0f, 0.0f, 0.0f};
    std::vector<size_t> corners;
};

// An undefined (zero) direction agrees with everything, so a face without usable texture gradients
// never causes a split by itself.
bool Agrees(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float minCos)
{
    return IsZero(a) || IsZero(b) || Dot(a, b) >= minCos;
}

} // namespace

bool MeshMender::Mend(std::vector<Vertex>& theVerts, std::vector<unsigned int>& theIndices,
                      std::vector<unsigned int>& mappingNewToOldVert, float minNormalsCreaseCosAngle,
                      float minTangentsCreaseCosAngle, float minBinormalsCreaseCosAngle, float weightNormalsByArea,
                      NormalCalcOption computeNormals, ExistingSplitOption respectExistingSplits,
                      CylindricalFixOption fixCylindricalWrapping)
{
    const size_t vertexCount = theVerts.size();
    if (theIndices.size() % 3 != 0) return false;
    for (unsigned int i : theIndices)
        if (i >= vertexCount) return false;
    // All reading goes through this copy and all writing to separate arrays, so the caller's
    // vectors stay as they were until the very end.
    const std::vector<Vertex> in = theVerts;
    const size_t corners = theIndices.size();

    // The vertex each corner stands for (merged by position and s, t unless splits are kept).
    std::vector<unsigned int> canonical(vertexCount);
    if (respectExistingSplits == RESPECT_SPLITS) {
        for (size_t v = 0; v < vertexCount; ++v) canonical[v] = static_cast<unsigned int>(v);
    } else {
        std::map<std::tuple<float, float, float, float, float>, unsigned int> seen;
        for (size_t v = 0; v < vertexCount; ++v) {
            const Vertex& x = in[v];
            // The first vertex with a given key stands for the later ones: if vertices 2 and 5
            // match, canonical[5] is 2. The comparison is exact and leaves out the normal, so the
            // merged vertex carries the first one's normal.
            auto [it, fresh] = seen.emplace(std::make_tuple(x.pos.x, x.pos.y, x.pos.z, x.s, x.t),
                                            static_cast<unsigned int>(v));
            canonical[v] = it->second;
        }
    }

    // Corners on the low side of a seam-crossing face get s + 1.
    std::vector<unsigned char> shifted(corners, 0);
    if (fixCylindricalWrapping == FIX_CYLINDRICAL) {
        for (size_t f = 0; f < corners / 3; ++f) {
            float lo = in[theIndices[f * 3]].s, hi = lo;
            for (int k = 1; k < 3; ++k) {
                lo = std::min(lo, in[theIndices[f * 3 + k]].s);
                hi = std::max(hi, in[theIndices[f * 3 + k]].s);
            }
            // With s values 0.9, 0.95 and 0.1 the span is 0.85, so the face is taken to wrap. The
            // 0.1 corner lies below 0.95 - 0.5 and is read as 1.1, which leaves a span of 0.2.
            if (hi - lo <= 0.5f) continue;
            for (int k = 0; k < 3; ++k)
                if (in[theIndices[f * 3 + k]].s < hi - 0.5f) shifted[f * 3 + k] = 1;
        }
    }
    auto cornerS = [&](size_t c) { return in[theIndices[c]].s + (shifted[c] ? 1.0f : 0.0f); };

    // Each face's frame from its texture gradients.
    std::vector<FaceFrame> faces(corners / 3);
    for (size_t f = 0; f < faces.size(); ++f) {
        const Vertex& a = in[theIndices[f * 3]];
        const Vertex& b = in[theIndices[f * 3 + 1]];
        const Vertex& c = in[theIndices[f * 3 + 2]];
        const D3DXVECTOR3 e1 = b.pos - a.pos, e2 = c.pos - a.pos;
        const float du1 = cornerS(f * 3 + 1) - cornerS(f * 3), dv1 = b.t - a.t;
        const float du2 = cornerS(f * 3 + 2) - cornerS(f * 3), dv2 = c.t - a.t;
        const D3DXVECTOR3 n = Cross(e1, e2);
        const float area = D3DXVec3Length(&n) * 0.5f;
        FaceFrame& frame = faces[f];
        frame.normal = Unit(n);
        // A blend from 1 to the area: for area 3 and a setting of 0.5 the weight is 1 + 2 * 0.5 =
        // 2.
        frame.weight = 1.0f + (area - 1.0f) * std::clamp(weightNormalsByArea, 0.0f, 1.0f);
        // Determinant of the 2x2 system that expresses the two edges in s and t. Its sign flips on
        // mirrored mappings, and dividing by it below keeps the tangent pointing towards growing
        // s.
        const float det = du1 * dv2 - du2 * dv1;
        // Slivers (two corners at one point, as at a sphere's poles) have no direction of their
        // own: rounding would give them an arbitrary one, so they take no part.
        const float spread = D3DXVec3LengthSq(&e1) + D3DXVec3LengthSq(&e2);
        // Both sides grow with the square of the length, so the test doesn't depend on mesh scale.
        // Written as a negated "greater than", it also catches a face shrunk to a point (0 > 0 is
        // false) and NaN.
        const bool sliver = !(2.0f * area > 1e-5f * spread);
        if (sliver) frame.normal = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        if (!sliver && std::fabs(det) > 1e-20f) {
            const float r = 1.0f / det;
            frame.tangent = Unit((e1 * dv2 - e2 * dv1) * r);
            frame.binormal = Unit((e2 * du1 - e1 * du2) * r);
        } else {
            frame.tangent = frame.binormal = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        }
    }

    // Corners grouped by the vertex (and seam side) they share, then split at creases.
    std::map<std::pair<unsigned int, unsigned char>, std::vector<Cluster>> groups;
    for (size_t c = 0; c < corners; ++c) {
        const FaceFrame& frame = faces[c / 3];
        std::vector<Cluster>& clusters = groups[{canonical[theIndices[c]], shifted[c]}];
        Cluster* home = nullptr;
        // The first matching cluster wins, and the comparison is with its opening face rather than
        // the running sum. The result can therefore depend on the order of the triangles.
        for (Cluster& cl : clusters) {
            const FaceFrame& ref = *cl.reference;
            if (Agrees(frame.tangent, ref.tangent, minTangentsCreaseCosAngle) &&
                Agrees(frame.binormal, ref.binormal, minBinormalsCreaseCosAngle) &&
                (computeNormals == DONT_CALCULATE_NORMALS || Agrees(frame.normal, ref.normal, minNormalsCreaseCosAngle))) {
                home = &cl;
                break;
            }
        }
        if (!home) {
            clusters.emplace_back();
            home = &clusters.back();
            home->reference = &frame;
        }
        home->tangent += frame.tangent * frame.weight;
        home->binormal += frame.binormal * frame.weight;
        home->normal += frame.normal * frame.weight;
        home->corners.push_back(c);
    }

    // Output: every input vertex keeps its slot; further clusters become new vertices.
    std::vector<Vertex> out = in;
    std::vector<unsigned int> mapping(vertexCount);
    for (size_t v = 0; v < vertexCount; ++v) mapping[v] = static_cast<unsigned int>(v);
    std::vector<bool> slotUsed(vertexCount, false);
    std::vector<unsigned int> indices = theIndices;
    // Orthogonalises in the order normal, tangent, binormal. The binormal starts from its own sum
    // rather than a cross product, so mirrored mappings keep their handedness; the cross product
    // is only the fallback.
    auto finish = [&](Vertex& v, const Cluster* cl) {
        if (cl && computeNormals == CALCULATE_NORMALS && !IsZero(cl->normal)) v.normal = Unit(cl->normal);
        const D3DXVECTOR3 n = Unit(v.normal);
        D3DXVECTOR3 t = cl ? Unit(cl->tangent - n * Dot(n, cl->tangent)) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        if (IsZero(t)) t = Perpendicular(n);
        D3DXVECTOR3 b = cl ? cl->binormal - n * Dot(n, cl->binormal) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        b = Unit(b - t * Dot(t, b));
        if (IsZero(b)) b = Unit(Cross(n, t));
        v.tangent = t;
        v.binormal = b;
    };
    for (auto& [key, clusters] : groups) {
        const unsigned int source = key.first;
        for (Cluster& cl : clusters) {
            unsigned int slot;
            // Shifted corners get a new vertex even if the source slot is free, because their s
            // differs from the stored one.
            if (key.second == 0 && !slotUsed[source]) {
                slot = source;
                slotUsed[source] = true;
            } else {
                slot = static_cast<unsigned int>(out.size());
                out.push_back(in[source]);
                if (key.second) out.back().s += 1.0f;
                // Grows together with out, so that mapping has one entry for each output vertex.
                mapping.push_back(source);
            }
            finish(out[slot], &cl);
            for (size_t c : cl.corners) indices[c] = slot;
        }
    }
    // Vertices merged into another one, or used solely by shifted corners, also still have an
    // unclaimed slot here.
    for (size_t v = 0; v < vertexCount; ++v)
        if (!slotUsed[v]) finish(out[v], nullptr);   // not used by any face: a frame of its own

    theVerts = std::move(out);
    theIndices = std::move(indices);
    mappingNewToOldVert = std::move(mapping);
    return true;
}
