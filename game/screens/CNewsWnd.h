// The news window and news archive (declared here for the campaign world's action modes; the window
// itself is built with the in-game screens).
#pragma once

class CNewsWnd {
public:
    // Closes the window (it hides itself).
    void Hide();
};

// The news window when it exists, else null.
CNewsWnd* FindNewsWnd();
