// A parameter or annotation of an effect.
#pragma once

#include "engine/render/CGFXEffectComponent9.h"

// Gives typed read and write access to one effect parameter or annotation by forwarding to the
// native effect with the stored handle. Most bodies are a single BX_EFFECT_CALL, which fetches the
// native effect, runs the call, releases the effect and returns the result itself. Bind must
// therefore come first, and after DetachEffect these calls return E_FAIL without touching their
// output. Textures and descriptions need conversion or the owning effect, so they are implemented
// separately.
class CGFXEffectParameter9
    : public CGFXEffectComponent9<IGFXEffectParameter, IGFXEffectParameter9, IID_IGFXEffectParameter9> {
public:
    // Annotations are built from this class too and so report the same component kind as
    // parameters.
    CGFXEffectParameter9() : CGFXEffectComponent9(GFXEC_PARAMETER) {}
    // Only stores the number for GetParameterType; the value calls don't consult it, so it neither
    // checks nor converts anything.
    void SetParameterType(int32_t type) { m_type = type; }

    int32_t GetParameterType() override { return m_type; }
    HRESULT GetDesc(GFXParameterDesc* out) override;
    // The macro doesn't insert the handle, so each call has to name m_handle. Here bytes is the
    // size of the caller's buffer: a float4 parameter needs 4 * 4 = 16.
    HRESULT GetValue(void* data, uint32_t bytes) override { BX_EFFECT_CALL(GetValue(m_handle, data, bytes)); }
    HRESULT SetValue(const void* data, uint32_t bytes) override { BX_EFFECT_CALL(SetValue(m_handle, data, bytes)); }
    HRESULT GetBool(BOOL* v) override { BX_EFFECT_CALL(GetBool(m_handle, v)); }
    // BOOL is a 4-byte integer, not a C++ bool, so n = 3 needs a 12-byte buffer.
    HRESULT GetBoolArray(BOOL* v, uint32_t n) override { BX_EFFECT_CALL(GetBoolArray(m_handle, v, n)); }
    HRESULT GetFloat(float* v) override { BX_EFFECT_CALL(GetFloat(m_handle, v)); }
    HRESULT GetFloatArray(float* v, uint32_t n) override { BX_EFFECT_CALL(GetFloatArray(m_handle, v, n)); }
    HRESULT GetInt(INT* v) override { BX_EFFECT_CALL(GetInt(m_handle, v)); }
    HRESULT GetIntArray(INT* v, uint32_t n) override { BX_EFFECT_CALL(GetIntArray(m_handle, v, n)); }
    HRESULT GetMatrix(D3DXMATRIX* v) override { BX_EFFECT_CALL(GetMatrix(m_handle, v)); }
    HRESULT GetMatrixArray(D3DXMATRIX* v, uint32_t n) override { BX_EFFECT_CALL(GetMatrixArray(m_handle, v, n)); }
    // Here v is an array of n pointers, each of which must already point to a matrix that receives
    // one element; the plain array form takes n adjacent matrices instead.
    HRESULT GetMatrixPointerArray(D3DXMATRIX** v, uint32_t n) override
    {
        BX_EFFECT_CALL(GetMatrixPointerArray(m_handle, v, n));
    }
    // The transpose forms swap rows and columns on the way, so a value written with
    // SetMatrixTranspose must be read back with this call to match.
    HRESULT GetMatrixTranspose(D3DXMATRIX* v) override { BX_EFFECT_CALL(GetMatrixTranspose(m_handle, v)); }
    HRESULT GetMatrixTransposeArray(D3DXMATRIX* v, uint32_t n) override
    {
        BX_EFFECT_CALL(GetMatrixTransposeArray(m_handle, v, n));
    }
    HRESULT GetMatrixTransposePointerArray(D3DXMATRIX** v, uint32_t n) override
    {
        BX_EFFECT_CALL(GetMatrixTransposePointerArray(m_handle, v, n));
    }
    // The string stays in the native effect's memory: callers must not free it, and must copy it
    // if they need it longer than the effect.
    HRESULT GetString(const char** v) override { BX_EFFECT_CALL(GetString(m_handle, v)); }
    HRESULT GetTexture(IGFXTexture** texture) override;
    HRESULT GetVector(D3DXVECTOR4* v) override { BX_EFFECT_CALL(GetVector(m_handle, v)); }
    // n counts whole four-float vectors, not floats: n = 3 fills 48 bytes.
    HRESULT GetVectorArray(D3DXVECTOR4* v, uint32_t n) override { BX_EFFECT_CALL(GetVectorArray(m_handle, v, n)); }
    // Values set between BeginPass and EndPass reach the device only after CommitChanges on the
    // effect or technique; those set before BeginPass need no such call.
    HRESULT SetBool(BOOL v) override { BX_EFFECT_CALL(SetBool(m_handle, v)); }
    HRESULT SetBoolArray(const BOOL* v, uint32_t n) override { BX_EFFECT_CALL(SetBoolArray(m_handle, v, n)); }
    HRESULT SetFloat(float v) override { BX_EFFECT_CALL(SetFloat(m_handle, v)); }
    HRESULT SetFloatArray(const float* v, uint32_t n) override { BX_EFFECT_CALL(SetFloatArray(m_handle, v, n)); }
    HRESULT SetInt(INT v) override { BX_EFFECT_CALL(SetInt(m_handle, v)); }
    HRESULT SetIntArray(const INT* v, uint32_t n) override { BX_EFFECT_CALL(SetIntArray(m_handle, v, n)); }
    HRESULT SetMatrix(const D3DXMATRIX* v) override { BX_EFFECT_CALL(SetMatrix(m_handle, v)); }
    HRESULT SetMatrixArray(const D3DXMATRIX* v, uint32_t n) override
    {
        BX_EFFECT_CALL(SetMatrixArray(m_handle, v, n));
    }
    HRESULT SetMatrixPointerArray(const D3DXMATRIX** v, uint32_t n) override
    {
        BX_EFFECT_CALL(SetMatrixPointerArray(m_handle, v, n));
    }
    HRESULT SetMatrixTranspose(const D3DXMATRIX* v) override { BX_EFFECT_CALL(SetMatrixTranspose(m_handle, v)); }
    HRESULT SetMatrixTransposeArray(const D3DXMATRIX* v, uint32_t n) override
    {
        BX_EFFECT_CALL(SetMatrixTransposeArray(m_handle, v, n));
    }
    HRESULT SetMatrixTransposePointerArray(const D3DXMATRIX** v, uint32_t n) override
    {
        BX_EFFECT_CALL(SetMatrixTransposePointerArray(m_handle, v, n));
    }
    HRESULT SetString(const char* v) override { BX_EFFECT_CALL(SetString(m_handle, v)); }
    HRESULT SetTexture(IGFXTexture* texture) override;
    HRESULT SetVector(const D3DXVECTOR4* v) override { BX_EFFECT_CALL(SetVector(m_handle, v)); }
    HRESULT SetVectorArray(const D3DXVECTOR4* v, uint32_t n) override
    {
        BX_EFFECT_CALL(SetVectorArray(m_handle, v, n));
    }

private:
    // Stays 0 until SetParameterType is called.
    int32_t m_type = 0;
};
