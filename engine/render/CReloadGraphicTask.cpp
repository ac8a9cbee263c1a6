// The reload task.
#include "engine/render/CReloadGraphicTask.h"

#include "engine/foundation/DebugLog.h"
#include "engine/render/CGraphicWrapper.h"

CReloadGraphicTask::CReloadGraphicTask(CGraphicWrapper* wrapper) : m_wrapper(wrapper)
{
    m_name = "ReloadGraphicTask_";
    if (m_wrapper) {
        m_wrapper->AddRef();
        m_name += m_wrapper->GetPath();
    }
}

CReloadGraphicTask::~CReloadGraphicTask()
{
    if (m_wrapper) {
        m_wrapper->ClearReloadPending();
        m_wrapper->Release();
    }
}

void CReloadGraphicTask::Execute()
{
    if (m_wrapper && !m_wrapper->IsLoaded()) {
        const HRESULT hr = m_wrapper->Reload();
        if (FAILED(hr) || !m_wrapper->IsLoaded()) {
            // A source that is missing or does not parse is retried every pass; say so once.
            if (!m_reported) {
                m_reported = true;
                DebugMessage("Could not load graphic resource %s (0x%08X); retrying", m_wrapper->GetPath().c_str(),
                             static_cast<unsigned>(hr));
            }
            return;
        }
    }
    Complete();
}

void CReloadGraphicTask::OnComplete()
{
    if (m_wrapper) m_wrapper->ClearReloadPending();
}
