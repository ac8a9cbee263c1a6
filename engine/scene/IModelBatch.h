// The interface of an instanced model batch: the instances of one model with one effect.
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"

class ISkinnedModel;
class IGFXEffectTechnique;
struct D3DXMATRIX;
struct D3DXVECTOR3;
struct D3DXCOLOR;

// {A18B2F48-DAA1-444A-9FBF-5E56D826CFB3}
inline constexpr GUID IID_IModelBatch = {0xa18b2f48, 0xdaa1, 0x444a, {0x9f, 0xbf, 0x5e, 0x56, 0xd8, 0x26, 0xcf, 0xb3}};

class IModelBatch : public ICoreUnknown {
public:
    // One copy of the model this frame; ignored while locked or before the batch is ready.
    virtual void AddInstance(const D3DXMATRIX* world, float alpha) = 0;
    virtual void SetModel(ISkinnedModel* model) = 0;
    virtual ISkinnedModel* GetModel() = 0;   // one reference, or null
    virtual void SetEffectFile(const char* name) = 0;
    virtual void Reserved(void* argument) = 0;
    virtual HRESULT BeginTechnique(IGFXEffectTechnique* technique) = 0;
    virtual HRESULT EndTechnique(IGFXEffectTechnique* technique) = 0;
    virtual void SetLightDirection(const D3DXVECTOR3* direction) = 0;
    virtual void SetLightDirection(float x, float y, float z) = 0;
    virtual void SetLightAmbient(const D3DXCOLOR* colour) = 0;
    virtual void SetLightAmbient(float r, float g, float b, float a) = 0;
    virtual void SetLightDiffuse(const D3DXCOLOR* colour) = 0;
    virtual void SetLightDiffuse(float r, float g, float b, float a) = 0;
    virtual void SetRimLight0Angle(float radians) = 0;
    virtual void SetRimLight1Angle(float radians) = 0;
    virtual bool IsReady() = 0;
    virtual uint32_t GetGeometrySetCount() = 0;
    // An index below the count draws only that set and answers the count; any other draws all and answers -1.
    virtual int32_t SelectGeometrySet(int32_t index) = 0;
    virtual int32_t GetGeometrySetAttribute(int32_t index) = 0;
};
