// The television interview window (declared here for the campaign world's action modes; the window
// itself is built with the in-game screens).
#pragma once

class CInterviewWnd {
public:
    // Closes the window (it hides itself).
    void Hide();
};

// The interview window when it exists, else null.
CInterviewWnd* FindInterviewWnd();
