// A batch of textured, coloured quads facing one direction, merged into one triangle strip
// with degenerate joins and drawn with one draw call.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/BatchBuffer.h"

class CVertexBufferWrapper;

namespace BX {

// Height scales the second axis, width the first; the angle (radians) turns the quad about the
// facing axis; a..d are the texture values of the corners.
struct QuadRecord {
    float x, y, z;
    float height, width;
    uint32_t colour;
    float angle;
    float a, b, c, d;
};

class CQuadEngine {
public:
    enum Flags : uint32_t {
        kAnchorCorner = 1,   // the position is a corner instead of the centre
        kDepthFirst = 2      // prefer the depth axis as the first axis
    };

    CQuadEngine();
    ~CQuadEngine();
    CQuadEngine(const CQuadEngine&) = delete;
    CQuadEngine& operator=(const CQuadEngine&) = delete;

    int Init(int32_t maxQuads);   // 0 without a resource manager
    // Sets the facing (null: facing the screen) and empties the batch.
    int SetOrientation(const GFXVector3* direction, uint32_t flags);
    int AddQuad(const QuadRecord& quad);   // 0 when the batch is full
    int AddQuad(const GFXVector3& position, float height, float width, uint32_t colour, float angle, float a,
                float b, float c, float d);
    int End();   // the draw's result; 0 when nothing was drawn
    // The batch uploaded once and drawn in runs of quads, each run with its own picture.
    // Upload is 1 when the batch went up; DrawQuads draws count quads from the first-th added
    // since the last SetOrientation, from the last upload, and is the draw's result (0 for quads
    // that are not there).
    int Upload();
    int DrawQuads(int32_t first, int32_t count);
    void Release();

    int32_t GetInstance() const { return m_instance; }
    int32_t GetVertexCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    const Vertex1* GetVertices() const { return m_vertices.data(); }
    const GFXVector3& GetFacing() const { return m_n; }
    const GFXVector3& GetFirstAxis() const { return m_a; }
    const GFXVector3& GetSecondAxis() const { return m_b; }
    CVertexBufferWrapper* GetVertexBuffer();   // one reference added

private:
    CVertexBufferWrapper* m_buffer = nullptr;   // one reference
    int32_t m_kind = 1;
    int32_t m_instance;
    uint32_t m_flags = 0;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    int32_t m_uploaded = 0;   // the vertices of the last upload
    std::vector<Vertex1> m_vertices;
    GFXVector3 m_n{0.0f, 0.0f, -1.0f};
    GFXVector3 m_a{0.0f, 1.0f, 0.0f};
    GFXVector3 m_b{-1.0f, 0.0f, 0.0f};
};

} // namespace BX
