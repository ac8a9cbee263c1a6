// The quick-match screen: its control table, mode group, event handler and property setters.
#include "client/multiplayer/QuickMatchScreen.h"

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <map>

#include "client/core/QPL_CLIENT.h"
#include "client/multiplayer/OverlayModule.h"
#include "engine/foundation/StringUtils.h"

namespace {

// Drives a small control panel that an overlay module draws: the module's functions build the
// panel and set its properties, and its events come back to one handler. The handler turns a
// control's name into its number, updates the mode buttons or the find-match button, and passes
// the action to the application's callback. The screen handle, the selected mode and the callbacks
// are atomics shared between these calls. Initialisation must come first, since the property
// setters and the handler do nothing while the handle is 0.
constexpr int kControlCount = 13;
// The index is the control's number, so the order must match the constants below and the cases of
// the event handler. Entry 0 is a placeholder, because 0 means an unknown name.
const char16_t* const kControls[kControlCount] = {
    u"",           u"1v1Btn",          u"2v2Btn",        u"FFABtn",           u"CustomGameBtn",
    u"Option1Btn", u"Option2Btn",      u"DescriptionText", u"FindMatchBtn",   u"CancelBtn",
    u"QuickMatchStatus", u"Option1Text", u"Option2Text"};
constexpr int kModeGroup[] = {1, 2};
constexpr int kDescriptionText = 7;
constexpr int kFindMatchButton = 8;
constexpr int32_t kEventShown = 7;
constexpr int32_t kEventPressed = 8;
constexpr int32_t kStateSelected = 2;

std::atomic<uint32_t> g_screen{0};
std::atomic<bool> g_initialised{false};
std::atomic<int32_t> g_selectedMode{1};
std::atomic<QuickMatchCallbackA> g_callbackA{nullptr};
std::atomic<QuickMatchCallbackW> g_callbackW{nullptr};
std::string g_layoutPath;   // written once, by the first initialisation

const std::map<std::u16string, int, WStringLessNoCase>& ControlTable()
{
    static const std::map<std::u16string, int, WStringLessNoCase> table = [] {
        std::map<std::u16string, int, WStringLessNoCase> t;
        // Starts at 1 so the placeholder never enters the table; an empty name is then not found
        // and gives 0.
        for (int i = 1; i < kControlCount; ++i)
            t.emplace(kControls[i], i);
        return t;
    }();
    return table;
}

char16_t Fold(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c - u'A' + u'a');
    // Half of a surrogate pair is no character of its own, so it is compared unchanged.
    if (c < 0x80 || (c >= 0xD800 && c <= 0xDFFF))
        return c;
    return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
}

bool EqualNoCase(const char16_t* a, const char16_t* b)
{
    if (!a || !b)
        return false;
    for (; *a && *b; ++a, ++b) {
        if (Fold(*a) != Fold(*b))
            return false;
    }
    // Equal only when both texts end together: "Abc" against "ab" stops with c facing the
    // terminator and gives false.
    return *a == *b;
}

void SetNumber(uint32_t screen, const char16_t* control, const char16_t* property, int32_t value)
{
    if (const auto set = GetOverlayFunctions().SetProperty)
        set(screen, control, property, value, nullptr);
}

void SelectMode(uint32_t screen, int mode)
{
    if (mode < 1 || mode > 3)
        return;
    // With mode 2, button 1 gets CheckState 0 and State 0, and button 2 gets CheckState 1 and
    // State 2.
    for (int b : kModeGroup) {
        SetNumber(screen, kControls[b], u"CheckState", b == mode ? 1 : 0);
        SetNumber(screen, kControls[b], u"State", b == mode ? kStateSelected : 0);
    }
}

void PassOn(const char16_t* control, int32_t event, int32_t value1, int32_t value2)
{
    if (QuickMatchCallbackW w = g_callbackW.load()) {
        w(control, event, value1, value2);
        return;
    }
    if (QuickMatchCallbackA a = g_callbackA.load()) {
        // The narrow name lives only until the callback returns; a callback that wants to keep it
        // must copy it.
        const std::string name = ToUtf8(control ? control : u"");
        a(name.c_str(), event, value1, value2);
    }
}

// The screen the setters may act on: 0 unless the name is the quick-match screen's.
uint32_t TargetScreen(const char16_t* screenName)
{
    if (!EqualNoCase(screenName, u"QuickMatchScreen"))
        return 0;
    if (!GetOverlayFunctions().SetProperty)
        return 0;
    // Still 0 when no screen was built, so one test in the setter covers a wrong name, an absent
    // module function and an absent screen.
    return g_screen.load();
}

} // namespace

bool WStringLessNoCase::operator()(const std::u16string& a, const std::u16string& b) const
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = Fold(a[i]), y = Fold(b[i]);
        if (x != y)
            return x < y;
    }
    // When one text is the start of the other, the shorter sorts first. Texts that differ only in
    // case come out equivalent, which is what lets the map find them.
    return a.size() < b.size();
}

int QuickMatchControlNumber(const char16_t* control)
{
    if (!control)
        return 0;
    const auto& table = ControlTable();
    const auto it = table.find(control);
    return it == table.end() ? 0 : it->second;
}

void SetQuickMatchCallbackA(QuickMatchCallbackA callback)
{
    g_callbackA.store(callback);
}

void SetQuickMatchCallbackW(QuickMatchCallbackW callback)
{
    g_callbackW.store(callback);
}

void InitializeQuickMatchScreen()
{
    if (g_initialised.exchange(true))
        return;
    ControlTable();
    std::string path;
    if (QPL_CLIENT* client = GetQPLClient())
        path = ToUtf8(client->AppData().ApplicationFolder.c_str());
    path += "\\Norvask\\MultiplayerOverlay.xml";
    g_layoutPath = path;
    const OverlayFunctions& f = GetOverlayFunctions();
    if (!f.CreateXMLWindow)
        return;
    // Events raised during this call are ignored by the handler, because the handle it compares
    // with is stored only afterwards.
    const uint32_t screen = f.CreateXMLWindow(path.c_str(), 0, &QuickMatchScreenEvent);
    g_screen.store(screen);
    if (screen == 0 || !f.GetProperty)
        return;
    for (int b : kModeGroup) {
        int32_t state = 0;
        if (f.GetProperty(screen, kControls[b], u"State", &state, nullptr) != -1 && state == kStateSelected)
            g_selectedMode.store(b);
    }
}

void ShowQuickMatchScreen(bool show)
{
    const uint32_t screen = g_screen.load();
    if (screen == 0)
        return;
    if (const auto showFn = GetOverlayFunctions().ShowWindow)
        showFn(screen, show ? 1 : 0);
    SetNumber(screen, kControls[kFindMatchButton], u"Enabled", 1);
    SetNumber(screen, kControls[kFindMatchButton], u"State", 0);
}

void SetQuickMatchControlText(const char16_t* screenName, const char16_t* control, const char16_t* text)
{
    const uint32_t screen = TargetScreen(screenName);
    if (screen == 0)
        return;
    GetOverlayFunctions().SetProperty(screen, control ? control : u"", u"Text", 0, text ? text : u"");
}

void EnableQuickMatchControl(const char16_t* screenName, const char16_t* control, int32_t enable)
{
    const uint32_t screen = TargetScreen(screenName);
    if (screen == 0)
        return;
    const char16_t* name = control ? control : u"";
    SetNumber(screen, name, u"Enabled", enable);
    SetNumber(screen, name, u"State", enable ? 0 : 1);
}

void SetQuickMatchControlState(const char16_t* screenName, const char16_t* control, int32_t state)
{
    const uint32_t screen = TargetScreen(screenName);
    if (screen == 0)
        return;
    SetNumber(screen, control ? control : u"", u"State", state);
}

int32_t QuickMatchScreenEvent(uint32_t screen, const char16_t* control, int32_t event, int32_t value1,
                              int32_t value2)
{
    if (screen == 0 || screen != g_screen.load())
        return 0;
    const int number = QuickMatchControlNumber(control);
    switch (number) {
    case 1:
    case 2:
    case 3:
        // A button being shown gets its look from the remembered mode: with mode 2 stored, button
        // 1 gets State 0 and button 2 gets State 2.
        if (event == kEventShown)
            SetNumber(screen, kControls[number], u"State", g_selectedMode.load() == number ? kStateSelected : 0);
        else if (event == kEventPressed) {
            SelectMode(screen, number);
            // Stored before the action is passed on, so a callback that asks for the selected mode
            // already sees the new one.
            g_selectedMode.store(number);
        }
        PassOn(control, event, value1, value2);
        break;
    case kDescriptionText:
        break;
    case kFindMatchButton:
        // The callback runs before the button is disabled, so an Enabled or State value it sets on
        // this button is overwritten; ShowQuickMatchScreen or the setters have to enable it again
        // later.
        PassOn(control, event, value1, value2);
        if (event == kEventPressed) {
            SetNumber(screen, kControls[kFindMatchButton], u"Enabled", 0);
            SetNumber(screen, kControls[kFindMatchButton], u"State", 1);
        }
        break;
    default:
        PassOn(control, event, value1, value2);
        break;
    }
    return 0;
}

uint32_t QuickMatchScreenHandle()
{
    return g_screen.load();
}

int32_t QuickMatchSelectedMode()
{
    return g_selectedMode.load();
}

std::string QuickMatchLayoutPath()
{
    return g_initialised.load() ? g_layoutPath : std::string();
}
