// What the stand-ins of the front end's and the online play's windows recorded (see
// WindowStandIns.cpp): the game room, the candidate set-up, the ladder panel, the message box and
// the shell's hiding of the game windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace windowstandins {

struct GameRoom {
    bool exists = false;
    bool shown = false;
    int hides = 0;
    int clears = 0;
    std::vector<int32_t> resets;   // sides that left
};
struct MessageBoxCall {
    std::string text, caption;
    uint32_t buttons = 0, command = 0;
};
struct Windows {
    GameRoom room;
    bool candidateSetupExists = false;
    int candidateChecks = 0;
    bool ladderExists = false;
    int ladderRefreshes = 0;
    int hideAllCalls = 0;
    std::vector<MessageBoxCall> boxes;
};

extern Windows g_windows;
void Reset();

}  // namespace windowstandins
