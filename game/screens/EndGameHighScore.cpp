// The summary's high-score mark, kept apart from the summary window so that the paper that leads
// to it can set it whether or not the window is made yet.
#include "game/screens/CEndGameSummaryWnd.h"

namespace {
int32_t g_highScoreArmed = 0;
}

void CEndGameSummaryWnd::ArmHighScore(int32_t on) { g_highScoreArmed = on ? 1 : 0; }
int32_t CEndGameSummaryWnd::IsHighScoreArmed() { return g_highScoreArmed; }
