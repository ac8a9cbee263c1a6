// The close-up of a state with a model standing on it, as the details views show an asset.
#pragma once

class CCamera;
class CStateRenderNode;
class ISceneNode;

// How far a model is lowered, and its state's slab with it, so the model stands on the state's top.
inline constexpr float kStateModelDrop = 10.0f;

// Moves the camera out from `range` along its line of sight until the state's slab (when it shows
// a state) and the model (when there is one) project whole inside the viewport, with a small
// margin. Returns false while either is still loading: call again once it has loaded.
bool FrameStateAndModel(CCamera* camera, const CStateRenderNode* state, ISceneNode* model, float range);
