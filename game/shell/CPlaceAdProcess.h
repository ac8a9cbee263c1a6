// A confirmed ad's icon: it waits for the clock tick the ad starts at, then the map sets the
// icon up and a placement hands it to every machine.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"

class CPlaceAdProcess : public CProcess {
public:
    static constexpr int kProcessType = 3;
    CPlaceAdProcess(int32_t adId, int32_t tick);

    void OnUpdate(unsigned long ms) override;

    int32_t GetAdId() const { return m_adId; }
    int32_t GetTick() const { return m_tick; }

private:
    int32_t m_adId;
    int32_t m_tick;
};
