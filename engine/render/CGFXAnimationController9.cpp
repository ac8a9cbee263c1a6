// A D3DX animation controller behind the engine's animation controller interface.
#include "engine/render/CGFXAnimationController9.h"

#include <algorithm>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CGFXAnimationSet9.h"
#include "engine/render/D3D9RendererUtility.h"
#include "engine/render/IGFXTransformFrame.h"
#include "platform/d3d9/D3DXFrame.h"
#include "platform/d3d9/DxErr.h"

namespace U = D3D9RendererUtility;

// Puts a D3DX animation controller behind the engine's interface, translating engine objects and
// enumerations on the way in and wrapping native sets on the way out. D3DX fixes a controller's
// capacities when it is created, so the two register methods call Grow, which swaps in a larger
// clone, when something does not fit. The first set registered is also placed on track 0, ready to
// play. The three set getters share WrapSet, which turns a native set into an engine object owned
// by the caller.
HRESULT CGFXAnimationController9::Clone(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks, uint32_t maxEvents,
                                        IGFXAnimationController** out)
{
    if (!out) return E_INVALIDARG;
    if (!m_controller) return E_FAIL;
    auto* clone = new (std::nothrow) CGFXAnimationController9();
    if (!clone) {
        EchoDebugMessage("ERROR: (CGFXAnimationController9) Unable to allocate memory for a cloned animation controller.");
        return E_OUTOFMEMORY;
    }
    ID3DXAnimationController* native = nullptr;
    const HRESULT hr = m_controller->CloneAnimationController(maxOutputs, maxSets, maxTracks, maxEvents, &native);
    if (FAILED(hr)) {
        // The wrapper has no references yet and nobody else has seen it, so it is deleted
        // directly.
        delete clone;
        return hr;
    }
    // The reference returned by the cloning call moves into the wrapper; the AddRef that follows
    // is the caller's reference on the wrapper itself.
    clone->SetNativeController(native);
    clone->AddRef();
    *out = clone;
    return hr;
}

// Callers must have checked m_controller. Track and event capacities are carried over unchanged. A
// native pointer that GetNativeController gave out earlier still refers to the old controller
// after this.
HRESULT CGFXAnimationController9::Grow(uint32_t maxOutputs, uint32_t maxSets)
{
    ID3DXAnimationController* clone = nullptr;
    const HRESULT hr = m_controller->CloneAnimationController(maxOutputs, maxSets, m_controller->GetMaxNumTracks(),
                                                              m_controller->GetMaxNumEvents(), &clone);
    if (FAILED(hr)) return hr;
    // The old controller is released only once the clone exists, so a failed clone leaves the
    // current one in use.
    m_controller->Release();
    m_controller = clone;
    return hr;
}

// Tries the registration first and looks at capacities only when it fails, then grows the
// controller and tries once more.
HRESULT CGFXAnimationController9::RegisterAnimationSet(IGFXAnimationSet* set)
{
    if (!m_controller) return E_FAIL;
    if (!set) return E_INVALIDARG;
    ID3DXAnimationSet* native = nullptr;
    // The access interface is needed just long enough to fetch the native set, which comes with a
    // reference of its own.
    if (IGFXAnimationSet9* access = QueryAccess<IGFXAnimationSet9>(set, IID_IGFXAnimationSet9)) {
        native = access->GetNativeAnimationSet();
        access->Release();
    }
    // From here on the exits go through this helper, so the native set's reference is dropped on
    // failure and success alike.
    auto done = [&](HRESULT code) {
        if (native) native->Release();
        return code;
    };

    HRESULT hr = m_controller->RegisterAnimationSet(native);
    if (FAILED(hr)) {
        const uint32_t animations = set->GetNumAnimations();
        const uint32_t outputs = m_controller->GetMaxNumAnimationOutputs();
        const uint32_t sets = m_controller->GetNumAnimationSets();
        uint32_t setCapacity = m_controller->GetMaxNumAnimationSets();
        // True when one more set would exceed the capacity: with 4 sets of 4, 5 > 4.
        const bool setsFull = sets + 1 > setCapacity;
        // There is a free set slot and the animations fit the outputs, so a larger controller
        // would not help and the original error is returned.
        if (!setsFull && animations <= outputs) {
            EchoDebugMessage("ERROR: (CGFXAnimationController9) Failed to register animation set in ::RegisterAnimationSet");
            return done(hr);
        }
        if (setsFull) ++setCapacity;
        // The set's animations must fit; the outputs already registered are kept as well.
        const uint32_t newOutputs = std::max({animations, setCapacity, outputs});
        // With 4 of 4 sets used, 30 animations and 50 outputs, this asks for max(30, 5, 50) = 50
        // outputs and 5 sets. With a free slot among 4 sets, 60 animations and 50 outputs, it asks
        // for 60 outputs and 4 sets.
        hr = Grow(newOutputs, setCapacity);
        if (FAILED(hr)) {
            EchoDebugMessage("ERROR: (CGFXAnimationController9) Failed to clone animation controller with more animation outputs");
            return done(hr);
        }
        hr = m_controller->RegisterAnimationSet(native);
        if (FAILED(hr)) {
            EchoDebugMessage("ERROR: (CGFXAnimationController9) Failed to register animation set in ::RegisterAnimationSet");
            return done(hr);
        }
    }

    // Runs for the first registered set: track 0 plays it from position 0 at normal speed and full
    // weight, in the low priority group. Later sets leave the tracks as they are.
    if (!m_track0SetUp && native) {
        hr = m_controller->SetTrackAnimationSet(0, native);
        if (FAILED(hr)) {
            EchoDebugMessage("ERROR: (CGFXAnimationController9) Could not set track animation set");
            return done(hr);
        }
        if (FAILED(hr = m_controller->SetTrackEnable(0, TRUE))) {
            EchoDebugMessage("ERROR: (CGFXAnimationController9) Could not enable track");
            return done(hr);
        }
        if (FAILED(hr = m_controller->SetTrackSpeed(0, 1.0f))) {
            EchoDebugMessage("ERROR: (CGFXAnimationController9) Could not set track speed");
            return done(hr);
        }
        if (FAILED(hr = m_controller->SetTrackPosition(0, 0.0))) {
            EchoDebugMessage("ERROR: (CGFXAnimationController9) Could not set track position");
            return done(hr);
        }
        if (FAILED(hr = m_controller->SetTrackWeight(0, 1.0f))) {
            EchoDebugMessage("ERROR: (CGFXAnimationController9) Could not set track weight");
            return done(hr);
        }
        if (FAILED(hr = m_controller->SetTrackPriority(0, D3DXPRIORITY_LOW))) {
            EchoDebugMessage("ERROR: (CGFXAnimationController9) Could not set track priority");
            return done(hr);
        }
        // Set after the last step, so that if one of them fails, the next registration goes
        // through the whole setup again. The set itself is already registered by then, even when
        // the call reports a track error.
        m_track0SetUp = true;
    }
    return done(hr);
}

// Connects the named frames below root to the controller's outputs, so that advancing the time can
// write their matrices.
HRESULT CGFXAnimationController9::RegisterNamedMatrices(IGFXTransformFrame* root)
{
    if (!m_controller) return E_FAIL;
    IGFXTransformFrame9* access = QueryAccess<IGFXTransformFrame9>(root, IID_IGFXTransformFrame9);
    if (!access) return E_FAIL;
    // The native frame belongs to the engine frame, not to the access interface, so it stays
    // usable after the release as long as root lives.
    D3DXFRAME* frame = access->GetNativeFrame();
    access->Release();
    if (!frame) return E_FAIL;
    const uint32_t named = D3DXFrameNumNamedMatrices(frame);
    // Each named frame needs an output: 70 named frames against 50 outputs grow the controller to
    // 70, with the set capacity unchanged.
    if (m_controller->GetMaxNumAnimationOutputs() < named) {
        const HRESULT hr = Grow(named, m_controller->GetMaxNumAnimationSets());
        if (FAILED(hr)) {
            EchoDebugMessage("ERROR: (CGFXAnimationController9) Failed to clone animation controller with %ld animation outputs.",
                             static_cast<long>(named));
            return hr;
        }
    }
    // Must follow Grow, which may have replaced m_controller; registering on the earlier
    // controller would be lost with it.
    const HRESULT hr = D3DXFrameRegisterNamedMatrices(frame, m_controller);
    if (FAILED(hr))
        EchoDebugMessage("ERROR: (CGFXAnimationController9) Failed to register named matrices in the animation controller in ::RegisterNamedMatrices: %s",
                         DXGetErrorStringA(hr));
    return hr;
}

// Takes over the reference on native. A failed hr is passed straight through and leaves *out
// untouched; the callers have already checked out for null.
HRESULT CGFXAnimationController9::WrapSet(HRESULT hr, ID3DXAnimationSet* native, IGFXAnimationSet** out)
{
    if (FAILED(hr)) return hr;
    auto* set = new (std::nothrow) CGFXAnimationSet9();
    if (!set) {
        EchoDebugMessage("ERROR: (CGFXAnimationController9) Unable to allocate memory for an animation set.");
        // Without a wrapper to own it, the native set would leak, so its reference is dropped
        // here.
        if (native) native->Release();
        return E_OUTOFMEMORY;
    }
    set->SetNativeAnimationSet(native);
    set->AddRef();
    *out = set;
    return hr;
}

// Makes a new wrapper on every call, so two calls with the same index give different objects
// around one native set. Compare names or native sets, not wrapper pointers.
HRESULT CGFXAnimationController9::GetAnimationSet(uint32_t index, IGFXAnimationSet** out)
{
    if (!out) return E_INVALIDARG;
    if (!m_controller) return E_FAIL;
    ID3DXAnimationSet* native = nullptr;
    const HRESULT hr = m_controller->GetAnimationSet(index, &native);
    return WrapSet(hr, native, out);
}

HRESULT CGFXAnimationController9::GetAnimationSetByName(const char* name, IGFXAnimationSet** out)
{
    if (!out) return E_INVALIDARG;
    if (!m_controller) return E_FAIL;
    ID3DXAnimationSet* native = nullptr;
    const HRESULT hr = m_controller->GetAnimationSetByName(name, &native);
    return WrapSet(hr, native, out);
}

// Like the other getters, this returns a new wrapper that the caller must release.
HRESULT CGFXAnimationController9::GetTrackAnimationSet(uint32_t track, IGFXAnimationSet** out)
{
    if (!out) return E_INVALIDARG;
    if (!m_controller) return E_FAIL;
    ID3DXAnimationSet* native = nullptr;
    const HRESULT hr = m_controller->GetTrackAnimationSet(track, &native);
    return WrapSet(hr, native, out);
}

HRESULT CGFXAnimationController9::GetTrackDesc(uint32_t track, GFXTrackDesc* out)
{
    if (!m_controller || !out) return E_FAIL;
    D3DXTRACK_DESC desc{};
    if (SUCCEEDED(m_controller->GetTrackDesc(track, &desc))) U::GetGFXTrackDesc(desc, *out);
    return S_OK;
}

// Unwraps the set for the call and then drops the temporary native reference. The track-0 flag is
// not touched, so the first registration still does its own setup of track 0.
HRESULT CGFXAnimationController9::SetTrackAnimationSet(uint32_t track, IGFXAnimationSet* set)
{
    if (!set) return E_INVALIDARG;
    if (!m_controller) return E_FAIL;
    ID3DXAnimationSet* native = nullptr;
    if (IGFXAnimationSet9* access = QueryAccess<IGFXAnimationSet9>(set, IID_IGFXAnimationSet9)) {
        native = access->GetNativeAnimationSet();
        access->Release();
    }
    const HRESULT hr = m_controller->SetTrackAnimationSet(track, native);
    if (native) native->Release();
    return hr;
}

HRESULT CGFXAnimationController9::SetTrackDesc(uint32_t track, const GFXTrackDesc* desc)
{
    if (!m_controller || !desc) return E_FAIL;
    D3DXTRACK_DESC native{};
    U::GetD3DXTrackDesc(*desc, native);
    return m_controller->SetTrackDesc(track, &native);
}

// Returns the D3DX event handle, or 0 when nothing was keyed. It takes no track because the blend
// between low and high priority tracks belongs to the whole controller.
uint32_t CGFXAnimationController9::KeyPriorityBlend(float blendWeight, double startTime, double duration,
                                                    int32_t transition)
{
    if (!m_controller) return 0;
    // The engine numbers its transition types itself, so the value is translated before the cast
    // to the D3DX enumeration.
    return m_controller->KeyPriorityBlend(blendWeight, startTime, duration,
                                          static_cast<D3DXTRANSITION_TYPE>(U::GetD3DXTransitionType(transition)));
}

// The speed changes over duration, beginning at startTime on the controller's global clock, the
// one GetTime reports, not at a position within the track.
uint32_t CGFXAnimationController9::KeyTrackSpeed(uint32_t track, float speed, double startTime, double duration,
                                                 int32_t transition)
{
    if (!m_controller) return 0;
    return m_controller->KeyTrackSpeed(track, speed, startTime, duration,
                                       static_cast<D3DXTRANSITION_TYPE>(U::GetD3DXTransitionType(transition)));
}

uint32_t CGFXAnimationController9::KeyTrackWeight(uint32_t track, float weight, double startTime, double duration,
                                                  int32_t transition)
{
    if (!m_controller) return 0;
    return m_controller->KeyTrackWeight(track, weight, startTime, duration,
                                        static_cast<D3DXTRANSITION_TYPE>(U::GetD3DXTransitionType(transition)));
}
