// A drop-down choice: a label shows the chosen item, a drop button opens a list box of the
// items, and choosing one closes the list and reports it. The wheel moves through the items
// while closed, Escape closes, typed letters jump to the items they begin.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/MWin.h"

class ListBox;
class PushButton;

namespace ComboBoxMsg {
constexpr uint32_t SelectionChanged = 0x8045;
}   // namespace ComboBoxMsg

class CSimpleComboBox : public MWin {
public:
    static constexpr uint32_t kListType = 15, kTextType = 13, kButtonType = 14;

    CSimpleComboBox(MWin* parent, uint16_t id);
    ~CSimpleComboBox() override;

    // Parts still missing are found among the children by their window types.
    void Initialize() override;
    void SetParts(ListBox* list, MWin* text, PushButton* button);
    // One part at a time, as a layout names them.
    void SetListPart(ListBox* list) { m_list = list; }
    void SetTextPart(MWin* text) { m_textWindow = text; }
    void SetButtonPart(PushButton* button) { m_button = button; }
    int32_t AddItem(const char* text, int32_t value, uint32_t insertFlags);
    void ClearItems();
    void SelectValue(int32_t value, int32_t notify);
    void SelectText(const char* text, int32_t notify);
    void SelectCurrent(int32_t notify);
    const char* GetSelectedItem();
    int32_t GetSelectedValue();
    int32_t GetItemCount();
    void SetMode(int32_t mode);
    int32_t GetMode() const { return m_mode; }
    const std::string& GetTypedPrefix() const { return m_prefix; }
    int32_t GetChosenValue() const { return m_chosen; }
    ListBox* GetList() const { return m_list; }

    int32_t HitTest(int32_t x, int32_t y) override;
    void UpdateBounds() override;
    void SetDisabled(int32_t disabled, int32_t dim) override;
    void BringToFront(int32_t on) override;

    static int32_t Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
    int32_t HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second);

private:
    void ShowSelectedText();
    void NotifyParentOfSelection();
    void TypeKey(uint32_t key);
    void TypeAhead();

    int32_t m_mode = 0;
    std::string m_prefix;
    int32_t m_chosen = 0;
    RECT m_openBounds{0, 0, 0, 0};
    RECT m_closedBounds{0, 0, 0, 0};
    ListBox* m_list = nullptr;     // child windows
    MWin* m_textWindow = nullptr;
    PushButton* m_button = nullptr;
};
