// The node of a dial: the window's picture and text, then the needle as a fan of tile vertices.
#pragma once

#include "engine/ui/CMWinNode.h"

class CDialControlNode : public CMWinNode {
public:
    ~CDialControlNode() override;
    HRESULT Render(CScene* scene) override;
    // A reference kept; null drops the needle.
    void SetNeedleBuffer(CVertexBufferWrapper* needle);
    CVertexBufferWrapper* GetNeedleBuffer() const { return m_needle; }

private:
    CVertexBufferWrapper* m_needle = nullptr;   // one reference
};
