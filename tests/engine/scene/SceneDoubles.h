// A scene, its batches and its camera for tests of the draw manager: each records the calls it
// gets. The scene double is a scene the draw manager does not know until the test registers it.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/CCamera.h"
#include "engine/scene/ISceneNodeBatch.h"
#include "engine/scene/CScene.h"

namespace bxtest {

class BatchDouble : public ISceneNodeBatch {
public:
    explicit BatchDouble(std::vector<std::string>* l) : log(l) {}
    bool QueryInterface(REFIID, void**) override { return false; }
    LONG AddRef() override { return ++refs; }
    LONG Release() override { return --refs; }   // owned by the test
    LONG GetRefCount() override { return refs; }
    HRESULT Initialize(CScene*) override { return S_OK; }
    HRESULT Render(CScene*) override
    {
        // The render order goes into the text so that the log tells batches apart.
        log->push_back("render " + std::to_string(order));
        return S_OK;
    }
    HRESULT AdvanceTime(float) override { return S_OK; }
    void SetId(int32_t v) override { id = v; }
    int32_t GetId() override { return id; }
    int32_t GetMode() override { return 0; }
    void Unlock() override
    {
        locked = false;
        log->push_back("unlock");
    }
    void Reset() override { log->push_back("reset"); }
    // Update locks the batch and it stays locked until Unlock, so a test can see whether the two
    // calls were paired.
    void Update() override { locked = true; }
    bool IsLocked() override { return locked; }
    bool IsEmpty() override { return false; }
    void SetVisible(bool v) override { visible = v; }
    bool IsVisible() override { return visible; }
    void SetRenderOrder(int32_t v) override { order = v; }
    int32_t GetRenderOrder() override { return order; }
    void SetFlags(uint32_t) override {}
    uint32_t GetFlags() override { return 0; }
    ~BatchDouble() override = default;

    std::vector<std::string>* log;
    LONG refs = 1;
    int32_t id = -1;
    int32_t order = 0;
    bool locked = false;
    bool visible = true;
};

class CameraDouble : public CCamera {
public:
    void CopyToRenderCopy() override { ++copies; }
    int copies = 0;
};

class SceneDouble : public CScene {
public:
    explicit SceneDouble(std::vector<std::string>* l = nullptr) : CScene(Unregistered{}), log(l) {}
    ~SceneDouble() override
    {
        // Deletes the batches whatever their counts say, so no pointer from GetBatch may be used
        // after the scene has gone.
        for (BatchDouble* b : batches) delete b;
    }
    uint32_t GetBatchCount() override { return static_cast<uint32_t>(batches.size()); }
    ISceneNodeBatch* GetBatch(uint32_t index) override
    {
        if (index >= batches.size()) return nullptr;
        // The caller receives a reference and has to release it; an index past the end gives null
        // and adds none.
        batches[index]->AddRef();
        return batches[index];
    }
    // The camera is a member handed out without a reference, so the pointer is good as long as the
    // scene lives.
    CCamera* GetCamera() override { return &camera; }
    HRESULT BeginRender() override
    {
        // The scene may be built without a log, unlike a batch, which writes to its own unchecked.
        if (log) log->push_back("begin scene");
        return S_OK;
    }
    HRESULT EndRender() override
    {
        if (log) log->push_back("end scene");
        return S_OK;
    }
    int32_t GetPolyCount() override { return polygons; }
    int32_t GetReportPolyCounts() override { return report; }

    std::vector<std::string>* log;
    std::vector<BatchDouble*> batches;   // owned
    CameraDouble camera;
    int32_t polygons = 0;
    int32_t report = 0;
};

} // namespace bxtest
