// The engine's animation controller: animation sets mixed on tracks into the named matrices of
// a frame hierarchy; and its Direct3D 9 access view.
#pragma once

#include <cstdint>

#include "engine/render/GFXTypes.h"
#include "engine/render/ICoreUnknown.h"
#include "platform/d3d9/D3DXAnim.h"

class IGFXAnimationSet;
class IGFXTransformFrame;

// {D6814B6E-67BD-4042-979E-91F988A28FBE}
inline constexpr GUID IID_IGFXAnimationController9 = {0xd6814b6e, 0x67bd, 0x4042, {0x97, 0x9e, 0x91, 0xf9, 0x88, 0xa2, 0x8f, 0xbe}};

class IGFXAnimationController : public ICoreUnknown {
public:
    ~IGFXAnimationController() override = default;
    virtual HRESULT Clone(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks, uint32_t maxEvents,
                          IGFXAnimationController** out) = 0;
    // Grows the controller when the set does not fit; the first set registered goes on track 0.
    virtual HRESULT RegisterAnimationSet(IGFXAnimationSet* set) = 0;
    // Grows the outputs to the hierarchy's named frames, then registers their matrices.
    virtual HRESULT RegisterNamedMatrices(IGFXTransformFrame* root) = 0;
    // Sets handed out are new plain animation-set objects with one reference.
    virtual HRESULT GetAnimationSet(uint32_t index, IGFXAnimationSet** out) = 0;
    virtual HRESULT GetAnimationSetByName(const char* name, IGFXAnimationSet** out) = 0;
    virtual HRESULT GetTrackAnimationSet(uint32_t track, IGFXAnimationSet** out) = 0;
    virtual HRESULT GetTrackDesc(uint32_t track, GFXTrackDesc* out) = 0;   // always 0
    virtual HRESULT SetTrackEnable(uint32_t track, bool enable) = 0;
    virtual HRESULT SetTrackAnimationSet(uint32_t track, IGFXAnimationSet* set) = 0;
    virtual HRESULT SetTrackPosition(uint32_t track, double position) = 0;
    virtual HRESULT SetTrackSpeed(uint32_t track, float speed) = 0;
    virtual HRESULT SetTrackWeight(uint32_t track, float weight) = 0;
    virtual HRESULT SetTrackDesc(uint32_t track, const GFXTrackDesc* desc) = 0;
    // Keyed events answer the native event handle (0 without controller); transition 1 eases.
    virtual uint32_t KeyPriorityBlend(float blendWeight, double startTime, double duration, int32_t transition) = 0;
    virtual uint32_t KeyTrackEnable(uint32_t track, bool enable, double startTime) = 0;
    virtual uint32_t KeyTrackPosition(uint32_t track, double position, double startTime) = 0;
    virtual uint32_t KeyTrackSpeed(uint32_t track, float speed, double startTime, double duration,
                                   int32_t transition) = 0;
    virtual uint32_t KeyTrackWeight(uint32_t track, float weight, double startTime, double duration,
                                    int32_t transition) = 0;
    virtual HRESULT UnkeyAllTrackEvents(uint32_t track) = 0;
    virtual HRESULT AdvanceTime(double timeStep) = 0;
    virtual HRESULT ResetTime() = 0;
    virtual uint32_t GetMaxNumAnimationOutputs() = 0;
    virtual uint32_t GetMaxNumAnimationSets() = 0;
    virtual uint32_t GetMaxNumEvents() = 0;
    virtual uint32_t GetMaxNumTracks() = 0;
    virtual uint32_t GetNumAnimationSets() = 0;
    virtual float GetPriorityBlend() = 0;
    virtual double GetTime() = 0;
};

class IGFXAnimationController9 : public ICoreUnknown {
public:
    // One reference. A registration may replace the native controller by a grown clone.
    virtual ID3DXAnimationController* GetNativeController() = 0;
};
