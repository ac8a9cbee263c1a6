// A state's mesh record.
#include "game/content/CStateMesh.h"

#include "game/content/CStateOutline.h"

CStateMesh::~CStateMesh()
{
    if (m_graphic) m_graphic->Release();
}

void CStateMesh::SetMeshGraphic(IStateMeshGraphic* graphic)
{
    IStateMeshGraphic* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        old = m_graphic;
        m_graphic = graphic;
        if (graphic && m_hasFill) graphic->SetFillColor(m_fillColor);
        if (graphic && m_hasBorder) graphic->SetBorderColor(m_borderColor);
    }
    if (old) old->Release();
}

void CStateMesh::SetFillColor(const StateColor& color)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_fillColor = color;
    m_hasFill = true;
    if (m_graphic) m_graphic->SetFillColor(color);
}

void CStateMesh::SetBorderColor(const StateColor& color)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_borderColor = color;
    m_hasBorder = true;
    if (m_graphic) m_graphic->SetBorderColor(color);
}

void CStateMesh::ComputeCounts(const CStateOutline* outline)
{
    uint32_t unlit = 0, lit = 0;
    MeshVertexBounds(outline, &unlit, &lit);
    SetCounts(unlit, lit);
}

void CStateMesh::MeshVertexBounds(const CStateOutline* outline, uint32_t* unlit, uint32_t* lit)
{
    // Upper bounds of what the mesh task appends for each piece of n ring points, with every
    // strip join at its worst (four vertices): each of the two tops at most n - 2 triangles of
    // six vertices (a restarted strip), the border at most four vertices a corner plus the two
    // that close it and a join, the unlit wall two a stored point and a join, the lit wall four
    // an edge and a join. Sizing the shared batches from these, no outline can write past its
    // share, however degenerate.
    uint64_t u = 0, l = 0;
    const uint32_t pieces = outline ? outline->GetPieceCount() : 0;
    for (uint32_t i = 0; i < pieces; ++i) {
        const uint32_t stored = outline->GetPiecePointCount(i);
        if (stored < 2) continue;
        const uint64_t n = stored - 1;
        const uint64_t tops = n >= 3 ? 2 * 6 * (n - 2) : 0;
        u += tops + (4 * n + 2 + 3) + (2 * (n + 1) + 3);
        l += 4 * n + 3;
    }
    if (unlit) *unlit = static_cast<uint32_t>(u);
    if (lit) *lit = static_cast<uint32_t>(l);
}
