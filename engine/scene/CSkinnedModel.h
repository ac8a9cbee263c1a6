// A loaded skinned model shared by every node that shows it: file, hierarchy, palette and box.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/scene/ISkinnedModel.h"

class CSkinnedModel : public ISkinnedModel, public CCoreRefCount {
public:
    CSkinnedModel(const char* name, const char* fileName);
    ~CSkinnedModel() override;

    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }
    void SetName(const char* name) override { m_name = name ? name : ""; }
    const char* GetName() override { return m_name.c_str(); }
    void SetFileName(const char* name) override { m_fileName = name ? name : ""; }
    const char* GetFileName() override { return m_fileName.c_str(); }
    void SetWorkingPalette(ISkinnedModelWorkingPalette* palette) override;
    ISkinnedModelWorkingPalette* GetWorkingPalette() override;
    HRESULT Load() override;
    CFrameHierarchyWrapper* GetFrameHierarchy() override;
    void GetBoundingBox(CBoundBox* out) override;
    uint32_t GetPaletteSize() override;
    D3DXMATRIX* GetPaletteMatrix(uint32_t index) override;
    D3DXMATRIX* GetPaletteMatrices() override;
    HRESULT CalcBoundingBox() override;

private:
    void QueueBoxTask();
    void MergeFrameBoxes(IGFXTransformFrame* frame, CBoundBox& box);

    CFrameHierarchyWrapper* m_hierarchy = nullptr;      // one reference
    std::string m_name;
    std::string m_fileName;
    ISkinnedModelWorkingPalette* m_palette = nullptr;   // one reference
    // The model is shared: the render thread's box task computes the box while a figure on the
    // game's thread reads it. The box is made aside and stored whole, and one computation runs at
    // a time (each locks the meshes' vertices). Only the thread that draws walks the frames: their
    // counts, the meshes' lock counts and the combined transforms change under a draw.
    std::mutex m_boxLock;
    CBoundBox m_box;   // guarded by m_boxLock
    std::atomic<bool> m_boxTaskQueued{false};   // a box task is queued and has not stored the box yet
};
