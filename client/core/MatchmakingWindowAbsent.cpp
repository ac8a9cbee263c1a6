// Absent until the overlay is built: without the overlay module nothing is shown.
#include "client/core/MatchmakingWindow.h"

void CMatchmakingWindow::Show(const std::u16string&) {}
