// Turns one map icon's flat image at a steady speed for as long as the icon stands.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"

class CRotateIconProcess : public CProcess {
public:
    static constexpr int kProcessType = 3;
    // speed: radians per second.
    CRotateIconProcess(int32_t iconId, float speed);

    void OnUpdate(unsigned long ms) override;

    int32_t GetIconId() const { return m_iconId; }
    float GetSpeed() const { return m_speed; }

private:
    static constexpr unsigned long kArrivalWait = 5000;   // ms an icon may take to stand
    int32_t m_iconId;
    float m_speed;
    bool m_seen = false;
    unsigned long m_waited = 0;
};
