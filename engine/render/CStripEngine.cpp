// The strip batch: strips joined by repeated vertices, with the parity that keeps each new
// strip's winding.
#include "engine/render/CStripEngine.h"

#include <atomic>
#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CVertexBufferWrapper.h"

namespace BX {

namespace {
// Collects strips in a memory copy and uploads them as one vertex buffer. Init sizes both, Begin
// rewinds the count, the adding calls fill the copy, and End uploads it and may draw it. AddVertex
// and StartNewStrip take just a position and fill in the defaults last set, while AppendVertex
// takes a whole vertex.
std::atomic<int32_t> g_instances{0};
}

CStripEngine::CStripEngine() : m_instance(g_instances.fetch_add(1)) {}

CStripEngine::~CStripEngine() { Release(); }

int CStripEngine::Init(int32_t capacity, int32_t kind, bool isStatic)
{
    if (capacity <= 0 || (kind != 0 && kind != 1)) return 0;
    // 32 is the larger of the two strides, so the byte size fits a signed 32-bit integer for
    // either kind.
    if (capacity > 0x7FFFFFFF / 32) return 0;
    Release();
    m_kind = kind;
    m_usage = isStatic ? 0 : 2;
    m_buffer = batch::AcquireBuffer("BX::CStripEngine - Vertex Buffer", m_instance,
                                    static_cast<uint32_t>(capacity) * Stride(), m_usage, capacity);
    // Release has already set the capacity to 0, so after this failure the adding calls refuse
    // every vertex.
    if (!m_buffer) return 0;
    m_capacity = capacity;
    m_vertices.assign(static_cast<size_t>(capacity) * Stride(), 0);
    m_count = 0;
    return 1;
}

int CStripEngine::Begin()
{
    m_count = 0;
    m_parity = 1;
    return 1;
}

void CStripEngine::BuildVertex(const GFXVector3& position, unsigned char* out) const
{
    if (m_kind == 0) {
        const Vertex0 v{position.x, position.y, position.z, m_normal.x, m_normal.y, m_normal.z, m_u, m_v};
        std::memcpy(out, &v, sizeof(v));
    } else {
        const Vertex1 v{position.x, position.y, position.z, m_colour, m_u, m_v};
        std::memcpy(out, &v, sizeof(v));
    }
}

void CStripEngine::Push(const unsigned char* vertex)
{
    std::memmove(Slot(m_count), vertex, Stride());
    ++m_count;
}

int CStripEngine::AddVertex(const GFXVector3& position)
{
    if (m_count >= m_capacity) return 0;
    unsigned char vertex[32];
    BuildVertex(position, vertex);
    Push(vertex);
    m_parity ^= 1;
    return 1;
}

int CStripEngine::AppendVertex(const Vertex0& vertex)
{
    // A 32-byte vertex in a 24-byte batch would overrun the copy.
    if (m_kind != 0 || m_count >= m_capacity) return 0;
    Push(reinterpret_cast<const unsigned char*>(&vertex));
    m_parity ^= 1;
    return 1;
}

int CStripEngine::StartNewStrip(const GFXVector3& position)
{
    unsigned char vertex[32];
    BuildVertex(position, vertex);
    if (m_count == 0) {
        if (m_capacity < 1) return 0;
        Push(vertex);
        m_parity ^= 1;
        return 1;
    }
    // Winding alternates along a strip, so the new one must begin at an even index. With 3
    // vertices so far (parity 0) the join adds 4, with 4 (parity 1) it adds 3; either way the
    // count becomes 7 and the new strip starts at index 6.
    const int32_t needed = m_parity == 0 ? 4 : 3;
    // The whole join is checked before the first push, so a refusal leaves the batch unchanged.
    if (m_count + needed > m_capacity) return 0;
    unsigned char last[32];
    std::memcpy(last, Slot(m_count - 1), Stride());
    if (m_parity == 0) Push(last);
    Push(last);
    Push(vertex);
    Push(vertex);
    m_parity = 0;
    return 1;
}

int CStripEngine::End(bool draw)
{
    if (m_count < 2) {
        ConsoleDebugMessage("CStripEngine::End called without enough vertices.");
        return 0;
    }
    // Exactly two vertices make no triangle either, but they are dropped without a message.
    if (m_count <= 2) return 0;
    const int uploaded = batch::Upload(m_buffer, GFXMAP_WRITE, m_vertices.data(), m_count, Stride());
    if (draw && m_buffer && m_buffer->IsLoaded() && FAILED(batch::Draw(m_buffer, 5, m_kind, m_count)))
        ConsoleDebugMessage("ERROR: (CStripEngine) Rendering call failed.");
    return uploaded;
}

CVertexBufferWrapper* CStripEngine::GetVertexBuffer()
{
    if (m_buffer) m_buffer->AddRef();
    return m_buffer;
}

void CStripEngine::Release()
{
    if (m_buffer) m_buffer->Release();
    m_buffer = nullptr;
    m_vertices.clear();
    m_vertices.shrink_to_fit();
    m_capacity = 0;
    m_count = 0;
}

} // namespace BX
