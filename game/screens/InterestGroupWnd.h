// The interest-group dialog (class CSpecialInterestWnd) that leads to the political-capital dialog
// (declared here for the campaign world's action modes; the window itself is built with the in-game screens).
#pragma once

class CSpecialInterestWnd {
public:
    // Closes the dialog (it hides itself).
    void Hide();
};

// The special-interest dialog when it exists, else null.
CSpecialInterestWnd* FindSpecialInterestWnd();
