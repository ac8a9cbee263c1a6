// A three-dimensional scene: one node tree under "Root", the cameras it is seen through, the
// batches drawn beside the tree, culling, distance fades and per-pass counters.
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

class CCamera;
class ISceneNode;
class ISceneNodeBatch;
struct CFrustum;

// The creator lets go of the scene with Destroy; a draw tree that names the scene holds it too
// (CScene's own count), so the render thread never draws a scene its window has deleted.
class IScene {
public:
    // Camera, fade calculators, batches (a batch held only by the scene and the registry is
    // dropped), then the node tree with invalid bounds rebuilt bottom-up.
    virtual HRESULT Update(float seconds) = 0;
    virtual bool IsDirty() = 0;
    // Resets the pass counters and the scene's deferred list, clears (flags bit 0), applies the
    // render camera, pushes an identity world and depth writes on, and begins the renderer's
    // scene (flags bit 1).
    virtual HRESULT BeginRender() = 0;
    // The scene's own walk: BeginRender, the culled tree, the deferred sort, EndRender.
    virtual HRESULT Render() = 0;
    virtual HRESULT RenderBatches() = 0;
    virtual HRESULT EndRender() = 0;
    virtual ISceneNode* GetRootNode() = 0;   // no reference added
    virtual HRESULT AddNode(ISceneNode* node) = 0;
    virtual HRESULT RemoveAllNodes() = 0;
    virtual HRESULT ReleaseRootNode() = 0;
    virtual void SetFlags(uint32_t flags) = 0;
    virtual uint32_t GetFlags() = 0;
    virtual int32_t AddCamera(CCamera* camera) = 0;   // the scene owns it; -1 for null
    virtual void SetActiveCamera(int32_t index) = 0;
    virtual void SetCamera(CCamera* camera) = 0;      // not owned
    virtual CCamera* GetCamera() = 0;
    virtual CCamera* GetRenderCamera() = 0;
    virtual HRESULT SetClearColor(float r, float g, float b, float a) = 0;
    virtual float* GetClearColor(float out[4]) = 0;
    virtual void AddDeferredNode(ISceneNode* node) = 0;
    virtual void Destroy() = 0;   // the creator's reference
    virtual void SetSortDeferred(int32_t on) = 0;
    virtual int32_t GetSortDeferred() = 0;
    virtual int32_t GetPolyCount() = 0;
    virtual int32_t AddPolyCount(int32_t count) = 0;
    virtual void SetReportPolyCounts(int32_t on) = 0;
    virtual int32_t GetReportPolyCounts() = 0;
    virtual CFrustum* GetFrustum() = 0;
    virtual void UpdateFrustum() = 0;
    virtual void AddBatch(ISceneNodeBatch* batch) = 0;
    virtual void RemoveBatch(ISceneNodeBatch* batch) = 0;
    virtual ISceneNodeBatch* GetBatch(uint32_t index) = 0;   // one reference added; null out of range
    virtual uint32_t GetBatchCount() = 0;
    virtual void RemoveAllBatches() = 0;
    virtual void SetBatchesEnabled(int32_t on) = 0;
    virtual void SetFadeCalculatorCount(uint32_t count) = 0;
    virtual void SetFadeThreshold(uint32_t index, float threshold) = 0;
    virtual void SetFade(uint32_t index, float fade) = 0;
    virtual float GetFadeThreshold(uint32_t index) = 0;   // 0 out of range
    virtual float GetFade(uint32_t index) = 0;            // 1 out of range
    virtual uint32_t GetFadeCalculatorCount() = 0;
    virtual float GetLastElapsed() = 0;
    virtual float GetTotalTime() = 0;
    virtual void SetOwner(void* owner) = 0;
    virtual void* GetOwner() = 0;
    virtual ~IScene() = default;
    // Nearest along the view direction first.
    virtual void SortDeferredNodes() = 0;
};
