// The graphics wrapper of a model file's frame hierarchy (declared here for the renderer core,
// which creates and loads it; the scene builds it).
#pragma once

#include "engine/render/CGraphicWrapper.h"

class IGFXAnimationController;
class IGFXTransformFrame;
class ISkinnedModelWorkingPalette;

// Cached by the resource manager like the other wrappers. The draw manager stores the loaded
// root frame and controller, then runs the three post-load steps in order.
class CFrameHierarchyWrapper : public CGraphicWrapper {
public:
    ~CFrameHierarchyWrapper() override = default;

    // Keeps a reference and marks the model animated; the getter hands out a new reference.
    virtual void SetWorkingPalette(ISkinnedModelWorkingPalette* palette) = 0;
    virtual ISkinnedModelWorkingPalette* GetWorkingPalette() = 0;
    // Keeps a reference to the root (null unloads); a root marks the wrapper loaded.
    virtual void SetRootFrame(IGFXTransformFrame* root) = 0;
    virtual IGFXTransformFrame* GetRootFrame() = 0;                     // one reference, or null
    virtual void SetAnimationController(IGFXAnimationController* controller) = 0;
    virtual IGFXAnimationController* GetAnimationController() = 0;     // one reference, or null
    // The post-load steps: bone linking over the tree, material maps, render frames.
    virtual HRESULT SetupBoneMatrices(IGFXTransformFrame* frame) = 0;
    virtual void LoadMaterialMapsOfHierarchy() = 0;
    virtual void RefreshRenderFrames() = 0;
};

// A new, empty wrapper with one reference for the caller, or null when none can be made.
CFrameHierarchyWrapper* CreateFrameHierarchyWrapper();
