// The computer opponent's thread (declared here for the game controller; the computer opponent
// builds the class behind it).
#pragma once

#include <cstdint>

#include "engine/foundation/CThread.h"

class classPlayer;

class CAIThread : public CThread {
public:
    // Creates the thread (not started) and its event for the computer's player.
    explicit CAIThread(classPlayer* player);
    ~CAIThread() override;
    // Signals the thread's event, then tells the thread to stop.
    void StopThread();
    // The computer player's side, -1 without player.
    int32_t GetSide() const;
};
