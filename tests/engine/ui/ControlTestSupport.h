// Controls driven as the shell drives them: a press is a down and a move at the same point; a
// release is a click (when near the press), an up and a move; the wheel carries its delta in
// the high word; keys and characters go to the focus window. Notifications reach a recording
// screen window that stands for the control's owner.
#pragma once

#include <cstdlib>
#include <vector>

#include "tests/engine/ui/WindowTestSupport.h"

namespace bxtest {

struct Note {
    uint32_t code;
    uint32_t id;
    WPARAM first;
    LPARAM second;
    bool operator==(const Note& o) const
    {
        return code == o.code && id == o.id && first == o.first && second == o.second;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Note& n)
{
    return out << std::hex << "{0x" << n.code << ", id " << std::dec << n.id << ", " << n.first << ", " << n.second << "}";
}

// root 800 x 600 > screen (100, 100, 400 x 300): the screen records what it receives and takes
// mouse moves, as a screen does, so that the hover window stays on a control that does not.
class ControlFixture : public WindowFixture {
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        screen = Make(root_, "screen", 100, 100, 400, 300);
        Log().handles[screen].insert(MWinMsg::MouseMove);
    }

    void Press(int32_t x, int32_t y)
    {
        pressX_ = x;
        pressY_ = y;
        Mouse(MWinMsg::LeftDown, x, y);
        Mouse(MWinMsg::MouseMove, x, y);
    }
    void Release(int32_t x, int32_t y)
    {
        if (std::abs(x - pressX_) < 5 || std::abs(y - pressY_) < 5) Mouse(MWinMsg::LeftClick, x, y);
        Mouse(MWinMsg::LeftUp, x, y);
        Mouse(MWinMsg::MouseMove, x, y);
    }
    void Click(int32_t x, int32_t y)
    {
        Press(x, y);
        Release(x, y);
    }
    void DoubleClick(int32_t x, int32_t y)
    {
        Mouse(MWinMsg::LeftDoubleClick, x, y);
        Mouse(MWinMsg::MouseMove, x, y);
    }
    void Move(int32_t x, int32_t y) { Mouse(MWinMsg::MouseMove, x, y); }
    LRESULT TurnWheel(int32_t notches, int32_t x, int32_t y)
    {
        const auto delta = static_cast<uint16_t>(static_cast<int16_t>(notches * 120));
        return Mouse(MWinMsg::Wheel, x, y, static_cast<WPARAM>(delta) << 16);
    }
    // Keys and characters reach the focus window, as the root window hands them over.
    LRESULT Key(uint32_t key, uint32_t code = MWinMsg::KeyDown)
    {
        MWin* focus = MWin::GetFocus();
        return focus ? MWin::SendMessage(focus, MWinMsg::Word(code), key, 0) : 0;
    }
    LRESULT Char(uint32_t c) { return Key(c, MWinMsg::Character); }
    void Type(const char* text)
    {
        for (; *text; ++text) Char(static_cast<unsigned char>(*text));
    }

    // What reached the screen among the given codes, in order.
    std::vector<Note> Notes(std::initializer_list<uint32_t> codes) const
    {
        std::vector<Note> out;
        for (const auto& m : MessageLog::Get().messages) {
            if (m.window != screen) continue;
            for (uint32_t c : codes)
                if (m.code == c) out.push_back({m.code, m.low, m.first, m.second});
        }
        return out;
    }

    MWin* screen = nullptr;

private:
    int32_t pressX_ = 0, pressY_ = 0;
};

}   // namespace bxtest
