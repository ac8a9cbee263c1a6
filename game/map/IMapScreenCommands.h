// What the map display asks of the screen around the map: its keys press that screen's action
// buttons and pick its map views, and the selection fills its selected-object panel. The main
// screen registers itself while it exists (CMapDisplay::SetScreenCommands); without a screen the
// keys that reach it do nothing.
#pragma once

#include <cstdint>

class IMapScreenCommands {
public:
    virtual ~IMapScreenCommands() = default;
    virtual void OnAdButton() = 0;
    virtual void OnSpeechButton() = 0;
    virtual void OnFundRaisingButton(int32_t option) = 0;
    virtual void OnBuildButton(int32_t option) = 0;
    virtual void OnSpecialInterestQuick(int32_t option) = 0;
    virtual void OnStateDetailsButton() = 0;
    virtual void OnCandidateButton() = 0;
    virtual void OnTurnButton() = 0;
    // Shows the map in the colouring mode (the world's mode is the caller's); 1 when done.
    virtual int32_t SetMapMode(uint32_t mode) = 0;
    // Checks the map-view button of the mode.
    virtual void SetMapViewButton(uint32_t mode) = 0;
    // The panel shows the icon's object (-1: none selected).
    virtual void UpdateSelectedObjectPanel(int32_t iconId) = 0;
};
