// The overlay's exports: the quick-match screen and the module's mods, achievements and login
// screens. Without the module they do nothing (and answer 0).
#include "client/api/Norvask.h"
#include "client/multiplayer/OverlayModule.h"
#include "client/multiplayer/QuickMatchScreen.h"
#include "engine/foundation/StringUtils.h"

namespace {

// Forwards C calls either to the quick-match functions or to the function table from
// GetOverlayFunctions. The A forms that take text widen it here and then make the same call as
// their W twins. The mods, achievements and login exports fetch the table on each call and test a
// pointer before calling through it, since an entry may be null.
std::u16string Wide(const char* text)
{
    // Null becomes an empty string, so the A forms always pass on a valid pointer, whereas the W
    // forms hand over the caller's pointers unchanged.
    return text ? ToUtf16(text) : std::u16string();
}

} // namespace

QPL_API void QPLSetQuickMatchOverlayCallbackA(QPLQuickMatchOverlayCallbackA callback)
{
    SetQuickMatchCallbackA(callback);
}

QPL_API void QPLSetQuickMatchOverlayCallbackW(QPLQuickMatchOverlayCallbackW callback)
{
    SetQuickMatchCallbackW(callback);
}

QPL_API void QPLInitializeQuickMatchScreen(void)
{
    InitializeQuickMatchScreen();
}

QPL_API void QPLShowQuickMatchScreen(int32_t show)
{
    ShowQuickMatchScreen(show != 0);
}

QPL_API void QPLSetOverlayControlTextA(const char* screen, const char* control, const char* text)
{
    // The three temporary strings live until this statement ends, so their pointers are good only
    // during the call.
    SetQuickMatchControlText(Wide(screen).c_str(), Wide(control).c_str(), Wide(text).c_str());
}

QPL_API void QPLSetOverlayControlTextW(const char16_t* screen, const char16_t* control, const char16_t* text)
{
    SetQuickMatchControlText(screen, control, text);
}

QPL_API void QPLEnableOverlayControlA(const char* screen, const char* control, int32_t enable)
{
    EnableQuickMatchControl(Wide(screen).c_str(), Wide(control).c_str(), enable);
}

QPL_API void QPLEnableOverlayControlW(const char16_t* screen, const char16_t* control, int32_t enable)
{
    EnableQuickMatchControl(screen, control, enable);
}

QPL_API void QPLSetOverlayControlStateA(const char* screen, const char* control, int32_t state)
{
    SetQuickMatchControlState(Wide(screen).c_str(), Wide(control).c_str(), state);
}

QPL_API void QPLSetOverlayControlStateW(const char16_t* screen, const char16_t* control, int32_t state)
{
    SetQuickMatchControlState(screen, control, state);
}

QPL_API int32_t QPLShowGameModsScreen(int32_t value)
{
    const auto show = GetOverlayFunctions().ShowModsUI;
    // A value of 0 never reaches the module; it gives 0, just as a null entry does.
    return value != 0 && show ? show(value) : 0;
}

QPL_API int32_t QPLShowAchievementsScreen(int32_t value)
{
    const auto toggle = GetOverlayFunctions().ToggleAchievementsWindow;
    // Unlike the mods screen, 0 is passed through to the module here.
    return toggle ? toggle(value) : 0;
}

QPL_API int32_t QPLShowLoginDialogEx(int32_t blocking)
{
    const OverlayFunctions& f = GetOverlayFunctions();
    // Any nonzero value takes this branch, is handed on unchanged, and the function's own result
    // is returned.
    if (blocking != 0)
        return f.ShowLoginDialog ? f.ShowLoginDialog(blocking) : 0;
    if (f.ShowLoginDialogNonBlocking)
        f.ShowLoginDialogNonBlocking();
    return 1;
}
