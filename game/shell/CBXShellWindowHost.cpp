// The shell as the window toolkit's host.
#include "game/shell/CBXShellWindowHost.h"

#include <memory>

#include "engine/render/CDrawManager.h"
#include "engine/ui/CKeyMapManager.h"
#include "engine/ui/MWin.h"
#include "game/shell/CBasicGameShell.h"
#include "platform/win32/Windows.h"

namespace {
// Also serves as the started mark: StartWindowToolkit returns early while it is set, and
// StopWindowToolkit does nothing without it.
std::unique_ptr<CBXShellWindowHost> g_host;
// Set only when StartWindowToolkit made the root window itself, so that a root supplied by someone
// else is not deleted at the stop.
MWin* g_ownRoot = nullptr;
CKeyMapManager* g_keyMaps = nullptr;
}   // namespace

POINT CBXShellWindowHost::GetMousePosition()
{
    int16_t x = 0, y = 0;
    if (CBasicGameShell* shell = GetGameShell()) shell->GetMousePosition(&x, &y);
    return POINT{x, y};
}

int16_t CBXShellWindowHost::GetWheelDelta()
{
    CBasicGameShell* shell = GetGameShell();
    return shell ? shell->GetWheelDelta() : 0;
}

uint16_t CBXShellWindowHost::GetModifierWord()
{
    CBasicGameShell* shell = GetGameShell();
    return shell ? shell->GetModifierWord() : 0;
}

// Prefers the draw manager's screen size. The width starts at 0, so a missing manager and a
// manager that reports no size both lead to the shell's client width; without a shell the result
// stays 0 or below.
int32_t CBXShellWindowHost::GetScreenWidth()
{
    int32_t width = 0, height = 0;
    if (CDrawManager* manager = GetDrawManager()) manager->GetScreenSize(&width, &height);
    if (width <= 0)
        if (CBasicGameShell* shell = GetGameShell()) width = shell->GetClientWidth();
    return width;
}

int32_t CBXShellWindowHost::GetScreenHeight()
{
    int32_t width = 0, height = 0;
    if (CDrawManager* manager = GetDrawManager()) manager->GetScreenSize(&width, &height);
    if (height <= 0)
        if (CBasicGameShell* shell = GetGameShell()) height = shell->GetClientHeight();
    return height;
}

// Posts rather than sends, so the call returns before the message is handled. Without a shell or a
// window the message is dropped.
void CBXShellWindowHost::PostToMainWindow(uint32_t message, WPARAM first, LPARAM second)
{
    CBasicGameShell* shell = GetGameShell();
    if (shell && shell->GetWindowHandle()) PostMessageA(shell->GetWindowHandle(), message, first, second);
}

void StartWindowToolkit()
{
    if (g_host) return;
    g_host = std::make_unique<CBXShellWindowHost>();
    // The host is registered before the root window is made, so the toolkit can already ask it for
    // mouse and screen while that window is built.
    MWin::SetWindowHost(g_host.get());
    if (!GetKeyMapManager()) {
        g_keyMaps = new CKeyMapManager;
        SetKeyMapManager(g_keyMaps);
    }
    if (!MWin::GetRootWindow()) {
        g_ownRoot = new MWin(nullptr);
        g_ownRoot->SetName("RootWindow");
        // The toolkit's sizes are 16-bit, so a side must not exceed 32767. The size is read once
        // here.
        g_ownRoot->SetSize(static_cast<int16_t>(g_host->GetScreenWidth()), static_cast<int16_t>(g_host->GetScreenHeight()));
        g_ownRoot->CreateDrawRoot();
    }
}

void StopWindowToolkit()
{
    if (!g_host) return;
    // The delay is set to 0 only for this flush, so that windows still waiting out their delay go
    // too, and then gets its earlier value back.
    const int32_t delay = MWin::GetDeletionDelay();
    MWin::SetDeletionDelay(0);
    MWin::FlushPendingDeletions();
    MWin::SetDeletionDelay(delay);
    if (g_ownRoot) {
        // Children go first, then the draw root, then the window itself, all while the host and
        // the key maps are still registered.
        g_ownRoot->DeleteAllChildren();
        g_ownRoot->ReleaseDrawRoot();
        delete g_ownRoot;
        g_ownRoot = nullptr;
    }
    if (g_keyMaps) {
        // Unregistered before the delete so that the global pointer never outlives the object; a
        // manager that someone else has registered since is left in place.
        if (GetKeyMapManager() == g_keyMaps) SetKeyMapManager(nullptr);
        delete g_keyMaps;
        g_keyMaps = nullptr;
    }
    if (MWin::GetWindowHost() == g_host.get()) MWin::SetWindowHost(nullptr);
    g_host.reset();
}

void AttachWindowDrawTree(CDrawManagerNode* root)
{
    if (MWin* windows = MWin::GetRootWindow()) windows->BuildDrawTree(root);
}
