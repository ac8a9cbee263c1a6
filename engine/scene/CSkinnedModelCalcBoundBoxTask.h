// The render-thread task that computes a skinned model's bounding box once its hierarchy is loaded.
#pragma once

#include "engine/render/CDrawManagerTask.h"

class ISkinnedModel;

// Stays queued (the draw manager runs it again each pass) until the box can be computed.
class CSkinnedModelCalcBoundBoxTask : public CDrawManagerTask {
public:
    explicit CSkinnedModelCalcBoundBoxTask(ISkinnedModel* model);
    ~CSkinnedModelCalcBoundBoxTask() override;
    const char* GetName() override { return "SkinnedModelCalcBoundBoxTask"; }
    void Execute() override;

private:
    ISkinnedModel* m_model;   // one reference
};
