// One pass of an effect technique.
#pragma once

#include "engine/render/CGFXEffectComponent9.h"

// Starts and ends one pass on the native effect. The native effect picks the pass by its index
// within the active technique, so these calls belong between the technique's Begin and End.
class CGFXEffectPass9 : public CGFXEffectComponent9<IGFXEffectPass, IGFXEffectPass9, IID_IGFXEffectPass9> {
public:
    CGFXEffectPass9() : CGFXEffectComponent9(GFXEC_PASS) {}
    void SetPassIndex(uint32_t index) { m_index = index; }

    // Uses the index, not the handle, yet BX_EFFECT_CALL still fails when no handle is bound.
    HRESULT BeginPass() override { BX_EFFECT_CALL(BeginPass(m_index)); }
    HRESULT EndPass() override { BX_EFFECT_CALL(EndPass()); }
    HRESULT GetDesc(GFXPassDesc* out) override;

private:
    uint32_t m_index = 0;   // within its technique
};
