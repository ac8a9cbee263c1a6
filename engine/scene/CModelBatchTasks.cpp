// The model batch's set-up tasks.
#include "engine/scene/CModelBatchTasks.h"

#include "engine/scene/CModelBatch.h"

CModelBatchTask::CModelBatchTask(CModelBatch* batch) : m_batch(batch)
{
    if (!m_batch) return;
    // The render thread drops this reference when the task ends, while the batch's users count
    // on the main thread: the count takes its lock before the first task can be queued.
    if (!m_batch->IsThreadSafe()) m_batch->SetThreadSafe(1);
    m_batch->AddRef();
}

CModelBatchTask::~CModelBatchTask()
{
    if (m_batch) m_batch->Release();
}

void CModelBatchTask::Execute()
{
    if (!m_batch || Step() >= 0) Complete();
}

HRESULT CModelBatchInitEffectTask::Step() { return m_batch->InitEffectParameters(); }
HRESULT CModelBatchInitMeshMergerTask::Step() { return m_batch->InitMeshMerger(); }
HRESULT CModelBatchInitVertsTask::Step() { return m_batch->InitVerts(); }
HRESULT CModelBatchInitTechniqueTask::Step() { return m_batch->InitializeTechnique(); }
