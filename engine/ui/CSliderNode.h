// The node of a slider: the track's picture, then its two overlay pieces above it.
#pragma once

#include "engine/ui/CMWinNode.h"

class CSliderNode : public CMWinNode {
public:
    ~CSliderNode() override;
    // The base, then the first overlay, then the second; the last result.
    HRESULT Render(CScene* scene) override;
    // Created on first use; each returned with a reference added for the caller.
    CMWinNode* GetOverlay();
    CMWinNode* GetSecondOverlay();

private:
    CMWinNode* m_overlay = nullptr;   // one reference each
    CMWinNode* m_second = nullptr;
};
