// The render-thread tasks that set up a candidate scene's camera once the scene exists: each
// retries on every pass until the scene's set-up succeeds (the background model has loaded).
#pragma once

#include "engine/render/CDrawManagerTask.h"

class CCandidateScene;
class CCandidateSetupScene;
class CCandidateStageScene;
class CCandidateInterviewScene;

// The shared body of the three: holds the scene with a reference.
class CCandidateSceneCameraTask : public CDrawManagerTask {
public:
    ~CCandidateSceneCameraTask() override;
    const char* GetName() override { return "SetupCandidateWndCamera"; }
    void Execute() override;

protected:
    explicit CCandidateSceneCameraTask(CCandidateScene* scene);

private:
    CCandidateScene* m_scene = nullptr;   // one reference, or null
};

class CSetupCandidateSceneCameraTask : public CCandidateSceneCameraTask {
public:
    explicit CSetupCandidateSceneCameraTask(CCandidateSetupScene* scene);
};

class CSetupCandidateStageSceneCameraTask : public CCandidateSceneCameraTask {
public:
    explicit CSetupCandidateStageSceneCameraTask(CCandidateStageScene* scene);
};

class CSetupCandidateInterviewSceneCameraTask : public CCandidateSceneCameraTask {
public:
    explicit CSetupCandidateInterviewSceneCameraTask(CCandidateInterviewScene* scene);
};
