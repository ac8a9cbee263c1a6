// The headquarters dialog of a structure the player already has (declared here for the campaign
// world's action modes; the window itself is built with the in-game screens).
#pragma once

class CHeadquartersWnd {
public:
    // Closes the dialog: the structure leaves the preview, the map selects the candidate's state
    // again and the window hides.
    void Close();
};

// The headquarters dialog when it exists, else null.
CHeadquartersWnd* FindHeadquartersWnd();
