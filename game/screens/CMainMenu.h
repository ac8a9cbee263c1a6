// The title menu (declared here for the campaign world's action modes; the window itself is built
// with the front end).
#pragma once

class CMainMenu {
public:
    // Closes the menu (it hides itself).
    void Hide();
};

// The title menu when it exists, else null.
CMainMenu* FindMainMenu();
