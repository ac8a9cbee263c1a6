// The strip batch a state's mesh passes write into: the renderer's strip engine, or a plain CPU
// copy (for sizing and checking meshes without a device). Both join strips alike.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/BatchBuffer.h"

namespace BX {
class CStripEngine;
}

class StripSink {
public:
    virtual ~StripSink() = default;
    // 0 when the batch is full (nothing is written then).
    virtual int AddVertex(float x, float y, float z) = 0;
    // Joins a new strip to the last one through degenerate triangles only.
    virtual int AddVertexNewStrip(float x, float y, float z) = 0;
    virtual int GetParity() const = 0;
    virtual void SetParity(int parity) = 0;
    virtual int32_t GetVertexCount() const = 0;
    virtual void SetColour(uint32_t argb) = 0;
    virtual void SetNormal(float x, float y, float z) = 0;
    virtual void SetTexture(float u, float v) = 0;
};

// Writes into a strip engine the caller owns.
class EngineStripSink : public StripSink {
public:
    explicit EngineStripSink(BX::CStripEngine* engine) : m_engine(engine) {}
    int AddVertex(float x, float y, float z) override;
    int AddVertexNewStrip(float x, float y, float z) override;
    int GetParity() const override;
    void SetParity(int parity) override;
    int32_t GetVertexCount() const override;
    void SetColour(uint32_t argb) override;
    void SetNormal(float x, float y, float z) override;
    void SetTexture(float u, float v) override;

private:
    BX::CStripEngine* m_engine;
};

// A CPU batch of kind-0 records (the colour kept beside) with a fixed capacity.
class CpuStripSink : public StripSink {
public:
    explicit CpuStripSink(int32_t capacity) : m_capacity(capacity) {}
    int AddVertex(float x, float y, float z) override;
    int AddVertexNewStrip(float x, float y, float z) override;
    int GetParity() const override { return m_parity; }
    void SetParity(int parity) override { m_parity = parity ? 1 : 0; }
    int32_t GetVertexCount() const override { return static_cast<int32_t>(m_vertices.size()); }
    void SetColour(uint32_t argb) override { m_colour = argb; }
    void SetNormal(float x, float y, float z) override { m_normal[0] = x, m_normal[1] = y, m_normal[2] = z; }
    void SetTexture(float u, float v) override { m_u = u, m_v = v; }

    const std::vector<BX::Vertex0>& GetVertices() const { return m_vertices; }
    int32_t GetCapacity() const { return m_capacity; }
    void Begin()
    {
        m_vertices.clear();
        m_parity = 1;
    }

private:
    void Push(const BX::Vertex0& v) { m_vertices.push_back(v); }

    int32_t m_capacity;
    std::vector<BX::Vertex0> m_vertices;
    int m_parity = 1;
    uint32_t m_colour = 0xFFFFFFFFu;
    float m_normal[3] = {0.0f, 0.0f, 0.0f};
    float m_u = 0.0f, m_v = 0.0f;
};
