// The reload task.
#include "engine/render/CReloadGraphicTask.h"

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CGraphicWrapper.h"
#include "engine/render/ResourceTasks.h"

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
            // A lost device refuses for a while: try again next pass. With a working device the
            // source itself is missing or broken: say so once and leave the wrapper unloaded.
            CDrawManager* manager = GetDrawManager();
            if (manager && manager->IsDeviceLost()) return;
            // A picture drawn on this thread whose save is still queued: its file comes later.
            if (IsTextureFileBeingSaved(m_wrapper->GetPath())) return;
            DebugMessage("Could not load graphic resource %s (0x%08X)", m_wrapper->GetPath().c_str(),
                         static_cast<unsigned>(hr));
            m_wrapper->MarkLoadFailed(true);
        }
    }
    Complete();
}

void CReloadGraphicTask::OnComplete()
{
    if (m_wrapper) m_wrapper->ClearReloadPending();
}
