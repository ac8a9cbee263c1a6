// Which effect texture is bound to each colour slot of the device and which depth surface is
// bound, so that the engine can give an outer effect its targets back; and the texture format
// names of effect annotations.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"

class CDXSASTexture;
class CSurfaceWrapper;

class CDXSASRenderTargetSet : public CCoreRefCount {
public:
    // Sized from the device's simultaneous render targets; without a draw manager, or on a
    // device with none, the set has no slots and refuses every target.
    CDXSASRenderTargetSet();
    ~CDXSASRenderTargetSet() override;
    CDXSASRenderTargetSet(const CDXSASRenderTargetSet&) = delete;
    CDXSASRenderTargetSet& operator=(const CDXSASRenderTargetSet&) = delete;

    uint32_t GetSlotCount() const { return m_slotCount; }
    // 1, or 0 with its text (no slots, index out of range); the set holds a reference.
    int32_t SetTextureTarget(uint32_t slot, CDXSASTexture* texture);
    CDXSASTexture* GetTextureTarget(uint32_t slot);   // a reference added, or null
    void SetDepthTarget(CSurfaceWrapper* depth);
    CSurfaceWrapper* GetDepthTarget();    // a reference added, or null
    // Every slot and the depth target of other (null: all emptied).
    void CopyFrom(CDXSASRenderTargetSet* other);
    void ReleaseTargets();

private:
    uint32_t m_slotCount = 0;
    bool m_hasArray = false;
    std::vector<CDXSASTexture*> m_targets;            // one reference each
    CSurfaceWrapper* m_depth = nullptr;   // one reference
};

// The Direct3D 9 format of a name of the table (without regard to case); 0 for any other.
uint32_t GetDXSASTextureFormatFromString(const char* name);
