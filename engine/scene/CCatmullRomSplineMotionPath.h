// The Catmull-Rom motion path: keys of a point and a time, evaluated segment by segment.
#pragma once

#include <vector>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/scene/ICatmullRomSplineMotionPath.h"

// Evaluate needs four keys; segment i runs from key i-1 to key i, with keys i-2 and i+1 shaping
// it, so the first and last keys only steer. A segment whose two keys share a time is passed at
// once (its end is taken), and a time past the last segment stays at that segment's end.
class CCatmullRomSplineMotionPath : public ICatmullRomSplineMotionPath, public CCoreRefCount {
public:
    // The count is guarded: a camera and its render copy hold one path on two threads.
    CCatmullRomSplineMotionPath() { SetThreadSafe(1); }

    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }

    void AddKey(const D3DXVECTOR3& point, float time) override;
    uint32_t GetKeyCount() override { return static_cast<uint32_t>(m_keys.size()); }
    void GetKey(uint32_t index, D3DXVECTOR3* out) override;
    void Evaluate(float time, D3DXVECTOR3* position, D3DXVECTOR3* direction) override;
    float GetDuration() override { return m_duration; }
    void SetBlendDirections(int32_t on) override { m_blendDirections = on; }

private:
    struct Key {
        D3DXVECTOR3 point;
        float time;
    };
    std::vector<Key> m_keys;
    float m_duration = 0.0f;
    int32_t m_blendDirections = 0;
};
