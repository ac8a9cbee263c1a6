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
    // What the root window's events need of the screen.
    bool IsChatBoxHidden() const;
    // Whether the keyboard focus is on the chat entry (typing goes on while input is locked).
    bool HasChatEntryFocus() const;
    // Delivers an event of the root window to the screen; the screen's answer.
    intptr_t SendEvent(uint32_t eventWord, uintptr_t first, intptr_t second);
    void UpdateSelectedStatePanel(int32_t state);
    void Show();
};

// The main screen when it exists, else null.
CMainWnd* FindMainWnd();
