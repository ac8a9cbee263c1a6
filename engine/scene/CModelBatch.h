// A batch of instanced models drawn by a scene: the operations the draw manager calls every frame
// (declared here for the renderer core; the scene builds the batches).
#pragma once

#include "platform/win32/WinTypes.h"

class CModelBatch {
public:
    virtual LONG AddRef() = 0;
    virtual LONG Release() = 0;
    // Run in this order once a frame, before any draw node is drawn.
    virtual void Unlock() = 0;
    virtual void Reset() = 0;

protected:
    virtual ~CModelBatch() = default;
};
