// The model batch's set-up tasks.
#include "engine/scene/CModelBatchTasks.h"

#include "engine/scene/CModelBatch.h"

CModelBatchTask::CModelBatchTask(CModelBatch* batch) : m_batch(batch)
{
    if (m_batch) m_batch->AddRef();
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
