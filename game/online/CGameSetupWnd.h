// The game room of network games (declared here for the game controller; the window itself is
// built with the online play).
#pragma once

#include <cstdint>

class CGameSetupWnd {
public:
    bool IsShown() const;
    // Closes the room (it hides itself).
    void Hide();
    // Empties the room for the next guest (the host stays in it).
    void ClearGameRoom();
    // The side that left: the room forgets its candidate and its ready mark.
    void ResetOnPlayerQuit(int32_t side);
    // Publishes the host's world setup as the listed game's settings.
    void PublishGameSettings();
};

// The game room when it exists, else null.
CGameSetupWnd* FindGameSetupWnd();
