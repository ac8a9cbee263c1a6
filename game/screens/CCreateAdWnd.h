// The ad dialog (declared here for the campaign world's action modes; the window itself is built
// with the in-game screens).
#pragma once

class CCreateAdWnd {
public:
    // Closes the dialog (it hides itself).
    void Hide();
};

// The ad dialog when it exists, else null.
CCreateAdWnd* FindCreateAdWnd();
