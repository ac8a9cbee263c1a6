// The map camera's flight from one point to another at a given speed, easing in and out, with
// its zoom easing to a target and its angle to the map's rest angle (election night and the
// campaign's camera moves).
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"

class CCamera;

class CKenBurnsEffectProcess : public CProcess {
public:
    static constexpr int kProcessType = 3;
    static constexpr float kRestYaw = 4.6999f;

    // speed in map units per second; a flight of no length or no speed ends on its first update
    // at its end point.
    CKenBurnsEffectProcess(const float start[3], const float end[3], float speed, float targetZoom,
                           bool continueWhenSkipped);

    void OnInitialize() override;
    void OnUpdate(unsigned long ms) override;

    // Milliseconds (0 for a flight that ends at once).
    float GetDuration() const { return m_duration; }

private:
    float m_start[3];
    float m_offset[3];
    float m_startZoom = 0.0f;
    float m_targetZoom;
    float m_duration = 0.0f;
    float m_elapsed = 0.0f;
    bool m_continueWhenSkipped;
};

// Where the flights find the map's camera (the map display installs its own); null: no camera,
// and a flight then ends at once.
using MapCameraSource = CCamera* (*)();
void SetMapCameraSource(MapCameraSource source);
CCamera* GetFlightCamera();
