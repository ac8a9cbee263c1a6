// The assets window: what a player has placed on the map (declared here for the campaign world's
// action modes; the window itself is built with the in-game screens).
#pragma once

class CAssetInfoWnd {
public:
    // Closes the window (it hides itself).
    void Hide();
};

// The assets window when it exists, else null.
CAssetInfoWnd* FindAssetInfoWnd();
