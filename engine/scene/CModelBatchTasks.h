// The render-thread set-up tasks of a model batch: effect handles, merged geometry, buffers and
// layout, technique.
#pragma once

#include "engine/render/CDrawManagerTask.h"

class CModelBatch;

// Each holds the batch and runs its step on every pass until the step succeeds.
class CModelBatchTask : public CDrawManagerTask {
public:
    explicit CModelBatchTask(CModelBatch* batch);
    ~CModelBatchTask() override;
    void Execute() override;

protected:
    virtual HRESULT Step() = 0;
    CModelBatch* m_batch;   // one reference
};

class CModelBatchInitEffectTask : public CModelBatchTask {
public:
    using CModelBatchTask::CModelBatchTask;
    const char* GetName() override { return "ModelBatchInitEffectTask"; }

protected:
    HRESULT Step() override;
};

class CModelBatchInitMeshMergerTask : public CModelBatchTask {
public:
    using CModelBatchTask::CModelBatchTask;
    const char* GetName() override { return "ModelBatchInitMeshMergerTask"; }

protected:
    HRESULT Step() override;
};

class CModelBatchInitVertsTask : public CModelBatchTask {
public:
    using CModelBatchTask::CModelBatchTask;
    const char* GetName() override { return "ModelBatchInitVertsTask"; }

protected:
    HRESULT Step() override;
};

class CModelBatchInitTechniqueTask : public CModelBatchTask {
public:
    using CModelBatchTask::CModelBatchTask;
    const char* GetName() override { return "ModelBatchInitTechniqueTask"; }

protected:
    HRESULT Step() override;
};
