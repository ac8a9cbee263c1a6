// The line batch: one dynamic (or static) buffer, one upload and one draw a batch.
#include "engine/render/CLineEngine.h"

#include <atomic>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CVertexBufferWrapper.h"

namespace BX {

namespace {
// Gathers coloured vertices in a CPU array and sends them to the vertex buffer as one batch. Init
// must succeed first; then Begin empties the batch, AddVertex fills it, and End uploads it and
// draws it if asked. The counter gives each engine its own number, which goes with the buffer
// request, and being atomic it stays unique when engines are constructed on several threads.
std::atomic<int32_t> g_instances{0};
}

CLineEngine::CLineEngine() : m_instance(g_instances.fetch_add(1)) {}

CLineEngine::~CLineEngine() { Release(); }

int CLineEngine::Init(int32_t capacity, bool isStatic)
{
    if (capacity <= 0) return 0;
    m_kind = 1;
    // Also sets the capacity to 0, so if no buffer is acquired below, AddVertex refuses every
    // vertex.
    Release();
    m_buffer = batch::AcquireBuffer("BX::CLineEngine - Vertex Buffer", m_instance,
                                    static_cast<uint32_t>(capacity) * sizeof(Vertex1), isStatic ? 0 : 2, capacity);
    if (!m_buffer) return 0;
    m_capacity = capacity;
    m_vertices.assign(static_cast<size_t>(capacity), Vertex1{});
    m_count = 0;
    return 1;
}

int CLineEngine::Begin(int32_t mode, int32_t)
{
    m_count = 0;
    m_mode = mode;
    return 1;
}

int CLineEngine::AddVertex(const GFXVector3& position)
{
    if (m_count >= m_capacity) return 0;
    m_vertices[static_cast<size_t>(m_count++)] = Vertex1{position.x, position.y, position.z, m_colour, 0.0f, 0.0f};
    return 1;
}

int CLineEngine::End(bool draw)
{
    if (m_count < 2) {
        ConsoleDebugMessage("CLineEngine::End called without enough vertices.");
        return 0;
    }
    // The draw does not depend on this result, and the draw's own result is not returned. The
    // count is kept too: only Begin, Init or Release empties the batch.
    const int uploaded = Upload();
    if (draw) Draw();
    return uploaded;
}

int CLineEngine::Upload()
{
    if (m_count <= 1) return 0;
    return batch::Upload(m_buffer, GFXMAP_WRITE_DISCARD, m_vertices.data(), m_count, sizeof(Vertex1));
}

HRESULT CLineEngine::Draw()
{
    if (!m_buffer || !m_buffer->IsLoaded() || m_count < 2) return E_FAIL;
    // Mode 1 becomes topology 3 (line strip), mode 2 becomes 2 (line list), and the rest become 1
    // (points).
    const int32_t topology = m_mode == 1 ? 3 : m_mode == 2 ? 2 : 1;
    return batch::Draw(m_buffer, topology, m_kind, m_count);
}

CVertexBufferWrapper* CLineEngine::GetVertexBuffer()
{
    if (m_buffer) m_buffer->AddRef();
    return m_buffer;
}

void CLineEngine::Release()
{
    if (m_buffer) m_buffer->Release();
    m_buffer = nullptr;
    m_vertices.clear();
    m_vertices.shrink_to_fit();
    m_capacity = 0;
    m_count = 0;
}

} // namespace BX
