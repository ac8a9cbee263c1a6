// One playing layer of layered music: its stream, a private copy of its layer (whose volume is
// the current volume), and its fade.
#pragma once

#include "engine/foundation/CCoreRefCount.h"
#include "platform/miles/Miles.h"

class CMusicLayer;

class CMusicLayerInfo : public CCoreRefCount {
public:
    enum FadeState { FADE_IN = 0, FADE_OUT = 1, FADE_IDLE = 2 };

    CMusicLayerInfo();
    ~CMusicLayerInfo() override;   // releases the layer

    HSTREAM stream = nullptr;
    HDIGDRIVER driver = nullptr;
    int fadeState = FADE_IDLE;

    // Releases the previous layer and keeps a reference to the new one (may be null).
    void SetLayer(CMusicLayer* layer);
    CMusicLayer* GetLayer() const { return m_layer; }
    void SetTargetVolume(float volume);     // clamped to [0, 1]
    float GetTargetVolume() const { return m_target; }

private:
    CMusicLayer* m_layer = nullptr;
    float m_target = 0.0f;
};
