// The exit poll and poll projection (declared here for the campaign world's action modes; the
// window itself is built with the in-game screens).
#pragma once

class CExitPollWnd {
public:
    // Closes the window (it hides itself).
    void Hide();
};

// The exit poll when it exists, else null.
CExitPollWnd* FindExitPollWnd();
