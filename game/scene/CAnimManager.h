// The scene node that keeps the map animations on screen and draws them all, each as one
// camera-facing quad through the map's icon renderer.
#pragma once

#include <mutex>
#include <vector>

#include "engine/render/CQuadEngine.h"
#include "engine/scene/CSceneNode.h"

class IAnim;

// One instance, published by the map display (SetAnimManager). Processes add and remove
// animations on the main thread; the scene's render pass draws them; the list and the facing
// are guarded by the manager's lock.
class CAnimManager : public CSceneNode {
public:
    CAnimManager();
    ~CAnimManager() override;

    // A second add of one animation is logged and changes nothing; 0.
    HRESULT AddAnimation(IAnim* animation);
    // E_POINTER when the animation is not listed.
    HRESULT RemoveAnimation(IAnim* animation);
    size_t GetAnimationCount();

    bool QueryInterface(REFIID id, void** out) override;
    HRESULT Initialize(CScene* scene) override;
    // The facing becomes the camera's negated view direction.
    HRESULT Update(float seconds) override;
    HRESULT PushTransform(CScene* scene) override;
    HRESULT Render(CScene* scene) override;
    HRESULT PopTransform(CScene* scene) override;

    // For the animations' Render, inside this manager's Render: the one-quad batch, oriented.
    BX::CQuadEngine* GetQuadEngine();
    D3DXVECTOR3 GetFacing();

private:
    CScene* m_scene = nullptr;   // not owned
    BX::CQuadEngine m_quads;
    D3DXVECTOR3 m_facing{0.0f, -1.0f, 0.0f};
    std::vector<IAnim*> m_animations;   // not owned, in the order added
    std::recursive_mutex m_lock;
};

// Not owned; null until the map display publishes its manager.
void SetAnimManager(CAnimManager* manager);
CAnimManager* GetAnimManager();
