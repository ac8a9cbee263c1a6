// The skinned-model node's set-up tasks.
#include "engine/scene/CSkinnedModelNodeTasks.h"

#include "engine/scene/CSkinnedModelNode.h"

// Runs a node's set-up steps as tasks that hold a reference to the node for as long as they live.
// Execute completes a task once Step succeeds or when there is no node; otherwise the task stays
// open for another pass.
CSkinnedModelNodeTask::CSkinnedModelNodeTask(CSkinnedModelNode* node) : m_node(node)
{
    if (m_node) m_node->AddRef();
}

CSkinnedModelNodeTask::~CSkinnedModelNodeTask()
{
    if (m_node) m_node->Release();
}

void CSkinnedModelNodeTask::Execute()
{
    if (!m_node || Step() >= 0) Complete();
}

int CSkinnedModelNodeInitEffectTask::RefusesFollowUp()
{
    // With a follow-up present or the task done, Step is not tried here.
    if (HasFollowUp() || IsDone()) return IsDone() ? 1 : 0;
    if (m_node && Step() >= 0) {
        Complete();
        return 1;
    }
    return 0;
}

HRESULT CSkinnedModelNodeInitEffectTask::Step() { return m_node->InitEffectParameters(); }
HRESULT CSkinnedModelNodeInitRootFrameTask::Step() { return m_node->InitRootFrame(); }
HRESULT CSkinnedModelNodeInitAnimControllerTask::Step() { return m_node->InitAnimController(); }
