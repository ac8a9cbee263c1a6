// One state's colouring on election night: the state is selected, shows white for the first
// tenth of the time, then eases to its winner's colour; at the end its electoral votes go to the
// winner and the world records the result.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"

class CElectionTintProcess : public CProcess {
public:
    static constexpr int kProcessType = 3;

    CElectionTintProcess(int32_t state, int32_t winner, const float startColour[4], const float endColour[4],
                         float durationMs);

    void OnInitialize() override;
    void OnUpdate(unsigned long ms) override;

private:
    int32_t m_state;
    int32_t m_winner;
    float m_start[4];
    float m_end[4];
    float m_duration;
    float m_elapsed = 0.0f;
};

// What the tints do to the map (the map display installs them; without them the map is left
// alone and only the results are recorded).
struct ElectionMapHooks {
    void (*selectState)(int32_t state) = nullptr;
    // Sets the state's colour (red, green, blue, alpha) and refreshes its appearance.
    void (*setStateColor)(int32_t state, const float colour[4]) = nullptr;
    void (*clearSelection)() = nullptr;
};
void SetElectionMapHooks(const ElectionMapHooks& hooks);
const ElectionMapHooks& GetElectionMapHooks();
