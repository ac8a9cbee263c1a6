// A side's presence in a state changes when one of its figures arrives there: the campaign's
// awareness rises and the map and the main screen show it.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"

class CAdjustPresenceProcess : public CProcess {
public:
    static constexpr int kProcessType = 3;
    // What a candidate's and an agent's arrival in another state add.
    static constexpr int32_t kCandidateArrival = 2;
    static constexpr int32_t kAgentArrival = 1;

    CAdjustPresenceProcess(int32_t side, int32_t state, int32_t amount);

    void OnInitialize() override;
    // The change itself, at once: the dispatcher applies a move's arrival with its record.
    static void Apply(int32_t side, int32_t state, int32_t amount);

    int32_t GetSide() const { return m_side; }
    int32_t GetState() const { return m_state; }
    int32_t GetAmount() const { return m_amount; }

private:
    int32_t m_side;
    int32_t m_state;
    int32_t m_amount;
};
