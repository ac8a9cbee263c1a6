// The end-of-game summary (declared here for the campaign world's action modes; the window itself
// is built with the in-game screens).
#pragma once

#include <cstdint>

class CEndGameSummaryWnd {
public:
    // Closes the window (it hides itself).
    void Hide();
    // Whether the summary, when it next shows, offers the high-score entry (the election's front
    // page arms it on its way to the summary).
    static void ArmHighScore(int32_t on);
    static int32_t IsHighScoreArmed();
};

// The summary when it exists, else null.
CEndGameSummaryWnd* FindEndGameSummaryWnd();
