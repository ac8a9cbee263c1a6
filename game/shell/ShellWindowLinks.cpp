// The shell's table of the windows above it.
#include "game/shell/ShellWindowLinks.h"

// Gives the shell its calls to higher windows through one static table, handed out by reference so
// that whoever fills an entry changes what the functions below call. Questions go through Ask and
// actions test their own entry.
ShellWindowLinks& GetShellWindowLinks()
{
    static ShellWindowLinks links;
    return links;
}

namespace {
// An empty entry answers false, the same as a window that says no.
bool Ask(bool (*entry)()) { return entry && entry(); }
}  // namespace

bool HasMainScreen() { return Ask(GetShellWindowLinks().mainScreenExists); }
bool IsMainScreenShown() { return Ask(GetShellWindowLinks().mainScreenShown); }
bool HasLobby() { return Ask(GetShellWindowLinks().lobbyExists); }
bool IsLobbyShown() { return Ask(GetShellWindowLinks().lobbyShown); }

void SelectStateOnMap(int32_t state, bool sound)
{
    if (auto* select = GetShellWindowLinks().selectMapState) select(state, sound);
}

void ShowChatLine(int32_t side, const char* text)
{
    if (auto* show = GetShellWindowLinks().showReceivedChat) show(side, text);
}

void QueueMessageBox(const char* text, const char* caption, uint32_t buttons, uint32_t command, uint32_t value)
{
    if (auto* queue = GetShellWindowLinks().queueMessageBox) queue(text, caption, buttons, command, value);
}
