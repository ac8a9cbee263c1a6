// The creator's and title menu's backdrop: the editable candidate on its pedestal, the title
// line-up, the trapdoors, the loading screen's versus pair, and a camera that moves between the
// backdrop's camera frames and slides along the creator's zoom spline.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/CProcessManager.h"
#include "game/candidate/CCandidateScene.h"

class CCandidateConfig;
class ICandidateGraphic;
class ICatmullRomSplineMotionPath;

class CCandidateSetupScene : public CCandidateScene {
public:
    static constexpr int32_t kTitleCount = 5;        // four named candidates and the special one
    static constexpr int32_t kPedestalIndex = 5;     // graphic index of the pedestal candidate
    static constexpr int32_t kNoPart = 17;

    CCandidateSetupScene();
    ~CCandidateSetupScene() override;

    // Builds the scene graph once (backdrop, trapdoors, title line-up, camera task, flag).
    void Build();
    bool IsBuilt() const { return m_built != 0; }
    HRESULT SetupCamera() override;
    HRESULT Update(float seconds) override;

    void SetConfig(CCandidateConfig* config, int32_t headTracking);
    CCandidateConfig* GetConfig() const { return m_config; }   // no reference added
    void RebuildCandidate();
    void SetCandidateFromPrefs();
    void SetSpecialTitleCandidate();
    HRESULT SetVersusLeft(CCandidateConfig* config);
    HRESULT SetVersusRight(CCandidateConfig* config);

    HRESULT SetCamera(const char* name, float duration, int32_t pathFlag);
    void SetZoomLevel(int32_t level);
    int32_t GetZoomLevel() const { return m_zoomLevel; }
    float GetZoom() const { return m_zoom; }
    float GetZoomTarget() const { return m_zoomTarget; }

    void UpdateCandidateTransform();
    void RotateCandidate(float angle);
    void FaceCameraRight();
    void FaceCameraLeft();
    void FaceCameraFront();

    void ApplyPartElement(int32_t slot);
    void ApplyPartSize(int32_t slot);
    void ApplyPartGirth(int32_t slot);
    void ApplyPartHeight(int32_t slot);
    void ApplyPartLeftRight(int32_t slot);
    void ApplyPartUpDown(int32_t slot);
    void ApplyPartInOut(int32_t slot);
    void ApplyPartFlipped(int32_t slot);
    void ApplyPartRotation(int32_t slot);
    void ApplyBeard();

    // The body-part slot a world ray hits on graphic 0-4 (title) or 5 (pedestal); 17 for none.
    int32_t PickPart(int32_t index, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);
    void PokeCandidate(int32_t index, const D3DXVECTOR3& direction, float strength);
    void NudgeCandidate(float x, float z);
    void WobbleTitleCandidates();

    void SetParty(int32_t party);
    void SetPartyLogoFile(const char* file);
    void SetFlagTexture(const char* file);

    // The nodes (no reference added), for the screens that draw or pick them.
    ISceneNode* GetCandidateNode() const { return m_candidate; }
    ISceneNode* GetTitleNode(int32_t index) const;
    ISceneNode* GetVersusNode(int32_t side) const { return side == 0 ? m_versus[0] : side == 1 ? m_versus[1] : nullptr; }

    // The title line-up's names that never stand in the middle as the special candidate.
    static bool IsTitleCandidateName(const char* name);

private:
    void ApplyFaceScale(ICandidateGraphic* g, int32_t slot);
    void ApplyFaceOffset(ICandidateGraphic* g, int32_t slot);
    D3DXMATRIX PartRotation(int32_t slot) const;
    // The pedestal's candidate interface (a reference added), or null.
    ICandidateGraphic* PedestalGraphic();
    ISceneNode* GraphicAt(int32_t index) const;
    void FaceCamera(float extraAngle);
    HRESULT SetVersus(int32_t side, CCandidateConfig* config);

    int32_t m_built = 0;
    ISceneNode* m_candidate = nullptr;                // one reference
    ISceneNode* m_titles[kTitleCount] = {};           // one reference each
    CCandidateConfig* m_config = nullptr;             // one reference
    int32_t m_party = -1;
    CProcessManager m_processes;
    float m_zoom = 0.5f;
    float m_zoomTarget = 0.5f;
    int32_t m_zoomLevel = 1;
    ICatmullRomSplineMotionPath* m_zoomSpline = nullptr;   // one reference
    D3DXVECTOR3 m_zoomDirections[3] = {};
    int32_t m_spotMissing = 1;
    D3DXMATRIX m_versusSpots[2];
    ISceneNode* m_versus[2] = {};                     // one reference each
    std::string m_partyLogoFile;
    int32_t m_headTracking = 0;
};
