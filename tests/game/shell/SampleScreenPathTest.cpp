// The whole input path on the sample screen: SDL events pushed into the offscreen main window
// go through the Windows layer and the shell's message handler to the router, and keys through a
// root callback that offers them to the focus window and then to the key maps. Clicks, a thumb
// drag, typed text, the wheel and Tab reach the screen's HandleEvent as (code, control index).
#include <gtest/gtest.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/CKeyMapManager.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/EntryField.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/MWin.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "engine/ui/classEditFieldWin.h"
#include "game/shell/CBXShell.h"
#include "game/shell/CBXShellWindowHost.h"
#include "platform/d3d9/D3DXGdi.h"
#include "platform/win32/Windows.h"
#include "tests/game/shell/ShellStandIns.h"
#include "tests/game/shell/ShellWindowForget.h"
#include "tests/support/TestPaths.h"

namespace {

// One HandleEvent call as the screen received it: the code word is split into its message code and
// its low 16 bits, the control index, while both parameters are kept unchanged.
struct Event {
    uint32_t code, index;
    WPARAM first;
    LPARAM second;
};

// The position of a layout record serves as its control's index: the fourth record is named with
// index 3, and Index returns 3 for it. That shared number ties GetControl lookups to the recorded
// events.
class SampleScreen : public classEditFieldWin {
public:
    explicit SampleScreen(MWin* parent) : classEditFieldWin(parent)
    {
        SetName("Sample");
        SetLayoutName(bxtest::fixture("engine/ui/layouts/SampleScreen.kvpack").string().c_str());
        SetUsesLayout(1);
        LoadLayout();
        for (size_t i = 0; i < GetLayoutRecords()->size(); ++i)
            SetControlName((*GetLayoutRecords())[i].objId.c_str(), static_cast<int32_t>(i));
        CreateControls();
    }
    // Gives -1 for an unknown name. Got casts that to 0xFFFFFFFF, which no recorded 16-bit index
    // can equal, so a misspelt name fails the check instead of matching.
    int32_t Index(const char* name) const
    {
        for (size_t i = 0; i < GetLayoutRecords()->size(); ++i)
            if ((*GetLayoutRecords())[i].objId == name) return static_cast<int32_t>(i);
        return -1;
    }
    MWin* Named(const char* name) { return GetControl(Index(name)); }
    // Records before calling the base class, so an event is kept whatever the base does with it,
    // and the base's result still reaches the sender.
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override
    {
        events.push_back({MWinMsg::CodeOf(codeWord), codeWord & 0xFFFF, first, second});
        return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
    }
    // Searches everything since events was last cleared, regardless of order or count. Clear the
    // list before a gesture whose event an earlier one might already have produced.
    bool Got(uint32_t code, int32_t index) const
    {
        return std::any_of(events.begin(), events.end(),
                           [&](const Event& e) { return e.code == code && e.index == static_cast<uint32_t>(index); });
    }
    std::vector<Event> events;
};

// The game's root callback for keys: the focus window first (dropped when hidden), then the
// key maps.
int32_t RootCallback(MWin*, uint32_t word, WPARAM first, LPARAM second)
{
    const uint32_t code = MWinMsg::CodeOf(word);
    if (code != MWinMsg::KeyDown && code != MWinMsg::KeyUp && code != MWinMsg::Character) return 0;
    // A hidden focus window loses the focus and the key carries on to the key maps in this same
    // call. A visible one ends the search only by returning nonzero.
    if (MWin* focus = MWin::GetFocus()) {
        if (focus->IsHiddenInTree()) MWin::KillFocus();
        else if (MWin::CallOwnCallback(focus, MWinMsg::Word(code, focus->GetId()), first, second)) return 1;
    }
    // Typed characters stop at the focus window; the key maps are given key presses and releases
    // only.
    if (code == MWinMsg::Character) return 0;
    CKeyMapManager* keys = GetKeyMapManager();
    // The masks leave at most 16 bits of key number, and the last argument is 1 for a press and 0
    // for a release. Only S_OK counts as handled; a missing manager or any other result gives 0.
    return keys && keys->ProcessKey(static_cast<uint32_t>(first) & MWinKey::NumberMask & 0xFFFF,
                                    static_cast<uint32_t>(second), 1, code == MWinMsg::KeyDown ? 1 : 0) == S_OK
               ? 1
               : 0;
}

// Empties the queue without waiting for more, including messages posted during dispatch, so a
// gesture's effects can be checked as soon as this returns.
void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

class SampleScreenPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path install = shellstandins::Home() / "install";
        std::filesystem::create_directories(install);
        std::filesystem::current_path(install);
        m_shell = new CBXShell();
        SetGameShell(m_shell);
        StartWindowToolkit();
        m_root = MWin::GetRootWindow();
        ASSERT_NE(m_root, nullptr);
        m_root->SetSize(1024, 768);
        m_root->SetCallback(RootCallback);
        IKVPackManager* packs = nullptr;
        ASSERT_TRUE(CreatePackManager(&packs, false));
        // The pack manager and the TickerWnd type are set up before the screen is built, because
        // its constructor already loads the layout and creates the controls.
        SetGlobalPackManager(packs);
        ClearUserTypes();
        RegisterUserType("TickerWnd", [](MWin* parent, MemManager*, uint16_t id) -> MWin* {
            auto* w = new MWin(parent);
            w->SetId(id);
            return w;
        });
        m_screen = new SampleScreen(m_root);
        m_screen->Show();

        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = ShellWindowProc;
        wc.lpszClassName = "BxSampleScreenPath";
        RegisterClassExA(&wc);
        // A frameless window at 0,0 with the root's 1024 by 768 size, so LocalToScreen results can
        // be used directly as SDL mouse positions.
        m_window = CreateWindowExA(0, "BxSampleScreenPath", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        m_sdl = bx::win32::GetDisplayWindow(m_window);
        ASSERT_NE(m_sdl, nullptr);
    }
    void TearDown() override
    {
        // Capture and focus lock refer to toolkit windows, so they are dropped before
        // StopWindowToolkit.
        MWin::ReleaseCapture();
        if (MWin::GetFocusLock()) MWin::UnlockFocus(MWin::GetFocusLock());
        ShellTestAccess::Forget(*m_shell);
        DestroyWindow(m_window);
        StopWindowToolkit();
        ClearUserTypes();
        ClearLayoutCache();
        SetGlobalPackManager(nullptr);
        CKVObjectDef::SetImagesFromPack(false);
    }

    // Only queues the motion; nothing reaches the screen until Pump runs. The same holds for
    // Button.
    void Move(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(m_sdl);
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    void Button(Uint32 type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(m_sdl);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // Aims at the centre, so an 80 by 20 control is hit at local 40,10. The pointer is moved there
    // before the press, and the queue is drained before returning.
    void Click(MWin* control)
    {
        const POINT at = control->LocalToScreen(control->GetWidth() / 2, control->GetHeight() / 2);
        Move(at.x, at.y);
        Button(SDL_MOUSEBUTTONDOWN, at.x, at.y);
        Button(SDL_MOUSEBUTTONUP, at.x, at.y);
        Pump();
    }
    // Press and release share one event structure; only the type changes between the pushes, since
    // SDL_PushEvent copies it.
    void Key(SDL_Keycode key, SDL_Scancode scancode)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(m_sdl);
        e.key.keysym.sym = key;
        e.key.keysym.scancode = scancode;
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
        Pump();
    }

    CBXShell* m_shell = nullptr;
    MWin* m_root = nullptr;
    SampleScreen* m_screen = nullptr;
    HWND m_window = nullptr;
    SDL_Window* m_sdl = nullptr;
};

TEST_F(SampleScreenPath, ClicksDragTextWheelAndTabReachTheScreen)
{
    SampleScreen* s = m_screen;
    // A button's click, and a click on a control without handling of its own.
    Click(s->Named("OkButton"));
    EXPECT_TRUE(s->Got(MWinMsg::ButtonClicked, s->Index("OkButton")));
    s->events.clear();
    Click(s->Named("Ticker"));
    EXPECT_TRUE(s->Got(MWinMsg::LeftClick, s->Index("Ticker")));

    // The volume's thumb dragged to the right: value changes as 0x8301.
    auto* volume = static_cast<Slider*>(s->Named("Volume"));
    // Four pixels in from the left edge, which counts on the thumb resting at the low end when the
    // drag starts.
    const POINT thumb = volume->LocalToScreen(4, volume->GetHeight() / 2);
    s->events.clear();
    Move(thumb.x, thumb.y);
    Button(SDL_MOUSEBUTTONDOWN, thumb.x, thumb.y);
    // With a width of 100 the moves end at local x 104, just past the right edge, so the drag
    // covers the whole range.
    for (int dx = 10; dx <= volume->GetWidth(); dx += 10) Move(thumb.x + dx, thumb.y);
    Button(SDL_MOUSEBUTTONUP, thumb.x + volume->GetWidth(), thumb.y);
    Pump();
    std::vector<int32_t> values;
    for (const Event& e : s->events)
        if (e.code == 0x8301 && e.index == static_cast<uint32_t>(s->Index("Volume"))) values.push_back(static_cast<int32_t>(e.second));
    // Stops the test here when no change was reported, as back() on an empty vector is undefined.
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), volume->GetRange());
    EXPECT_EQ(volume->GetValue(), volume->GetRange());

    // Text typed into the name field, whole UTF-8 characters.
    Click(s->Named("NameField"));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = SDL_GetWindowID(m_sdl);
    // The last two bytes are one accented letter in UTF-8, so five bytes make four characters. The
    // field clicked just before must hold the focus to receive them.
    std::strcpy(text.text.text, "Jos\xC3\xA9");
    SDL_PushEvent(&text);
    Pump();
    EXPECT_STREQ(s->GetEntryText(s->Index("NameField")), "Jos\xC3\xA9");
    // Tab in the field: 0x8055 under its index.
    Key(SDLK_TAB, SDL_SCANCODE_TAB);
    EXPECT_TRUE(s->Got(0x8055, s->Index("NameField")));

    // The wheel over the list scrolls it.
    auto* list = static_cast<ListBox*>(s->Named("StateList"));
    // Fifty rows are meant to overfill the list, since the top line can rise above 0 only when
    // rows lie below the visible ones.
    for (int i = 0; i < 50; ++i) list->AddItem(("State " + std::to_string(i)).c_str(), i, ListBox::kEnd, 0, 0);
    // The wheel goes where the pointer is: moved as the mouse moves it, not as a pushed event.
    const POINT over = list->LocalToScreen(20, 20);
    SDL_WarpMouseInWindow(m_sdl, over.x, over.y);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = SDL_GetWindowID(m_sdl);
    // Negative y is a turn towards the user, which scrolls down and so raises the top line.
    wheel.wheel.y = -1;
    SDL_PushEvent(&wheel);
    Pump();
    EXPECT_GT(list->GetTopLine(), 0);
}

} // namespace
