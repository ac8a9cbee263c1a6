// A structure built or raised in a state reaches the map: a new one's icon is set up and handed
// to every machine; a raised one waits until the icon it raises stands on this map (the other
// player's may still be on its way), then an update raises it.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"

class CPlaceHeadquartersProcess : public CProcess {
public:
    static constexpr int kProcessType = 3;
    // Made right after the structure changed: the level it reached then is the one shown, even
    // when a later change comes before this process runs (its own process shows that one).
    CPlaceHeadquartersProcess(int32_t side, int32_t state);

    void OnUpdate(unsigned long ms) override;

    int32_t GetSide() const { return m_side; }
    int32_t GetState() const { return m_state; }
    int32_t GetLevel() const { return m_level; }

private:
    int32_t m_side;
    int32_t m_state;
    int32_t m_level = 0;
};
