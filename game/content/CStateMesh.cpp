// A state's mesh record.
#include "game/content/CStateMesh.h"

#include "game/content/CStateOutline.h"

CStateMesh::~CStateMesh()
{
    if (m_graphic) m_graphic->Release();
}

void CStateMesh::SetMeshGraphic(CCoreRefCount* graphic)
{
    if (m_graphic) m_graphic->Release();
    m_graphic = graphic;
}

void CStateMesh::ComputeCounts(const CStateOutline* outline)
{
    // The mesh task's own batch sizes for a state are upper bounds of what it appends (tops,
    // borders and walls of every piece, with the strip joins); using them for the shared batches
    // too means a state can never write past its share.
    uint32_t pieces = 0, points = 0;
    if (outline) {
        pieces = outline->GetPieceCount();
        for (uint32_t i = 0; i < pieces; ++i) points += outline->GetPiecePointCount(i);
    }
    if (pieces == 0 || points == 0) {
        SetCounts(0, 0);
        return;
    }
    SetCounts(pieces + 12 * points - 12, pieces + 4 * points - 3);
}
