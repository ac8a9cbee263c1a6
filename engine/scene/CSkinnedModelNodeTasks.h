// The render-thread set-up tasks of a skinned-model node: effect handles, root frame, controller.
#pragma once

#include "engine/render/CDrawManagerTask.h"

class CSkinnedModelNode;

// Each holds the node and runs its step on every pass until the step succeeds.
class CSkinnedModelNodeTask : public CDrawManagerTask {
public:
    explicit CSkinnedModelNodeTask(CSkinnedModelNode* node);
    ~CSkinnedModelNodeTask() override;
    void Execute() override;

protected:
    virtual HRESULT Step() = 0;
    CSkinnedModelNode* m_node;   // one reference
};

class CSkinnedModelNodeInitEffectTask : public CSkinnedModelNodeTask {
public:
    using CSkinnedModelNodeTask::CSkinnedModelNodeTask;
    const char* GetName() override { return "SkinnedModelNodeInitEffectTask"; }
    // Accepted as a follow-up only while its step cannot run yet.
    int RefusesFollowUp() override;

protected:
    HRESULT Step() override;
};

class CSkinnedModelNodeInitRootFrameTask : public CSkinnedModelNodeTask {
public:
    using CSkinnedModelNodeTask::CSkinnedModelNodeTask;
    const char* GetName() override { return "SkinnedModelNodeInitRootFrameTask"; }

protected:
    HRESULT Step() override;
};

class CSkinnedModelNodeInitAnimControllerTask : public CSkinnedModelNodeTask {
public:
    using CSkinnedModelNodeTask::CSkinnedModelNodeTask;
    const char* GetName() override { return "SkinnedModelNodeInitAnimControllerTask"; }

protected:
    HRESULT Step() override;
};
