// The list box's node and its rows.
#include "engine/ui/CListBoxNode.h"

CListBoxNode::~CListBoxNode() { ReleaseRowNodes(); }

void CListBoxNode::AddRowNode(CMWinNode* row)
{
    if (!row) return;
    // Given back in ReleaseRowNodes, which the destructor also runs.
    row->AddRef();
    m_rows.push_back(row);
}

void CListBoxNode::ReleaseRowNodes()
{
    for (CMWinNode* row : m_rows) row->Release();
    m_rows.clear();
}

HRESULT CListBoxNode::Render(CScene* scene)
{
    const HRESULT result = CMWinNode::Render(scene);
    // Rows come after the box's own picture, so they land on top; their results are dropped.
    for (CMWinNode* row : m_rows) row->Render(scene);
    return result;
}
