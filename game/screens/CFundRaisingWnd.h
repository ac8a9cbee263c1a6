// The fund-raising dialog (declared here for the campaign world's action modes; the window itself
// is built with the in-game screens).
#pragma once

class CFundRaisingWnd {
public:
    // Closes the dialog: its stage view goes, the stage scene is released, the window hides (a
    // raised amount not yet sent stays for the next opening).
    void Close();
};

// The fund-raising dialog when it exists, else null.
CFundRaisingWnd* FindFundRaisingWnd();
