// Fuzz target: package.ini bytes through the parser into layout records, the controls of a
// general window made from them, shown, laid out again and hidden.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/KVObjectDefLoader.h"
#include "engine/ui/LayoutExpressions.h"
#include "engine/ui/MWin.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "engine/ui/classEditFieldWin.h"

namespace {

// Fixed answers keep a run dependent on the input bytes alone. The 1024 x 768 screen is also the
// area the input sweep below covers, and posted messages are dropped.
struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 1024; }
    int32_t GetScreenHeight() override { return 768; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

}   // namespace

// Runs once per input, many times in one process, so whatever is static here or inside MWin
// carries over to the next input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static because the window host is set by pointer and not reset before returning.
    static Host host;
    MWin::SetWindowHost(&host);
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<CKVObjectDef> root(ParseObjectDefs(stream));
    UiObjectRecordList records;
    // The parity of the input's size picks the layout name: 7 bytes go in as a plain .ini, 8 bytes
    // as a .kvpack.
    BuildLayoutRecords(root.get(), size % 2 ? "/nonexistent-fuzz/layout.ini" : "/nonexistent-fuzz/layout.kvpack", records);
    if (records.empty()) return 0;

    // Registers the types on the first input that yields records; later inputs reuse them.
    static bool registered = false;
    if (!registered) {
        RegisterUserType("TickerWnd", [](MWin* parent, MemManager*, uint16_t id) -> MWin* {
            auto* window = new MWin(parent);
            window->SetId(id);
            return window;
        });
        // A type name registered with a null maker, for layouts that name it.
        RegisterUserType("NoMaker", nullptr);
        registered = true;
    }
    auto* screen = new classEditFieldWin(nullptr);
    // Must run before the records are moved away below. The first eight records get ids 0, 3, 6 up
    // to 21.
    for (size_t i = 0; i < records.size() && i < 8; ++i) screen->SetControlName(records[i].objId.c_str(), static_cast<int32_t>(i * 3));
    screen->SetUsesLayout(1);
    screen->SetLayoutRecords(std::make_shared<const UiObjectRecordList>(std::move(records)));
    screen->CreateControls();
    screen->Show();
    screen->ApplyRecordsByName(*screen->GetLayoutRecords(), screen);
    // Ids 0 to 25 take in the ones named above as well as the gaps between them and ids past 21.
    for (int32_t i = 0; i < 26; ++i) {
        screen->SetControlText(i, "x");
        screen->SetControlChecked(i, i & 1);
        screen->SetEntryText(i, "Jos\xC3\xA9", i);
        screen->SetControlScrollRange(i, i, 3, i & 3);
        screen->SetControlSliderOption(i, i & 1);
        screen->SetSpinnerItems(i, {"a", "b"}, i & 1, i & 2);
        screen->GetSpinnerValue(i);
        screen->SetControlVisible(i, i & 1, i & 2);
    }
    // Input anywhere on the controls: lists, strips, spinners and scroll bars route it on.
    for (int32_t y = 0; y < 768; y += 96)
        for (int32_t x = 0; x < 1024; x += 128)
            for (uint32_t code : {MWinMsg::MouseMove, MWinMsg::LeftDown, MWinMsg::LeftUp, MWinMsg::LeftClick, MWinMsg::Wheel})
                MWin::RouteInputMessage(screen, MWinMsg::Word(code), static_cast<WPARAM>(0xFF88u) << 16, MWinMsg::PackPoint(x, y));
    // The input sweep may leave capture, focus or a focus lock on a control, so all three are
    // dropped while the windows still exist.
    MWin::ReleaseCapture();
    MWin::KillFocus();
    if (MWin::GetFocusLock()) MWin::UnlockFocus(MWin::GetFocusLock());
    screen->Hide(1);
    delete screen;
    return 0;
}
