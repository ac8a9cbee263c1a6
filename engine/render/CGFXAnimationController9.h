// A D3DX animation controller behind the engine's animation controller interface.
#pragma once

#include "engine/render/CGFXObject9.h"
#include "engine/render/IGFXAnimationController.h"

// Wraps one native D3DX controller; most calls go straight to it, and the ones that need
// conversion, wrapping or growth live in the source file. An object without a native controller is
// valid but inert: methods returning a status give E_FAIL, and counts, times and event handles
// come back as 0. SetNativeController is therefore expected before real use. The object owns one
// native reference, which Grow moves to a larger clone when a registration needs more room.
class CGFXAnimationController9
    : public CGFXObject9<IGFXAnimationController, IGFXAnimationController9, IID_IGFXAnimationController9> {
public:
    CGFXAnimationController9() = default;
    ~CGFXAnimationController9() override { SafeRelease(m_controller); }

    // Fill once: takes over the caller's reference.
    void SetNativeController(ID3DXAnimationController* controller) { m_controller = controller; }

    // The clone has its own native controller with the given capacities, and the caller owns the
    // returned reference.
    HRESULT Clone(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks, uint32_t maxEvents,
                  IGFXAnimationController** out) override;
    HRESULT RegisterAnimationSet(IGFXAnimationSet* set) override;
    HRESULT RegisterNamedMatrices(IGFXTransformFrame* root) override;
    HRESULT GetAnimationSet(uint32_t index, IGFXAnimationSet** out) override;
    HRESULT GetAnimationSetByName(const char* name, IGFXAnimationSet** out) override;
    HRESULT GetTrackAnimationSet(uint32_t track, IGFXAnimationSet** out) override;
    HRESULT GetTrackDesc(uint32_t track, GFXTrackDesc* out) override;
    HRESULT SetTrackEnable(uint32_t track, bool enable) override
    {
        return m_controller ? m_controller->SetTrackEnable(track, enable) : E_FAIL;
    }
    HRESULT SetTrackAnimationSet(uint32_t track, IGFXAnimationSet* set) override;
    HRESULT SetTrackPosition(uint32_t track, double position) override
    {
        return m_controller ? m_controller->SetTrackPosition(track, position) : E_FAIL;
    }
    HRESULT SetTrackSpeed(uint32_t track, float speed) override
    {
        return m_controller ? m_controller->SetTrackSpeed(track, speed) : E_FAIL;
    }
    HRESULT SetTrackWeight(uint32_t track, float weight) override
    {
        return m_controller ? m_controller->SetTrackWeight(track, weight) : E_FAIL;
    }
    HRESULT SetTrackDesc(uint32_t track, const GFXTrackDesc* desc) override;
    uint32_t KeyPriorityBlend(float blendWeight, double startTime, double duration, int32_t transition) override;
    // Has no duration or transition, unlike the speed and weight keys: the track switches at
    // startTime in one step.
    uint32_t KeyTrackEnable(uint32_t track, bool enable, double startTime) override
    {
        return m_controller ? m_controller->KeyTrackEnable(track, enable, startTime) : 0;
    }
    // The position is the track's own time, while startTime is on the controller's global clock.
    uint32_t KeyTrackPosition(uint32_t track, double position, double startTime) override
    {
        return m_controller ? m_controller->KeyTrackPosition(track, position, startTime) : 0;
    }
    uint32_t KeyTrackSpeed(uint32_t track, float speed, double startTime, double duration, int32_t transition) override;
    uint32_t KeyTrackWeight(uint32_t track, float weight, double startTime, double duration,
                            int32_t transition) override;
    HRESULT UnkeyAllTrackEvents(uint32_t track) override
    {
        return m_controller ? m_controller->UnkeyAllTrackEvents(track) : E_FAIL;
    }
    // No callback handler is passed, so callback keys in the playing sets call nothing;
    // CGFXAnimationSet9::GetCallback can look them up instead.
    HRESULT AdvanceTime(double timeStep) override
    {
        return m_controller ? m_controller->AdvanceTime(timeStep, nullptr) : E_FAIL;
    }
    HRESULT ResetTime() override { return m_controller ? m_controller->ResetTime() : E_FAIL; }
    // A capacity, not the number in use. It can rise after a registration, because Grow replaces
    // the controller.
    uint32_t GetMaxNumAnimationOutputs() override { return m_controller ? m_controller->GetMaxNumAnimationOutputs() : 0; }
    uint32_t GetMaxNumAnimationSets() override { return m_controller ? m_controller->GetMaxNumAnimationSets() : 0; }
    uint32_t GetMaxNumEvents() override { return m_controller ? m_controller->GetMaxNumEvents() : 0; }
    uint32_t GetMaxNumTracks() override { return m_controller ? m_controller->GetMaxNumTracks() : 0; }
    // The number registered now, which RegisterAnimationSet compares with the maximum to see
    // whether a slot is free.
    uint32_t GetNumAnimationSets() override { return m_controller ? m_controller->GetNumAnimationSets() : 0; }
    float GetPriorityBlend() override { return m_controller ? m_controller->GetPriorityBlend() : 0.0f; }
    double GetTime() override { return m_controller ? m_controller->GetTime() : 0.0; }

    // Adds a reference that the caller must release. Fetch the pointer again after registering
    // sets or matrices, since the controller may have been exchanged.
    ID3DXAnimationController* GetNativeController() override
    {
        if (m_controller) m_controller->AddRef();
        return m_controller;
    }

private:
    // Replaces the native controller by a clone with the given capacities.
    HRESULT Grow(uint32_t maxOutputs, uint32_t maxSets);
    // A new plain animation-set object (one reference) for a native set taken over.
    static HRESULT WrapSet(HRESULT hr, ID3DXAnimationSet* native, IGFXAnimationSet** out);

    // One reference, released by the destructor; null until SetNativeController.
    ID3DXAnimationController* m_controller = nullptr;
    // Becomes true once the first set is fully set up on track 0, which keeps later registrations
    // from taking that track over.
    bool m_track0SetUp = false;
};
