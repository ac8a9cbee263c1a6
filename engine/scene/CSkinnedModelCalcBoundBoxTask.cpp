// The bounding-box task of a skinned model.
#include "engine/scene/CSkinnedModelCalcBoundBoxTask.h"

#include "engine/scene/ISkinnedModel.h"

CSkinnedModelCalcBoundBoxTask::CSkinnedModelCalcBoundBoxTask(ISkinnedModel* model) : m_model(model)
{
    if (m_model) m_model->AddRef();
}

CSkinnedModelCalcBoundBoxTask::~CSkinnedModelCalcBoundBoxTask()
{
    if (m_model) m_model->Release();
}

void CSkinnedModelCalcBoundBoxTask::Execute()
{
    if (!m_model || m_model->CalcBoundingBox() >= 0) Complete();
}
