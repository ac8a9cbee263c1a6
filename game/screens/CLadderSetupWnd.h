// The ladder panel of the candidate set-up (declared here for the game controller; the panel itself
// is built with the front end). It exists only while a ladder campaign can be set up.
#pragma once

class CLadderSetupWnd {
public:
    // Rebuilds the panel's list and progress for a new ladder run.
    void RefreshLadder();
};

// The ladder panel when it exists, else null.
CLadderSetupWnd* FindLadderSetupWnd();
