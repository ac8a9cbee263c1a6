// ID3DXMatrixStack: a stack of matrices for walking transformation hierarchies.
#pragma once

#include "platform/d3d9/D3DXMath.h"
#include "platform/d3d9/D3DXCommon.h"

// {C7885BA7-F990-4FE7-922D-8515E477DD85}
inline constexpr GUID IID_ID3DXMatrixStack = {0xc7885ba7, 0xf990, 0x4fe7, {0x92, 0x2d, 0x85, 0x15, 0xe4, 0x77, 0xdd, 0x85}};

// "X" operations multiply the top on the right (top = top * M: M applies after the top);
// "XLocal" operations multiply on the left (top = M * top: M applies first, in the local frame).
struct ID3DXMatrixStack : public IUnknown {
    // Removes the top; the last matrix is never removed (D3DERR_INVALIDCALL).
    virtual HRESULT Pop() = 0;
    // Duplicates the top.
    virtual HRESULT Push() = 0;
    virtual HRESULT LoadIdentity() = 0;
    virtual HRESULT LoadMatrix(const D3DXMATRIX* m) = 0;
    virtual HRESULT MultMatrix(const D3DXMATRIX* m) = 0;
    virtual HRESULT MultMatrixLocal(const D3DXMATRIX* m) = 0;
    virtual HRESULT RotateAxis(const D3DXVECTOR3* axis, FLOAT angle) = 0;
    virtual HRESULT RotateAxisLocal(const D3DXVECTOR3* axis, FLOAT angle) = 0;
    virtual HRESULT RotateYawPitchRoll(FLOAT yaw, FLOAT pitch, FLOAT roll) = 0;
    virtual HRESULT RotateYawPitchRollLocal(FLOAT yaw, FLOAT pitch, FLOAT roll) = 0;
    virtual HRESULT Scale(FLOAT x, FLOAT y, FLOAT z) = 0;
    virtual HRESULT ScaleLocal(FLOAT x, FLOAT y, FLOAT z) = 0;
    virtual HRESULT Translate(FLOAT x, FLOAT y, FLOAT z) = 0;
    virtual HRESULT TranslateLocal(FLOAT x, FLOAT y, FLOAT z) = 0;
    // The top matrix; valid until the next call on the stack.
    virtual D3DXMATRIX* GetTop() = 0;
};
using LPD3DXMATRIXSTACK = ID3DXMatrixStack*;

// A stack holding one identity matrix; flags must be 0.
HRESULT D3DXCreateMatrixStack(DWORD flags, LPD3DXMATRIXSTACK* stack);
