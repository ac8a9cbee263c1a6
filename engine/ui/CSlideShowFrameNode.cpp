// Alpha blending on and the alpha reference at 0 around the frame's own drawing.
#include "engine/ui/CSlideShowFrameNode.h"

#include "engine/render/CRenderStateManager.h"

namespace {
constexpr int32_t kAlphaBlending = 13, kAlphaReference = 10;
}   // namespace

HRESULT CSlideShowFrameNode::Render(CScene* scene)
{
    RenderStatePush(kAlphaBlending, 1);
    RenderStatePush(kAlphaReference, 0);
    const HRESULT result = CMWinNode::Render(scene);
    RenderStatePop(kAlphaReference);
    RenderStatePop(kAlphaBlending);
    return result;
}
