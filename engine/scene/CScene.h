// The scene: the only implementation of IScene. Its constructor registers it with the draw
// manager and its destructor unregisters it.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/foundation/RecursiveLock.h"
#include "engine/scene/CFrustum.h"
#include "engine/scene/IScene.h"

class CScene;

// One distance fade: steps its fade value towards 0 while the camera is zoomed out past the
// threshold, and towards 1 otherwise, at 2 per second.
struct DistanceFadeCalculator {
    float fade = 1.0f;
    float threshold = 0.5f;
    CScene* scene = nullptr;
    void Step(float seconds);
};

// Built and changed on the main thread. The node tree has no lock: the draw manager's traversal
// reads it when it prepares a frame. The batch list is shared with the render thread and guarded
// by the batch lock, which exists only when the draw manager renders on its own thread. The
// scene reaches the draw manager's registry, and so the render thread, only once it is whole;
// the current camera may be switched while the render thread reads it.
class CScene : public IScene {
public:
    CScene();
    ~CScene() override;

    HRESULT Update(float seconds) override;
    bool IsDirty() override;
    HRESULT BeginRender() override;
    HRESULT Render() override;
    HRESULT RenderBatches() override;
    HRESULT EndRender() override;
    ISceneNode* GetRootNode() override { return m_root; }
    HRESULT AddNode(ISceneNode* node) override;
    HRESULT RemoveAllNodes() override;
    HRESULT ReleaseRootNode() override;
    void SetFlags(uint32_t flags) override { m_flags = flags; }
    uint32_t GetFlags() override { return m_flags; }
    int32_t AddCamera(CCamera* camera) override;
    void SetActiveCamera(int32_t index) override;
    void SetCamera(CCamera* camera) override;
    CCamera* GetCamera() override { return m_camera.load(); }
    CCamera* GetRenderCamera() override;
    HRESULT SetClearColor(float r, float g, float b, float a) override;
    float* GetClearColor(float out[4]) override;
    void AddDeferredNode(ISceneNode* node) override { m_deferred.push_back(node); }
    // The creator's reference goes; the scene is deleted, on whichever thread lets go last, once
    // no draw tree holds it.
    void Destroy() override { Release(); }
    // Draw-manager nodes that name the scene hold it (from 1, the creator's).
    LONG AddRef() { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    LONG Release();
    void SetSortDeferred(int32_t on) override { m_sortDeferred = on; }
    int32_t GetSortDeferred() override { return m_sortDeferred; }
    int32_t GetPolyCount() override { return m_polyCount; }
    int32_t AddPolyCount(int32_t count) override;
    void SetReportPolyCounts(int32_t on) override { m_reportPolyCounts = on; }
    int32_t GetReportPolyCounts() override { return m_reportPolyCounts; }
    CFrustum* GetFrustum() override { return &m_frustum; }
    void UpdateFrustum() override;
    // A batch already in the list changes nothing; otherwise it is reset, unlocked, held and
    // sorted in by render order, highest first.
    void AddBatch(ISceneNodeBatch* batch) override;
    void RemoveBatch(ISceneNodeBatch* batch) override;
    ISceneNodeBatch* GetBatch(uint32_t index) override;
    uint32_t GetBatchCount() override;
    void RemoveAllBatches() override;
    // Every batch unlocked and emptied: a frame, or a picture, starts from empty batches.
    void ResetBatches();
    // A whole picture into the current render target, as the draw manager draws a frame: empty
    // batches, the walk (clearing the target, filling the batches), the batches inside the
    // device's scene bracket, empty batches again. The flags are kept.
    HRESULT RenderWithBatches();
    void SetBatchesEnabled(int32_t on) override { m_batchesEnabled = on; }
    // Frees the old calculators and makes count new ones (fade 1, threshold 0.5).
    void SetFadeCalculatorCount(uint32_t count) override;
    void SetFadeThreshold(uint32_t index, float threshold) override;
    void SetFade(uint32_t index, float fade) override;
    float GetFadeThreshold(uint32_t index) override;
    float GetFade(uint32_t index) override;
    uint32_t GetFadeCalculatorCount() override { return m_fadeCount; }
    float GetLastElapsed() override { return m_lastElapsed; }
    float GetTotalTime() override { return m_totalTime; }
    void SetOwner(void* owner) override { m_owner = owner; }
    void* GetOwner() override { return m_owner; }
    void SortDeferredNodes() override;

    // The nodes the scene's own walk set aside in this pass (no references).
    const std::vector<ISceneNode*>& GetDeferredNodes() const { return m_deferred; }
    // Whether the batch list is guarded (the draw manager rendered on its own thread when the
    // scene was made).
    bool HasBatchLock() const { return m_batchLock != nullptr; }

    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

protected:
    // A scene the draw manager does not know: no registration, no singletons made, no batch
    // lock. For objects that stand in for a scene where a real one is not wanted.
    struct Unregistered {};
    explicit CScene(Unregistered);

private:
    void Construct(bool registered);
    HRESULT UpdateNode(ISceneNode* node, float seconds);
    HRESULT DrawNode(ISceneNode* node, const CFrustum* frustum);

    std::atomic<LONG> m_refs{1};
    ISceneNode* m_root = nullptr;              // one reference
    std::atomic<CCamera*> m_camera{nullptr};   // current; not counted
    CFrustum m_frustum{};
    uint32_t m_flags = 0;
    int32_t m_polyCount = 0;
    int32_t m_sortDeferred = 0;
    std::vector<CCamera*> m_cameras;           // owned
    std::vector<ISceneNode*> m_deferred;       // no references
    float m_clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_reportPolyCounts = 0;
    DistanceFadeCalculator* m_fades = nullptr; // owned array
    uint32_t m_fadeCount = 0;
    float m_totalTime = 0.0f;
    float m_lastElapsed = 0.0f;
    int32_t m_batchesEnabled = 1;
    std::vector<ISceneNodeBatch*> m_batches;   // one reference each
    void* m_owner = nullptr;
    RecursiveLock* m_batchLock = nullptr;      // owned; only when rendering is threaded
    bool m_registered = false;
    bool m_pushed = false;                     // BeginRender pushed a world and a state
};

// A new scene, or null when memory runs out.
CScene* CreateScene();
