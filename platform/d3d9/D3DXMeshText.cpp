// D3DXCreateTextA: glyph outlines flattened into polygons, holes bridged into their outer
// contours, the faces ear-clipped, and the contours extruded into side walls.
#include "platform/d3d9/D3DXMeshText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/d3d9/D3DXFontFace.h"
#include "platform/d3d9/D3DXMeshImpl.h"

namespace {

// Builds a text mesh by turning each character's outline contours into polygons, bridging holes
// into the contours around them, ear-clipping the result into faces and raising walls along the
// edges. D3DXCreateTextA drives these steps per character and gathers loose triangles in one
// vertex list, three vertices to a face. Coordinates stay in pixels, kEmPixels to the em, until
// the at lambda adds the pen and scales them. The later steps depend on winding, so outers must
// run counter-clockwise and holes clockwise before bridging, clipping and wall building. The
// finished list is copied into a mesh with indices 0, 1, 2 and so on.
constexpr float kEmPixels = 256.0f;   // outlines are read at this size, then scaled to one em

struct P {
    float x, y;
};
using Polygon = std::vector<P>;

// Twice the signed area of triangle o, a, b: positive when b lies left of the direction o to a.
// For (0,0), (1,0), (0,1) it gives 1 * 1 - 0 * 0 = 1.
float Cross(P o, P a, P b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Shoelace sum with j trailing i by one corner, so the closing edge is included. Counter-clockwise
// is positive: the unit square from (0,0) through (1,0) sums to 2 and returns 1.
float Area(const Polygon& poly)
{
    float a = 0.0f;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) a += poly[j].x * poly[i].y - poly[i].x * poly[j].y;
    return a * 0.5f;
}

// Even-odd test: counts the edges crossed by a ray from p toward +x. A horizontal edge fails the
// first comparison, so the division by the edge's height cannot be by zero, and a corner exactly
// at p.y is not counted twice.
bool Inside(const Polygon& poly, P p)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    return in;
}

// Curves become chords no further than tolerance from the curve.
void Flatten(const d3dx::OutlineContour& contour, float tolerance, Polygon* out)
{
    const size_t n = contour.size();
    // Too few points to enclose anything; out stays empty and the caller's size test drops the
    // contour.
    if (n < 2) return;
    // Start at an on-curve point (or the midpoint of two conics).
    size_t start = 0;
    while (start < n && !contour[start].onCurve) ++start;
    // Wraps the index, because the walk below runs past the end of the array back to its starting
    // point.
    auto pt = [&](size_t i) { return P{contour[i % n].x, contour[i % n].y}; };
    P first;
    if (start == n) {
        first = P{(contour[0].x + contour[1].x) / 2, (contour[0].y + contour[1].y) / 2};
        start = 1;
    } else {
        first = pt(start);
    }
    // Chord count from a curve's second difference. The chord error falls with the square of the
    // count, hence the root: at tolerance 1 a length of 32 gives sqrt(4) * 2 = 4 chords. The clamp
    // keeps at least one chord and caps a curve at 64 even when a tiny tolerance asks for more.
    auto segments = [&](float length) { return std::clamp(static_cast<int>(std::ceil(std::sqrt(length / (8 * tolerance)) * 2)), 1, 64); };
    out->push_back(first);
    P current = first;
    size_t i = start + 1;
    const size_t end = start + n;
    while (i <= end) {
        const d3dx::OutlinePoint& q = contour[i % n];
        if (q.onCurve) {
            current = pt(i);
            out->push_back(current);
            ++i;
        } else if (!q.cubic) {
            const P c = pt(i);
            P next;
            const d3dx::OutlinePoint& r = contour[(i + 1) % n];
            // Two conic controls in a row imply an on-curve point halfway between them: (0,0) and
            // (4,2) imply (2,1).
            if (i + 1 > end) next = first;
            else if (r.onCurve) next = pt(i + 1);
            else next = P{(c.x + r.x) / 2, (c.y + r.y) / 2};
            const float size = std::fabs(current.x - 2 * c.x + next.x) + std::fabs(current.y - 2 * c.y + next.y);
            const int steps = segments(size);
            // Starts at 1 because current is already in the list; the last step has t = 1 and
            // lands on next.
            for (int s = 1; s <= steps; ++s) {
                const float t = static_cast<float>(s) / steps, u = 1 - t;
                out->push_back({u * u * current.x + 2 * u * t * c.x + t * t * next.x,
                                u * u * current.y + 2 * u * t * c.y + t * t * next.y});
            }
            current = next;
            // An on-curve r was used up as this curve's end, so it is skipped; a conic r stays, as
            // the control of the next curve.
            i += (i + 1 <= end && r.onCurve) ? 2 : 1;
        } else {
            // A cubic uses three points, two controls and an end, so the walk advances by three
            // below.
            const P c1 = pt(i), c2 = pt(i + 1), next = (i + 2 > end) ? first : pt(i + 2);
            const float size = std::fabs(current.x - 2 * c1.x + c2.x) + std::fabs(current.y - 2 * c1.y + c2.y) +
                               std::fabs(c1.x - 2 * c2.x + next.x) + std::fabs(c1.y - 2 * c2.y + next.y);
            const int steps = segments(size);
            for (int s = 1; s <= steps; ++s) {
                const float t = static_cast<float>(s) / steps, u = 1 - t;
                out->push_back({u * u * u * current.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * next.x,
                                u * u * u * current.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * next.y});
            }
            current = next;
            i += 3;
        }
    }
    // Drop the closing copy of the first point and repeated points.
    Polygon clean;
    // A zero-length edge has no direction, so its side wall would get no usable normal.
    for (const P& p : *out)
        if (clean.empty() || std::fabs(p.x - clean.back().x) + std::fabs(p.y - clean.back().y) > 1e-6f) clean.push_back(p);
    while (clean.size() > 1 && std::fabs(clean.front().x - clean.back().x) + std::fabs(clean.front().y - clean.back().y) <= 1e-6f)
        clean.pop_back();
    *out = std::move(clean);
}

// True for a proper crossing alone. A shared end point makes one of the four products zero and
// does not count, so edges that meet the bridge at its own ends do not block it.
bool SegmentsCross(P a, P b, P c, P d)
{
    const float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Joins a clockwise hole into a counter-clockwise outer polygon through a two-way bridge from
// the hole's rightmost point to the nearest outer vertex the bridge can reach unobstructed.
void Bridge(Polygon& outer, const Polygon& hole, const std::vector<Polygon>& obstacles)
{
    size_t h = 0;
    for (size_t i = 1; i < hole.size(); ++i)
        if (hole[i].x > hole[h].x) h = i;
    const P from = hole[h];
    // The value outer.size() stands for no reachable vertex found yet.
    size_t best = outer.size();
    float bestDistance = 0;
    auto clear = [&](P to) {
        auto blocked = [&](const Polygon& poly) {
            for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
                if (SegmentsCross(from, to, poly[j], poly[i])) return true;
            return false;
        };
        // The hole's own edges count too, since a bridge leaving its rightmost point could
        // otherwise cut back through the hole.
        if (blocked(outer) || blocked(hole)) return false;
        for (const Polygon& o : obstacles)
            if (blocked(o)) return false;
        return true;
    };
    for (size_t i = 0; i < outer.size(); ++i) {
        const float d = (outer[i].x - from.x) * (outer[i].x - from.x) + (outer[i].y - from.y) * (outer[i].y - from.y);
        // The distance is compared first, so the scan over all edges runs just for candidates that
        // would win.
        if ((best == outer.size() || d < bestDistance) && clear(outer[i])) {
            best = i;
            bestDistance = d;
        }
    }
    if (best == outer.size()) best = 0;   // nothing visible: a degenerate outline, bridge anyway
    Polygon merged(outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    // The inclusive bound repeats the hole's starting point, and the insert below repeats
    // outer[best]; these two pairs form the there-and-back bridge. An outer of 4 points and a hole
    // of 4 give 4 + 4 + 2 = 10.
    for (size_t k = 0; k <= hole.size(); ++k) merged.push_back(hole[(h + k) % hole.size()]);
    merged.insert(merged.end(), outer.begin() + static_cast<std::ptrdiff_t>(best), outer.end());
    outer = std::move(merged);
}

// Ear clipping of a counter-clockwise polygon (bridges allowed); triangles come out CCW.
void Triangulate(const Polygon& poly, std::vector<P>* triangles)
{
    // Works on indices rather than points, so the two copies of a bridge point stay distinct
    // corners.
    std::vector<size_t> left(poly.size());
    for (size_t i = 0; i < left.size(); ++i) left[i] = i;
    size_t guard = 0;
    // A pass removes one corner whether or not it finds an ear. guard counts the drops since the
    // last clip: with 10 corners and no ear, five drops leave 5 corners and guard 5, which ends
    // the loop.
    while (left.size() > 3 && guard < left.size()) {
        bool clipped = false;
        for (size_t k = 0; k < left.size(); ++k) {
            const size_t a = left[(k + left.size() - 1) % left.size()], b = left[k], c = left[(k + 1) % left.size()];
            if (Cross(poly[a], poly[b], poly[c]) <= 0) continue;   // reflex or flat
            bool empty = true;
            for (size_t m : left) {
                if (m == a || m == b || m == c) continue;
                const P p = poly[m];
                // A twin lies exactly on a corner of the ear, where the inclusive test below would
                // count it as inside and block the ears beside a bridge.
                if ((p.x == poly[a].x && p.y == poly[a].y) || (p.x == poly[b].x && p.y == poly[b].y) ||
                    (p.x == poly[c].x && p.y == poly[c].y))
                    continue;   // the bridge's twin points
                // Points on the ear's border count as inside, so an ear that touches another
                // corner is refused.
                if (Cross(poly[a], poly[b], p) >= 0 && Cross(poly[b], poly[c], p) >= 0 && Cross(poly[c], poly[a], p) >= 0) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            triangles->insert(triangles->end(), {poly[a], poly[b], poly[c]});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
            clipped = true;
            guard = 0;
            // The erase shifted the list, so the search starts again from the first corner.
            break;
        }
        if (!clipped) {
            // Only flat or self-touching corners remain: drop one corner and go on.
            left.erase(left.begin());
            ++guard;
        }
    }
    // A flat last triangle is left out, and so is the remainder when the loop gave up with more
    // than three corners.
    if (left.size() == 3 && Cross(poly[left[0]], poly[left[1]], poly[left[2]]) > 0)
        triangles->insert(triangles->end(), {poly[left[0]], poly[left[1]], poly[left[2]]});
}

// Position then normal, six floats, as D3DFVF_XYZ | D3DFVF_NORMAL lays them out; the list is
// copied into the vertex buffer as raw bytes.
struct TextVertex {
    D3DXVECTOR3 p, n;
};

void AddTriangle(std::vector<TextVertex>& v, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c,
                 const D3DXVECTOR3& n)
{
    // Front faces run clockwise as seen along their normal's opposite (Direct3D's default).
    D3DXVECTOR3 e1 = b - a, e2 = c - a, cross;
    D3DXVec3Cross(&cross, &e1, &e2);
    // The sign against n picks the order, so callers may pass corners either way round. Corners
    // (0,0,0), (1,0,0), (0,1,0) have cross (0,0,1); with n = (0,0,-1) the dot is -1 and b and c
    // swap.
    if (D3DXVec3Dot(&cross, &n) >= 0) v.insert(v.end(), {{a, n}, {b, n}, {c, n}});
    else v.insert(v.end(), {{a, n}, {c, n}, {b, n}});
}

} // namespace

HRESULT D3DXCreateTextA(IDirect3DDevice9* device, HDC hdc, LPCSTR text, FLOAT deviation, FLOAT extrusion,
                        LPD3DXMESH* mesh, LPD3DXBUFFER* adjacency, LPGLYPHMETRICSFLOAT glyphMetrics)
{
    // Cleared before the checks, so a failed call leaves no stale pointer behind.
    if (adjacency) *adjacency = nullptr;
    if (!mesh) return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    LOGFONTA font;
    // Written as negated comparisons so that NaN is refused along with negative values.
    if (!text || !*text || !(extrusion >= 0.0f) || !(deviation >= 0.0f) || !d3dx::selectedFont(hdc, font))
        return D3DERR_INVALIDCALL;
    d3dx::FontRequest request;
    // In GDI font heights a negative value asks for the em height rather than the cell height,
    // which matches the scale by kEmPixels.
    request.height = -static_cast<LONG>(kEmPixels);
    request.weight = font.lfWeight ? font.lfWeight : 400;
    request.italic = font.lfItalic != 0;
    // The length is bounded because a name may fill the array without a terminator.
    request.face.assign(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
    const std::shared_ptr<d3dx::FontFace> face = d3dx::FontFace::open(request);
    if (!face) return D3DERR_INVALIDCALL;
    // deviation is in ems and the outlines in pixels: 0 becomes 1/256 * 256 = 1 pixel, 0.01
    // becomes 2.56.
    const float tolerance = (deviation > 0.0f ? deviation : 1.0f / 256.0f) * kEmPixels;

    std::vector<TextVertex> vertices;
    try {
        const std::u32string chars = d3dx::decodeText(text, -1);
        float pen = 0.0f;
        for (size_t ci = 0; ci < chars.size(); ++ci) {
            std::vector<d3dx::OutlineContour> contours;
            float advance = static_cast<float>(face->advance(chars[ci]));
            std::vector<Polygon> polygons;
            if (face->outline(chars[ci], contours, advance))
                for (const auto& c : contours) {
                    Polygon poly;
                    Flatten(c, tolerance, &poly);
                    // Contours without area have no winding to test or reverse, so they are
                    // dropped here.
                    if (poly.size() >= 3 && std::fabs(Area(poly)) > 1e-6f) polygons.push_back(std::move(poly));
                }
            // Nesting depth decides: even depth fills, odd depth is a hole of its container.
            std::vector<int> depth(polygons.size(), 0);
            // One point stands for the whole contour, which holds while contours do not cross. In
            // an O the outer ring has depth 0 and the inner one 1.
            for (size_t a = 0; a < polygons.size(); ++a)
                for (size_t b = 0; b < polygons.size(); ++b)
                    if (a != b && Inside(polygons[b], polygons[a][0])) ++depth[a];
            // Inverted bounds, so the first point replaces them; a blank leaves them as they are,
            // which is why the metrics check ink.
            float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
            for (size_t a = 0; a < polygons.size(); ++a) {
                Polygon& poly = polygons[a];
                const bool hole = depth[a] % 2 == 1;
                if ((Area(poly) > 0) == hole) std::reverse(poly.begin(), poly.end());   // outers CCW, holes CW
                for (const P& p : poly) {
                    minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
                    minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
                }
            }
            auto at = [&](P p, float z) { return D3DXVECTOR3((pen + p.x) / kEmPixels, p.y / kEmPixels, z); };
            for (size_t a = 0; a < polygons.size(); ++a) {
                if (depth[a] % 2 == 1) continue;
                // A copy, because bridging rewrites it while the wall pass and later containment
                // tests need the plain contours.
                Polygon filled = polygons[a];
                std::vector<Polygon> holes;
                for (size_t b = 0; b < polygons.size(); ++b)
                    if (depth[b] == depth[a] + 1 && Inside(polygons[a], polygons[b][0])) holes.push_back(polygons[b]);
                // Rightmost hole first, so holes reaching further right are already merged and
                // offer their vertices as bridge ends.
                std::sort(holes.begin(), holes.end(), [](const Polygon& x, const Polygon& y) {
                    return std::max_element(x.begin(), x.end(), [](P p, P q) { return p.x < q.x; })->x >
                           std::max_element(y.begin(), y.end(), [](P p, P q) { return p.x < q.x; })->x;
                });
                for (size_t h = 0; h < holes.size(); ++h) {
                    // Holes still waiting are obstacles; merged ones are already edges of filled.
                    const std::vector<Polygon> others(holes.begin() + static_cast<std::ptrdiff_t>(h) + 1, holes.end());
                    Bridge(filled, holes[h], others);
                }
                std::vector<P> triangles;
                Triangulate(filled, &triangles);
                for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
                    AddTriangle(vertices, at(triangles[t], 0), at(triangles[t + 1], 0), at(triangles[t + 2], 0), {0, 0, -1});
                    if (extrusion > 0.0f)
                        AddTriangle(vertices, at(triangles[t], extrusion), at(triangles[t + 1], extrusion),
                                    at(triangles[t + 2], extrusion), {0, 0, 1});
                }
            }
            // Side walls: the filled region lies left of each edge, so the outside is its right.
            if (extrusion > 0.0f)
                for (const Polygon& poly : polygons)
                    for (size_t i = 0; i < poly.size(); ++i) {
                        const P a = poly[i], b = poly[(i + 1) % poly.size()];
                        // The edge turned a quarter to the right: (0,0) to (1,0) gives (0,-1),
                        // below a counter-clockwise outline. Holes run clockwise, so the same
                        // formula points into their opening.
                        D3DXVECTOR3 n(b.y - a.y, a.x - b.x, 0.0f);
                        D3DXVec3Normalize(&n, &n);
                        AddTriangle(vertices, at(a, 0), at(b, 0), at(b, extrusion), n);
                        AddTriangle(vertices, at(a, 0), at(b, extrusion), at(a, extrusion), n);
                    }
            if (glyphMetrics) {
                // Indexed by decoded character, so the caller's array needs an entry for every
                // one, blanks included.
                GLYPHMETRICSFLOAT& g = glyphMetrics[ci];
                const bool ink = !polygons.empty();
                g.gmfBlackBoxX = ink ? (maxX - minX) / kEmPixels : 0.0f;
                g.gmfBlackBoxY = ink ? (maxY - minY) / kEmPixels : 0.0f;
                g.gmfptGlyphOrigin = {ink ? minX / kEmPixels : 0.0f, ink ? maxY / kEmPixels : 0.0f};
                g.gmfCellIncX = advance / kEmPixels;
                g.gmfCellIncY = 0.0f;
            }
            pen += advance;
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (vertices.empty()) return D3DERR_INVALIDCALL;   // only blanks: D3DX makes no empty meshes

    const DWORD count = static_cast<DWORD>(vertices.size());
    LPD3DXMESH out = nullptr;
    // The last index is count - 1, so 65535 vertices still fit 16 bits with 65534 as the highest.
    // The fill loop below must use the same test, or it would write the wrong index width.
    HRESULT hr = D3DXCreateMeshFVF(count / 3, count, D3DXMESH_MANAGED | (count > 0xffff ? static_cast<DWORD>(D3DXMESH_32BIT) : 0u),
                                   D3DFVF_XYZ | D3DFVF_NORMAL, device, &out);
    if (FAILED(hr)) return hr;
    void* data = nullptr;
    out->LockVertexBuffer(0, &data);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(TextVertex));
    out->UnlockVertexBuffer();
    out->LockIndexBuffer(0, &data);
    for (DWORD i = 0; i < count; ++i) {
        if (count > 0xffff) static_cast<DWORD*>(data)[i] = i;
        else static_cast<uint16_t*>(data)[i] = static_cast<uint16_t>(i);
    }
    out->UnlockIndexBuffer();
    // Corners shared by position become one vertex.
    std::vector<DWORD> adjacent(static_cast<size_t>(count / 3) * 3);
    // Faces are linked by position within 1e-6 em, while the mesh keeps its separate vertices and
    // with them the hard edges between faces and walls.
    out->GenerateAdjacency(1e-6f, adjacent.data());
    if (adjacency) {
        *adjacency = bx::d3d9::MakeD3DXBuffer(adjacent.data(), adjacent.size() * sizeof(DWORD));
        if (!*adjacency) {
            out->Release();
            return E_OUTOFMEMORY;
        }
    }
    *mesh = out;
    return D3D_OK;
}
