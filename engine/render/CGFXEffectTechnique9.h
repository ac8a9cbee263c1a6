// One technique of an effect with its passes.
#pragma once

#include <vector>

#include "engine/render/CGFXEffectComponent9.h"

class CGFXEffectTechnique9
    : public CGFXEffectComponent9<IGFXEffectTechnique, IGFXEffectTechnique9, IID_IGFXEffectTechnique9> {
public:
    CGFXEffectTechnique9() : CGFXEffectComponent9(GFXEC_TECHNIQUE) {}
    ~CGFXEffectTechnique9() override;

    // Appends a pass; the technique keeps the caller's reference.
    void AddPass(IGFXEffectPass* pass) { m_passes.push_back(pass); }

    HRESULT Begin(uint32_t flags) override;
    HRESULT End() override;
    HRESULT GetDesc(GFXTechniqueDesc* out) override;
    IGFXEffectPass* GetPass(uint32_t index, bool addRef) override;
    uint32_t GetPassCount() override { return static_cast<uint32_t>(m_passes.size()); }
    HRESULT CommitChanges() override { return m_effect ? m_effect->CommitChanges() : E_FAIL; }
    void DetachEffect() override;

private:
    std::vector<IGFXEffectPass*> m_passes;   // one reference each
};
