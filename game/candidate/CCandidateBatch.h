// The model batch of one candidate part: before each subset it sets the colour, texture or face
// picture of the subset's material channel, so one model file serves every look.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/CModelBatch.h"
#include "engine/scene/ModelBatchFactory.h"
#include "platform/d3d9/D3DXMath.h"

class CTextureWrapper;
class IGFXEffectParameter;

class CCandidateBatch : public CModelBatch, public ICandidateBatch {
public:
    // Material channels (the registered material names of the candidate models).
    enum Channel : int32_t {
        kHair = 0, kFacialHair = 1, kSkin = 2, kShirt = 3, kJacket = 4, kAccessory = 5, kPants = 6, kShoes = 7,
        kTransparency = 8, kEyeLeft = 9, kEyeRight = 10, kMouth = 11, kBeard = 12, kChannelCount = 13
    };
    enum Handle : int32_t {
        kMaterialColor, kTexDiffuse, kUseDiffuseTex, kLightPos0, kLightPos1, kLightDiffuse0, kLightDiffuse1, kTexScale,
        kTexClamped, kTexFlipped, kTexOffset, kViewInverse, kTexScaleMod, kHandleCount
    };
    static const char* const kHandleNames[kHandleCount];

    // How a subset of a channel is drawn: pass -1 skips it; pass 2 is the clamped face picture.
    struct SubsetMaterial {
        int32_t pass = -1;
        D3DXVECTOR4 colour{1, 1, 1, 1};
        CTextureWrapper* texture = nullptr;   // texDiffuse (passes 0 and 1) or texClamped (pass 2); no reference
        bool useTexture = false;
        D3DXVECTOR4 texScale{1, 1, 1, 1};
        D3DXVECTOR4 texScaleMod{0, 1, 0, 1};
        D3DXVECTOR4 texOffset{0, 0, 0, 0};
        bool flipped = false;
    };

    CCandidateBatch();

    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CModelBatch::AddRef(); }
    LONG Release() override { return CModelBatch::Release(); }
    LONG GetRefCount() override { return CModelBatch::GetRefCount(); }

    void SetMaterialColor(int32_t channel, float r, float g, float b, float a) override;
    void SetMaterialTexture(int32_t channel, CTextureWrapper* texture) override;
    void SetLightPos0(float x, float y, float z) override { m_lightPos0 = D3DXVECTOR4(x, y, z, 1); }
    void SetLightPos1(float x, float y, float z) override { m_lightPos1 = D3DXVECTOR4(x, y, z, 1); }
    void SetLightDiffuse0(float r, float g, float b) override { m_lightDiffuse0 = D3DXVECTOR4(r, g, b, 1); }
    void SetLightDiffuse1(float r, float g, float b) override { m_lightDiffuse1 = D3DXVECTOR4(r, g, b, 1); }
    void SetEyeLeftTexture(CTextureWrapper* texture) override { Hold(m_faceTextures[0], texture); }
    void SetEyeRightTexture(CTextureWrapper* texture) override { Hold(m_faceTextures[1], texture); }
    void SetMouthTexture(CTextureWrapper* texture) override { Hold(m_faceTextures[2], texture); }
    void SetEyeLeftTexScale(float x, float y) override { m_faceScales[0] = D3DXVECTOR4(x, y, 1, 1); }
    void SetEyeRightTexScale(float x, float y) override { m_faceScales[1] = D3DXVECTOR4(x, y, 1, 1); }
    void SetMouthTexScale(float x, float y) override { m_faceScales[2] = D3DXVECTOR4(x, y, 1, 1); }
    void SetEyeLeftTexOffset(float x, float y) override { m_faceOffsets[0] = D3DXVECTOR4(x, y, 0, 0); }
    void SetEyeRightTexOffset(float x, float y) override { m_faceOffsets[1] = D3DXVECTOR4(x, y, 0, 0); }
    void SetMouthTexOffset(float x, float y) override { m_faceOffsets[2] = D3DXVECTOR4(x, y, 0, 0); }
    void SetBearded(int32_t bearded) override { m_bearded = bearded != 0; }
    void SetMouthFlipped(int32_t flipped) { m_faceFlipped[2] = flipped != 0; }
    void SetEyeLeftFlipped(int32_t flipped) { m_faceFlipped[0] = flipped != 0; }
    void SetEyeRightFlipped(int32_t flipped) { m_faceFlipped[1] = flipped != 0; }
    void SetModelName(const char* name) { m_modelName = name ? name : ""; }

    // The model batch's binding, then the candidate parameters by name (a missing one is not set).
    HRESULT BindEffectParameters();
    // What the channel's subsets are drawn with, by the stored look and whether the effect has a
    // "texDiffuse" parameter.
    SubsetMaterial ChooseSubsetMaterial(int32_t channel, bool effectHasTexDiffuse) const;
    // Sets the lights, the view rotation and the channel's look; the pass to begin, or -1 to skip.
    int32_t SetSubsetMaterial(IGFXEffectTechnique* technique, int32_t channel);

    HRESULT InitEffectParameters() override { return BindEffectParameters(); }
    HRESULT BeginGeometrySet(IGFXEffectTechnique* technique, uint32_t set, int32_t attributeId) override;
    HRESULT EndGeometrySet(IGFXEffectTechnique* technique, uint32_t set, int32_t attributeId) override;
    CModelBatch* Clone() override;

    const D3DXVECTOR4& GetMaterialColor(int32_t channel) const { return m_colours[channel]; }
    CTextureWrapper* GetMaterialTexture(int32_t channel) const { return m_textures[channel]; }   // no reference added
    bool IsBearded() const { return m_bearded; }
    const D3DXVECTOR4& GetLightPos0() const { return m_lightPos0; }
    const D3DXVECTOR4& GetLightDiffuse1() const { return m_lightDiffuse1; }

protected:
    ~CCandidateBatch() override;
    bool BindsOwnDiffuse(int32_t) override { return true; }

private:
    static void Hold(CTextureWrapper*& slot, CTextureWrapper* texture);
    void DropHandles();

    D3DXVECTOR4 m_colours[kChannelCount];
    IGFXEffectParameter* m_handles[kHandleCount] = {};    // one reference each
    CTextureWrapper* m_textures[kChannelCount] = {};     // one reference each
    D3DXVECTOR4 m_lightPos0{0, 0, 0, 0};
    D3DXVECTOR4 m_lightPos1{0, 0, 0, 0};
    D3DXVECTOR4 m_lightDiffuse0{0, 0, 0, 0};
    D3DXVECTOR4 m_lightDiffuse1{0, 0, 0, 0};
    CTextureWrapper* m_faceTextures[3] = {};             // eye left, eye right, mouth; one reference each
    D3DXVECTOR4 m_faceScales[3] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    D3DXVECTOR4 m_faceOffsets[3] = {};
    bool m_bearded = false;
    bool m_faceFlipped[3] = {};
    std::string m_modelName;
    int32_t m_activePass = -1;   // the render thread's pass between a subset's begin and end
};

// A candidate batch for the model and effect with the look applied (colours and textures of
// channels 0-7; textures may be null); one reference, or null when out of memory.
CCandidateBatch* CreateCandidateBatch(const char* modelName, const char* effectFile, const D3DXVECTOR4* const colours[8],
                                      CTextureWrapper* const textures[8], CTextureWrapper* eyeLeft,
                                      CTextureWrapper* eyeRight, CTextureWrapper* mouth, const D3DXVECTOR2& eyeLeftScale,
                                      const D3DXVECTOR2& eyeRightScale, const D3DXVECTOR2& mouthScale, bool mouthFlipped,
                                      bool eyeLeftFlipped, bool eyeRightFlipped, const D3DXVECTOR2& eyeLeftOffset,
                                      const D3DXVECTOR2& eyeRightOffset, const D3DXVECTOR2& mouthOffset, bool bearded);
// The model-batch factory's form: the look's fields in the order above (textures 8-10 the eye
// and mouth pictures, the first group of six the scales, the second the offsets).
CModelBatch* CreateCandidateBatchFromLook(const CandidateBatchLook& look);
