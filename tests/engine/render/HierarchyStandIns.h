// A stand-in over the scene's frame-hierarchy wrapper: it stores what the draw manager gives it
// and records the post-load steps in order.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/CFrameHierarchyWrapper.h"
#include "engine/scene/IAnimationManager.h"

namespace bxtest {

class StandInHierarchy : public CFrameHierarchyWrapper {
public:
    ~StandInHierarchy() override;
    HRESULT Restore() override { return IsLoaded() ? S_OK : Reload(); }
    HRESULT Invalidate() override { return S_OK; }
    HRESULT ReleaseObject() override;
    HRESULT Reload() override;
    void SetWorkingPalette(ISkinnedModelWorkingPalette* palette) override;
    ISkinnedModelWorkingPalette* GetWorkingPalette() override;
    void SetRootFrame(IGFXTransformFrame* root) override;
    IGFXTransformFrame* GetRootFrame() override;
    void SetAnimationController(IGFXAnimationController* controller) override;
    IGFXAnimationController* GetAnimationController() override;
    HRESULT SetupBoneMatrices(IGFXTransformFrame*) override { steps.push_back("bones"); return S_OK; }
    void LoadMaterialMapsOfHierarchy() override { steps.push_back("maps"); }
    void RefreshRenderFrames() override { steps.push_back("frames"); }

    std::vector<std::string> steps;
    ISkinnedModelWorkingPalette* palette = nullptr;
    IGFXTransformFrame* root = nullptr;
    IGFXAnimationController* controller = nullptr;
};

// Whether CreateFrameHierarchyWrapper makes objects.
void SetSceneStandInsAvailable(bool available);

} // namespace bxtest
