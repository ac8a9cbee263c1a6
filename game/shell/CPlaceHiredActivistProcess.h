// Puts a hired or won activist to work at its start: its own figure stands on the map (for the
// kinds that have one) and the activist takes its place, enabled in its state or waiting to be
// dropped. The local player's runs when the announcement of the hire is closed.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"

class CPlaceHiredActivistProcess : public CProcess {
public:
    static constexpr int kProcessType = 3;
    // creationTick: the tick the confirmed record was applied at, which names the icon.
    // withIcon: the kinds that work off the map have none. takesEffect: false where the
    // activist was already put to work when its record was applied.
    CPlaceHiredActivistProcess(int32_t activistId, int32_t creationTick, bool withIcon, bool takesEffect);

    void OnInitialize() override;

    int32_t GetActivistId() const { return m_activistId; }

private:
    int32_t m_activistId;
    int32_t m_creationTick;
    bool m_withIcon;
    bool m_takesEffect;
};
