// The model batch of one kind of map object: sets its colours, textures and lights as effect
// parameters for each material it draws; bit 0 of its flags makes it an outline batch.
#pragma once

#include "engine/scene/CModelBatch.h"
#include "engine/scene/IGameObjectBatch.h"

class CGameObjectBatch : public CModelBatch, public IGameObjectBatch {
public:
    static constexpr uint32_t kOutline = 1u;
    static constexpr int32_t kSlots = 9;

    explicit CGameObjectBatch(uint32_t flags);

    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CModelBatch::AddRef(); }
    LONG Release() override { return CModelBatch::Release(); }
    LONG GetRefCount() override { return CModelBatch::GetRefCount(); }

    HRESULT InitEffectParameters() override;
    HRESULT BeginGeometrySet(IGFXEffectTechnique* technique, uint32_t set, int32_t attributeId) override;
    HRESULT EndGeometrySet(IGFXEffectTechnique* technique, uint32_t set, int32_t attributeId) override;
    CModelBatch* Clone() override;

    void SetColor(int32_t index, float r, float g, float b, float a) override;
    void SetTexture(int32_t index, CTextureWrapper* texture) override;
    void SetLightPosition0(const D3DXVECTOR3* position) override;
    const D3DXVECTOR4* GetLightPosition0() override { return &m_lightPosition0; }
    void SetLightPosition1(const D3DXVECTOR3* position) override;
    const D3DXVECTOR4* GetLightPosition1() override { return &m_lightPosition1; }
    void SetLightDiffuse0(const D3DXVECTOR3* colour) override;
    const D3DXVECTOR4* GetLightDiffuse0() override { return &m_lightDiffuse0; }
    void SetLightDiffuse1(const D3DXVECTOR3* colour) override;
    const D3DXVECTOR4* GetLightDiffuse1() override { return &m_lightDiffuse1; }

    bool IsOutline() const { return (m_objectFlags & kOutline) != 0; }
    uint32_t GetObjectFlags() const { return m_objectFlags; }
    const D3DXVECTOR4& GetColor(int32_t index) const { return m_colours[index]; }
    CTextureWrapper* GetTexture(int32_t index) const { return m_textures[index]; }   // no reference added

protected:
    ~CGameObjectBatch() override;
    bool BindsOwnDiffuse(int32_t attributeId) override;

private:
    enum Handle : int32_t {
        kMaterialColor, kUseDiffuseTex, kLightPos0, kLightPos1, kLightDiffuse0, kLightDiffuse1, kLightIntensity,
        kSpecularExponent, kTexScale, kTexClamped, kTexFlipped, kTexOffset, kViewInverse, kHandleCount
    };
    static const char* const kHandleNames[kHandleCount];
    void DropHandles();

    uint32_t m_objectFlags;
    D3DXVECTOR4 m_colours[kSlots];
    CTextureWrapper* m_textures[kSlots] = {};   // one reference each
    D3DXVECTOR4 m_lightPosition0{0, 0, 0, 0};
    D3DXVECTOR4 m_lightPosition1{0, 0, 0, 0};
    D3DXVECTOR4 m_lightDiffuse0{0, 0, 0, 0};
    D3DXVECTOR4 m_lightDiffuse1{0, 0, 0, 0};
    float m_lightIntensity = 1.0f;
    float m_specularExponent = 155.0f;
    IGFXEffectParameter* m_handles[kHandleCount] = {};   // one reference each
};

// A game-object batch with the effect file, colours 0 and 2 := a, 1 := b and texture 2; one
// reference, or null when out of memory.
CGameObjectBatch* CreateGameObjectBatch(uint32_t flags, const char* effectFile, const D3DXVECTOR4* a,
                                        const D3DXVECTOR4* b, CTextureWrapper* texture);
// The colour as a 32-bit ARGB value: each component clamped to 0..1, scaled by 255 and rounded.
uint32_t PackColor(const D3DXVECTOR4& colour);
