// The speech dialog (declared here for the campaign world's action modes; the window itself is
// built with the in-game screens).
#pragma once

class CCampaignWnd {
public:
    // Closes the speech dialog: its stage view goes, the stage scene is released, the window hides.
    void Close();
};

// The speech dialog when it exists, else null.
CCampaignWnd* FindCampaignWnd();
