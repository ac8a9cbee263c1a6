// The election results window and its strategy view (declared here for the campaign world's action
// modes; the window itself is built with the in-game screens).
#pragma once

class CElectionResultsWnd {
public:
    // Closes the window (it hides itself).
    void Hide();
};

// The election results window when it exists, else null.
CElectionResultsWnd* FindElectionResultsWnd();
