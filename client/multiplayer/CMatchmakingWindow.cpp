// The client's matchmaking window: the overlay's matchmaking status window.
#include "client/core/MatchmakingWindow.h"

#include "client/multiplayer/OverlayStatusWindows.h"

void CMatchmakingWindow::Show(const std::u16string& text)
{
    CreateMatchmakingWindow();
    SetMatchmakingText(text.c_str());
    ShowMatchmakingWindow(true);
}
