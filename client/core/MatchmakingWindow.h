// The overlay's matchmaking window as the client library reaches it: one text shown at a time.
#pragma once

#include <string>

class CMatchmakingWindow {
public:
    // Puts the text into the window, creating it when it does not exist, and shows it.
    static void Show(const std::u16string& text);
};
