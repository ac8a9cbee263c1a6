// The quad batch: corners from the facing axes, six vertices a quad (five for the first).
#include "engine/render/CQuadEngine.h"

#include <atomic>
#include <cmath>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CVertexBufferWrapper.h"

namespace BX {

namespace {

// Builds quads from two axes perpendicular to a facing direction and joins them into one triangle
// strip in a CPU array. Init makes the buffer, SetOrientation sets the axes and empties the batch,
// and AddQuad appends corners. From there End uploads and draws the whole batch, or Upload sends
// it once and DrawQuads draws runs of it. Neither path empties the batch, so the next one has to
// start with SetOrientation.
std::atomic<int32_t> g_instances{0};

GFXVector3 Add(const GFXVector3& p, const GFXVector3& q) { return {p.x + q.x, p.y + q.y, p.z + q.z}; }
GFXVector3 Sub(const GFXVector3& p, const GFXVector3& q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }
GFXVector3 Scale(const GFXVector3& p, float s) { return {p.x * s, p.y * s, p.z * s}; }
float Dot(const GFXVector3& p, const GFXVector3& q) { return p.x * q.x + p.y * q.y + p.z * q.z; }
GFXVector3 Cross(const GFXVector3& p, const GFXVector3& q)
{
    return {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}
// A zero vector comes back as zero instead of causing a division by zero.
GFXVector3 Normalise(const GFXVector3& p)
{
    const float length = std::sqrt(Dot(p, p));
    return length > 0.0f ? Scale(p, 1.0f / length) : GFXVector3{0.0f, 0.0f, 0.0f};
}
// Turns v about the unit axis by the angle (right-handed about the axis, as the axis-rotation
// matrix of the maths library does for row vectors).
GFXVector3 Rotate(const GFXVector3& v, const GFXVector3& axis, float angle)
{
    const GFXVector3 k = Normalise(axis);
    const float c = std::cos(angle), s = std::sin(angle);
    return Add(Add(Scale(v, c), Scale(Cross(k, v), s)), Scale(k, Dot(k, v) * (1.0f - c)));
}

} // namespace

CQuadEngine::CQuadEngine() : m_instance(g_instances.fetch_add(1)) {}

CQuadEngine::~CQuadEngine() { Release(); }

int CQuadEngine::Init(int32_t maxQuads)
{
    // The division keeps 6 * maxQuads * sizeof(Vertex1) within a signed 32-bit integer. A refused
    // size returns before Release, so an earlier batch stays usable.
    if (maxQuads <= 0 || maxQuads > (0x7FFFFFFF / 6) / static_cast<int32_t>(sizeof(Vertex1))) return 0;
    Release();
    // The first quad needs no join vertex in front, so it takes 5 vertices and the others 6: two
    // quads need 11.
    const int32_t capacity = 6 * maxQuads - 1;
    m_buffer = batch::AcquireBuffer("BX::CQuadEngine - Vertex Buffer", m_instance,
                                    static_cast<uint32_t>(capacity) * sizeof(Vertex1), 2, capacity);
    if (!m_buffer) return 0;
    m_capacity = capacity;
    m_vertices.assign(static_cast<size_t>(capacity), Vertex1{});
    m_count = 0;
    return 1;
}

int CQuadEngine::SetOrientation(const GFXVector3* direction, uint32_t flags)
{
    m_flags = flags;
    m_count = 0;
    if (!direction) {
        const float s = (flags & kAnchorCorner) ? 1.0f : -1.0f;
        m_n = {0.0f, 0.0f, s};
        m_a = {0.0f, 1.0f, 0.0f};
        m_b = {s, 0.0f, 0.0f};
        return 1;
    }
    // The direction is used as given, so it must have unit length: the parallel tests below and
    // the size of the first axis both depend on it.
    m_n = *direction;
    // The starting axis must not be parallel to the facing, or the cross product below would be
    // zero and the quads would collapse. When the preferred axis is within 0.00001 of parallel,
    // the other one is taken.
    if (flags & kDepthFirst)
        m_a = std::fabs(1.0f - std::fabs(m_n.z)) < 0.00001f ? GFXVector3{0.0f, 1.0f, 0.0f}
                                                              : GFXVector3{0.0f, 0.0f, -1.0f};
    else
        m_a = std::fabs(1.0f - std::fabs(m_n.y)) < 0.00001f ? GFXVector3{0.0f, 0.0f, -1.0f}
                                                              : GFXVector3{0.0f, 1.0f, 0.0f};
    m_b = Normalise(Cross(m_a, m_n));
    // Recomputed from the other two so that all three are perpendicular even for a slanted facing.
    // For a facing of (0, 0, -1) and no flags, the second axis is (-1, 0, 0) and this gives (0, 1,
    // 0), the same as the null case.
    m_a = Cross(m_n, m_b);
    return 1;
}

int CQuadEngine::AddQuad(const QuadRecord& quad)
{
    const int32_t needed = m_count == 0 ? 5 : 6;
    if (m_count + needed > m_capacity) return 0;
    GFXVector3 a = m_a, b = m_b;
    if (std::fabs(quad.angle) > 0.00001f) {
        a = Rotate(a, m_n, quad.angle);
        b = Rotate(b, m_n, quad.angle);
    }
    const bool corner = (m_flags & kAnchorCorner) != 0;
    // A centred quad reaches half its size to either side of the position, while a corner quad
    // reaches its full size to one side.
    a = Scale(a, corner ? quad.width : quad.width / 2.0f);
    b = Scale(b, corner ? quad.height : quad.height / 2.0f);
    const GFXVector3 c{quad.x, quad.y, quad.z};
    GFXVector3 p1, p2, p3, p4;
    if (corner) {
        p1 = Add(c, a);
        p2 = c;
        p3 = Add(Add(c, a), b);
        p4 = Add(c, b);
    } else {
        p1 = Add(Sub(c, a), b);
        p2 = Add(Add(c, a), b);
        p3 = Sub(Sub(c, a), b);
        p4 = Sub(Add(c, a), b);
    }
    auto put = [&](const GFXVector3& p, float u, float v) {
        m_vertices[static_cast<size_t>(m_count++)] = Vertex1{p.x, p.y, p.z, quad.colour, u, v};
    };
    // Repeats the first corner to join this quad to the last one. Together with the doubled p4
    // that ends each quad, it makes the triangles between two quads have no area, so nothing shows
    // there. It also starts each quad's corners at an even index, which keeps the strip's winding
    // the same for all of them.
    if (m_count > 0) put(p1, quad.a, quad.d);
    put(p1, quad.a, quad.d);
    put(p2, quad.a, quad.b);
    put(p3, quad.c, quad.d);
    put(p4, quad.c, quad.b);
    put(p4, quad.c, quad.b);
    return 1;
}

int CQuadEngine::AddQuad(const GFXVector3& position, float height, float width, uint32_t colour, float angle, float a,
                         float b, float c, float d)
{
    return AddQuad(QuadRecord{position.x, position.y, position.z, height, width, colour, angle, a, b, c, d});
}

int CQuadEngine::End()
{
    if (m_count < 3) {
        ConsoleDebugMessage("CQuadEngine::End called with no quads.");
        return 0;
    }
    if (!m_buffer || !m_buffer->IsLoaded()) return 0;
    // A failed map leaves the previous contents, which are drawn as they are.
    batch::Upload(m_buffer, GFXMAP_WRITE_DISCARD, m_vertices.data(), m_count, sizeof(Vertex1));
    const HRESULT hr = batch::Draw(m_buffer, 5, m_kind, m_count);
    if (FAILED(hr)) {
        ConsoleDebugMessage("ERROR: (CQuadEngine) Rendering call failed.");
        return 0;
    }
    return 1;
}

int CQuadEngine::Upload()
{
    // Cleared first, so after a failed upload DrawQuads finds no quads and returns 0.
    m_uploaded = 0;
    if (m_count < 3 || !m_buffer || !m_buffer->IsLoaded()) return 0;
    if (!batch::Upload(m_buffer, GFXMAP_WRITE_DISCARD, m_vertices.data(), m_count, sizeof(Vertex1))) return 0;
    m_uploaded = m_count;
    return 1;
}

int CQuadEngine::DrawQuads(int32_t first, int32_t count)
{
    // The first quad's four corners open the strip; each later one follows its join vertex, so
    // quad k's corners are the four vertices from 6k on (from 0 for the first).
    const int32_t quads = m_uploaded < 4 ? 0 : (m_uploaded + 2) / 6;
    // Comparing count with quads - first avoids the overflow that first + count could cause.
    if (first < 0 || count <= 0 || first >= quads || count > quads - first) return 0;
    const int32_t begin = 6 * first;
    // Stops after the last quad's four corners, leaving out its doubled p4. For first 1 and count
    // 2, begin is 6 and end is 16, so 10 vertices are drawn.
    const int32_t end = 6 * (first + count - 1) + 4;
    if (FAILED(batch::Draw(m_buffer, 5, m_kind, end - begin, begin))) {
        ConsoleDebugMessage("ERROR: (CQuadEngine) Rendering call failed.");
        return 0;
    }
    return 1;
}

CVertexBufferWrapper* CQuadEngine::GetVertexBuffer()
{
    if (m_buffer) m_buffer->AddRef();
    return m_buffer;
}

void CQuadEngine::Release()
{
    if (m_buffer) m_buffer->Release();
    m_buffer = nullptr;
    m_vertices.clear();
    m_vertices.shrink_to_fit();
    m_capacity = 0;
    m_count = 0;
    m_uploaded = 0;
}

} // namespace BX
