// The political-capital dialog (hiring activists, winning endorsements) (declared here for the
// campaign world's action modes; the window itself is built with the in-game screens).
#pragma once

class CPoliticalCapitalWnd {
public:
    // Closes the dialog (it hides itself).
    void Hide();
};

// The political-capital dialog when it exists, else null.
CPoliticalCapitalWnd* FindPoliticalCapitalWnd();
