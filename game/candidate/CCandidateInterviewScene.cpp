// The television interview set: camera set-up and per-frame update.
#include "game/candidate/CCandidateInterviewScene.h"

HRESULT CCandidateInterviewScene::Update(float seconds)
{
    m_processes.UpdateProcesses(static_cast<unsigned long>(seconds * 1000.0f));
    ApplyPendingCameraMove();
    return S_OK;
}

HRESULT CCandidateInterviewScene::SetupCamera()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const HRESULT result = SetupCameraAt(m_cameraName.c_str());
    if (SUCCEEDED(result)) m_cameraName.clear();
    return result;
}

void CCandidateInterviewScene::SetCameraName(const char* name)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_cameraName = name ? name : "";
}
