// The dialog that founds a structure where the candidate stands (declared here for the campaign
// world's action modes; the window itself is built with the in-game screens).
#pragma once

class CBuildHeadquartersWnd {
public:
    // Closes the dialog: the map selects the candidate's state again and the window hides.
    void Close();
};

// The build dialog when it exists, else null.
CBuildHeadquartersWnd* FindBuildHeadquartersWnd();
