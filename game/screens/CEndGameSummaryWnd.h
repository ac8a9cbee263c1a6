// The end-of-game summary (declared here for the campaign world's action modes; the window itself
// is built with the in-game screens).
#pragma once

class CEndGameSummaryWnd {
public:
    // Closes the window (it hides itself).
    void Hide();
};

// The summary when it exists, else null.
CEndGameSummaryWnd* FindEndGameSummaryWnd();
