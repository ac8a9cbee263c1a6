// The label: a text in the window's font, wrapped to its width when the wrapped text fits,
// that reports clicks and passes the wheel to a parent that takes it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/MWin.h"

class MemManager;

namespace StaticTextMsg {
constexpr uint32_t Clicked = 0x8036;
}   // namespace StaticTextMsg

class StaticText : public MWin {
public:
    StaticText(MWin* parent, MemManager* memory, uint16_t id, uint32_t alignFlags);
    ~StaticText() override;

    void SetText(const char* text) override;
    // Shows a string as it is (no dynamic-font fit): the spinner's values.
    void SetTextString(const std::string& text);
    int32_t GetStoredLength() const { return m_textLength; }
    void SetSize(int16_t width, int16_t height) override;
    RECT GetScreenRect() override;
    // What the node shows: the fitted text of a dynamic font, else the text wrapped to the
    // width, or unwrapped when the wrapped text would be taller than the label.
    std::string MakeDisplayText();

    static int32_t Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
    int32_t HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second);

protected:
    void FillNode() override;

private:
    int32_t m_textLength = 0;
    MemManager* m_memory = nullptr;   // not owned
};
