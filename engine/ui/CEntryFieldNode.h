// The node of an entry field: its caret and selection overlay is drawn under the text.
#pragma once

#include "engine/ui/CMWinNode.h"

class CEntryFieldNode : public CMWinNode {
public:
    ~CEntryFieldNode() override;
    // The overlay first, then the text.
    HRESULT DrawText() override;
    // Created on first use; returned with a reference added for the caller.
    CMWinNode* GetOverlay();

private:
    CMWinNode* m_overlay = nullptr;   // one reference
};
