// The shell's answers to the root window's event rules, and the callback's installation on the
// toolkit's root window.
#include "engine/render/CDrawManager.h"
#include "engine/ui/MWin.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapIconManager.h"
#include "game/shell/CBXShell.h"
#include "game/shell/MapIconTarget.h"
#include "game/shell/RootWindowEvents.h"

namespace {

// Adapts the game's global objects to the interface through which the root window's event rules
// question the shell. Methods that need the shell, the draw manager or the icon manager look it up
// at the moment of the call, so nothing is cached; if it is absent they answer false, 0, -1 or an
// empty string, or do nothing. One static instance is registered by the install function and
// withdrawn by the remove function.
class ShellRootWindowAnswers : public IRootWindowShell {
public:
    bool IsUserInterfaceLocked() override
    {
        CBasicGameShell* shell = GetGameShell();
        return shell && shell->IsUILocked();
    }
    uint16_t GetModifierWord() override
    {
        CBasicGameShell* shell = GetGameShell();
        return shell ? shell->GetModifierWord() : 0;
    }
    void ToggleFrameRateDisplay() override
    {
        if (CBasicGameShell* shell = GetGameShell()) shell->ToggleFrameRateDisplay();
    }
    std::string GetUserFolder() override
    {
        CBasicGameShell* shell = GetGameShell();
        const char* folder = shell ? shell->GetUserDataFolder() : nullptr;
        // A null folder becomes an empty string, because building a std::string from a null
        // pointer is undefined behaviour.
        return folder ? folder : "";
    }
    std::string GetTitle() override
    {
        CBasicGameShell* shell = GetGameShell();
        return shell ? shell->GetTitle() : "";
    }
    int32_t GetScreenShotFormat() override
    {
        CBasicGameShell* shell = GetGameShell();
        return shell ? shell->GetScreenShotFormat() : -1;
    }
    bool TakeScreenShot(const std::string& path, int32_t imageFileFormat) override
    {
        CDrawManager* manager = GetDrawManager();
        return manager && SUCCEEDED(manager->TakeScreenShot(path.c_str(), imageFileFormat));
    }
    void SetCursorImage(const char* name) override
    {
        if (CDrawManager* manager = GetDrawManager()) manager->SetCursorImage(name);
    }
    int32_t GetSelectedMapIcon() override
    {
        CMapIconManager* icons = GetMapIconManager();
        return icons ? icons->GetSelectedIcon() : -1;
    }
    void SelectMapState(int32_t state) override { MapDisplaySelectState(state, true); }
};

ShellRootWindowAnswers g_answers;

} // namespace

void InstallRootWindowEvents()
{
    // The answers are registered before the callback, so the first event delivered already finds
    // them.
    SetRootWindowShell(&g_answers);
    if (MWin* root = MWin::GetRootWindow()) root->SetCallback(RootWindowEvent);
}

void RemoveRootWindowEvents()
{
    // Undoes the installation in reverse: events stop first, then the answers go. They are cleared
    // only while still ours, so another registered object stays in place.
    if (MWin* root = MWin::GetRootWindow()) root->SetCallback(nullptr);
    if (GetRootWindowShell() == &g_answers) SetRootWindowShell(nullptr);
}
