// The main in-game screen's chat box, fed by the game controller with the other player's chat
// lines. The main screen installs its receiver when it is made and removes it when it goes;
// without one a line is dropped (no main screen shows it). Kept in the header so that the
// controller needs no library of the main screen's and the screen none of the controller's.
#pragma once

using MainScreenChatReceiver = void (*)(const char* line);

// The installed receiver (null: none), to install or remove one.
inline MainScreenChatReceiver& MainScreenChatHook()
{
    static MainScreenChatReceiver receiver = nullptr;
    return receiver;
}

// Shows a line in the main screen's chat box as it stands (never read as a format); false when
// no main screen takes lines or the line is null.
inline bool ShowMainScreenChatLine(const char* line)
{
    const MainScreenChatReceiver receiver = MainScreenChatHook();
    if (!receiver || !line) return false;
    receiver(line);
    return true;
}
