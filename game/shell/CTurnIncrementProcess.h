// The campaign clock process (declared here for the game controller; the shell builds the
// class behind it).
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"

class classGame;

// CProcess::SetActive pauses and resumes the clock.
class CTurnIncrementProcess : public CProcess {
public:
    CTurnIncrementProcess();        // process type 4, inactive, all fields 0
    void SetWeekLength(int32_t milliseconds);
    void SetTickInterval(int32_t milliseconds);
    void SetTurnBased(uint8_t on);
    void RequestWeekEnd();
    void SetGameController(classGame* controller);
};

// The one clock of the process, null before game initialisation.
CTurnIncrementProcess* GetTurnIncrementProcess();
