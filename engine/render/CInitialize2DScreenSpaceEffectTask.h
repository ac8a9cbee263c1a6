// The device task that hands the screen-space effect to the draw manager once it has loaded.
#pragma once

#include "engine/render/CDrawManagerTask.h"

class CEffectWrapper;

class CInitialize2DScreenSpaceEffectTask : public CDrawManagerTask {
public:
    explicit CInitialize2DScreenSpaceEffectTask(CEffectWrapper* effect);   // a reference held
    ~CInitialize2DScreenSpaceEffectTask() override;
    const char* GetName() override { return "Initialize2DScreenSpaceEffectTask"; }
    // Completes once the global draw manager has taken the loaded effect; retried until then.
    void Execute() override;

private:
    CEffectWrapper* m_effect;
};
