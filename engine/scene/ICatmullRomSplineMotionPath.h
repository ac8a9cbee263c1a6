// A timed list of points travelled on a Catmull-Rom spline, with the direction of travel.
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"
#include "platform/d3d9/D3DXMath.h"

// {DD628DED-2CDC-421F-A30D-5A04C9870155}
inline constexpr GUID IID_ICatmullRomSplineMotionPath = {
    0xdd628ded, 0x2cdc, 0x421f, {0xa3, 0x0d, 0x5a, 0x04, 0xc9, 0x87, 0x01, 0x55}};

class ICatmullRomSplineMotionPath : public ICoreUnknown {
public:
    // Appends a key (keys are not sorted); the duration becomes the largest key time.
    virtual void AddKey(const D3DXVECTOR3& point, float time) = 0;
    virtual uint32_t GetKeyCount() = 0;
    // An index at or beyond the count leaves out untouched.
    virtual void GetKey(uint32_t index, D3DXVECTOR3* out) = 0;
    // The position (and, when asked, the normalised direction of travel) at a time; see the class.
    virtual void Evaluate(float time, D3DXVECTOR3* position, D3DXVECTOR3* direction) = 0;
    virtual float GetDuration() = 0;
    // With blending on, the direction runs linearly from the first to the last key step.
    virtual void SetBlendDirections(int32_t on) = 0;
};

// An empty path holding one reference for the caller; null when memory runs out.
ICatmullRomSplineMotionPath* CreateCatmullRomSplineMotionPath();
