// D3DX animation: key-framed animation sets (scale, rotation and translation keys per named
// output, callback keys) and the animation controller that mixes them on tracks into frame
// matrices, with timed events for speed, weight, position, enable and priority blend.
#pragma once

#include "platform/d3d9/D3DXMath.h"

// The Windows layer has no DOUBLE yet; an identical alias elsewhere is harmless.
using DOUBLE = double;

enum D3DXPLAYBACK_TYPE : DWORD {
    D3DXPLAY_LOOP = 0,
    D3DXPLAY_ONCE = 1,   // clamped at the ends
    D3DXPLAY_PINGPONG = 2,
    D3DXPLAY_FORCE_DWORD = 0x7fffffff
};

enum D3DXPRIORITY_TYPE : DWORD {
    D3DXPRIORITY_LOW = 0,
    D3DXPRIORITY_HIGH = 1,
    D3DXPRIORITY_FORCE_DWORD = 0x7fffffff
};

enum D3DXTRANSITION_TYPE : DWORD {
    D3DXTRANSITION_LINEAR = 0,
    D3DXTRANSITION_EASEINEASEOUT = 1,
    D3DXTRANSITION_FORCE_DWORD = 0x7fffffff
};

enum D3DXEVENT_TYPE : DWORD {
    D3DXEVENT_TRACKSPEED = 0,
    D3DXEVENT_TRACKWEIGHT = 1,
    D3DXEVENT_TRACKPOSITION = 2,
    D3DXEVENT_TRACKENABLE = 3,
    D3DXEVENT_PRIORITYBLEND = 4,
    D3DXEVENT_FORCE_DWORD = 0x7fffffff
};

enum D3DXCALLBACK_SEARCH_FLAGS : DWORD {
    D3DXCALLBACK_SEARCH_EXCLUDING_INITIAL_POSITION = 0x01,
    D3DXCALLBACK_SEARCH_BEHIND_INITIAL_POSITION = 0x02,
};

// Key layouts as model files store them: time in ticks, then the value (16 and 20 bytes).
struct D3DXKEY_VECTOR3 {
    FLOAT Time;
    D3DXVECTOR3 Value;
};
struct D3DXKEY_QUATERNION {
    FLOAT Time;
    D3DXQUATERNION Value;
};
struct D3DXKEY_CALLBACK {
    FLOAT Time;
    LPVOID pCallbackData;
};
using LPD3DXKEY_VECTOR3 = D3DXKEY_VECTOR3*;
using LPD3DXKEY_QUATERNION = D3DXKEY_QUATERNION*;
using LPD3DXKEY_CALLBACK = D3DXKEY_CALLBACK*;
static_assert(sizeof(D3DXKEY_VECTOR3) == 16 && sizeof(D3DXKEY_QUATERNION) == 20);

struct D3DXTRACK_DESC {
    D3DXPRIORITY_TYPE Priority;
    FLOAT Weight;
    FLOAT Speed;
    DOUBLE Position;
    BOOL Enable;
};
using LPD3DXTRACK_DESC = D3DXTRACK_DESC*;

using D3DXEVENTHANDLE = DWORD;   // 0 is never a valid handle
using LPD3DXEVENTHANDLE = D3DXEVENTHANDLE*;

struct D3DXEVENT_DESC {
    D3DXEVENT_TYPE Type;
    UINT Track;
    DOUBLE StartTime;
    DOUBLE Duration;
    D3DXTRANSITION_TYPE Transition;
    union {
        FLOAT Weight;
        FLOAT Speed;
        DOUBLE Position;
        BOOL Enable;
    };
};
using LPD3DXEVENT_DESC = D3DXEVENT_DESC*;

// {6CC2480D-3808-4739-9F88-DE49FACD8D4C}
inline constexpr GUID IID_ID3DXAnimationSet = {0x6cc2480d, 0x3808, 0x4739, {0x9f, 0x88, 0xde, 0x49, 0xfa, 0xcd, 0x8d, 0x4c}};
// {FA4E8E3A-9786-407D-8B4C-5995893764AF}
inline constexpr GUID IID_ID3DXKeyframedAnimationSet = {0xfa4e8e3a, 0x9786, 0x407d, {0x8b, 0x4c, 0x59, 0x95, 0x89, 0x37, 0x64, 0xaf}};
// {AC8948EC-F86D-43E2-96DE-31FC35F96D9E}
inline constexpr GUID IID_ID3DXAnimationController = {0xac8948ec, 0xf86d, 0x43e2, {0x96, 0xde, 0x31, 0xfc, 0x35, 0xf9, 0x6d, 0x9e}};

class ID3DXAnimationSet : public IUnknown {
public:
    virtual LPCSTR GetName() = 0;
    virtual DOUBLE GetPeriod() = 0;   // seconds
    // A track position (seconds) mapped into 0..period by the playback type.
    virtual DOUBLE GetPeriodicPosition(DOUBLE position) = 0;
    virtual UINT GetNumAnimations() = 0;
    virtual HRESULT GetAnimationNameByIndex(UINT index, LPCSTR* name) = 0;
    virtual HRESULT GetAnimationIndexByName(LPCSTR name, UINT* index) = 0;
    // The transform of one animation at a periodic position (seconds); null outputs are skipped.
    virtual HRESULT GetSRT(DOUBLE periodicPosition, UINT animation, D3DXVECTOR3* scale, D3DXQUATERNION* rotation,
                           D3DXVECTOR3* translation) = 0;
    // The first callback key at or after position (seconds), searching forward (or backward
    // with D3DXCALLBACK_SEARCH_BEHIND_INITIAL_POSITION); D3DERR_NOTFOUND when there is none.
    virtual HRESULT GetCallback(DOUBLE position, DWORD flags, DOUBLE* callbackPosition, LPVOID* callbackData) = 0;
};
using LPD3DXANIMATIONSET = ID3DXAnimationSet*;

class ID3DXKeyframedAnimationSet : public ID3DXAnimationSet {
public:
    virtual D3DXPLAYBACK_TYPE GetPlaybackType() = 0;
    virtual DOUBLE GetSourceTicksPerSecond() = 0;
    virtual UINT GetNumScaleKeys(UINT animation) = 0;
    virtual HRESULT GetScaleKeys(UINT animation, LPD3DXKEY_VECTOR3 scaleKeys) = 0;
    virtual HRESULT GetScaleKey(UINT animation, UINT key, LPD3DXKEY_VECTOR3 scaleKey) = 0;
    virtual HRESULT SetScaleKey(UINT animation, UINT key, LPD3DXKEY_VECTOR3 scaleKey) = 0;
    virtual UINT GetNumTranslationKeys(UINT animation) = 0;
    virtual HRESULT GetTranslationKeys(UINT animation, LPD3DXKEY_VECTOR3 translationKeys) = 0;
    virtual HRESULT GetTranslationKey(UINT animation, UINT key, LPD3DXKEY_VECTOR3 translationKey) = 0;
    virtual HRESULT SetTranslationKey(UINT animation, UINT key, LPD3DXKEY_VECTOR3 translationKey) = 0;
    virtual UINT GetNumRotationKeys(UINT animation) = 0;
    virtual HRESULT GetRotationKeys(UINT animation, LPD3DXKEY_QUATERNION rotationKeys) = 0;
    virtual HRESULT GetRotationKey(UINT animation, UINT key, LPD3DXKEY_QUATERNION rotationKey) = 0;
    virtual HRESULT SetRotationKey(UINT animation, UINT key, LPD3DXKEY_QUATERNION rotationKey) = 0;
    virtual UINT GetNumCallbackKeys() = 0;
    virtual HRESULT GetCallbackKeys(LPD3DXKEY_CALLBACK callbackKeys) = 0;
    virtual HRESULT GetCallbackKey(UINT key, LPD3DXKEY_CALLBACK callbackKey) = 0;
    virtual HRESULT SetCallbackKey(UINT key, LPD3DXKEY_CALLBACK callbackKey) = 0;
    // Keys are copied and sorted by time; the period grows to the last key. Names are unique.
    virtual HRESULT RegisterAnimationSRTKeys(LPCSTR name, UINT numScaleKeys, UINT numRotationKeys,
                                             UINT numTranslationKeys, const D3DXKEY_VECTOR3* scaleKeys,
                                             const D3DXKEY_QUATERNION* rotationKeys,
                                             const D3DXKEY_VECTOR3* translationKeys, DWORD* animationIndex) = 0;
    virtual HRESULT UnregisterAnimation(UINT index) = 0;
    // Removes one key; the period shrinks when it was the last one.
    virtual HRESULT UnregisterScaleKey(UINT animation, UINT key) = 0;
    virtual HRESULT UnregisterRotationKey(UINT animation, UINT key) = 0;
    virtual HRESULT UnregisterTranslationKey(UINT animation, UINT key) = 0;
};
using LPD3DXKEYFRAMEDANIMATIONSET = ID3DXKeyframedAnimationSet*;

class ID3DXAnimationCallbackHandler {
public:
    virtual HRESULT HandleCallback(UINT track, LPVOID callbackData) = 0;
    virtual ~ID3DXAnimationCallbackHandler() = default;
};
using LPD3DXANIMATIONCALLBACKHANDLER = ID3DXAnimationCallbackHandler*;

// Tracks start enabled with weight 1, speed 1, position 0, low priority and no set. Within a
// priority, outputs are the weight-normalised mix of the enabled tracks (slerp for rotations);
// the priority blend b then mixes the classes: high * (1 - b) + low * b. A class with no
// enabled, weighted track leaves the other alone.
class ID3DXAnimationController : public IUnknown {
public:
    virtual UINT GetMaxNumAnimationOutputs() = 0;
    virtual UINT GetMaxNumAnimationSets() = 0;
    virtual UINT GetMaxNumTracks() = 0;
    virtual UINT GetMaxNumEvents() = 0;
    // Any of matrix, scale, rotation, translation may be null; outputs are matched to animations
    // by name.
    virtual HRESULT RegisterAnimationOutput(LPCSTR name, D3DXMATRIX* matrix, D3DXVECTOR3* scale,
                                            D3DXQUATERNION* rotation, D3DXVECTOR3* translation) = 0;
    virtual HRESULT RegisterAnimationSet(LPD3DXANIMATIONSET animSet) = 0;
    virtual HRESULT UnregisterAnimationSet(LPD3DXANIMATIONSET animSet) = 0;
    virtual UINT GetNumAnimationSets() = 0;
    virtual HRESULT GetAnimationSet(UINT index, LPD3DXANIMATIONSET* animationSet) = 0;
    virtual HRESULT GetAnimationSetByName(LPCSTR name, LPD3DXANIMATIONSET* animationSet) = 0;
    // Moves the clock, runs the events due, moves each enabled track by elapsed * speed, calls
    // the handler for callback keys passed, and writes every registered output.
    virtual HRESULT AdvanceTime(DOUBLE timeDelta, LPD3DXANIMATIONCALLBACKHANDLER callbackHandler) = 0;
    virtual HRESULT ResetTime() = 0;
    virtual DOUBLE GetTime() = 0;
    virtual HRESULT SetTrackAnimationSet(UINT track, LPD3DXANIMATIONSET animSet) = 0;
    virtual HRESULT GetTrackAnimationSet(UINT track, LPD3DXANIMATIONSET* animSet) = 0;
    virtual HRESULT SetTrackPriority(UINT track, D3DXPRIORITY_TYPE priority) = 0;
    virtual HRESULT SetTrackSpeed(UINT track, FLOAT speed) = 0;
    virtual HRESULT SetTrackWeight(UINT track, FLOAT weight) = 0;
    virtual HRESULT SetTrackPosition(UINT track, DOUBLE position) = 0;
    virtual HRESULT SetTrackEnable(UINT track, BOOL enable) = 0;
    virtual HRESULT SetTrackDesc(UINT track, LPD3DXTRACK_DESC desc) = 0;
    virtual HRESULT GetTrackDesc(UINT track, LPD3DXTRACK_DESC desc) = 0;
    virtual HRESULT SetPriorityBlend(FLOAT blendWeight) = 0;
    virtual FLOAT GetPriorityBlend() = 0;
    // Events start at a global time (GetTime's clock); 0 is returned when the event list is full
    // or the track does not exist.
    virtual D3DXEVENTHANDLE KeyTrackSpeed(UINT track, FLOAT newSpeed, DOUBLE startTime, DOUBLE duration,
                                          D3DXTRANSITION_TYPE transition) = 0;
    virtual D3DXEVENTHANDLE KeyTrackWeight(UINT track, FLOAT newWeight, DOUBLE startTime, DOUBLE duration,
                                           D3DXTRANSITION_TYPE transition) = 0;
    virtual D3DXEVENTHANDLE KeyTrackPosition(UINT track, DOUBLE newPosition, DOUBLE startTime) = 0;
    virtual D3DXEVENTHANDLE KeyTrackEnable(UINT track, BOOL newEnable, DOUBLE startTime) = 0;
    virtual D3DXEVENTHANDLE KeyPriorityBlend(FLOAT newBlendWeight, DOUBLE startTime, DOUBLE duration,
                                             D3DXTRANSITION_TYPE transition) = 0;
    virtual HRESULT UnkeyEvent(D3DXEVENTHANDLE event) = 0;
    virtual HRESULT UnkeyAllTrackEvents(UINT track) = 0;
    virtual HRESULT UnkeyAllPriorityBlends() = 0;
    virtual D3DXEVENTHANDLE GetCurrentTrackEvent(UINT track, D3DXEVENT_TYPE eventType) = 0;
    virtual D3DXEVENTHANDLE GetCurrentPriorityBlend() = 0;
    virtual D3DXEVENTHANDLE GetUpcomingTrackEvent(UINT track, D3DXEVENTHANDLE event) = 0;
    virtual D3DXEVENTHANDLE GetUpcomingPriorityBlend(D3DXEVENTHANDLE handle) = 0;
    virtual HRESULT ValidateEvent(D3DXEVENTHANDLE event) = 0;
    virtual HRESULT GetEventDesc(D3DXEVENTHANDLE event, LPD3DXEVENT_DESC desc) = 0;
    // A copy with new capacities (each at least what is registered); sets are shared.
    virtual HRESULT CloneAnimationController(UINT maxNumAnimationOutputs, UINT maxNumAnimationSets,
                                             UINT maxNumTracks, UINT maxNumEvents,
                                             ID3DXAnimationController** animController) = 0;
};
using LPD3DXANIMATIONCONTROLLER = ID3DXAnimationController*;

// Up to 65536 animations per set and 1M keys per list: larger counts give D3DERR_INVALIDCALL.
HRESULT D3DXCreateKeyframedAnimationSet(LPCSTR name, DOUBLE ticksPerSecond, D3DXPLAYBACK_TYPE playback,
                                        UINT numAnimations, UINT numCallbackKeys,
                                        const D3DXKEY_CALLBACK* callbackKeys,
                                        LPD3DXKEYFRAMEDANIMATIONSET* animationSet);
// Capacities up to 65536 outputs, sets, tracks and events.
HRESULT D3DXCreateAnimationController(UINT maxNumAnimationOutputs, UINT maxNumAnimationSets, UINT maxNumTracks,
                                      UINT maxNumEvents, LPD3DXANIMATIONCONTROLLER* animController);
