// The process-wide registry of skinned models and their shared working palette (declared here
// for the renderer core's resource manager, which creates it; the scene builds it).
#pragma once

#include "engine/render/ICoreUnknown.h"

class ISkinnedModelWorkingPalette;

class IAnimationManager : public ICoreUnknown {
public:
    ~IAnimationManager() override = default;
    virtual HRESULT Initialize() = 0;        // makes the shared working palette
    virtual bool IsInitialized() = 0;
    virtual void Shutdown() = 0;             // releases every model and attachment set it holds
    virtual ISkinnedModelWorkingPalette* GetWorkingPalette() = 0;   // one reference, or null
};

// A new manager with one reference for the caller in *out; E_OUTOFMEMORY (and null) when it
// cannot be made.
HRESULT CreateAnimationManager(IAnimationManager** out);
