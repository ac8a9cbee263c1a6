// The television interview set among the shared candidate scenes: the camera set-up its task runs on the
// render thread and the per-frame camera move; its scene graph is built by its screens.
#pragma once

#include "engine/foundation/CProcessManager.h"
#include "game/candidate/CCandidateScene.h"

class CCandidateInterviewScene : public CCandidateScene {
public:
    CCandidateInterviewScene() = default;
    ~CCandidateInterviewScene() override = default;

    HRESULT Update(float seconds) override;
    // Places the camera at the current camera frame; the name is cleared once that worked.
    HRESULT SetupCamera() override;
    // Names the frame the next camera set-up places the camera at.
    void SetCameraName(const char* name);

protected:
    CProcessManager m_processes;
};
