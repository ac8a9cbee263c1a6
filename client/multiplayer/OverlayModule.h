// The optional overlay module libNorvaskOverlay.so: the C functions the library binds from it by
// name, their calling forms, and the library's table of bound addresses.
//
// Where the module is looked for: a module the process already holds (loaded by the program or
// preloaded) is bound as it is; otherwise "libNorvaskOverlay.so" beside the file that holds this
// library (libnorvask.so, or the program that links the client statically), then the loader's
// own search (LD_LIBRARY_PATH, the run path, the system folders). Without it every entry stays
// null and every caller skips its call.
#pragma once

#include <cstdint>

extern "C" {

// The creation record of a window: Size is 36; the last four values are the module's own.
struct OverlayWindowRecord {
    uint32_t Size;
    int32_t X;
    int32_t Y;
    int32_t Width;
    int32_t Height;
    int32_t Module[4];
};

// One row of a list window; the module copies what it needs during the call.
struct ConnectionListRow {
    const char16_t* Title;
    const char16_t* Body;
    const char16_t* Extra;   // always the empty text
    uint32_t PlayerID;
    uint32_t Reserved;       // always 0
};

// A window's callback: the value of the click, or the chosen row's id for a list window.
typedef void (*QPLOverlayWindowCallback)(uint32_t value);
// A screen's event handler: screen, control name (UTF-16), event number, two values; returns 0.
typedef int32_t (*QPLOverlayScreenHandler)(uint32_t screen, const char16_t* control, int32_t event, int32_t value1,
                                           int32_t value2);

typedef uint32_t (*QPLCreateReactorWindowFn)(void);
typedef void (*QPLOverlaySetListDataFn)(uint32_t window, const ConnectionListRow* rows, uint32_t count);
typedef void (*QPLOverlayAddCallBackFn)(uint32_t window, uint32_t reserved, QPLOverlayWindowCallback callback);
typedef uint32_t (*QPLOverlayCreateWindowFn)(const OverlayWindowRecord* record);
typedef uint32_t (*QPLOverlayCreateListWindowFn)(const OverlayWindowRecord* record);
typedef void (*QPLOverlayGetDimensionsFn)(int32_t* width, int32_t* height);
typedef void (*QPLOverlayMoveWindowFn)(uint32_t window, int32_t x, int32_t y);
typedef void (*QPLOverlaySizeWindowFn)(uint32_t window, int32_t width, int32_t height);
typedef void (*QPLOverlayShowWindowFn)(uint32_t window, int32_t show);
// Returns the text's height in pixels, -1 on failure; control 2069 is the window's text.
typedef int32_t (*QPLOverlaySetTextFn)(uint32_t window, const char16_t* text, uint32_t control, int32_t flag);
typedef void (*QPLOverlayDestroyWindowFn)(uint32_t window);
typedef int32_t (*QPLOverlayShowLoginDialogFn)(int32_t value);
typedef int32_t (*QPLOverlayShowLoginDialogNonBlockingFn)(void);
typedef int32_t (*QPLOverlayLoginResultFn)(void* record);
typedef uint32_t (*QPLCreateChildWindowFn)(uint32_t parent, const OverlayWindowRecord* record);
// A text property passes number 0, a number property a null text; the result is not used.
typedef int32_t (*QPLSetPropertyFn)(uint32_t window, const char16_t* control, const char16_t* property, int32_t number,
                                    const char16_t* text);
// -1 on failure.
typedef int32_t (*QPLGetPropertyFn)(uint32_t window, const char16_t* control, const char16_t* property, int32_t* value,
                                    void* reserved);
// The layout path is UTF-8; returns the screen's handle, 0 when the layout cannot be loaded.
typedef uint32_t (*QPLCreateXMLWindowFn)(const char* layoutPath, uint32_t reserved, QPLOverlayScreenHandler handler);
typedef void (*QPLShowAchievementFn)(const char16_t* name, const char16_t* imageURL, int32_t value);
typedef int32_t (*QPLOverlayShowUpdateDialogFn)(int32_t value);
typedef int32_t (*QPLOverlayShowUpdateDialogNonBlockingFn)(void);
typedef int32_t (*QPLOverlayUpdateResultFn)(void* record);
typedef int32_t (*QPLOverlayTextBoxFn)(const char16_t* text);
typedef int32_t (*QPLOverlayMessageBoxFn)(const char16_t* text);
typedef int32_t (*QPLOverlayShowModsUIFn)(int32_t value);
typedef int32_t (*QPLOverlayRegisterNotificationsFn)(void* notifications);
typedef int32_t (*QPLToggleAchievementsWindowFn)(int32_t value);
typedef int32_t (*QPLShowCharactersWindowFn)(int32_t value);

} // extern "C"

// The bound addresses, in binding order; a null entry is a function the module lacks.
struct OverlayFunctions {
    QPLCreateReactorWindowFn CreateReactorWindow = nullptr;
    QPLOverlaySetListDataFn SetListData = nullptr;
    QPLOverlayAddCallBackFn AddCallBack = nullptr;
    QPLOverlayCreateWindowFn CreateWindow = nullptr;
    QPLOverlayCreateListWindowFn CreateListWindow = nullptr;
    QPLOverlayGetDimensionsFn GetDimensions = nullptr;
    QPLOverlayMoveWindowFn MoveWindow = nullptr;
    QPLOverlaySizeWindowFn SizeWindow = nullptr;
    QPLOverlayShowWindowFn ShowWindow = nullptr;
    QPLOverlaySetTextFn SetText = nullptr;
    QPLOverlayDestroyWindowFn DestroyWindow = nullptr;
    QPLOverlayShowLoginDialogFn ShowLoginDialog = nullptr;
    QPLOverlayShowLoginDialogNonBlockingFn ShowLoginDialogNonBlocking = nullptr;
    QPLOverlayLoginResultFn LoginResult = nullptr;
    QPLCreateChildWindowFn CreateChildWindow = nullptr;
    QPLSetPropertyFn SetProperty = nullptr;
    QPLGetPropertyFn GetProperty = nullptr;
    QPLCreateXMLWindowFn CreateXMLWindow = nullptr;
    QPLShowAchievementFn ShowAchievement = nullptr;
    QPLOverlayShowUpdateDialogFn ShowUpdateDialog = nullptr;
    QPLOverlayShowUpdateDialogNonBlockingFn ShowUpdateDialogNonBlocking = nullptr;
    QPLOverlayUpdateResultFn UpdateResult = nullptr;
    QPLOverlayTextBoxFn TextBox = nullptr;
    QPLOverlayMessageBoxFn MessageBox = nullptr;
    QPLOverlayShowModsUIFn ShowModsUI = nullptr;
    QPLOverlayRegisterNotificationsFn RegisterNotifications = nullptr;
    QPLToggleAchievementsWindowFn ToggleAchievementsWindow = nullptr;
    QPLShowCharactersWindowFn ShowCharactersWindow = nullptr;
};

// The file name of the module.
inline constexpr const char* kOverlayModuleFile = "libNorvaskOverlay.so";
// How many names are bound.
constexpr int kOverlayFunctionCount = 28;
// The text control of every status window.
constexpr uint32_t kOverlayTextControl = 2069;

// Empties the table and fills it from the module (the one the process holds, else loaded by
// name); true when a module was found. The module, once loaded, stays for the process.
bool BindOverlayFunctions();
// The table as the last binding left it (all null before one).
const OverlayFunctions& GetOverlayFunctions();
// The name of the table's entry i (binding order), null outside 0..27.
const char* OverlayFunctionName(int index);
