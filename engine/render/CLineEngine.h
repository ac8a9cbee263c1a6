// A batch of lines or points gathered between Begin and End and drawn with one draw call.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/BatchBuffer.h"

class CVertexBufferWrapper;

namespace BX {

class CLineEngine {
public:
    CLineEngine();
    ~CLineEngine();
    CLineEngine(const CLineEngine&) = delete;
    CLineEngine& operator=(const CLineEngine&) = delete;

    // 0 without a resource manager. Static buffers survive a device loss; others are dynamic.
    int Init(int32_t capacity, bool isStatic);
    // Mode 1 draws a line strip, 2 a line list, any other a point list; value plays no part.
    int Begin(int32_t mode, int32_t value);
    int AddVertex(const GFXVector3& position);   // 0 when the batch is full
    int End(bool draw);                           // the upload's result
    void Release();

    CVertexBufferWrapper* GetVertexBuffer();      // one reference added
    void SetColour(uint32_t argb) { m_colour = argb; }
    uint32_t GetColour() const { return m_colour; }
    int32_t GetInstance() const { return m_instance; }
    int32_t GetVertexCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    const Vertex1* GetVertices() const { return m_vertices.data(); }

private:
    int Upload();
    HRESULT Draw();

    CVertexBufferWrapper* m_buffer = nullptr;   // one reference
    int32_t m_kind = 1;
    int32_t m_instance;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    std::vector<Vertex1> m_vertices;
    int32_t m_mode = 0;
    uint32_t m_colour = 0xFFFFFFFFu;
};

} // namespace BX
