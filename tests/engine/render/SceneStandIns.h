// Stand-ins for the scene services the hierarchy allocator uses: the material-slot table and
// the skinned-model working palette (the scene issue builds the real ones).
#pragma once

#include <cstdint>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/scene/CXFileMaterial.h"
#include "engine/scene/ISkinnedModelWorkingPalette.h"

namespace bxtest {

// What GetMaxRegisteredMaterialID answers.
void SetMaxRegisteredMaterialID(int32_t id);

class StandInPalette : public ISkinnedModelWorkingPalette, public CCoreRefCount {
public:
    bool QueryInterface(REFIID, void** out) override
    {
        if (out) *out = nullptr;
        return false;
    }
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }
    uint32_t GetSize() override { return capacity; }
    HRESULT SetSize(uint32_t count) override { capacity = count; return S_OK; }
    D3DXMATRIX* GetMatrix(uint32_t) override { return nullptr; }
    D3DXMATRIX* GetMatrices() override { return nullptr; }
    uint32_t GetCapacity() override { return capacity; }
    HRESULT Resize(uint32_t count) override
    {
        if (refuseResize) return E_OUTOFMEMORY;
        capacity = count;
        ++resizes;
        return S_OK;
    }

    uint32_t capacity = 0;
    int resizes = 0;
    bool refuseResize = false;
};

} // namespace bxtest
