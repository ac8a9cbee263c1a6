// The node of a list box: its own picture, then its row nodes in order.
#pragma once

#include <vector>

#include "engine/ui/CMWinNode.h"

class CListBoxNode : public CMWinNode {
public:
    ~CListBoxNode() override;
    HRESULT Render(CScene* scene) override;
    void AddRowNode(CMWinNode* row);   // a reference kept; null ignored
    void ReleaseRowNodes();
    size_t GetRowNodeCount() const { return m_rows.size(); }
    CMWinNode* GetRowNode(size_t index) const { return index < m_rows.size() ? m_rows[index] : nullptr; }

private:
    std::vector<CMWinNode*> m_rows;   // one reference each
};
