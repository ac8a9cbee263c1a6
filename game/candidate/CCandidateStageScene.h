// The speech and victory stage among the shared candidate scenes: the player's candidate and
// running mate on a stage model, three placement modes, the victory hops with confetti, the
// speech sway, a camera moving between the stage's camera frames and the stage's pictures.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcessManager.h"
#include "game/candidate/CCandidateScene.h"

class CParticleEffect;

class CCandidateStageScene : public CCandidateScene {
public:
    enum Mode : int32_t { kNoMode, kCandidateMode, kSpeechMode, kEndGameMode };
    enum Animation : int32_t { kNoAnimation, kVictory, kSpeechSway };
    static constexpr int32_t kConfettiCount = 3;

    CCandidateStageScene();
    ~CCandidateStageScene() override;

    // Builds the stage once: the model (the scenario's FundModel when it names one), its pictures
    // and the camera set-up task.
    void CreateScene();
    bool IsBuilt() const { return m_built != 0; }
    // Places the camera at the current camera frame; the name is cleared once that worked.
    HRESULT SetupCamera() override;
    HRESULT Update(float seconds) override;

    // Mode 3 makes three new confetti effects, paused and hidden; any other mode removes them.
    void SetStageMode(int32_t mode);
    int32_t GetStageMode() const { return m_mode; }
    // Held with a reference; the figures change at the next PlaceCandidates.
    void SetCandidateConfig(CCandidateConfig* config);
    void SetRunningMateConfig(CCandidateConfig* config);
    // The held configurations (no reference added), null when none.
    CCandidateConfig* GetCandidateConfig() const { return m_candidateConfig; }
    CCandidateConfig* GetRunningMateConfig() const { return m_runningMateConfig; }
    // Rebuilds both figures from the held configurations at the current mode's spots.
    void PlaceCandidates();
    // Names the frame for the camera set-up; once built, the camera moves there over the time.
    HRESULT SetCamera(const char* name, float duration);
    void SetCameraName(const char* name);
    // A different animation starts at the next update.
    void RequestAnimation(int32_t animation);
    void StopAnimation();
    // Every confetti effect: hidden as asked, stopped and forgotten.
    void RemoveConfetti(int32_t hidden);
    // Given to the candidate as one bob push at the next update.
    void AddHeadNudge(float x, float z);
    CProcessManager* GetProcessManager() { return &m_processes; }

    void SetPartyLogoBackground(int32_t party);
    void SetFlagTexture(const char* file);
    // The stage's picture (the speech's issue, a story's advertisement).
    void SetStageImage(const char* file);

    // What the screens draw and the tests read (no references added).
    ISceneNode* GetCandidateNode() const { return m_candidate; }
    ISceneNode* GetRunningMateNode() const { return m_runningMate; }
    ISceneNode* GetParticlesNode() const { return m_particles; }
    CParticleEffect* GetConfettiEffect(int32_t index) const;
    int32_t GetConfettiId(int32_t index) const;
    int32_t GetAnimation() const { return m_animation; }
    float GetAnimationTime() const { return m_animationTime; }
    int32_t GetHopKind() const { return m_hopKind; }
    float GetHopHeight() const { return m_hopHeight; }
    float GetHopCountdown() const { return m_hopCountdown; }
    int32_t IsHopping() const { return m_hopping; }
    float GetSwayOffset() const { return m_swayOffset; }
    const D3DXMATRIX& GetStageMatrix() const { return m_stageMatrix; }
    const D3DXMATRIX& GetCandidateHeadMatrix() const { return m_candidateHead; }
    const D3DXMATRIX& GetRunningMateHeadMatrix() const { return m_runningMateHead; }
    // The mode's spot of the candidate: "Candidate", "Candidate_Speeh" or "Candidate_Endgame".
    static const char* CandidateSpot(int32_t mode);

private:
    void StartAnimation(int32_t animation);
    void Animate(float seconds);
    void ShowConfetti(bool shown);
    // Hides, pauses and stops every confetti effect and forgets it.
    void ForgetConfetti();

    int32_t m_built = 0;
    ISceneNode* m_background = nullptr;        // one reference
    ISceneNode* m_candidate = nullptr;         // one reference
    ISceneNode* m_runningMate = nullptr;       // one reference
    CCandidateConfig* m_candidateConfig = nullptr;     // one reference
    CCandidateConfig* m_runningMateConfig = nullptr;   // one reference
    int32_t m_party = -1;
    int32_t m_mode = kNoMode;
    CProcessManager m_processes;
    int32_t m_spotMissing = 1;
    D3DXVECTOR2 m_headNudge{0, 0};
    int32_t m_animation = kNoAnimation;
    int32_t m_requestedAnimation = kNoAnimation;
    float m_animationTime = 0.0f;
    float m_hopPause = 0.25f;
    float m_hopCountdown = 0.0f;
    int32_t m_hopping = 0;
    float m_hopHeight = 0.0f;
    float m_swayOffset = 0.0f;
    int32_t m_hopKind = 8;
    D3DXMATRIX m_stageMatrix;
    D3DXMATRIX m_candidateHead;
    D3DXMATRIX m_runningMateHead;
    int32_t m_confetti[kConfettiCount] = {-1, -1, -1};
    CParticleEffect* m_confettiEffects[kConfettiCount] = {};   // one reference each, with the ids
    ISceneNode* m_particles = nullptr;         // one reference
};
