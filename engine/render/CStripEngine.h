// Triangle strips joined by degenerate triangles into one strip, drawn with one draw call.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/BatchBuffer.h"

class CVertexBufferWrapper;

namespace BX {

class CStripEngine {
public:
    CStripEngine();
    ~CStripEngine();
    CStripEngine(const CStripEngine&) = delete;
    CStripEngine& operator=(const CStripEngine&) = delete;

    // Kind 0: position, normal, texture (32 bytes); kind 1: position, colour, texture (24).
    int Init(int32_t capacity, int32_t kind, bool isStatic);
    int Begin();
    int AddVertex(const GFXVector3& position);   // 0 when the batch is full
    int AppendVertex(const Vertex0& vertex);      // kind 0 only; 0 when full or of kind 1
    int StartNewStrip(const GFXVector3& position);
    int End(bool draw);                           // the upload's result
    void Release();

    void SetColour(uint32_t argb) { m_colour = argb; }
    void SetDefaultNormal(const GFXVector3& normal) { m_normal = normal; }
    void SetDefaultTexture(float u, float v) { m_u = u; m_v = v; }
    int32_t GetInstance() const { return m_instance; }
    int32_t GetKind() const { return m_kind; }
    int32_t GetVertexCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    int GetParity() const { return m_parity; }
    // Callers that start a new strip range inside the batch begin it with parity 1.
    void SetParity(int parity) { m_parity = parity ? 1 : 0; }
    // The vertex copy: Vertex0 records for kind 0, Vertex1 for kind 1.
    const void* GetVertices() const { return m_vertices.data(); }
    CVertexBufferWrapper* GetVertexBuffer();   // one reference added

private:
    uint32_t Stride() const { return VertexKindStride(m_kind); }
    void BuildVertex(const GFXVector3& position, unsigned char* out) const;
    unsigned char* Slot(int32_t index) { return m_vertices.data() + static_cast<size_t>(index) * Stride(); }
    void Push(const unsigned char* vertex);

    CVertexBufferWrapper* m_buffer = nullptr;   // one reference
    int32_t m_kind = 1;
    int32_t m_usage = 2;
    int32_t m_instance;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    std::vector<unsigned char> m_vertices;
    int m_parity = 1;
    uint32_t m_colour = 0xFFFFFFFFu;
    GFXVector3 m_normal{0.0f, 0.0f, 0.0f};
    float m_u = 0.0f, m_v = 0.0f;
};

} // namespace BX
