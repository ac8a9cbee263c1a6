// A node of a three-dimensional scene (declared here for the game's callers; the scene graph
// builds the node operations behind it).
#pragma once

#include "engine/render/ICoreUnknown.h"

// Nodes are reference-counted and asked for their further interfaces (a game-object graphic,
// a candidate figure) with QueryInterface.
class ISceneNode : public ICoreUnknown {
};
