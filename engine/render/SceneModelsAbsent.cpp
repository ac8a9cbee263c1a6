// Until the scene's animation manager and frame-hierarchy wrapper exist, neither can be made:
// the resource manager runs without an animation manager and model files stay unloaded.
#include "engine/scene/CFrameHierarchyWrapper.h"
#include "engine/scene/IAnimationManager.h"

HRESULT CreateAnimationManager(IAnimationManager** out)
{
    if (out) *out = nullptr;
    return E_OUTOFMEMORY;
}

CFrameHierarchyWrapper* CreateFrameHierarchyWrapper() { return nullptr; }
