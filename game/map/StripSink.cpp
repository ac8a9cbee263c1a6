// The two strip batches the mesh passes write into.
#include "game/map/StripSink.h"

#include "engine/render/CStripEngine.h"

// Provides two interchangeable targets for strip vertices: one forwards each call to a strip
// engine, the other appends to a vector and repeats the parity and strip-joining rules itself.
int EngineStripSink::AddVertex(float x, float y, float z) { return m_engine->AddVertex(GFXVector3{x, y, z}); }
int EngineStripSink::AddVertexNewStrip(float x, float y, float z)
{
    return m_engine->StartNewStrip(GFXVector3{x, y, z});
}
int EngineStripSink::GetParity() const { return m_engine->GetParity(); }
void EngineStripSink::SetParity(int parity) { m_engine->SetParity(parity); }
int32_t EngineStripSink::GetVertexCount() const { return m_engine->GetVertexCount(); }
void EngineStripSink::SetColour(uint32_t argb) { m_engine->SetColour(argb); }
void EngineStripSink::SetNormal(float x, float y, float z) { m_engine->SetDefaultNormal(GFXVector3{x, y, z}); }
void EngineStripSink::SetTexture(float u, float v) { m_engine->SetDefaultTexture(u, v); }

int CpuStripSink::AddVertex(float x, float y, float z)
{
    if (GetVertexCount() >= m_capacity) return 0;
    Push({x, y, z, m_normal[0], m_normal[1], m_normal[2], m_u, m_v});
    m_parity ^= 1;
    return 1;
}

int CpuStripSink::AddVertexNewStrip(float x, float y, float z)
{
    if (m_vertices.empty()) return AddVertex(x, y, z);
    const int32_t needed = m_parity == 0 ? 4 : 3;
    // The whole join is checked before anything is pushed, so a full batch never holds half of
    // one.
    if (GetVertexCount() + needed > m_capacity) return 0;
    const BX::Vertex0 last = m_vertices.back();
    const BX::Vertex0 next{x, y, z, m_normal[0], m_normal[1], m_normal[2], m_u, m_v};
    // The extra copy evens out the winding: after 5 vertices (parity 0) four are added, after 6
    // (parity 1) three. Both end at 9, with the new strip's first vertex at even index 8.
    if (m_parity == 0) Push(last);
    Push(last);
    Push(next);
    Push(next);
    m_parity = 0;
    return 1;
}
