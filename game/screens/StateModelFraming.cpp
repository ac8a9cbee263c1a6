/*
 * Frames a map state and a model by merging their bounds into one box, then backing the camera
 * away until the box's eight corners project inside the viewport. Bounds that are not ready do not
 * stop the work: whatever is available gets framed, and the result reports the gap.
 */
#include "game/screens/StateModelFraming.h"

#include "engine/scene/CBoundBox.h"
#include "engine/scene/CCamera.h"
#include "game/map/CStateRenderNode.h"

bool FrameStateAndModel(CCamera* camera, const CStateRenderNode* state, ISceneNode* model, float range)
{
    if (!camera) return true;
    CBoundBox whole, part;
    bool complete = true;
    if (state && state->GetStateIndex() >= 0) {
        if (state->GetPlacedBounds(&part)) whole.Merge(part);
        else complete = false;
    }
    if (model) {
        // Models load on the render thread: an empty box is one still loading.
        if (model->GetBounds(&part) && !part.IsEmpty()) {
            // The model's box comes in its own space, so its local transform is applied before
            // merging with the placed state.
            D3DXMATRIX local;
            model->GetLocalTransform(&local);
            part.Transform(&local);
            whole.Merge(part);
        } else {
            complete = false;
        }
    }
    if (whole.IsEmpty()) return complete;
    D3DVIEWPORT9 port{};
    camera->GetViewport(&port);
    if (port.Width == 0 || port.Height == 0) return complete;
    const float marginX = port.Width * 0.04f, marginY = port.Height * 0.04f;
    D3DXVECTOR3 corners[8];
    whole.GetCorners(corners);
    const auto fits = [&] {
        D3DXMATRIX view;
        camera->GetViewMatrix(&view);
        for (const D3DXVECTOR3& c : corners) {
            D3DXVECTOR3 eye;
            D3DXVec3TransformCoord(&eye, &c, &view);
            // A corner at or behind the near plane has no usable projection, so it counts as not
            // fitting.
            if (eye.z <= camera->GetNearPlane()) return false;
            D3DXVECTOR2 p;
            camera->ProjectToScreen(&p, c);
            if (p.x < port.X + marginX || p.x > port.X + port.Width - marginX || p.y < port.Y + marginY ||
                p.y > port.Y + port.Height - marginY)
                return false;
        }
        return true;
    };
    float distance = range;
    camera->SetDistance(distance, true);
    // Sixty steps of 1.08 reach about 101 times the starting range; the cap ends the search even
    // if the box still does not fit.
    for (int step = 0; step < 60 && !fits(); ++step) {
        distance *= 1.08f;
        camera->SetDistance(distance, true);
    }
    return complete;
}
