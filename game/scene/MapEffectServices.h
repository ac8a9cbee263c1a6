// What the map animations need of the map display and the shell, which register them: the map's
// icon renderer with its icon scale, and the makers of the processes that play an animation.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"
#include "engine/foundation/SmartPtr.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/win32/WinTypes.h"

class IAnim;

// The map's icon renderer: parameter set 0 is the one animations draw with.
class IMapIconRenderer {
public:
    enum ParameterKind : int32_t { kWorld = 0, kViewProjection = 1, kTexture = 2, kColour = 3 };
    virtual ~IMapIconRenderer() = default;
    // The value is a D3DXMATRIX for the matrices, a CTextureWrapper for the texture and four
    // floats for the colour; a change made while drawing applies to the next draw.
    virtual void SetParameter(int32_t set, int32_t kind, const void* value) = 0;
    virtual HRESULT BeginDrawing(int32_t technique, int32_t pass) = 0;
    virtual void EndDrawing() = 0;
    // The positive factor of map icons and animations (camera zoom and the icon-size setting).
    virtual float GetIconScale() = 0;
};

// The shell's processes that play an animation: they add it to the animation manager on their
// first update, end when it is finished, then remove it and Destroy it.
class IMapEffectProcessFactory {
public:
    virtual ~IMapEffectProcessFactory() = default;
    virtual SmartPtr<CProcess> CreateAnimationProcess(IAnim* animation) = 0;
    // Flies the animation from start with the velocity (a gravity of -27.5 in z) for the
    // duration, fading from the start to the end opacity over its second half.
    virtual SmartPtr<CProcess> CreateProjectileProcess(IAnim* animation, const D3DXVECTOR3& start,
                                                       const D3DXVECTOR3& velocity, float startOpacity,
                                                       float endOpacity, uint32_t durationMs) = 0;
};

// Not owned; null until registered.
void SetMapIconRenderer(IMapIconRenderer* renderer);
IMapIconRenderer* GetMapIconRenderer();
void SetMapEffectProcessFactory(IMapEffectProcessFactory* factory);
IMapEffectProcessFactory* GetMapEffectProcessFactory();
