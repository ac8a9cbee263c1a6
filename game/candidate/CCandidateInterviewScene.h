// The television interview set among the shared candidate scenes: the show's studio model, the
// player's candidate and the show's host facing each other, head turns toward each other or
// points of the set, a camera moving between the studio's camera frames and the set's pictures.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/CProcessManager.h"
#include "game/candidate/CCandidateScene.h"

class CCandidateInterviewScene : public CCandidateScene {
public:
    CCandidateInterviewScene();
    ~CCandidateInterviewScene() override;

    // Creates the scene and queues the camera set-up, once; the studio comes with SetStudio.
    void Build();
    bool IsBuilt() const { return m_built != 0; }
    // Replaces the studio by "Gfx\\Scenes\\" + file; the people stay where they stand.
    HRESULT SetStudio(const char* file);
    const std::string& GetStudioFile() const { return m_studioFile; }
    // Places the camera at the current camera frame; the name is cleared once that worked.
    HRESULT SetupCamera() override;
    HRESULT Update(float seconds) override;

    // Held with a reference; the figures change at the next PlacePeople.
    void SetCandidateConfig(CCandidateConfig* config);
    void SetHostConfig(CCandidateConfig* config);
    // Rebuilds the figures of the roles that have a configuration at "Candidate" and "Host".
    void PlacePeople();

    // Names the frame for the camera set-up; once built, the camera moves there over the time.
    HRESULT SetCamera(const char* name, float duration);
    void SetCameraName(const char* name);
    // The interview's end: the camera pulls back to "Cam_Exit" over the time.
    HRESULT PlayExitMove(float duration);
    // 1 with the frame's position; 0 and (0, 0, 0) when unbuilt or the frame is missing. Once
    // built the name becomes the camera name.
    int32_t GetCameraPosition(const char* name, D3DXVECTOR3* position);

    void CandidateLookAt(const D3DXVECTOR3& point);
    void HostLookAt(const D3DXVECTOR3& point);
    // Each turns toward the other's face; nothing unless both stand in the studio.
    void FaceEachOther();
    void EnableHeadTracking();
    void DisableHeadTracking();

    void SetParty(int32_t party);
    void SetFlagTexture(const char* file);
    void SetShowLogo(const char* file);
    CProcessManager* GetProcessManager() { return &m_processes; }

    // What the screen draws and the tests read (no references added).
    ISceneNode* GetCandidateNode() const { return m_candidate; }
    ISceneNode* GetHostNode() const { return m_host; }
    ISceneNode* GetStudioNode() const { return m_studio; }

    static constexpr const char* kExitCamera = "Cam_Exit";

private:
    void SetHeadTracking(int32_t on);
    void LookAt(ISceneNode* node, const D3DXVECTOR3& point);
    bool PlacePerson(ISceneNode*& node, CCandidateConfig* config, const char* nodeName, const char* spot,
                     int32_t* spotMissing);

    int32_t m_built = 0;
    ISceneNode* m_candidate = nullptr;         // one reference
    ISceneNode* m_host = nullptr;              // one reference
    ISceneNode* m_studio = nullptr;            // one reference
    CCandidateConfig* m_candidateConfig = nullptr;   // one reference
    CCandidateConfig* m_hostConfig = nullptr;        // one reference
    int32_t m_party = -1;
    CProcessManager m_processes;
    std::string m_studioFile;
    int32_t m_candidateSpotMissing = 1;
    int32_t m_hostSpotMissing = 1;
};
