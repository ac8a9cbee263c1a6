// The main in-game screen (declared here for the game controller's keyboard commands; the screen
// itself is built with the in-game screens).
#pragma once

#include <cstdint>

class CMainWnd {
public:
    bool IsShown() const;
    // Shows the map in the colouring mode; returns the screen's status.
    int32_t SetMapMode(uint32_t mode);
    // Marks the map-view button of the mode.
    void SetMapViewButton(uint32_t mode);
    // The state selected on the screen's map, -1 when none.
    int32_t GetSelectedState() const;
    // Hands the chat entry to chat balloon 0 or 1 and switches the other balloon off.
    void ToggleChatBox(int32_t balloon);

    // The main screen's commands that the map's keys reach.
    void OnAdButton();
    void OnSpeechButton();
    void OnFundRaisingButton(int32_t option);
    void OnBuildButton(int32_t option);
    void OnSpecialInterestQuick(int32_t option);
    void OnStateDetailsButton();
    void OnCandidateButton();
    void OnTurnButton();
};

// The main screen when it exists, else null.
CMainWnd* FindMainWnd();
