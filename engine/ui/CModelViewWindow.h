// The 3-D view window: shows a scene through the scene's camera in its own rectangle of the
// screen, lets the user orbit, pan and zoom the camera with the mouse, advances the scene every
// frame and can draw the scene through an effect-script engine with effects the game adds.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/scene/CDXSASScriptCommand.h"
#include "engine/ui/classEditFieldWin.h"
#include "platform/d3d9/D3D9Interfaces.h"

class CCamera;
class CDXSASEngine;
class CEffectWrapper;
class CModelViewWindow;
class CScene;
class ICoreUnknown;
class ISceneNode;

// What the window's render-thread tasks reach it through: the window clears it as it goes, so a
// task still queued then finds no window.
struct ModelViewWindowLink {
    std::mutex lock;
    CModelViewWindow* window = nullptr;
};

// Everything runs on the main thread except the effect operations, which the game may call
// through render-thread tasks (CModelViewWindowTasks.h): the engine pointer is guarded for them.
class CModelViewWindow : public classEditFieldWin {
public:
    struct FloatRect {
        float left, top, right, bottom;
    };

    // Joins the frame updates and is adopted by the parent; its own scene and camera.
    explicit CModelViewWindow(MWin* parent);
    ~CModelViewWindow() override;

    void UpdateDrawCoordinates() override;
    void CreateNode() override;
    void BuildDrawTree(CDrawManagerNode* parentNode) override;
    int32_t NeedsRedraw() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    virtual void SetAutoRotateSpeed(float radiansPerMillisecond) { m_autoRotateSpeed = radiansPerMillisecond; }
    virtual void SetRotateEnabled(int32_t on) { m_rotateEnabled = on ? 1 : 0; }
    virtual void SetAutoRotateEnabled(int32_t on) { m_autoRotateEnabled = on ? 1 : 0; }
    // Screen points: the camera pans by the ground between them, at most 10 units.
    virtual void Pan(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
    virtual void Rotate(int32_t deltaX, int32_t deltaY);

    void SetPanEnabled(int32_t on) { m_panEnabled = on ? 1 : 0; }
    int32_t IsPaused() const { return m_paused; }
    void SetPaused(int32_t on) { m_paused = on ? 1 : 0; }
    void SetLight(const float direction[3], const float colour[4]);
    // The camera's viewport, planes and pitch limits, and the window's viewport, from the
    // window's screen rectangle.
    void SetupCamera();
    void UpdateEyeNode();
    // E_FAIL without node, scene or root. A parent the root does not hold (by name) is added to
    // the root first; the node goes under the parent, else under the root. On success the
    // window keeps one reference of its own to the node.
    HRESULT AddSceneNode(ISceneNode* node, ISceneNode* parent);
    // E_INVALIDARG without node. Takes it from its parent and drops the window's reference, when
    // the window holds one; 0.
    HRESULT RemoveSceneNode(ISceneNode* node);
    // An object that lives as long as the window (a reference kept).
    void SetExtraObject(ICoreUnknown* object);

    HRESULT InitDXSASEngine();
    void ReleaseDXSASEngine();
    HRESULT AddDXSASEffect(CEffectWrapper* wrapper, const char* name, int32_t enabled);
    HRESULT EnableDXSASEffect(const char* name, int32_t enable);
    HRESULT SetDXSASEffectUIParameterValueInt(const char* effectName, const char* parameterName, int32_t value);
    HRESULT AddDXSASUserDefinedCommand(const char* name, DXSASCommandUpdateFunction update,
                                       DXSASCommandExecuteFunction execute);

    CScene* GetScene() const { return m_scene; }
    CCamera* GetCamera() const { return m_camera; }
    ISceneNode* GetEyeNode() const { return m_eyeNode; }       // no reference added
    CDXSASEngine* GetDXSASEngine();                            // a reference added, or null
    const D3DVIEWPORT9& GetViewport() const { return m_viewport; }
    float GetAutoRotateSpeed() const { return m_autoRotateSpeed; }
    const float* GetLightDirection() const { return m_lightDirection; }
    const float* GetLightColour() const { return m_lightColour; }
    int32_t IsPanEnabled() const { return m_panEnabled; }
    int32_t IsRotateEnabled() const { return m_rotateEnabled; }
    int32_t IsAutoRotateEnabled() const { return m_autoRotateEnabled; }
    int32_t IsSceneExternal() const { return m_externalScene; }
    // The nodes the window holds a reference to (one entry per reference).
    const std::vector<ISceneNode*>& GetHeldNodes() const { return m_heldNodes; }
    std::vector<FloatRect>& GetRectangles() { return m_rectangles; }
    std::shared_ptr<ModelViewWindowLink> GetTaskLink() const { return m_link; }

protected:
    // The window's own scene: emptied, its root released, destroyed.
    void DestroyOwnScene();
    // A new own scene (clear colour opaque black) and its camera.
    void CreateOwnScene();
    // Drops every reference the window holds to scene nodes, except those to keep.
    void ReleaseHeldNodes(ISceneNode* keep);
    // Queued tasks find no window from here on (waits for one running now).
    void WithdrawTasks();

    CDXSASEngine* m_engine = nullptr;      // one reference; guarded by m_engineLock
    std::mutex m_engineLock;
    CScene* m_scene = nullptr;
    CCamera* m_camera = nullptr;           // the scene's
    ISceneNode* m_eyeNode = nullptr;       // one reference
    ICoreUnknown* m_extraObject = nullptr; // one reference
    float m_minDistance = 10.0f;
    float m_maxDistance = 500.0f;
    float m_autoRotateSpeed = 0.00062831852f;
    uint8_t m_invertUpperHalf = 1;
    std::vector<FloatRect> m_rectangles;
    uint8_t m_panEnabled = 0;
    uint8_t m_rotateEnabled = 1;
    uint8_t m_autoRotateEnabled = 1;
    uint8_t m_viewOption = 1;              // for derived windows
    float m_viewDistance = 170.0f;         // for derived windows
    float m_lightDirection[3] = {-1.0f, -1.0f, -1.0f};
    float m_lightColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_paused = 0;
    int32_t m_externalScene = 0;
    int32_t m_externalEyeNode = 0;
    D3DVIEWPORT9 m_viewport{0, 0, 0, 0, 0.0f, 1.0f};
    std::vector<ISceneNode*> m_heldNodes;  // one reference per entry
    bool m_panMode = false;
    bool m_orbitMode = false;
    std::shared_ptr<ModelViewWindowLink> m_link;
};
