// The node of a slide show frame: drawn blended with every alpha passing, whatever the frame's
// states are around it.
#pragma once

#include "engine/ui/CMWinNode.h"

class CSlideShowFrameNode : public CMWinNode {
public:
    HRESULT Render(CScene* scene) override;
};
