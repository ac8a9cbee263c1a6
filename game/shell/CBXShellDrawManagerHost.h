// The game shell as the draw manager's host: its display values, mouse and device handlers.
#pragma once

class CBXShell;

// Makes the shell the host of every draw manager (none: no host) until it is removed.
void InstallShellDrawManagerHost(CBXShell* shell);
void RemoveShellDrawManagerHost();
// A root without windows for the next frame: the window toolkit's tree hangs below it once the
// program has one.
void SetGameRootNode();
