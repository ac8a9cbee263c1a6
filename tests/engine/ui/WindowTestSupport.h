// A recording message callback and a small window tree for the window tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "engine/ui/IWindowHost.h"
#include "engine/ui/MWin.h"

namespace bxtest {

// Records the messages windows receive so that tests can check what arrived, where and in which
// order. RecordingCallback appends to the one shared MessageLog and takes its answer from the
// log's handles map, so a test steers routing by filling that map. The fixture builds a root
// window over a stub host and afterwards clears the focus, capture, lock and host, which MWin
// keeps in static state that would otherwise reach the next test.
struct Delivered {
    MWin* window;
    uint32_t code;   // high 16 bits of the word
    uint32_t low;    // low 16 bits of the word
    WPARAM first;
    POINT point;
    LPARAM second = 0;
};

// Every delivered message is recorded; a window answers 1 to the codes it was told to handle.
struct MessageLog {
    static MessageLog& Get()
    {
        static MessageLog log;
        return log;
    }
    std::vector<Delivered> messages;
    std::map<MWin*, std::set<uint32_t>> handles;
    std::function<void(MWin*, uint32_t)> onMessage;

    // Only the recorded messages go; handles and onMessage stay, so a test can clear between steps
    // and keep its configured answers.
    void Clear() { messages.clear(); }
    std::vector<Delivered> Of(uint32_t code) const
    {
        std::vector<Delivered> out;
        for (const auto& m : messages)
            if (m.code == code) out.push_back(m);
        return out;
    }
    std::vector<MWin*> WindowsOf(uint32_t code) const
    {
        std::vector<MWin*> out;
        for (const auto& m : Of(code)) out.push_back(m.window);
        return out;
    }
};

inline int32_t RecordingCallback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    MessageLog& log = MessageLog::Get();
    const uint32_t code = codeWord >> 16;
    // Recorded before the hook runs, so onMessage finds this message as the last entry. A word of
    // 0x00050003 is stored as code 5 and low 3. The point is unpacked whatever the code, so it
    // means something only where second carries a packed position.
    log.messages.push_back({window, code, codeWord & 0xFFFF, first, MWinMsg::UnpackPoint(second), second});
    // Runs before the lookup below, so a hook that edits handles changes the answer to this very
    // message.
    if (log.onMessage) log.onMessage(window, code);
    auto it = log.handles.find(window);
    return it != log.handles.end() && it->second.count(code) ? 1 : 0;
}

struct TestHost : IWindowHost {
    POINT mouse{0, 0};
    POINT GetMousePosition() override { return mouse; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t width = 800, height = 600;
    int32_t GetScreenWidth() override { return width; }
    int32_t GetScreenHeight() override { return height; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

// A root of 800 x 600 with a recording callback; windows made through Make are children with
// their own ids and callbacks, deleted with the root.
class WindowFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        MessageLog::Get() = MessageLog{};
        MWin::SetWindowHost(&host_);
        MWin::SetDeletionDelay(5);
        root_ = new MWin(nullptr);
        // Fails if an earlier test left a root behind, since only the first parentless window
        // becomes the root.
        ASSERT_EQ(MWin::GetRootWindow(), root_);
        root_->SetName("root");
        root_->SetId(MWin::NextWindowId());
        root_->SetSize(800, 600);
        root_->SetCallback(RecordingCallback);
    }
    void TearDown() override
    {
        MWin::ReleaseCapture();
        MWin::KillFocus();
        if (MWin::GetFocusLock()) MWin::UnlockFocus(MWin::GetFocusLock());
        // Deleting a parent leaves its children alive without a parent, so they have to go before
        // the root.
        root_->DeleteAllChildren();
        delete root_;
        // With delay 0 a single flush deletes everything still pending; the usual 5 is then put
        // back.
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        // The host is a member of the fixture, so the static pointer must be cleared before the
        // fixture is destroyed.
        MWin::SetWindowHost(nullptr);
        EXPECT_EQ(MWin::GetRootWindow(), nullptr);
        EXPECT_EQ(MWin::GetHoverWindow(), nullptr);
        MessageLog::Get() = MessageLog{};
    }
    MWin* Make(MWin* parent, const char* name, int16_t x, int16_t y, int16_t w, int16_t h, bool callback = true)
    {
        auto* win = new MWin(parent);
        win->SetName(name);
        win->SetId(MWin::NextWindowId());
        win->SetPosition(x, y);
        win->SetSize(w, h);
        if (callback) win->SetCallback(RecordingCallback);
        return win;
    }
    LRESULT Mouse(uint32_t code, int32_t x, int32_t y, WPARAM first = 0)
    {
        return MWin::RouteInputMessage(root_, MWinMsg::Word(code), first, MWinMsg::PackPoint(x, y));
    }
    MessageLog& Log() { return MessageLog::Get(); }

    TestHost host_;
    MWin* root_ = nullptr;
};

}   // namespace bxtest
