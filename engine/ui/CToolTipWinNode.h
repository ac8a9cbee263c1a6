// The node of the tool-tip window: the border quad, the background quad over it, then the text
// lines, each quad four vertices drawn as one strip.
#pragma once

#include "engine/ui/CFormattedTextWinNode.h"

class CToolTipWinNode : public CFormattedTextWinNode {
public:
    ~CToolTipWinNode() override;
    // Nothing without the node's own quad and a primitive count.
    HRESULT Render(CScene* scene) override;
    // The geometry drawn under the node's own quad (a reference kept; null drops it).
    void SetBackgroundGeometry(CVertexBufferWrapper* geometry);
    CVertexBufferWrapper* GetBackgroundGeometry() const { return m_background; }

private:
    CVertexBufferWrapper* m_background = nullptr;   // one reference
};
