// The render-thread task that draws a picture of a candidate in a pose, or of a game object,
// into a texture: the figure or object placed in a scene of its own, lit and framed by a camera
// chosen per picture type, drawn into a render target and copied into the texture.
#pragma once

#include <cstdint>

#include "engine/render/CDrawManagerTask.h"
#include "platform/d3d9/D3DXMath.h"

class CCandidateConfig;
class CRenderTargetSurfaceWrapper;
class CScene;
class CTextureWrapper;
class ISceneNode;

class CCandidateGenerateThumbnailTask : public CDrawManagerTask {
public:
    // Picture types: 0-3 are candidate poses, 4-16 game-object views.
    enum Type : uint32_t { kCloseUp, kFullBody, kHeadOnly, kBodyOnly, kAdPaper, kAdRadio, kAdTv, kHq1, kHq2, kHq3,
                           kCo1, kCo2, kCo3, kOc1, kOc2, kOc3, kInterview };

    // The candidate form: the task makes the figure, from its own copy of the configuration, and
    // a scene of its own.
    CCandidateGenerateThumbnailTask(CTextureWrapper* texture, CRenderTargetSurfaceWrapper* target,
                                    CCandidateConfig* config, uint32_t type);
    // The game-object form: the node is drawn in the caller's scene (which the task does not hold).
    CCandidateGenerateThumbnailTask(CTextureWrapper* texture, CRenderTargetSurfaceWrapper* target, ISceneNode* node,
                                    CScene* scene, uint32_t type);
    ~CCandidateGenerateThumbnailTask() override;

    const char* GetName() override { return "CandidateGenerateThumbnailTask"; }
    void Execute() override;

    // The camera pose of the last pass that placed the camera (what a caller's picture shows).
    const D3DXVECTOR3& GetCameraPosition() const { return m_cameraPosition; }
    float GetFarPlane() const { return m_farPlane; }
    const D3DXVECTOR3& GetFacePosition() const { return m_face; }
    int32_t GetLightsDone() const { return m_lightsDone; }

    CCandidateGenerateThumbnailTask(const CCandidateGenerateThumbnailTask&) = delete;
    CCandidateGenerateThumbnailTask& operator=(const CCandidateGenerateThumbnailTask&) = delete;

private:
    // Readiness of the node: updates it as the render mode allows; false ends the pass.
    bool MakeReady(bool threaded);
    bool UpdateUntilReady(const char* warning);
    void PlaceCamera();
    bool Render();

    CTextureWrapper* m_texture = nullptr;             // one reference
    CRenderTargetSurfaceWrapper* m_target = nullptr;  // one reference
    CCandidateConfig* m_config = nullptr;             // the task's own copy, or null
    ISceneNode* m_node = nullptr;                     // one reference, or null
    CScene* m_scene = nullptr;                        // not held
    int32_t m_lightsDone = 0;
    int32_t m_ownsScene = 0;
    uint32_t m_type = 0;
    D3DXVECTOR3 m_face{0, 0, 0};
    D3DXVECTOR3 m_cameraPosition{0, 0, 0};
    float m_farPlane = 0.0f;
};
