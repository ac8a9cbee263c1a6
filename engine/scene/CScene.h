// A three-dimensional scene: the operations the renderer core calls (declared here for the draw
// manager; the scene builds the class, whose constructor registers it with the draw manager and
// whose destructor unregisters it).
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

class CCamera;
class CModelBatch;

class CScene {
public:
    virtual ~CScene() = default;

    virtual uint32_t GetBatchCount() = 0;
    virtual CModelBatch* GetBatch(uint32_t index) = 0;   // one reference added; null out of range
    virtual CCamera* GetCamera() = 0;                    // the current camera, null without one
    // Around the drawing of a draw-manager node that owns the scene.
    virtual HRESULT BeginRender() = 0;
    virtual HRESULT EndRender() = 0;
    // Primitives drawn in this pass, and whether each node's share is reported.
    virtual int32_t GetPolyCount() = 0;
    virtual int32_t GetReportPolyCounts() = 0;
};
