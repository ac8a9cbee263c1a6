// The shell's table of the windows above it.
#include "game/shell/ShellWindowLink.h"

// Keeps one table of function pointers, made on the first call and shared through the returned
// reference. The functions below read their entry afresh on each call, so an entry that is filled
// or cleared takes effect at the next call.
ShellWindowLink& GetShellWindowLink()
{
    static ShellWindowLink links;
    return links;
}

namespace {
// The null test comes first, so an empty entry is never called.
bool Ask(bool (*entry)()) { return entry && entry(); }
}  // namespace

bool HasMainScreen() { return Ask(GetShellWindowLink().mainScreenExists); }
bool IsMainScreenShown() { return Ask(GetShellWindowLink().mainScreenShown); }
bool HasLobby() { return Ask(GetShellWindowLink().lobbyExists); }
bool IsLobbyShown() { return Ask(GetShellWindowLink().lobbyShown); }

void SelectStateOnMap(int32_t state, bool sound)
{
    if (auto* select = GetShellWindowLink().selectMapState) select(state, sound);
}

void ShowChatLine(int32_t side, const char* text)
{
    if (auto* show = GetShellWindowLink().showReceivedChat) show(side, text);
}

void QueueMessageBox(const char* text, const char* caption, uint32_t buttons, uint32_t command, uint32_t value)
{
    if (auto* queue = GetShellWindowLink().queueMessageBox) queue(text, caption, buttons, command, value);
}
