// The bounding-box task of a skinned model.
#include "engine/scene/CSkinnedModelCalcBoundBoxTask.h"

#include "engine/foundation/CCoreRefCount.h"
#include "engine/scene/ISkinnedModel.h"

CSkinnedModelCalcBoundBoxTask::CSkinnedModelCalcBoundBoxTask(ISkinnedModel* model) : m_model(model)
{
    if (!m_model) return;
    // The render thread drops this reference when the task ends, while the model's users count
    // on the main thread: the count takes its lock before the task can be queued.
    if (auto* counted = dynamic_cast<CCoreRefCount*>(m_model); counted && !counted->IsThreadSafe())
        counted->SetThreadSafe(1);
    m_model->AddRef();
}

CSkinnedModelCalcBoundBoxTask::~CSkinnedModelCalcBoundBoxTask()
{
    if (m_model) m_model->Release();
}

void CSkinnedModelCalcBoundBoxTask::Execute()
{
    if (!m_model || m_model->CalcBoundingBox() >= 0) Complete();
}
