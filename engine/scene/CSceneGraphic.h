// The skinned-model node of the candidate scenes: two point lights, per-attribute textures and
// draw switches, and the technique pass each material attribute is drawn with.
#pragma once

#include "engine/scene/CSkinnedModelNode.h"
#include "engine/scene/ISceneGraphic.h"

class CSceneGraphic : public ISceneGraphic, public CSkinnedModelNode {
public:
    enum GraphicParameter { kLightPos0, kLightPos1, kLightDiffuse0, kLightDiffuse1, kViewInverse, kGraphicWorld,
                            kGraphicParameterCount };

    CSceneGraphic();
    ~CSceneGraphic() override;

    // ISceneGraphic answers with the whole object; every other id goes to the skinned-model node.
    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CSkinnedModelNode::AddRef(); }
    LONG Release() override { return CSkinnedModelNode::Release(); }
    LONG GetRefCount() override { return CSkinnedModelNode::GetRefCount(); }

    void SetLightPosition0(float x, float y, float z) override;
    void SetLightPosition1(float x, float y, float z) override;
    const D3DXVECTOR4& GetLightPosition(int index) const { return m_lightPosition[index & 1]; }
    void SetLightDiffuse0(float r, float g, float b, float a) override;
    void SetLightDiffuse1(float r, float g, float b, float a) override;
    const D3DXVECTOR4& GetLightColour(int index) const { return m_lightColour[index & 1]; }
    void SetDrawAttribute1(int32_t on) override;
    void SetDrawAttribute2(int32_t on) override;
    void SetAttribute4Texture(CTextureWrapper* texture) override { Hold(4, texture); }
    void SetAttribute7Texture(CTextureWrapper* texture) override { Hold(7, texture); }
    void SetAttribute3Texture(CTextureWrapper* texture) override { Hold(3, texture); }
    void SetAttribute6Texture(CTextureWrapper* texture) override { Hold(6, texture); }
    void SetAttribute8Texture(CTextureWrapper* texture) override { Hold(8, texture); }
    // The texture an attribute id draws with (no reference added), or null.
    CTextureWrapper* GetAttributeTexture(uint32_t attributeId) const
    {
        return attributeId < kTextureSlots ? m_textures[attributeId] : nullptr;
    }
    int32_t GetDrawAttribute1() const { return m_drawAttribute1; }
    int32_t GetDrawAttribute2() const { return m_drawAttribute2; }

    HRESULT InitEffectParameters() override;
    // Chooses the pass for the attribute (0, or 1 for ids 3 to 8), binds that attribute's texture
    // to "texDiffuse" and sets the lights; E_FAIL for a switched-off or texture-less attribute.
    HRESULT BeginMaterial(uint32_t attributeId, IGFXEffectTechnique* technique) override;
    HRESULT EndMaterial(uint32_t attributeId, IGFXEffectTechnique* technique) override;

    // The pass an attribute id is drawn with.
    static uint32_t PassFor(uint32_t attributeId) { return attributeId >= 3 && attributeId <= 8 ? 1 : 0; }

private:
    static constexpr uint32_t kTextureSlots = 9;   // indexed by attribute id; 3, 4, 6, 7 and 8 used
    void Hold(uint32_t attributeId, CTextureWrapper* texture);   // under the node's lock
    bool BindDiffuse(uint32_t attributeId);
    void ReleaseGraphicHandles();

    IGFXEffectParameter* m_graphicParameters[kGraphicParameterCount] = {};   // one reference each
    D3DXVECTOR4 m_lightPosition[2] = {};
    D3DXVECTOR4 m_lightColour[2] = {};
    CTextureWrapper* m_textures[kTextureSlots] = {};   // one reference each
    int32_t m_drawAttribute1 = 0;
    int32_t m_drawAttribute2 = 0;
};
