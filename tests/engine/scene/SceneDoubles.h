// A scene, its model batches and its camera for tests of the draw manager (the scene issue
// builds the real ones): each records the calls it gets.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/CCamera.h"
#include "engine/scene/CModelBatch.h"
#include "engine/scene/CScene.h"

namespace bxtest {

class BatchDouble : public CModelBatch {
public:
    explicit BatchDouble(std::vector<std::string>* l) : log(l) {}
    LONG AddRef() override { return ++refs; }
    LONG Release() override { return --refs; }   // owned by the test
    void Unlock() override { log->push_back("unlock"); }
    void Reset() override { log->push_back("reset"); }
    ~BatchDouble() override = default;

    std::vector<std::string>* log;
    LONG refs = 1;
};

class CameraDouble : public CCamera {
public:
    void CopyToRenderCopy() override { ++copies; }
    int copies = 0;
};

class SceneDouble : public CScene {
public:
    explicit SceneDouble(std::vector<std::string>* l = nullptr) : log(l) {}
    ~SceneDouble() override
    {
        for (BatchDouble* b : batches) delete b;
    }
    uint32_t GetBatchCount() override { return static_cast<uint32_t>(batches.size()); }
    CModelBatch* GetBatch(uint32_t index) override
    {
        if (index >= batches.size()) return nullptr;
        batches[index]->AddRef();
        return batches[index];
    }
    CCamera* GetCamera() override { return &camera; }
    HRESULT BeginRender() override
    {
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
