// A placed map object: a scene node with a position, a scale and a rotation that draws a graphic
// node (declared here for the game's callers; the scene builds the node).
#pragma once

#include <cstdint>

#include "engine/scene/ISceneNode.h"

class CBXGameObject : public ISceneNode {
public:
    // The node that draws the object, with a reference added when asked; null without one.
    ISceneNode* GetGraphicNode(bool addRef);

    float position[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float rotation[3] = {0.0f, 0.0f, 0.0f};   // radians about x, y, z
};
