// The screen-space effect's hand-over task.
#include "engine/render/CInitialize2DScreenSpaceEffectTask.h"

#include "engine/render/CDrawManager.h"
#include "engine/render/CEffectWrapper.h"

// Keeps a counted reference to the effect from construction to destruction, so the effect stays
// alive between attempts. Execute calls Complete only when a draw manager exists and accepts the
// effect.
CInitialize2DScreenSpaceEffectTask::CInitialize2DScreenSpaceEffectTask(CEffectWrapper* effect) : m_effect(effect)
{
    if (m_effect) m_effect->AddRef();
}

CInitialize2DScreenSpaceEffectTask::~CInitialize2DScreenSpaceEffectTask()
{
    if (m_effect) m_effect->Release();
}

void CInitialize2DScreenSpaceEffectTask::Execute()
{
    CDrawManager* manager = GetDrawManager();
    if (manager && SUCCEEDED(manager->InitializeScreenSpaceEffect(m_effect))) Complete();
}
