// A batch of instanced models drawn by a scene (declared here for the model batches; the scene
// and the draw manager reach every batch through ISceneNodeBatch).
#pragma once

#include "engine/scene/ISceneNodeBatch.h"

class CModelBatch : public ISceneNodeBatch {
protected:
    ~CModelBatch() override = default;
};
