// The candidate set-up screen (declared here for the game controller; the screen itself is built
// with the front end).
#pragma once

class CCandidateSetupWnd {
public:
    // Makes sure that both candidate blocks of the world set-up name usable candidates.
    void CheckForValidCandidates();
    // Action modes: closes the screen (it hides itself).
    void Hide();
};

// The candidate set-up screen when it exists, else null.
CCandidateSetupWnd* FindCandidateSetupWnd();
