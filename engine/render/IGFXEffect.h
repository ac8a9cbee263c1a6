// The engine's effects: an effect file's techniques, their passes and its parameters and
// annotations, each an object of its own, with their Direct3D 9 access views.
#pragma once

#include <cstdint>

#include "engine/render/GFXTypes.h"
#include "engine/render/ICoreUnknown.h"
#include "platform/d3d9/D3DXEffect.h"

class IGFXTexture;

// {D974FC24-1864-47CE-A040-FF14A918BB5C}
inline constexpr GUID IID_IGFXEffect9 = {0xd974fc24, 0x1864, 0x47ce, {0xa0, 0x40, 0xff, 0x14, 0xa9, 0x18, 0xbb, 0x5c}};
// {8213D9B1-73C9-46CD-9A15-88E8300DE9D0}
inline constexpr GUID IID_IGFXEffectParameter9 = {0x8213d9b1, 0x73c9, 0x46cd, {0x9a, 0x15, 0x88, 0xe8, 0x30, 0x0d, 0xe9, 0xd0}};
// {E362DB68-19DF-4EB8-AC3A-704B3520D6C9}
inline constexpr GUID IID_IGFXEffectPass9 = {0xe362db68, 0x19df, 0x4eb8, {0xac, 0x3a, 0x70, 0x4b, 0x35, 0x20, 0xd6, 0xc9}};
// {EDD4F220-4FE5-482F-A8EB-7F7127CA7E18}
inline constexpr GUID IID_IGFXEffectTechnique9 = {0xedd4f220, 0x4fe5, 0x482f, {0xa8, 0xeb, 0x7f, 0x71, 0x27, 0xca, 0x7e, 0x18}};

// Component kinds.
enum GFXEffectComponentKind : int32_t { GFXEC_PARAMETER = 2, GFXEC_PASS = 3, GFXEC_TECHNIQUE = 4 };

// Technique begin flag: select the technique without beginning it.
inline constexpr uint32_t GFXFX_SELECT_ONLY = 0x100;

class IGFXEffectComponent : public ICoreUnknown {
public:
    ~IGFXEffectComponent() override = default;
    virtual void SetName(const char* name) = 0;   // copied; empty or null clears it
    virtual const char* GetName() = 0;            // never null
    virtual int32_t GetComponentKind() = 0;
};

// A parameter or annotation. Typed operations take the native operation's arguments minus the
// handle and return its code; without an owning effect or handle they answer E_FAIL.
class IGFXEffectParameter : public IGFXEffectComponent {
public:
    virtual int32_t GetParameterType() = 0;   // engine parameter type; 0 for annotations
    virtual HRESULT GetDesc(GFXParameterDesc* out) = 0;
    virtual HRESULT GetValue(void* data, uint32_t bytes) = 0;
    virtual HRESULT SetValue(const void* data, uint32_t bytes) = 0;
    virtual HRESULT GetBool(BOOL* value) = 0;
    virtual HRESULT GetBoolArray(BOOL* values, uint32_t count) = 0;
    virtual HRESULT GetFloat(float* value) = 0;
    virtual HRESULT GetFloatArray(float* values, uint32_t count) = 0;
    virtual HRESULT GetInt(INT* value) = 0;
    virtual HRESULT GetIntArray(INT* values, uint32_t count) = 0;
    virtual HRESULT GetMatrix(D3DXMATRIX* value) = 0;
    virtual HRESULT GetMatrixArray(D3DXMATRIX* values, uint32_t count) = 0;
    virtual HRESULT GetMatrixPointerArray(D3DXMATRIX** values, uint32_t count) = 0;
    virtual HRESULT GetMatrixTranspose(D3DXMATRIX* value) = 0;
    virtual HRESULT GetMatrixTransposeArray(D3DXMATRIX* values, uint32_t count) = 0;
    virtual HRESULT GetMatrixTransposePointerArray(D3DXMATRIX** values, uint32_t count) = 0;
    virtual HRESULT GetString(const char** value) = 0;
    // A new texture object (one reference) for the parameter's texture; null when it has none.
    virtual HRESULT GetTexture(IGFXTexture** texture) = 0;
    virtual HRESULT GetVector(D3DXVECTOR4* value) = 0;
    virtual HRESULT GetVectorArray(D3DXVECTOR4* values, uint32_t count) = 0;
    virtual HRESULT SetBool(BOOL value) = 0;
    virtual HRESULT SetBoolArray(const BOOL* values, uint32_t count) = 0;
    virtual HRESULT SetFloat(float value) = 0;
    virtual HRESULT SetFloatArray(const float* values, uint32_t count) = 0;
    virtual HRESULT SetInt(INT value) = 0;
    virtual HRESULT SetIntArray(const INT* values, uint32_t count) = 0;
    virtual HRESULT SetMatrix(const D3DXMATRIX* value) = 0;
    virtual HRESULT SetMatrixArray(const D3DXMATRIX* values, uint32_t count) = 0;
    virtual HRESULT SetMatrixPointerArray(const D3DXMATRIX** values, uint32_t count) = 0;
    virtual HRESULT SetMatrixTranspose(const D3DXMATRIX* value) = 0;
    virtual HRESULT SetMatrixTransposeArray(const D3DXMATRIX* values, uint32_t count) = 0;
    virtual HRESULT SetMatrixTransposePointerArray(const D3DXMATRIX** values, uint32_t count) = 0;
    virtual HRESULT SetString(const char* value) = 0;
    virtual HRESULT SetTexture(IGFXTexture* texture) = 0;   // null clears the parameter's texture
    virtual HRESULT SetVector(const D3DXVECTOR4* value) = 0;
    virtual HRESULT SetVectorArray(const D3DXVECTOR4* values, uint32_t count) = 0;
};

class IGFXEffectPass : public IGFXEffectComponent {
public:
    virtual HRESULT BeginPass() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT GetDesc(GFXPassDesc* out) = 0;
};

class IGFXEffectTechnique : public IGFXEffectComponent {
public:
    // Selects the technique and begins it (flags: engine effect state flags, or
    // GFXFX_SELECT_ONLY to select without beginning).
    virtual HRESULT Begin(uint32_t flags) = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT GetDesc(GFXTechniqueDesc* out) = 0;
    virtual IGFXEffectPass* GetPass(uint32_t index, bool addRef) = 0;
    virtual uint32_t GetPassCount() = 0;
    virtual HRESULT CommitChanges() = 0;
};

class IGFXEffectParameter9 : public ICoreUnknown {
public:
    virtual D3DXHANDLE GetHandle() = 0;
    virtual void DetachEffect() = 0;   // drops the reference to the owning effect
};
class IGFXEffectPass9 : public ICoreUnknown {
public:
    virtual D3DXHANDLE GetHandle() = 0;
    virtual void DetachEffect() = 0;
};
class IGFXEffectTechnique9 : public ICoreUnknown {
public:
    virtual D3DXHANDLE GetHandle() = 0;
    virtual void DetachEffect() = 0;   // and the passes'
};

// Components are built on first request of each list and kept for the effect's life; they
// hold the effect, so the owner calls ReleaseComponents before its last release.
class IGFXEffect : public ICoreUnknown {
public:
    ~IGFXEffect() override = default;
    virtual void ReleaseComponents() = 0;
    virtual HRESULT GetDesc(GFXEffectDesc* out) = 0;
    // A new annotation object of the component (null: of the effect itself), not kept.
    virtual IGFXEffectParameter* GetAnnotation(IGFXEffectComponent* component, uint32_t index) = 0;
    virtual IGFXEffectParameter* GetAnnotationByName(IGFXEffectComponent* component, const char* name) = 0;
    virtual IGFXEffectParameter* GetParameter(uint32_t index) = 0;          // one reference
    virtual IGFXEffectParameter* GetParameterByName(const char* name) = 0;  // ignoring case; one reference
    virtual HRESULT GetParameterDesc(IGFXEffectParameter* parameter, GFXParameterDesc* out) = 0;
    virtual IGFXEffectTechnique* GetTechnique(uint32_t index) = 0;
    virtual IGFXEffectTechnique* GetTechniqueByName(const char* name) = 0;
    // The technique after the given one (null: the first), matched by name ignoring case.
    virtual HRESULT FindNextTechnique(IGFXEffectTechnique* technique, IGFXEffectTechnique** out) = 0;
    virtual IGFXEffectTechnique* GetCurrentTechnique() = 0;
    virtual HRESULT GetTechniqueDesc(IGFXEffectTechnique* technique, GFXTechniqueDesc* out) = 0;
    virtual HRESULT ValidateTechnique(IGFXEffectTechnique* technique) = 0;
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

class IGFXEffect9 : public ICoreUnknown {
public:
    virtual ID3DXEffect* GetNativeEffect() = 0;   // one reference
};
