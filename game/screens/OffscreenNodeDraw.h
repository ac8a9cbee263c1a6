// A node tree drawn off screen into a render target and depth-stencil surface of w by h on a
// white page, with the renderer's target, depth-stencil surface, viewport and the draw manager's
// screen size restored afterwards. Each failure writes "<caller> FAILED to ..." to the debug log
// and returns the failure; run it where the device may be used (see PrintDeviceWork.h).
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

class CDepthStencilSurfaceWrapper;
class CDrawManager;
class CDrawManagerNode;
class CRenderTargetSurfaceWrapper;
class IRenderer;

HRESULT DrawNodeOffscreen(IRenderer* renderer, CDrawManager* manager, CDrawManagerNode* node,
                          CRenderTargetSurfaceWrapper* target, CDepthStencilSurfaceWrapper* depth, int32_t w, int32_t h,
                          const char* caller);
